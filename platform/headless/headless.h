// headless.h: test controls of the headless backend. Tests drive the real core through the window
// procedure on a virtual clock and message queue, answer modal dialogs from a script, and read back
// what the program did: titles, sounds, shell requests, message boxes, menus and pixels.
// LIMITATIONS: one window; the virtual clock moves only when a test (or a waiting loop) moves it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

struct HeadlessConfig {
    int work_area_width = 1024;     // METRIC_CXMAXIMIZED; METRIC_CXFRAME and CYFRAME are 0
    int work_area_height = 768;     // METRIC_CYMAXIMIZED
    uint32_t time_seconds = 12345;  // what plat_time_seconds answers (the random seed at start-up)
    std::string program_dir;        // folder of the "executable", a native UTF-8 path; empty: the test's cwd
};

// Forgets every window, timer, message, script and record; the virtual clock restarts at 0.
void headless_reset(const HeadlessConfig& config = HeadlessConfig());

// [SECTION] driving
// Advances the virtual clock by one timer period at a time, posting MSG_TIMER when a timer is due
// (coalesced: at most one pending) and dispatching every queued message, for count timer periods.
// Returns false as soon as MSG_QUIT has been taken from the queue.
bool headless_run_ticks(int count);
// Dispatches every queued message without moving the clock; false when MSG_QUIT was taken.
bool headless_pump();
// Posts a message to the window's queue (dispatched by the next pump or run).
void headless_post(uint32_t msg, uintptr_t wparam, intptr_t lparam);
// Calls the window procedure at once, as a dispatched message would.
intptr_t headless_send(uint32_t msg, uintptr_t wparam, intptr_t lparam);
// Sends a mouse message at client (x, y) and moves the cursor there.
void headless_mouse(uint32_t msg, int x, int y);
void headless_set_cursor(int screen_x, int screen_y);
// Sends a key press (a KEY_ code with KEYMOD_ flags), as the window gets it when it has the keyboard.
void headless_key(uint32_t key, uint32_t modifiers = 0);
// A command message, as a chosen menu item sends it (dispatched at once).
void headless_command(int id);

// [SECTION] scripts for modal loops. Each answer is used once, in order; while "open" the given number
// of timer periods run through the queue, as the nested loop of a real dialog lets them. Key and mouse
// messages queued for the window meanwhile are dropped: the dialog or menu has the keyboard and mouse.
void headless_script_menu(int command, int ticks_while_open = 0);        // command 0: nothing chosen
void headless_script_message_box(int answer, int ticks_while_open = 0);  // without a script: ANSWER_OK/YES
void headless_script_open_file(const char* chosen_path, int ticks_while_open = 0);  // null: cancel

// [SECTION] records
struct HeadlessMessageBox {
    std::string text, caption;
    uint32_t type;
};
struct HeadlessMenuTrack {
    PlatMenu* menu;
    uint32_t flags;
    int x, y;
};
struct HeadlessOpenFile {
    std::string filter;  // with its inner NULs, up to the double NUL
    std::string initial, title;
    uint32_t flags;
};
struct HeadlessProfileWrite {
    std::string section, key, value, file;
};
const std::vector<std::string>& headless_titles();  // every text set on the window, in order
std::string headless_title();                       // the current title
const std::vector<std::string>& headless_sounds();
const std::vector<std::string>& headless_shell_requests();
const std::vector<HeadlessMessageBox>& headless_message_boxes();
const std::vector<HeadlessMenuTrack>& headless_menu_tracks();
const std::vector<HeadlessOpenFile>& headless_open_files();
const std::vector<HeadlessProfileWrite>& headless_profile_writes();
// Calls the program must never make, one line each: on a destroyed menu or a handle that is no menu,
// or a popup menu or dialog opened for a window that has been destroyed (nothing is opened then).
const std::vector<std::string>& headless_errors();
bool headless_quit_posted();
bool headless_window_destroyed();
int headless_timer_count();    // timers running
int headless_live_menus();     // menus created and not destroyed
int headless_live_surfaces();  // memory surfaces created and not deleted
int64_t headless_virtual_ms();

// [SECTION] pixels and menus
PlatWindow* headless_window();
uint32_t headless_pixel(PlatSurface* surface, int x, int y);  // 0x00BBGGRR
uint32_t headless_window_pixel(int x, int y);                 // the window's client area
void headless_window_size(int* width, int* height);
bool headless_menu_checked(PlatMenu* menu, int id);  // searches submenus, as checks by command do
struct HeadlessMenuItem {
    int id;             // 0 for a submenu
    std::string label;  // Shift-JIS bytes
    PlatMenu* submenu;  // null for a command item
    bool checked;
};
std::vector<HeadlessMenuItem> headless_menu_items(PlatMenu* menu);
