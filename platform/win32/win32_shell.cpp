// win32_shell.cpp: popup menus, message boxes, the open-file dialog, the shell and the tap sound.
// A PlatMenu* is the HMENU itself. The modal ones run the system's nested loops, which keep
// delivering the timer to the window.
// LIMITATIONS: the open-file dialog chooses one file; a path longer than the buffer is refused.
#include <windows.h>
// Kept apart: these headers need the types of windows.h.
#include <commdlg.h>
#include <mmsystem.h>
#include <shellapi.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/win32_text.h"

namespace {
HMENU as_hmenu(PlatMenu* menu) { return reinterpret_cast<HMENU>(menu); }
PlatMenu* as_menu(HMENU menu) { return reinterpret_cast<PlatMenu*>(menu); }
HWND as_hwnd(PlatWindow* window) { return reinterpret_cast<HWND>(window); }
}  // namespace

PlatMenu* plat_create_menu() { return as_menu(CreateMenu()); }

PlatMenu* plat_create_popup_menu() { return as_menu(CreatePopupMenu()); }

void plat_append_menu_item(PlatMenu* menu, int id, const char* label) {
    AppendMenuW(as_hmenu(menu), MF_STRING, UINT_PTR(id), wide_text(label).c_str());
}

void plat_append_submenu(PlatMenu* menu, PlatMenu* submenu, const char* label) {
    AppendMenuW(as_hmenu(menu), MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(submenu),
                wide_text(label).c_str());
}

void plat_check_menu_item(PlatMenu* menu, int id, bool checked) {
    CheckMenuItem(as_hmenu(menu), UINT(id), MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void plat_track_popup_menu(PlatMenu* menu, uint32_t flags, int x, int y, PlatWindow* owner) {
    TrackPopupMenu(as_hmenu(menu), flags, x, y, 0, as_hwnd(owner), nullptr);
}

void plat_destroy_menu(PlatMenu* menu) { DestroyMenu(as_hmenu(menu)); }

int plat_message_box(PlatWindow* owner, const char* text, const char* caption, uint32_t type) {
    return MessageBoxW(as_hwnd(owner), wide_text(text).c_str(), wide_text(caption).c_str(), type);
}

namespace {
// The filter list (label NUL pattern NUL ... NUL NUL) converted whole, its NULs kept.
std::wstring wide_filter(const char* filter) {
    if (!filter) return {};
    const char* end = filter;
    while (end[0] || end[1]) ++end;
    return wide_text(filter, int(end - filter) + 2);
}

// "This file cannot be chosen: the name of its place holds a character that cannot be used, or is too
// long. Please choose a file in a short place named in Japanese and English letters and digits only."
constexpr wchar_t UNUSABLE_PATH[] =
    L"\u3053\u306E\u30D5\u30A1\u30A4\u30EB\u306F\u3001\u5834\u6240\u306E\u540D\u524D\u306B\u4F7F\u3048"
    L"\u306A\u3044\u6587\u5B57\u304C\u3042\u308B\u304B\u9577\u3059\u304E\u308B\u305F\u3081\u3001\u9078"
    L"\u3079\u307E\u305B\u3093\u3002\n"
    L"\u65E5\u672C\u8A9E\u3068\u82F1\u6570\u5B57\u3060\u3051\u306E\u540D\u524D\u306E\u3001\u77ED\u3044"
    L"\u5834\u6240\u306B\u3042\u308B\u30D5\u30A1\u30A4\u30EB\u3092\u9078\u3093\u3067\u304F\u3060\u3055"
    L"\u3044\u3002\n"
    L"\n";
}  // namespace

bool plat_open_file_dialog(PlatWindow* owner, const char* filter, char* buffer, int buffer_size,
                           uint32_t flags, const char* title) {
    if (buffer_size <= 0) return false;
    // The dialog opens on the caller's name, in its folder.
    std::wstring initial = wide_path(std::string(buffer, strnlen(buffer, size_t(buffer_size))).c_str());
    std::vector<wchar_t> file(32768, L'\0');
    if (initial.size() < file.size()) initial.copy(file.data(), initial.size());
    const std::wstring wide_filter_list = wide_filter(filter);
    const std::wstring wide_title = wide_text(title);
    OPENFILENAMEW request = {};
    // The record without its later extension fields, at this build's own pointer size.
    request.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
    request.hwndOwner = as_hwnd(owner);
    request.lpstrFilter = filter ? wide_filter_list.c_str() : nullptr;
    request.lpstrFile = file.data();
    request.nMaxFile = DWORD(file.size());
    request.lpstrTitle = title ? wide_title.c_str() : nullptr;
    request.Flags = flags;
    if (!GetOpenFileNameW(&request)) return false;
    // A name that Shift-JIS cannot spell, or too long a path, would become another file's path; the
    // caller's name stays as it was, as after a cancel.
    const std::wstring chosen(file.data());
    if (core_path(chosen, buffer, buffer_size)) return true;
    MessageBoxW(as_hwnd(owner), (UNUSABLE_PATH + chosen).c_str(), wide_title.c_str(), MB_OK | MB_ICONWARNING);
    return false;
}

void plat_shell_open(PlatWindow* owner, const char* target) {
    ShellExecuteW(as_hwnd(owner), nullptr, wide_path(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// Without SND_NODEFAULT a missing file would sound the system's default alert with every item.
void plat_play_sound(const char* file) { sndPlaySoundW(wide_path(file).c_str(), SND_ASYNC | SND_NODEFAULT); }
