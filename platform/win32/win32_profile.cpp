// win32_profile.cpp: the settings file of the Windows program over the shared INI code (platform/ini),
// the same file as on Linux: Shift-JIS bytes with CR LF lines, whatever the system's code page (the
// system's own profile functions would convert through it and garble every Japanese section, key
// and value on a non-Japanese system). A settings file named without a folder is kept in the user's
// application data folder, %APPDATA%\mirabo\, asked for in UTF-16 so that any user name works; not
// in the Windows folder, which a program without administrator rights may not write. Settings an
// earlier version left in the Windows folder are read until the first change, which copies them over.
// LIMITATIONS: the program writes on its one thread, so a write waits for its turn there.
#include <windows.h>
// Kept apart: they need the types of windows.h.
#include <knownfolders.h>
#include <shlobj.h>

#include <cstring>

#include "platform/ini/ini_cache.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/win32/win32_text.h"

namespace {

int failed_writes = 0;

std::string utf8(const std::wstring& text) {
    int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), length, nullptr, nullptr);
    return out;
}

bool has_folder(const char* file) {
    for (const char* p = file; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') return true;
    return false;
}

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// %APPDATA%\mirabo, asked for once; empty when the system has no such folder.
const std::wstring& user_folder() {
    static const std::wstring folder = [] {
        PWSTR found = nullptr;
        std::wstring path;
        if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &found)))
            path = std::wstring(found) + L"\\mirabo";
        CoTaskMemFree(found);
        return path;
    }();
    return folder;
}

std::wstring windows_folder_file(const char* file) {
    wchar_t folder[MAX_PATH] = {};
    UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(folder) + L"\\" + wide_text(file) : std::wstring();
}

// The user's own file for a bare name; empty when there is no application data folder.
std::wstring user_file(const char* file) {
    return user_folder().empty() ? std::wstring() : user_folder() + L"\\" + wide_text(file);
}

// The file to read: the user's own once it exists, else the one an earlier version left.
std::string file_to_read(const char* file) {
    if (has_folder(file)) return utf8(wide_path(file));
    std::wstring own = user_file(file);
    return utf8(!own.empty() && exists(own) ? own : windows_folder_file(file));
}

// The file to write: the user's own, first filled with the settings left in the Windows folder.
std::string file_to_write(const char* file) {
    if (has_folder(file)) return utf8(wide_path(file));
    std::wstring own = user_file(file);
    if (own.empty()) return std::string();
    CreateDirectoryW(user_folder().c_str(), nullptr);
    if (!exists(own)) CopyFileW(windows_folder_file(file).c_str(), own.c_str(), TRUE);
    return utf8(own);
}

}  // namespace

int plat_profile_read(const char* section, const char* key, const char* default_value, char* out,
                      int out_size, const char* file) {
    if (!out || out_size <= 0) return 0;
    // Only the default's trailing spaces go; its leading ones stay.
    std::string value = default_value ? default_value : "";
    while (!value.empty() && value.back() == ' ') value.pop_back();
    std::string found;
    if (section && key && file &&
        ini_cached_value(file_to_read(file), ini_trim(section), ini_trim(key), &found))
        value = found;
    copy_text(out, out_size, value.c_str());
    return int(std::strlen(out));
}

bool plat_profile_write(const char* section, const char* key, const char* value, const char* file) {
    if (!section || !key || !value || !file) return false;
    std::string path = file_to_write(file), written;
    IniWrite write = ini_write_of(section, key, value);
    IniStamp stamp;
    if (!path.empty() && ini_store(path, &write, 1, &written, &stamp)) {
        ini_cache_written(path, ini_kept_of(written), stamp);
        return true;
    }
    ++failed_writes;
    return false;
}

int plat_profile_failures() { return failed_writes; }

// For reading only: a character the code page lacks shows as '?'.
int plat_profile_location(const char* file, char* out, int size) {
    if (!out || size <= 0) return 0;
    std::wstring path = has_folder(file) ? wide_path(file) : user_file(file);
    std::string text(path.size() * 2 + 1, '\0');
    int length = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, path.data(), int(path.size()), text.data(),
                                     int(text.size()), "?", nullptr);
    text.resize(size_t(length > 0 ? length : 0));
    copy_text(out, size, text.c_str());
    return int(std::strlen(out));
}
