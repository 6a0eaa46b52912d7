// app_state.h: the one process-wide record shared by every part of the program.
// Zero-filled before start-up, filled by start-up, then changed only on the window's thread.
// LIMITATIONS: fixed-size tables only; nothing here is allocated or resized while the program runs.
#pragma once
#include <cstdint>

#include "platform/paths.h"
#include "platform/platform.h"

constexpr int TICKS_PER_SECOND = 40;  // the timer fires every 25 ms
constexpr int TICKS_PER_MINUTE = 2400;
constexpr int TIMEEND_STOP = 40000;  // display time meaning "until a left click"

constexpr int WORD_MAX = 2048;          // entries of the word list
constexpr int WORD_BYTES = 256;         // bytes of one word-list field, with its NUL
constexpr int GRAMMAR_BYTES = 1048576;  // grammar image, with its terminating NUL
constexpr int GRAMMAR_MAX_LINES = 8192;
constexpr int TEXT_BYTES = 65536;  // a generated sentence or one expansion
constexpr int SEGMENT_MAX = 1024;
constexpr int STAR_COUNT = 4000;
constexpr int MAZE_GRID = 100;  // the maze grid is MAZE_GRID x MAZE_GRID cells

struct ItemRect {  // the area an item covered, for erasing it
    int left, top, width, height;
};

struct HitRect {  // the area in which the mouse pointer counts as following the item (inclusive)
    int left, top, right, bottom;
};

struct Point {
    int x, y;
};

struct MazeCell {
    int32_t unvisited;    // 1 until the carving reaches the cell
    int32_t wall_top;     // 1 while the wall toward row - 1 stands
    int32_t wall_bottom;  // 1 while the wall toward row + 1 stands
    int32_t wall_left;    // 1 while the wall toward column - 1 stands
    int32_t wall_right;   // 1 while the wall toward column + 1 stands
};

struct AppState {
    // [SECTION] window and drawing
    PlatWindow* main_window;  // the one top-level window
    int window_destroyed;     // 1 once the window has been destroyed: nothing may open after it
    int client_width;         // client area in pixels, measured once at start-up
    int client_height;
    int centre_x;                    // client_width / 2
    int centre_y;                    // client_height / 2
    int base_size;                   // client_width / 50, pixels
    int item_size;                   // base_size, or 2 x base_size for mozidai 2
    Colour colour_table[8];          // item colours indexed by iro
    PlatSurface* back_dc;            // the back buffer: background only, client size
    PlatSurface* work_dc;            // short-lived surface while a text item is composed
    PlatPicture* background_bitmap;  // the background picture, null when none is loaded
    int background_width;            // pixel size of background_bitmap, read when it is painted
    int background_height;

    // [SECTION] menus
    PlatMenu* main_menu;  // the right-click popup
    PlatMenu* back_menu;  // the one-item popup "元に戻る"
    PlatMenu* timing_menu;
    PlatMenu* background_menu;
    PlatMenu* colour_menu;
    PlatMenu* timer_menu;
    PlatMenu* size_menu;
    PlatMenu* pattern_menu;
    PlatMenu* kind_menu;
    PlatMenu* maze_menu;
    PlatMenu* sound_menu;
    PlatMenu* spiral_menu;

    // [SECTION] settings (keys of section "set" of the settings file)
    int mode;              // motion pattern: 0 four points, any other value random
    int mozi;              // item kind: 0 circle, 1 hiragana, 2 idiom, 3 sentence segments, 4 cross
    int iro;               // colour index 0..7 into colour_table
    int iroset;            // 1: a new random colour for each item; 0: the single colour iro
    int oto;               // 1: tap sound with each new item
    int mozidai;           // item size: 1 normal, 2 large
    int time;              // reminder interval in ticks (minutes x 2400); 0 no reminder
    int timerand;          // display-time mode: 0 fixed, 1 random, 2 random 1/f, 3 follow with the mouse
    int timeend;           // display time of the current item, ticks; 40000 = until a click
    char file[PATH_SIZE];  // background picture chosen by a background command; empty at start
    char bunfilename[PATH_SIZE];  // grammar file chosen last by the sentence commands

    // [SECTION] engine counters and flags
    int tick_count;                 // ticks since start
    int ticks_since_reminder;       // ticks since the last reminder answer or interval change
    int reminder_open;              // 1 while the reminder question is open: ticks are skipped
    int unsaved_told;               // 1 once the user was told that settings cannot be saved
    int item_count;                 // items shown since the last check-mark synchronisation
    int item_age;                   // ticks the shown item has been on screen
    int star_mode;                  // 1 while the moving points run
    int spiral_state;               // 0 no spiral; 1..4 the spiral variant
    float spiral_angle;             // radians; 0 at start, never reset
    int maze_mode;                  // 1 while the maze exercise runs
    int maze_pending;               // 1 when the next tick is to make and draw a new maze
    ItemRect item_rect;             // left, top, width, height of the last item, for erasing it
    HitRect hit_rect;               // left, top, right, bottom of the last item's target area
    Point four_points[4];           // the four display points
    int point_index;                // 0..3: point of the current item
    int previous_point_index;       // 0..3: point of the previous item
    Point star_points[STAR_COUNT];  // places of the moving points

    // [SECTION] content
    // The word list's fields one after another, each NUL-ended: a list takes the memory of its own
    // bytes, not WORD_BYTES for every field. Read through word_text and word_note.
    char word_pool[2 * WORD_MAX * WORD_BYTES];
    int32_t word_text_at[WORD_MAX];  // offset in word_pool of each entry's first column
    int32_t word_note_at[WORD_MAX];  // offset in word_pool of each entry's second column (the idiom item's)
    int word_count;
    char grammar_text[GRAMMAR_BYTES];          // grammar file image, cut into NUL-ended lines in place
    uint32_t grammar_size;                     // bytes of the file in grammar_text
    int32_t grammar_lines[GRAMMAR_MAX_LINES];  // offset of each line in grammar_text
    int grammar_line_count;
    int32_t rule_names[GRAMMAR_MAX_LINES];       // offset of each header line in grammar_text
    int32_t rule_first_line[GRAMMAR_MAX_LINES];  // index in grammar_lines of the line after each header
    int rule_count;
    char sentence[TEXT_BYTES];          // the last generated sentence; '/' replaced by NUL after splitting
    char expansion_buffer[TEXT_BYTES];  // a variable's value read, or an expansion assigned to one
    int32_t segments[SEGMENT_MAX];      // offset of each segment in sentence
    int segment_count;
    int segment_index;  // the next segment to show

    // [SECTION] maze
    int maze_cols;  // column of the right border; the maze's columns are 1..maze_cols-1
    int maze_rows;  // row of the bottom border; the maze's rows are 1..maze_rows-1
    MazeCell maze_cells[MAZE_GRID][MAZE_GRID];  // [column][row]
};

extern AppState app;  // the one instance

// Clears the record to zeros, as before start-up (tests start each run from here).
void reset_app_state();
