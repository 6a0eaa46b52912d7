// win32_window.cpp: the window, its class, timers and the message queue on USER32.
// A PlatWindow* is the HWND itself; PlatMessage carries the four fields the program reads. Key presses
// reach the program with its own lparam (the KEYMOD_ flags held) in place of Windows' key data.
// LIMITATIONS: one window procedure for the whole process (the program registers one class).
#include <windows.h>

#include <ctime>
#include <string>

#include "platform/platform.h"
#include "platform/win32/win32_text.h"

namespace {

WindowProc program_procedure = nullptr;

HWND as_hwnd(PlatWindow* window) { return reinterpret_cast<HWND>(window); }

intptr_t key_modifiers() {
    return (GetKeyState(VK_SHIFT) < 0 ? KEYMOD_SHIFT : 0) |
           (GetKeyState(VK_CONTROL) < 0 ? KEYMOD_CONTROL : 0) | (GetKeyState(VK_MENU) < 0 ? KEYMOD_ALT : 0);
}

LRESULT CALLBACK window_thunk(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    auto* window = reinterpret_cast<PlatWindow*>(hwnd);
    // F10 comes as a system key; the program takes it, so the default procedure never enters menu mode.
    if (msg == WM_KEYDOWN || (msg == WM_SYSKEYDOWN && wparam == VK_F10)) {
        const bool repeat = (lparam & (1 << 30)) != 0;  // the key was already down
        if (repeat) return 0;
        // The character the main loop made of Space or Enter would reach a menu this key opens, and
        // a menu takes those characters as "choose": it would close again at once, choosing nothing.
        MSG character;
        PeekMessageW(&character, hwnd, WM_CHAR, WM_CHAR, PM_REMOVE);
        return program_procedure(window, MSG_KEYDOWN, wparam, key_modifiers());
    }
    return program_procedure(window, msg, wparam, lparam);
}

constexpr int PROGRAM_ICON = 101;  // the icon in mirabo.rc

}  // namespace

int plat_system_metric(int index) { return GetSystemMetrics(index); }

uint32_t plat_time_seconds() { return uint32_t(std::time(nullptr)); }

bool plat_register_class(const char* class_name, WindowProc proc) {
    program_procedure = proc;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    // A wide class makes the window's title and messages UTF-16, whatever the system's code page.
    static std::wstring wide_class_name;
    wide_class_name = wide_text(class_name);
    WNDCLASSW window_class = {};
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = window_thunk;
    window_class.hInstance = instance;
    // The program's own icon; a program built without the resource gets the stock one.
    window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(PROGRAM_ICON));
    if (!window_class.hIcon) window_class.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));
    window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    window_class.lpszClassName = wide_class_name.c_str();
    return RegisterClassW(&window_class) != 0;
}

PlatWindow* plat_create_window(const char* class_name, const char* title, int x, int y, int width,
                               int height) {
    HWND hwnd =
        CreateWindowExW(0, wide_text(class_name).c_str(), wide_text(title).c_str(), WS_OVERLAPPEDWINDOW, x, y,
                        width, height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    return reinterpret_cast<PlatWindow*>(hwnd);
}

void plat_set_window_text(PlatWindow* window, const char* text) {
    SetWindowTextW(as_hwnd(window), wide_text(text).c_str());
}

intptr_t plat_default_window_proc(PlatWindow* window, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
    return DefWindowProcW(as_hwnd(window), msg, wparam, lparam);
}

void plat_show_window(PlatWindow* window, int show) { ShowWindow(as_hwnd(window), show); }

void plat_update_window(PlatWindow* window) { UpdateWindow(as_hwnd(window)); }

void plat_client_size(PlatWindow* window, int* width, int* height) {
    RECT rect = {};
    GetClientRect(as_hwnd(window), &rect);
    *width = rect.right - rect.left;
    *height = rect.bottom - rect.top;
}

void plat_destroy_window(PlatWindow* window) { DestroyWindow(as_hwnd(window)); }

void plat_set_timer(PlatWindow* window, int id, int period_ms) {
    SetTimer(as_hwnd(window), id, period_ms, nullptr);
}

void plat_kill_timer(PlatWindow* window, int id) { KillTimer(as_hwnd(window), id); }

bool plat_peek_message(PlatMessage* message) {
    MSG msg;
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
    message->window = reinterpret_cast<PlatWindow*>(msg.hwnd);
    message->msg = msg.message;
    message->wparam = msg.wParam;
    message->lparam = msg.lParam;
    return true;
}

namespace {
// Rebuilds the message just taken; time and cursor place are those of the last message retrieved.
MSG native_message(const PlatMessage* message) {
    MSG msg = {};
    msg.hwnd = as_hwnd(message->window);
    msg.message = message->msg;
    msg.wParam = message->wparam;
    msg.lParam = message->lparam;
    msg.time = DWORD(GetMessageTime());
    DWORD position = GetMessagePos();
    msg.pt.x = short(LOWORD(position));
    msg.pt.y = short(HIWORD(position));
    return msg;
}
}  // namespace

void plat_translate_message(const PlatMessage* message) {
    MSG msg = native_message(message);
    TranslateMessage(&msg);
}

intptr_t plat_dispatch_message(const PlatMessage* message) {
    MSG msg = native_message(message);
    return DispatchMessageW(&msg);
}

void plat_wait_message() { WaitMessage(); }

void plat_post_quit_message(int code) { PostQuitMessage(code); }

void plat_client_to_screen(PlatWindow* window, int* x, int* y) {
    POINT point = {*x, *y};
    ClientToScreen(as_hwnd(window), &point);
    *x = point.x;
    *y = point.y;
}

void plat_cursor_pos(int* x, int* y) {
    POINT point = {};
    GetCursorPos(&point);
    *x = point.x;
    *y = point.y;
}
