// menu.h: the popup menus, their command identifiers and the check marks that show the settings.
#pragma once

enum Command : int {
    CMD_COLOUR_VARIOUS = 300,  // "色々"
    CMD_COLOUR_FIRST = 301,    // 301..308: "黒色" .. "白色"
    CMD_COLOUR_LAST = 308,
    CMD_COLOUR_NAMING = 309,  // "文字の色を言う"
    CMD_TIMER_FIRST = 310,    // 310..315: "ＯＦＦ" .. "３０分"
    CMD_TIMER_LAST = 315,
    CMD_HELP = 400,
    CMD_FOUR_POINTS = 401,
    CMD_RANDOM_PLACES = 402,
    CMD_MODE_2 = 403,  // no menu item
    CMD_MODE_3 = 404,  // no menu item
    CMD_EXIT = 500,
    CMD_CIRCLE = 501,
    CMD_HIRAGANA = 502,
    CMD_IDIOM = 503,
    CMD_SPEED_READING = 504,
    CMD_CROSS = 505,
    CMD_SIZE_NORMAL = 511,
    CMD_SIZE_LARGE = 522,
    CMD_PICTURE_FILE = 601,
    CMD_PICTURE_FIRST_PRESET = 602,  // 602..607
    CMD_PICTURE_LAST_PRESET = 607,
    CMD_BACK = 700,  // "元に戻る"
    CMD_MAZE_10 = 701,
    CMD_MAZE_20 = 702,
    CMD_SOUND_OFF = 800,
    CMD_SOUND_ON = 801,
    CMD_STARS = 850,
    CMD_SPIRAL_FIRST = 861,  // 861..864
    CMD_SPIRAL_LAST = 864,
    CMD_TIME_FIRST = 2000,  // 2000..2010: "0.800秒" .. "0.025秒"
    CMD_TIME_LAST = 2010,
    CMD_TIME_RANDOM = 2020,
    CMD_TIME_RANDOM_1F = 2021,
    CMD_TIME_FOLLOW = 2023,
    CMD_TIME_STOP = 2100,
};

// The values the display-time items 2000..2010 and the reminder items 310..315 stand for.
constexpr int FIXED_TIMEENDS[11] = {32, 28, 24, 20, 16, 12, 8, 4, 3, 2, 1};  // ticks
constexpr int REMINDER_MINUTES[6] = {0, 3, 5, 10, 15, 30};

// Creates every menu and item in display order (labels are Shift-JIS bytes).
void build_menus();
// Destroys every menu and clears every menu handle (when the window goes).
void destroy_menus();
// Sets the check marks from the settings and restarts the item count.
void sync_menu_checks();
