// win32_text.cpp: code page 932 conversions and the program folder's stand-in.
#include "platform/win32/win32_text.h"

#include <windows.h>

#include <cstring>

#include "platform/paths.h"

namespace {

constexpr UINT SHIFT_JIS = 932;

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

namespace {

// The executable's path in Shift-JIS as far as it can be spelled, and whether that is exact.
std::string executable_core_form(bool* exact) {
    const std::wstring path = executable_path();
    std::string core_form(path.size() * 2 + 1, '\0');  // at most two bytes a UTF-16 unit
    *exact = sjis_text(path, core_form.data(), int(core_form.size()));
    if (!*exact)
        WideCharToMultiByte(SHIFT_JIS, 0, path.c_str(), -1, core_form.data(), int(core_form.size()), nullptr,
                            nullptr);
    core_form.resize(std::strlen(core_form.c_str()));
    return core_form;
}

bool folder_held_as_stand_in() {
    bool exact = false;
    const std::string core_form = executable_core_form(&exact);
    return program_folder_needs_stand_in(core_form.c_str(), exact);
}

}  // namespace

int module_path_for_core(char* out, int size) {
    bool exact = false;
    const std::string core_form = executable_core_form(&exact);
    // Only the folder is ever taken from this path; an unspellable file name is of no matter.
    const std::wstring path = executable_path();
    char name[PATH_PART_SIZE] = "mirabo.exe";
    sjis_text(path.substr(program_folder().size()), name, sizeof name);
    return program_path_for_core(out, size, core_form.c_str(), exact, name);
}

std::wstring wide_path(const char* path) {
    if (!path) return {};
    if (const char* rest = inside_program_folder_stand_in(path)) return program_folder() + wide_text(rest);
    return wide_text(path);
}

bool core_path(const std::wstring& path, char* out, int size) {
    const std::wstring folder = program_folder();
    if (!starts_with_folder(path, folder) || !folder_held_as_stand_in()) return sjis_text(path, out, size);
    std::string rest(path.size() * 2 + 1, '\0');
    if (!sjis_text(path.substr(folder.size()), rest.data(), int(rest.size()))) return false;
    const std::string held = PROGRAM_FOLDER_STAND_IN + std::string(rest.c_str());
    if (held.size() + 1 > size_t(size)) return false;
    std::memcpy(out, held.c_str(), held.size() + 1);
    return true;
}
