// commands.cpp: what every menu command does. A setting command writes its keys to the settings
// file first, one key at a time, then changes the setting in memory, so the file always holds what
// the user chose last. The order of the closing steps of each command is deliberate.
#include "app/commands.h"

#include <cstdio>

#include "app/app_state.h"
#include "app/menu.h"
#include "app/settings.h"
#include "app/window.h"
#include "content/content.h"
#include "engine/engine.h"
#include "platform/paths.h"

namespace {

constexpr uint32_t OPEN_FLAGS = ASK_FILEMUSTEXIST | ASK_PATHMUSTEXIST | ASK_HIDEREADONLY;  // 0x1804
constexpr const char* SENTENCE_FOLDER = "\x95\x5c\x8e\xa6\x83\x66\x81[\x83^\x5c";  // 表示データ\ .

// The filters are label and pattern pairs; the literal's own NUL ends the list with a second NUL.
constexpr const char GRAMMAR_FILTER[] = "kiv Files(*.kiv)\0*.kiv\0All Files(*.*)\0*.*\0";
constexpr const char PICTURE_FILTER[] = "Exe Files(*.bmp)\0*.bmp\0All Files(*.*)\0*.*\0";
constexpr const char* GRAMMAR_TITLE =
    "\x82j\x82h\x82u\x83t\x83@\x83\x43\x83\x8b\x82\xf0\x8aJ\x82\xad";  // ＫＩＶファイルを開く
constexpr const char* PICTURE_TITLE = "\x83t\x83@\x83\x43\x83\x8b\x82\xf0\x8aJ\x82\xad";  // ファイルを開く
// マウスの左ボタンを押すと次の迷路が出ます。
constexpr const char* MAZE_MESSAGE =
    "\x83}\x83\x45\x83X\x82\xcc\x8d\xb6\x83{\x83^\x83\x93\x82\xf0\x89\x9f\x82\xb7\x82\xc6\x8e\x9f\x82\xcc\x96\xc0"
    "\x98H\x82\xaa\x8fo\x82\xdc\x82\xb7\x81\x42";
constexpr const char* HELP_PAGE =
    "\x82\xcd\x82\xb6\x82\xdf\x82\xc9\x82\xa8\x93\xc7\x82\xdd\x82\xad\x82\xbe\x82\xb3\x82\xa2";  // はじめにお読みください

// The pictures of 602..607, beside the program.
const char* const preset_pictures[] = {
    "start",
    "\x8d\x95",                                       // 黒
    "\x94\x92",                                       // 白
    "\x83^\x83\x43\x83\x8b",                          // タイル
    "\x89\x9c\x8ds\x82\xab",                          // 奥行き
    "\x8e\x8b\x96\xec\x82\xf0\x8dL\x82\xb0\x82\xe9",  // 視野を広げる
};

void write_number(const char* key, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    write_setting(key, text);
}

// [SECTION] display time

void fixed_display_time(int timeend) {
    write_setting("timerand", "0");
    write_number("timeend", timeend);
    app.timeend = timeend;
    app.timerand = 0;
    sync_menu_checks();
}

// The random modes start from timeend 1 in memory; the file keeps the last fixed time.
void random_display_time(int timerand) {
    write_number("timerand", timerand);
    app.timeend = 1;
    app.timerand = timerand;
    sync_menu_checks();
    expire_item();
}

void follow_with_mouse() {
    write_number("timeend", TIMEEND_STOP);
    app.timeend = TIMEEND_STOP;
    write_setting("timerand", "3");
    app.timerand = 3;
    expire_item();
    sync_menu_checks();
}

// [SECTION] commands that change a setting

void single_colour(int iro) {
    write_number("iro", iro);
    write_setting("iroset", "0");
    app.iro = iro;
    app.iroset = 0;
    expire_item();
    sync_menu_checks();
}

void various_colours() {
    write_setting("iroset", "1");
    app.iroset = 1;
    expire_item();
    sync_menu_checks();
}

void reminder_interval(int minutes) {
    write_number("time", minutes);
    app.time = minutes * TICKS_PER_MINUTE;
    app.ticks_since_reminder = 0;
    sync_menu_checks();
}

void item_size(int mozidai) {
    write_number("mozidai", mozidai);
    app.mozidai = mozidai;
    app.item_size = mozidai == 2 ? 2 * app.base_size : app.base_size;
    expire_item();
    sync_menu_checks();
}

// Four points are refused while sentence segments run: they are placed at random.
void motion_pattern(int mode) {
    if (mode == 0 && app.mozi == 3) return sync_menu_checks();
    write_number("mode", mode);
    app.mode = mode;
    sync_menu_checks();
}

void item_kind(int mozi, bool expire_first) {
    copy_back_buffer();
    write_number("mozi", mozi);
    app.mozi = mozi;
    if (expire_first) expire_item();
    sync_menu_checks();
    if (!expire_first) expire_item();
}

void sound(int oto) {
    write_number("oto", oto);
    app.oto = oto;
    sync_menu_checks();
}

// [SECTION] sentence files

void grammar_path(const char* name) { path_beside_program(app.bunfilename, SENTENCE_FOLDER, name, ".kiv"); }

void start_sentences() {
    app.segment_index = 0;
    app.segment_count = 0;
    write_setting("mode", "1");
    app.mode = 1;
    expire_item();
    sync_menu_checks();
}

// Speed reading: the sentence kind is never stored, so the next start begins with circles.
// The "tmp" grammar is loaded before the dialog opens, so the ticks behind it already show segments.
void speed_reading() {
    copy_back_buffer();
    write_setting("mozi", "0");
    app.mozi = 3;
    grammar_path("tmp");
    load_grammar(app.bunfilename);
    ask_open_file(app.main_window, GRAMMAR_FILTER, app.bunfilename, OPEN_FLAGS, GRAMMAR_TITLE);
    write_setting("bunfilename", app.bunfilename);
    load_grammar(app.bunfilename);
    start_sentences();
}

void colour_naming() {
    write_setting("iroset", "1");
    app.iroset = 1;
    write_setting("mozi", "0");
    app.mozi = 3;
    grammar_path("\x90\x46");  // 色
    write_setting("bunfilename", app.bunfilename);
    load_grammar(app.bunfilename);
    start_sentences();
}

// [SECTION] background pictures

// Loads app.file, stores it whether or not it loads, and paints it when it did.
void load_background_file(bool expire_before_sync) {
    if (app.background_bitmap) plat_delete_picture(app.background_bitmap);
    app.background_bitmap = plat_load_picture(app.file);
    write_setting("file", app.file);
    if (app.background_bitmap) paint_background();
    if (expire_before_sync) expire_item();
    sync_menu_checks();
    if (!expire_before_sync) expire_item();
}

void picture_from_dialog() {
    ask_open_file(app.main_window, PICTURE_FILTER, app.file, OPEN_FLAGS, PICTURE_TITLE);
    load_background_file(false);
}

void preset_picture(int id) {
    path_beside_program(app.file, "", preset_pictures[id - CMD_PICTURE_FIRST_PRESET], ".bmp");
    load_background_file(id == 605);  // "タイル" ends the item before the check marks
}

// [SECTION] special exercises

void back_to_items() {
    app.maze_mode = 0;
    app.star_mode = 0;
    app.spiral_state = 0;
    if (app.background_bitmap) paint_background();
}

// The flags are set before the box opens, so the ticks behind it already draw the first maze.
void maze(int size) {
    app.maze_cols = size;
    app.maze_rows = size;
    app.maze_mode = 1;
    app.maze_pending = 1;
    plat_message_box(app.main_window, MAZE_MESSAGE, "", BOX_OK);
}

void moving_points() {
    write_setting("star", "1");
    app.star_mode = 1;
    clear_window_black();
    sync_menu_checks();
}

void spiral(int variant) {
    write_setting("kuru", "1");
    app.spiral_state = variant;
    clear_window_black();
    sync_menu_checks();
}

void help() {
    char path[PATH_SIZE];
    path_beside_program(path, "", HELP_PAGE, ".html");
    plat_shell_open(app.main_window, path);
}

}  // namespace

