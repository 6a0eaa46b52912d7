// menu.cpp: the popup menus built in code, and the check marks that show the current settings.
// Labels are Shift-JIS bytes; the comment beside each gives the text.
#include "app/menu.h"

#include <initializer_list>

#include "app/app_state.h"

namespace {

struct MenuItem {
    int id;
    const char* label;
};

const MenuItem timing_items[] = {
    {2023, "\x83}\x83\x45\x83X\x82\xc5\x92\xc7\x82\xa4\x82\xc6\x90i\x82\xde"},  // マウスで追うと進む
    {2020, "\x83\x89\x83\x93\x83_\x83\x80"},                                    // ランダム
    {2021, "\x83\x89\x83\x93\x83_\x83\x80 f/1\x82\xe4\x82\xe7\x82\xac"},        // ランダム f/1ゆらぎ
    // STOP 左クリックで進みます。
    {2100, "STOP \x8d\xb6\x83N\x83\x8a\x83\x62\x83N\x82\xc5\x90i\x82\xdd\x82\xdc\x82\xb7\x81\x42"},
    {2000, "0.800\x95\x62"},  // 0.800秒
    {2001, "0.700\x95\x62"},
    {2002, "0.600\x95\x62"},
    {2003, "0.500\x95\x62"},
    {2004, "0.400\x95\x62"},
    {2005, "0.300\x95\x62"},
    {2006, "0.200\x95\x62"},
    {2007, "0.100\x95\x62"},
    {2008, "0.075\x95\x62"},
    {2009, "0.050\x95\x62"},
    {2010, "0.025\x95\x62"},
};

const MenuItem background_items[] = {
    // BMPファイルを読み込みます
    {601, "BMP\x83t\x83@\x83\x43\x83\x8b\x82\xf0\x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x82\xdc\x82\xb7"},
    {602, "\x83I\x83\x8a\x83W\x83i\x83\x8b"},  // オリジナル
    {603, "\x8d\x95"},                         // 黒
    {604, "\x94\x92"},                         // 白
    {605, "\x83^\x83\x43\x83\x8b"},            // タイル
    {606, "\x8f\xe3\x89\xba"},                 // 上下
    // 中心の●を見て視野を増やす
    {607,
     "\x92\x86\x90S\x82\xcc\x81\x9c\x82\xf0\x8c\xa9\x82\xc4\x8e\x8b\x96\xec\x82\xf0\x91\x9d\x82\xe2\x82\xb7"},
};

const MenuItem colour_items[] = {
    {301, "\x8d\x95\x90\x46"},  // 黒色
    {302, "\x90\xd4\x90\x46"},  // 赤色
    {303, "\x89\xa9\x90\x46"},  // 黄色
    {304, "\x97\xce\x90\x46"},  // 緑色
    {305, "\x90\x85\x90\x46"},  // 水色
    {306, "\x90\xc2\x90\x46"},  // 青色
    {307, "\x8e\x87\x90\x46"},  // 紫色
    {308, "\x94\x92\x90\x46"},  // 白色
    {300, "\x90\x46\x81X"},     // 色々
};

const MenuItem timer_items[] = {
    {310, "\x82n\x82\x65\x82\x65"},  // ＯＦＦ
    {311, "\x81@\x82R\x95\xaa"},     // 　３分
    {312, "\x81@\x82T\x95\xaa"},     // 　５分
    {313, "\x82P\x82O\x95\xaa"},     // １０分
    {314, "\x82P\x82T\x95\xaa"},     // １５分
    {315, "\x82R\x82O\x95\xaa"},     // ３０分
};

const MenuItem size_items[] = {
    {511, "\x95\x81\x92\xca"},          // 普通
    {522, "\x91\xe5\x82\xab\x82\xa2"},  // 大きい
};

const MenuItem pattern_items[] = {
    // 四点　目を適度に動かします
    {401, "\x8el\x93_\x81@\x96\xda\x82\xf0\x93K\x93x\x82\xc9\x93\xae\x82\xa9\x82\xb5\x82\xdc\x82\xb7"},
    // ランダム　目も使い、頭を柔軟にします
    {402,
     "\x83\x89\x83\x93\x83_\x83\x80\x81@\x96\xda\x82\xe0\x8eg\x82\xa2\x81\x41\x93\xaa\x82\xf0\x8f_\x93\xee"
     "\x82\xc9\x82\xb5\x82\xdc\x82\xb7"},
};

const MenuItem kind_items[] = {
    {505, "\x8f\x5c\x8e\x9a"},                                   // 十字
    {504, "\x91\xac\x93\xc7;\x8bL\x89\xaf;\x83\x82\x81[\x83h"},  // 速読;記憶;モード
    {501, "\x81\x9b\x83\x82\x81[\x83h"},                         // ○モード
    {502, "\x82\xd0\x82\xe7\x82\xaa\x82\xc8"},                   // ひらがな
    {503, "\x8el\x95\xb6\x8e\x9a\x8fn\x8c\xea"},                 // 四文字熟語
};

const MenuItem maze_items[] = {
    {701, "\x82P\x82O\x81~\x82P\x82O"},  // １０×１０
    {702, "\x82Q\x82O\x81~\x82Q\x82O"},  // ２０×２０
};

const MenuItem sound_items[] = {
    {800, "\x89\xb9\x82\xc8\x82\xb5"},  // 音なし
    {801, "\x89\xb9\x82\xa0\x82\xe8"},  // 音あり
};

const MenuItem spiral_items[] = {
    {861, "\x89\x45\x8a\xaa\x82\xab\x8fW\x92\x86"},                             // 右巻き集中
    {862, "\x89\x45\x8a\xaa\x82\xab\x89\xf0\x82\xab\x82\xd9\x82\xae\x82\xb5"},  // 右巻き解きほぐし
    {863, "\x8d\xb6\x8a\xaa\x82\xab\x89\xf0\x82\xab\x82\xd9\x82\xae\x82\xb5"},  // 左巻き解きほぐし
    {864, "\x8d\xb6\x8a\xaa\x82\xab\x8fW\x92\x86"},                             // 左巻き集中
};

template <int N>
PlatMenu* make_submenu(const MenuItem (&items)[N]) {
    PlatMenu* menu = plat_create_menu();
    for (const MenuItem& item : items) plat_append_menu_item(menu, item.id, item.label);
    return menu;
}

void check(PlatMenu* menu, int id, bool checked) { plat_check_menu_item(menu, id, checked); }

// Unmarks first..last, then marks first + index when index lies in range.
void mark_one_of(PlatMenu* menu, int first, int last, int index) {
    for (int id = first; id <= last; ++id) check(menu, id, false);
    if (index >= 0 && index <= last - first) check(menu, first + index, true);
}

// Marks the first of a pair for value 0, the second for 1; other values leave both alone.
void mark_pair(PlatMenu* menu, int first, int second, int value) {
    if (value != 0 && value != 1) return;
    check(menu, first, value == 0);
    check(menu, second, value == 1);
}

void sync_display_time() {
    PlatMenu* menu = app.timing_menu;
    for (int id : {2020, 2021, 2023, 2100}) check(menu, id, false);
    mark_one_of(menu, CMD_TIME_FIRST, CMD_TIME_LAST, -1);
    if (app.timerand == 1) return check(menu, CMD_TIME_RANDOM, true);
    if (app.timerand == 2) return check(menu, CMD_TIME_RANDOM_1F, true);
    if (app.timerand == 3) return check(menu, CMD_TIME_FOLLOW, true);
    if (app.timeend == TIMEEND_STOP) return check(menu, CMD_TIME_STOP, true);
    for (int i = 0; i < 11; ++i)
        if (app.timeend == FIXED_TIMEENDS[i]) return check(menu, CMD_TIME_FIRST + i, true);
}

}  // namespace

