// win32_text.cpp: code page 932 conversions and the program folder's stand-in.
#include "platform/win32/win32_text.h"

#include <windows.h>

#include <cstring>

namespace {

constexpr UINT SHIFT_JIS = 932;
constexpr size_t STAND_IN_LENGTH = sizeof PROGRAM_FOLDER_STAND_IN - 1;

bool starts_with_folder(const std::wstring& path, const std::wstring& folder) {
    // Windows compares file names without regard to case.
    return !folder.empty() && path.size() > folder.size() &&
           CompareStringOrdinal(path.c_str(), int(folder.size()), folder.c_str(), int(folder.size()), TRUE) ==
               CSTR_EQUAL;
}

}  // namespace

std::wstring wide_text(const char* text, int length) {
    if (!text) return {};
    if (length < 0) length = int(std::strlen(text));
    if (length == 0) return {};
    int units = MultiByteToWideChar(SHIFT_JIS, 0, text, length, nullptr, 0);
    std::wstring wide(size_t(units > 0 ? units : 0), L'\0');
    if (units > 0) MultiByteToWideChar(SHIFT_JIS, 0, text, length, wide.data(), units);
    return wide;
}

bool sjis_text(const std::wstring& text, char* out, int size) {
    if (size <= 0) return false;
    if (text.empty()) {
        out[0] = 0;
        return true;
    }
    BOOL used_default = FALSE;
    int bytes = WideCharToMultiByte(SHIFT_JIS, WC_NO_BEST_FIT_CHARS, text.c_str(), int(text.size()), nullptr,
                                    0, nullptr, &used_default);
    if (bytes <= 0 || used_default || bytes + 1 > size) return false;
    std::string sjis(size_t(bytes), '\0');
    WideCharToMultiByte(SHIFT_JIS, WC_NO_BEST_FIT_CHARS, text.c_str(), int(text.size()), sjis.data(), bytes,
                        nullptr, nullptr);
    // Some characters reach Shift-JIS only as a look-alike (a best fit the flag does not catch
    // everywhere); a path spelled with one would name another file.
    if (wide_text(sjis.c_str(), bytes) != text) return false;
    std::memcpy(out, sjis.c_str(), size_t(bytes) + 1);
    return true;
}

std::wstring executable_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        if (path.size() >= 32768) return {};
        path.resize(path.size() * 2);
    }
}

std::wstring program_folder() {
    std::wstring path = executable_path();
    size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

std::wstring wide_path(const char* path) {
    if (path && std::strncmp(path, PROGRAM_FOLDER_STAND_IN, STAND_IN_LENGTH) == 0)
        return program_folder() + wide_text(path + STAND_IN_LENGTH);
    return wide_text(path);
}

bool core_path(const std::wstring& path, char* out, int size) {
    if (sjis_text(path, out, size)) return true;
    const std::wstring folder = program_folder();
    if (!starts_with_folder(path, folder)) return false;
    std::string held(PROGRAM_FOLDER_STAND_IN);
    std::string rest(path.size() * 2 + 1, '\0');
    if (!sjis_text(path.substr(folder.size()), rest.data(), int(rest.size()))) return false;
    held += rest.c_str();
    if (held.size() + 1 > size_t(size)) return false;
    std::memcpy(out, held.c_str(), held.size() + 1);
    return true;
}
