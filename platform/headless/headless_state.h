// headless_state.h: the headless backend's own record, shared by its source files.
// LIMITATIONS: one thread; one current window (older ones stay allocated, inert, until a reset).
#pragma once
#include <QImage>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/headless/headless.h"

struct PlatWindow {
    WindowProc proc;
    std::string title;  // Shift-JIS bytes
    QImage image;       // the client area, Format_RGB32
    int x, y;           // screen position of the client area
    bool visible, needs_paint, destroying, destroyed;
};

struct PlatMenu {
    std::vector<HeadlessMenuItem> items;
    bool destroyed = false;  // kept allocated until a reset, so a stale handle is always recognised
};

struct HeadlessTimer {
    int id, period_ms;
    int64_t due_ms;
    bool pending;  // a MSG_TIMER of this timer waits in the queue
};

struct HeadlessAnswer {
    int value;         // menu command or message-box answer
    bool chosen;       // open-file: a path was chosen
    std::string path;  // open-file: the chosen path, Shift-JIS
    int ticks_while_open;
};

struct HeadlessState {
    HeadlessConfig config;
    std::vector<std::pair<std::string, WindowProc>> classes;
    std::vector<std::unique_ptr<PlatWindow>> windows;  // the last one is the current window
    std::deque<PlatMessage> queue;
    std::vector<HeadlessTimer> timers;
    int64_t clock_ms = 0;
    int cursor_x = 0, cursor_y = 0;
    bool quit_posted = false;
    std::set<PlatMenu*> menus;  // every menu made since the reset, destroyed ones included
    int surface_baseline = 0;
    std::deque<HeadlessAnswer> menu_script, box_script, open_script;
    std::vector<std::string> titles, sounds, shell_requests, errors;
    std::vector<HeadlessMessageBox> message_boxes;
    std::vector<HeadlessMenuTrack> menu_tracks;
    std::vector<HeadlessOpenFile> open_files;
    std::vector<HeadlessProfileWrite> profile_writes;
    int profile_failures_before = 0;  // settings writes that failed before the reset
};

HeadlessState& headless_state();
// The current window when it still exists, else null.
PlatWindow* headless_live_window(PlatWindow* window);
// A modal loop's life: ticks timer periods pass with their messages dispatched; stops early, leaving
// MSG_QUIT queued for the outer loop, when the quit message comes up.
void headless_run_modal(int ticks);
// Forgets every menu (frees them).
void headless_forget_menus();