void build_menus() {
    app.back_menu = plat_create_popup_menu();
    plat_append_menu_item(app.back_menu, CMD_BACK, "\x8c\xb3\x82\xc9\x96\xdf\x82\xe9");  // 元に戻る
    app.maze_menu = make_submenu(maze_items);
    app.sound_menu = make_submenu(sound_items);
    app.background_menu = make_submenu(background_items);
    app.kind_menu = make_submenu(kind_items);
    app.spiral_menu = make_submenu(spiral_items);
    app.pattern_menu = make_submenu(pattern_items);
    app.size_menu = make_submenu(size_items);
    app.timer_menu = make_submenu(timer_items);
    app.colour_menu = make_submenu(colour_items);
    app.timing_menu = make_submenu(timing_items);

    PlatMenu* m = app.main_menu = plat_create_popup_menu();
    plat_append_submenu(m, app.timing_menu, "\x95\x5c\x8e\xa6\x8e\x9e\x8a\xd4");  // 表示時間
    plat_append_submenu(m, app.background_menu, "\x94w\x8ci");                    // 背景
    plat_append_submenu(m, app.colour_menu, "\x90\x46");                          // 色
    plat_append_submenu(m, app.timer_menu, "\x83^\x83\x43\x83}\x81[");            // タイマー
    plat_append_submenu(m, app.size_menu, "\x91\xe5\x82\xab\x82\xb3");            // 大きさ
    plat_append_submenu(m, app.pattern_menu, "\x95\x5c\x8e\xa6\x96@");            // 表示法
    plat_append_submenu(m, app.kind_menu, "\x95\x5c\x8e\xa6\x83\x82\x81[\x83h");  // 表示モード
    plat_append_submenu(m, app.maze_menu, "\x96\xc0\x98H\x83\x82\x81[\x83h");     // 迷路モード
    plat_append_submenu(m, app.sound_menu, "\x89\xb9");                           // 音
    // 脳と目の緊張をほぐす
    plat_append_menu_item(m, CMD_STARS,
                          "\x94]\x82\xc6\x96\xda\x82\xcc\x8b\xd9\x92\xa3\x82\xf0\x82\xd9\x82\xae\x82\xb7");
    // 集中と解きほぐし
    plat_append_submenu(m, app.spiral_menu, "\x8fW\x92\x86\x82\xc6\x89\xf0\x82\xab\x82\xd9\x82\xae\x82\xb5");
    // 文字の色を言う
    plat_append_menu_item(m, CMD_COLOUR_NAMING, "\x95\xb6\x8e\x9a\x82\xcc\x90\x46\x82\xf0\x8c\xbe\x82\xa4");
    plat_append_menu_item(m, CMD_HELP, "\x83w\x83\x8b\x83v");  // ヘルプ
    plat_append_menu_item(m, CMD_EXIT, "\x8fI\x97\xb9");       // 終了
}

