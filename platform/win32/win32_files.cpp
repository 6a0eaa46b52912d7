// win32_files.cpp: the executable's path, bounded whole-file reading and the settings file on KERNEL32.
// A settings file named without a folder is kept in the user's application data folder,
// %APPDATA%\mirabo\, not in the Windows folder where the system would put it: a 64-bit program without
// administrator rights may not write there (nor is it redirected for it), so every setting would be
// lost. Settings an earlier version left in the Windows folder are read until the first change, which
// copies them over.
// LIMITATIONS: a single read returns at most max_bytes; an application data folder whose path cannot
// be written in the system code page falls back to the Windows folder.
#include <windows.h>
// Kept apart: needs the types of windows.h.
#include <shlobj.h>

#include "platform/platform.h"
#include "platform/win32/win32_text.h"

int plat_module_path(char* out, int size) { return module_path_for_core(out, size); }

namespace {
HANDLE open_for_reading(const char* path) {
    return CreateFileW(wide_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}
}  // namespace

int64_t plat_file_size(const char* path) {
    HANDLE file = open_for_reading(path);
    if (file == INVALID_HANDLE_VALUE) return -1;
    LARGE_INTEGER size = {};
    BOOL known = GetFileSizeEx(file, &size);
    CloseHandle(file);
    return known ? int64_t(size.QuadPart) : -1;
}

int64_t plat_read_file(const char* path, void* buffer, int64_t max_bytes) {
    HANDLE file = open_for_reading(path);
    if (file == INVALID_HANDLE_VALUE) return -1;
    char* out = static_cast<char*>(buffer);
    int64_t total = 0;
    // ReadFile takes a 32-bit count, so large reads go in pieces.
    constexpr int64_t PIECE = 1 << 30;
    while (total < max_bytes) {
        int64_t wanted = max_bytes - total < PIECE ? max_bytes - total : PIECE;
        DWORD got = 0;
        if (!ReadFile(file, out + total, DWORD(wanted), &got, nullptr) || got == 0) break;
        total += got;
    }
    CloseHandle(file);
    return total;
}

namespace {

bool has_folder(const char* file) {
    for (const char* p = file; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') return true;
    return false;
}

bool exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// The per-user place of a settings file named without a folder; false when there is none.
bool user_settings_path(const char* file, char* out, bool create_folder) {
    char folder[MAX_PATH] = {};
    int flags = CSIDL_APPDATA | (create_folder ? CSIDL_FLAG_CREATE : 0);
    if (FAILED(SHGetFolderPathA(nullptr, flags, nullptr, SHGFP_TYPE_CURRENT, folder))) return false;
    if (lstrlenA(folder) + lstrlenA(file) + 9 >= MAX_PATH) return false;
    wsprintfA(out, "%s\\mirabo", folder);
    if (create_folder) CreateDirectoryA(out, nullptr);
    wsprintfA(out, "%s\\mirabo\\%s", folder, file);
    return true;
}

// The file to read: the user's own once it exists, else whatever the system finds by the bare name.
const char* file_to_read(const char* file, char* path) {
    if (has_folder(file) || !user_settings_path(file, path, false) || !exists(path)) return file;
    return path;
}

// The file to write: the user's own, first filled with the settings left in the Windows folder.
const char* file_to_write(const char* file, char* path) {
    if (has_folder(file) || !user_settings_path(file, path, true)) return file;
    if (!exists(path)) {
        char old_path[MAX_PATH] = {};
        UINT length = GetWindowsDirectoryA(old_path, MAX_PATH);
        if (length > 0 && length + lstrlenA(file) + 2 < MAX_PATH) {
            lstrcatA(old_path, "\\");
            lstrcatA(old_path, file);
            CopyFileA(old_path, path, TRUE);
        }
    }
    return path;
}

}  // namespace

int plat_profile_read(const char* section, const char* key, const char* default_value, char* out,
                      int out_size, const char* file) {
    if (out_size <= 0) return 0;
    char path[MAX_PATH] = {};
    return int(GetPrivateProfileStringA(section, key, default_value ? default_value : "", out,
                                        DWORD(out_size), file_to_read(file, path)));
}

namespace {
int failed_writes = 0;
}  // namespace

bool plat_profile_write(const char* section, const char* key, const char* value, const char* file) {
    char path[MAX_PATH] = {};
    if (WritePrivateProfileStringA(section, key, value, file_to_write(file, path))) return true;
    ++failed_writes;
    return false;
}

int plat_profile_failures() { return failed_writes; }

int plat_profile_location(const char* file, char* out, int size) {
    char path[MAX_PATH] = {};
    if (size <= 0) return 0;
    lstrcpynA(out, user_settings_path(file, path, false) ? path : file, size);
    return lstrlenA(out);
}
