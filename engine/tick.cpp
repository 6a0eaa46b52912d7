// tick.cpp: the 25 ms step: the title clock, the reminder question and one exercise by precedence.
// LIMITATIONS: the only guard against re-entry from a nested message loop is reminder_open.
#include <climits>
#include <cstdio>

#include "app/app_state.h"
#include "engine/engine.h"
#include "maze/maze.h"

namespace {

struct Reminder {
    int ticks;         // the reminder interval that asks this question
    const char* text;  // Shift-JIS
};

// Only the 3-minute question ends with a full stop after "続けますか"; the others never had one.
constexpr Reminder REMINDERS[] = {
    // "３分たちました。\n続けますか。"
    {3 * TICKS_PER_MINUTE,
     "\x82\x52\x95\xaa\x82\xbd\x82\xbf\x82\xdc\x82\xb5\x82\xbd\x81\x42"
     "\n"
     "\x91\xb1\x82\xaf\x82\xdc\x82\xb7\x82\xa9\x81\x42"},
    // "５分たちました。\n続けますか"
    {5 * TICKS_PER_MINUTE,
     "\x82\x54\x95\xaa\x82\xbd\x82\xbf\x82\xdc\x82\xb5\x82\xbd\x81\x42"
     "\n"
     "\x91\xb1\x82\xaf\x82\xdc\x82\xb7\x82\xa9"},
    // "１０分たちました。\n続けますか"
    {10 * TICKS_PER_MINUTE,
     "\x82\x50\x82\x4f\x95\xaa\x82\xbd\x82\xbf\x82\xdc\x82\xb5\x82\xbd\x81\x42"
     "\n"
     "\x91\xb1\x82\xaf\x82\xdc\x82\xb7\x82\xa9"},
    // "１５分たちました。\n続けますか"
    {15 * TICKS_PER_MINUTE,
     "\x82\x50\x82\x54\x95\xaa\x82\xbd\x82\xbf\x82\xdc\x82\xb5\x82\xbd\x81\x42"
     "\n"
     "\x91\xb1\x82\xaf\x82\xdc\x82\xb7\x82\xa9"},
    // "３０分たちました。\n続けますか"
    {30 * TICKS_PER_MINUTE,
     "\x82\x52\x82\x4f\x95\xaa\x82\xbd\x82\xbf\x82\xdc\x82\xb5\x82\xbd\x81\x42"
     "\n"
     "\x91\xb1\x82\xaf\x82\xdc\x82\xb7\x82\xa9"},
};

constexpr const char* REMINDER_CAPTION = "\x83\x5e\x83\x43\x83\x7d\x81\x5b";  // "タイマー"

// "ミラボ　開始から%d分%d秒　%d　リラックスして丸を眼で追ってください、右クリックでメニューがでます。"
constexpr const char* RUNNING_TITLE_FORMAT =
    "\x83\x7e\x83\x89\x83\x7b\x81\x40\x8a\x4a\x8e\x6e\x82\xa9\x82\xe7"
    "%d"
    "\x95\xaa"
    "%d"
    "\x95\x62\x81\x40"
    "%d"
    "\x81\x40\x83\x8a\x83\x89\x83\x62\x83\x4e\x83\x58\x82\xb5\x82\xc4\x8a\xdb\x82\xf0\x8a\xe1\x82\xc5\x92\xc7"
    "\x82\xc1\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x41\x89\x45\x83\x4e\x83\x8a\x83\x62\x83\x4e\x82\xc5"
    "\x83\x81\x83\x6a\x83\x85\x81\x5b\x82\xaa\x82\xc5\x82\xdc\x82\xb7\x81\x42";

constexpr int TITLE_BYTES = 256;

// The question for the current interval once it has passed, else null (also for an interval that
// has no question, such as 1 minute from a hand-edited settings file).
const char* due_reminder_text() {
    if (app.time == 0 || app.ticks_since_reminder < app.time) return nullptr;
    for (const Reminder& reminder : REMINDERS)
        if (reminder.ticks == app.time) return reminder.text;
    return nullptr;
}

// Asks whether to go on. Returns false when the user declined and the window is gone.
bool ask_to_go_on(const char* text) {
    // Set before the box opens: the box's own message loop keeps delivering timer ticks.
    app.reminder_open = 1;
    int answer = plat_message_box(app.main_window, text, REMINDER_CAPTION, BOX_YESNO);
    app.ticks_since_reminder = 0;
    if (answer != ANSWER_YES) {
        // reminder_open stays 1 so that no tick runs while the program winds down.
        plat_destroy_window(app.main_window);
        return false;
    }
    app.reminder_open = 0;
    return true;
}

int advance_item_exercise() {
    // The age stops at the top of its range: a display time there (a hand-edited settings file) would
    // otherwise wrap it below zero and hold the item for good, clicks included.
    if (app.item_age <= app.timeend && app.item_age < INT_MAX) {
        ++app.item_age;
        return 1;
    }
    app.item_age = 1;
    choose_display_time();
    show_new_item();
    return 1;
}

int advance_one_exercise() {
    if (app.star_mode == 1) {
        if (app.tick_count % 3 == 0) draw_star_field();
        return 1;
    }
    if (app.spiral_state >= 1 && app.spiral_state <= 4) {
        if (app.tick_count % 2 == 0) draw_spiral();
        return 1;
    }
    if (app.maze_mode == 1) {
        if (app.maze_pending == 0) return 1;
        app.maze_pending = 0;
        clear_window_black();
        init_maze();
        generate_maze();
        draw_maze();
        return 1;
    }
    return advance_item_exercise();
}

}  // namespace

void set_running_title() {
    char title[TITLE_BYTES];
    std::snprintf(title, sizeof title, RUNNING_TITLE_FORMAT, app.tick_count / TICKS_PER_MINUTE,
                  app.tick_count / TICKS_PER_SECOND % 60, app.item_count);
    plat_set_window_text(app.main_window, title);
}

int engine_tick() {
    if (app.reminder_open) return 0;
    ++app.tick_count;
    ++app.ticks_since_reminder;
    if (app.tick_count % TICKS_PER_SECOND == 0) {
        set_running_title();
        const char* question = due_reminder_text();
        if (question && !ask_to_go_on(question)) return 1;
    }
    return advance_one_exercise();
}