void destroy_menus() {
    plat_destroy_menu(app.main_menu);  // with every submenu
    plat_destroy_menu(app.back_menu);
    // A command under way when the window went (the reminder answered いいえ behind its dialog or in
    // its tick) still sets check marks: they must find no menu rather than freed ones.
    for (PlatMenu** menu : {&app.main_menu, &app.back_menu, &app.timing_menu, &app.background_menu,
                            &app.colour_menu, &app.timer_menu, &app.size_menu, &app.pattern_menu,
                            &app.kind_menu, &app.maze_menu, &app.sound_menu, &app.spiral_menu})
        *menu = nullptr;
}

void sync_menu_checks() {
    mark_pair(app.sound_menu, CMD_SOUND_OFF, CMD_SOUND_ON, app.oto);
    mark_pair(app.pattern_menu, CMD_FOUR_POINTS, CMD_RANDOM_PLACES, app.mode);
    mark_one_of(app.kind_menu, CMD_CIRCLE, CMD_CROSS, app.mozi);
    check(app.size_menu, CMD_SIZE_NORMAL, app.mozidai == 1);
    check(app.size_menu, CMD_SIZE_LARGE, app.mozidai == 2);
    mark_one_of(app.colour_menu, CMD_COLOUR_FIRST, CMD_COLOUR_LAST, app.iroset != 0 ? -1 : app.iro);
    check(app.colour_menu, CMD_COLOUR_VARIOUS, app.iroset != 0);
    int reminder = -1;
    for (int i = 0; i < 6; ++i)
        if (app.time == REMINDER_MINUTES[i] * TICKS_PER_MINUTE) reminder = i;
    mark_one_of(app.timer_menu, CMD_TIMER_FIRST, CMD_TIMER_LAST, reminder);
    sync_display_time();
    app.item_count = 0;
}
