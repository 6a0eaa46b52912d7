// win32_shell.cpp: popup menus, message boxes, the open-file dialog, the shell and the tap sound.
// A PlatMenu* is the HMENU itself. The modal ones run the system's nested loops, which keep
// delivering the timer to the window.
// LIMITATIONS: the open-file dialog chooses one file; a path longer than the buffer is refused.
#include <windows.h>
// Kept apart: these headers need the types of windows.h.
#include <commdlg.h>
#include <mmsystem.h>
#include <shellapi.h>

#include <vector>

#include "platform/platform.h"

namespace {
HMENU as_hmenu(PlatMenu* menu) { return reinterpret_cast<HMENU>(menu); }
PlatMenu* as_menu(HMENU menu) { return reinterpret_cast<PlatMenu*>(menu); }
HWND as_hwnd(PlatWindow* window) { return reinterpret_cast<HWND>(window); }
}  // namespace

PlatMenu* plat_create_menu() { return as_menu(CreateMenu()); }

PlatMenu* plat_create_popup_menu() { return as_menu(CreatePopupMenu()); }

void plat_append_menu_item(PlatMenu* menu, int id, const char* label) {
    AppendMenuA(as_hmenu(menu), MF_STRING, UINT_PTR(id), label);
}

void plat_append_submenu(PlatMenu* menu, PlatMenu* submenu, const char* label) {
    AppendMenuA(as_hmenu(menu), MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), label);
}

void plat_check_menu_item(PlatMenu* menu, int id, bool checked) {
    CheckMenuItem(as_hmenu(menu), UINT(id), MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void plat_track_popup_menu(PlatMenu* menu, uint32_t flags, int x, int y, PlatWindow* owner) {
    TrackPopupMenu(as_hmenu(menu), flags, x, y, 0, as_hwnd(owner), nullptr);
}

void plat_destroy_menu(PlatMenu* menu) { DestroyMenu(as_hmenu(menu)); }

int plat_message_box(PlatWindow* owner, const char* text, const char* caption, uint32_t type) {
    return MessageBoxA(as_hwnd(owner), text, caption, type);
}

bool plat_open_file_dialog(PlatWindow* owner, const char* filter, char* buffer, int buffer_size,
                           uint32_t flags, const char* title) {
    if (buffer_size <= 0) return false;
    // The dialog works on a copy: when the chosen path does not fit, the system writes the size it
    // would need into the first bytes of its buffer, and the caller's name must survive that.
    std::vector<char> file(buffer, buffer + buffer_size);
    file[buffer_size - 1] = 0;
    OPENFILENAMEA request = {};
    // The record without its later extension fields, at this build's own pointer size.
    request.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    request.hwndOwner = as_hwnd(owner);
    request.lpstrFilter = filter;
    request.lpstrFile = file.data();
    request.nMaxFile = DWORD(buffer_size);
    request.lpstrTitle = title;
    request.Flags = flags;
    if (!GetOpenFileNameA(&request)) return false;
    for (int i = 0; i < buffer_size; ++i) buffer[i] = file[i];
    return true;
}

void plat_shell_open(PlatWindow* owner, const char* target) {
    ShellExecuteA(as_hwnd(owner), nullptr, target, nullptr, nullptr, SW_SHOWNORMAL);
}

// Without SND_NODEFAULT a missing file would sound the system's default alert with every item.
void plat_play_sound(const char* file) { sndPlaySoundA(file, SND_ASYNC | SND_NODEFAULT); }
