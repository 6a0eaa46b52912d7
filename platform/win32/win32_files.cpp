// win32_files.cpp: the executable's path and bounded whole-file reading on KERNEL32 (the settings file
// is win32_profile.cpp).
// LIMITATIONS: a single read returns at most max_bytes.
#include <windows.h>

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