void copy_back_buffer() {
    PlatSurface* surface = plat_get_window_surface(app.main_window);
    plat_blit(surface, 0, 0, app.client_width, app.client_height, app.back_dc, 0, 0, ROP_SRCCOPY);
    plat_release_window_surface(app.main_window, surface);
}

int ask_open_file(PlatWindow* owner, const char* filter, char* buffer, uint32_t flags, const char* title) {
    return plat_open_file_dialog(owner, filter, buffer, PATH_SIZE, flags, title) ? 1 : 0;
}

void run_command(int id) {
    if (id >= CMD_TIME_FIRST && id <= CMD_TIME_LAST)
        return fixed_display_time(FIXED_TIMEENDS[id - CMD_TIME_FIRST]);
    if (id >= CMD_COLOUR_FIRST && id <= CMD_COLOUR_LAST) return single_colour(id - CMD_COLOUR_FIRST);
    if (id >= CMD_TIMER_FIRST && id <= CMD_TIMER_LAST)
        return reminder_interval(REMINDER_MINUTES[id - CMD_TIMER_FIRST]);
    if (id >= CMD_PICTURE_FIRST_PRESET && id <= CMD_PICTURE_LAST_PRESET) return preset_picture(id);
    if (id >= CMD_SPIRAL_FIRST && id <= CMD_SPIRAL_LAST) return spiral(id - CMD_SPIRAL_FIRST + 1);
    switch (id) {
        case CMD_TIME_STOP:
            return fixed_display_time(TIMEEND_STOP);
        case CMD_TIME_RANDOM:
            return random_display_time(1);
        case CMD_TIME_RANDOM_1F:
            return random_display_time(2);
        case CMD_TIME_FOLLOW:
            return follow_with_mouse();
        case CMD_COLOUR_VARIOUS:
            return various_colours();
        case CMD_COLOUR_NAMING:
            return colour_naming();
        case CMD_HELP:
            return help();
        case CMD_FOUR_POINTS:
            return motion_pattern(0);
        case CMD_RANDOM_PLACES:
            return motion_pattern(1);
        case CMD_MODE_2:
            return motion_pattern(2);
        case CMD_MODE_3:
            return motion_pattern(3);
        case CMD_EXIT:
            return plat_destroy_window(app.main_window);
        case CMD_CIRCLE:
            return item_kind(0, false);
        case CMD_HIRAGANA:
            return item_kind(1, false);
        case CMD_IDIOM:
            return item_kind(2, true);
        case CMD_SPEED_READING:
            return speed_reading();
        case CMD_CROSS:
            return item_kind(4, true);
        case CMD_SIZE_NORMAL:
            return item_size(1);
        case CMD_SIZE_LARGE:
            return item_size(2);
        case CMD_PICTURE_FILE:
            return picture_from_dialog();
        case CMD_BACK:
            return back_to_items();
        case CMD_MAZE_10:
            return maze(10);
        case CMD_MAZE_20:
            return maze(20);
        case CMD_SOUND_OFF:
            return sound(0);
        case CMD_SOUND_ON:
            return sound(1);
        case CMD_STARS:
            return moving_points();
    }
}
