// window.cpp: the window procedure. Timer, mouse, key, paint and menu commands all enter here.
#include "app/window.h"

#include "app/app_state.h"
#include "app/commands.h"
#include "app/menu.h"
#include "app/settings.h"
#include "engine/engine.h"
#include "maze/maze.h"

namespace {

// ミラボ　リラックスして丸を眼で追ってください、右クリックでメニューがでます。
constexpr const char* CREATION_TITLE =
    "\x83~\x83\x89\x83{\x81@\x83\x8a\x83\x89\x83\x62\x83N\x83X\x82\xb5\x82\xc4\x8a\xdb\x82\xf0\x8a\xe1\x82\xc5"
    "\x92\xc7\x82\xc1\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x41\x89\x45\x83N\x83\x8a\x83\x62\x83N\x82\xc5"
    "\x83\x81\x83j\x83\x85\x81[\x82\xaa\x82\xc5\x82\xdc\x82\xb7\x81\x42";

void on_destroy() {
    app.window_destroyed = 1;
    if (HOME_PAGE[0]) plat_shell_open(nullptr, HOME_PAGE);
    plat_delete_surface(app.back_dc);
    app.back_dc = nullptr;
    destroy_menus();
    plat_kill_timer(app.main_window, TIMER_ID);
    plat_post_quit_message(0);
}

void on_paint(PlatWindow* window) {
    PlatSurface* surface = plat_begin_paint(window);
    if (app.back_dc)
        plat_blit(surface, 0, 0, app.client_width, app.client_height, app.back_dc, 0, 0, ROP_SRCCOPY);
    plat_end_paint(window, surface);
    if (app.maze_mode == 1) {
        clear_window_black();
        draw_maze();
    }
    if (app.star_mode == 1) clear_window_black();
}

// In the mouse-follow mode the item moves on as soon as the pointer touches its target area.
void on_mouse_move(intptr_t lparam) {
    int x = int(lparam & 0xFFFF);
    int y = int((lparam >> 16) & 0xFFFF);
    const HitRect& hit = app.hit_rect;
    if (app.timerand == 3 && hit.left <= x && x <= hit.right && hit.top <= y && y <= hit.bottom)
        expire_item();
}

// A popup opened from the keyboard shows at the centre of the window, where the eyes already are.
void window_centre(int* x, int* y) {
    plat_client_size(app.main_window, x, y);
    *x /= 2;
    *y /= 2;
    plat_client_to_screen(app.main_window, x, y);
}

// (x, y): where the popup of the moving points opens, in screen coordinates.
void on_left_button(int x, int y) {
    expire_item();
    // That tick may have ended the program (the reminder answered いいえ).
    if (app.window_destroyed) return;
    if (app.star_mode == 1)
        plat_track_popup_menu(app.back_menu, TRACK_RIGHTBUTTON, x, y, app.main_window);
    else if (app.maze_mode == 1)
        app.maze_pending = 1;
}

void on_right_button(int x, int y) {
    PlatMenu* menu = special_exercise_running() ? app.back_menu : app.main_menu;
    plat_track_popup_menu(menu, 0, x, y, app.main_window);
}

void on_command(int id) {
    run_command(id);
    // "終了" has destroyed the window: nothing more runs for it.
    if (id != CMD_EXIT) engine_tick();
}

// Each key does what a click or a menu choice does, so the keyboard alone runs the program. Keys
// held with Ctrl or Alt belong to the desktop, and no key changes a setting but through the menu.
void on_key(uintptr_t key, intptr_t modifiers) {
    if (modifiers & (KEYMOD_CONTROL | KEYMOD_ALT)) return;
    int x, y;
    window_centre(&x, &y);
    if (key == KEY_SPACE || key == KEY_RETURN)
        on_left_button(x, y);
    else if (key == KEY_APPS || (key == KEY_F10 && (modifiers & KEYMOD_SHIFT)))
        on_right_button(x, y);
    else if (key == KEY_F1)
        on_command(CMD_HELP);
    else if (key == KEY_ESCAPE && special_exercise_running())
        on_command(CMD_BACK);
}

}  // namespace

bool special_exercise_running() {
    return app.maze_mode == 1 || app.star_mode == 1 || (app.spiral_state >= 1 && app.spiral_state <= 4);
}

void expire_item() {
    app.item_age = app.timeend;
    engine_tick();
}

intptr_t window_procedure(PlatWindow* window, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
    switch (msg) {
        case MSG_CREATE:
            plat_set_window_text(window, CREATION_TITLE);
            return 1;
        case MSG_DESTROY:
            on_destroy();
            return 0;
        case MSG_PAINT:
            on_paint(window);
            return 0;
        case MSG_TIMER:
            report_unsaved_settings();
            engine_tick();
            return 0;
        case MSG_MOUSEMOVE:
            on_mouse_move(lparam);
            return 0;
        case MSG_LBUTTONDOWN:
        case MSG_RBUTTONDOWN: {
            int x, y;
            plat_cursor_pos(&x, &y);
            if (msg == MSG_LBUTTONDOWN)
                on_left_button(x, y);
            else
                on_right_button(x, y);
            return 0;
        }
        case MSG_KEYDOWN:
            on_key(wparam, lparam);
            return 0;
        case MSG_COMMAND:
            on_command(int(wparam & 0xFFFF));
            return 0;
    }
    return plat_default_window_proc(window, msg, wparam, lparam);
}
