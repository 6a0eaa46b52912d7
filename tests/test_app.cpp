// Start-up, settings, check marks and the window procedure, driven headless through the real entry points.
#include <algorithm>
#include <set>

#include "app/menu.h"
#include "app/settings.h"
#include "app/window.h"
#include "fixture.h"

namespace {

using AppShell = AppFixture;

// Walks every id in command_ids and keeps those the headless menu reports as checked when looked
// up from app.main_menu. Returning a std::set makes each comparison ignore order and any repeated
// id.
std::set<int> checked_ids() {
    std::set<int> ids;
    for (int id : command_ids)
        if (headless_menu_checked(app.main_menu, id)) ids.insert(id);
    return ids;
}

// Default values with no settings file present. base_size comes from the client width: 1024 / 50 =
// 20 in integer division. item_size equals base_size because mozidai defaults to 1. The centre is
// half of the 1024 by 768 client area. The final check requires that start-up creates no file.
TEST_F(AppShell, FirstStartWithoutSettingsFileUsesEveryDefault) {
    start();
    EXPECT_EQ(app.mode, 1);
    EXPECT_EQ(app.mozi, 4);
    EXPECT_EQ(app.iro, 0);
    EXPECT_EQ(app.iroset, 0);
    EXPECT_EQ(app.oto, 0);
    EXPECT_EQ(app.mozidai, 1);
    EXPECT_EQ(app.time, 0);
    EXPECT_EQ(app.timerand, 2);
    EXPECT_EQ(app.timeend, 32);
    EXPECT_EQ(app.file[0], 0);
    EXPECT_EQ(app.client_width, 1024);
    EXPECT_EQ(app.client_height, 768);
    EXPECT_EQ(app.base_size, 1024 / 50);
    EXPECT_EQ(app.item_size, app.base_size);
    EXPECT_EQ(app.centre_x, 512);
    EXPECT_EQ(app.centre_y, 384);
    EXPECT_EQ(app.maze_cols, 10);
    EXPECT_EQ(app.maze_rows, 10);
    // One mark per menu group, matching the commands that write these defaults: 800 (oto 0), 402
    // (mode 1), 505 (mozi 4), 511 (mozidai 1), 301 (iro 0), 310 (time 0) and 2021 (timerand 2).
    EXPECT_EQ(checked_ids(), (std::set<int>{800, 402, 505, 511, 301, 310, 2021}));
    EXPECT_FALSE(std::filesystem::exists(settings_path())) << "start-up writes nothing";
}

// settings_number skips leading blanks and tabs and takes one sign. It then reads digits until the
// first other character, so "42A" gives 42 and " 12x" gives 12. Text with no digits gives 0.
// Values beyond int range clamp to INT_MAX or INT_MIN instead of wrapping.
TEST_F(AppShell, NumbersAreReadUpToTheFirstOtherCharacter) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"12", 12},
                 {" 12x", 12},
                 {"42A", 42},
                 {"B", 0},
                 {"", 0},
                 {"-7", -7},
                 {"+5", 5},
                 {"\t3", 3},
                 {"99999999999", 2147483647},
                 {"-99999999999", -2147483647 - 1}};
    // The text is streamed with each failure so the failing case can be told apart.
    for (const Case& c : cases) EXPECT_EQ(settings_number(c.text), c.value) << "'" << c.text << "'";
}

// Every key goes through settings_number. "letters" and " 0x" therefore become 0. time is stored
// scaled, so 3 becomes 7200. mozidai 2 doubles item_size.
TEST_F(AppShell, SettingsFileValuesAreConvertedOnStart) {
    write_settings("[set]\ntimeend=letters\ntime=3\nmozidai=2\nmode= 0x\niro=5\n");
    start();
    EXPECT_EQ(app.timeend, 0);
    EXPECT_EQ(app.time, 7200);
    EXPECT_EQ(app.mozidai, 2);
    EXPECT_EQ(app.item_size, 2 * app.base_size);
    EXPECT_EQ(app.mode, 0);
    EXPECT_EQ(app.iro, 5);
}

// mozidai 3 is neither 1 nor 2, and item_size keeps the base. time 99999999 scaled as 3 is to 7200
// would be far above INT_MAX, yet the result must stay positive.
TEST_F(AppShell, UnknownSizeSettingKeepsTheBaseSize) {
    write_settings("[set]\nmozidai=3\ntime=99999999\n");
    start();
    EXPECT_EQ(app.item_size, app.base_size);
    EXPECT_GT(app.time, 0) << "an absurd reminder interval must not wrap around";
}

// Each case writes only its keys under [set]; every other value takes its default, so only the
// named group's mark changes. For example, timeend 15 matches no fixed time and leaves the timing
// group unmarked, while timerand 7 acts like 0 and marks 2010 for timeend 1. iroset 1 marks 300
// whatever iro is, and iro 9 marks no colour. mode 2 or 3, oto 5, time 1, mozi 5 and mozidai 0
// each leave their group without a mark.
TEST_F(AppShell, CheckMarksFollowTheSettings) {
    struct Case {
        const char* settings;
        std::set<int> checked;
    } cases[] = {
        {"mode=2\n", {800, 505, 511, 301, 310, 2021}},
        {"mode=3\noto=1\n", {801, 505, 511, 301, 310, 2021}},
        {"oto=5\n", {402, 505, 511, 301, 310, 2021}},
        {"timerand=0\ntimeend=15\n", {800, 402, 505, 511, 301, 310}},
        {"timerand=0\ntimeend=20\n", {800, 402, 505, 511, 301, 310, 2003}},
        {"timerand=0\ntimeend=40000\n", {800, 402, 505, 511, 301, 310, 2100}},
        {"timerand=7\ntimeend=1\n", {800, 402, 505, 511, 301, 310, 2010}},
        {"timerand=1\n", {800, 402, 505, 511, 301, 310, 2020}},
        {"timerand=3\n", {800, 402, 505, 511, 301, 310, 2023}},
        {"iroset=1\niro=6\n", {800, 402, 505, 511, 300, 310, 2021}},
        {"iroset=0\niro=6\n", {800, 402, 505, 511, 307, 310, 2021}},
        {"iroset=0\niro=9\n", {800, 402, 505, 511, 310, 2021}},
        {"time=1\n", {800, 402, 505, 511, 301, 2021}},
        {"time=30\n", {800, 402, 505, 511, 301, 315, 2021}},
        {"mozi=0\nmozidai=2\n", {800, 402, 501, 522, 301, 310, 2021}},
        {"mozi=3\n", {800, 402, 504, 511, 301, 310, 2021}},
        {"mozi=5\nmozidai=0\n", {800, 402, 301, 310, 2021}},
    };
    // start() runs again for each case, so every case begins from its own file, and item_count
    // must be back to 0 after it.
    for (const Case& c : cases) {
        write_settings(std::string("[set]\n") + c.settings);
        start();
        EXPECT_EQ(checked_ids(), c.checked) << c.settings;
        EXPECT_EQ(app.item_count, 0);
    }
}

// The main menu holds 14 entries. The first nine are submenus in a fixed order, followed by
// command 850, the spiral submenu and commands 309, 400 and 500. Labels are compared as raw bytes.
TEST_F(AppShell, MenusHoldEveryItemInDisplayOrder) {
    start();
    std::vector<HeadlessMenuItem> main = headless_menu_items(app.main_menu);
    ASSERT_EQ(main.size(), 14u);
    PlatMenu* submenus[] = {app.timing_menu, app.background_menu, app.colour_menu,
                            app.timer_menu,  app.size_menu,       app.pattern_menu,
                            app.kind_menu,   app.maze_menu,       app.sound_menu};
    // Submenus are compared by pointer, so each entry must open the very menu object kept in app.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(main[i].submenu, submenus[i]) << i;
    EXPECT_EQ(main[9].id, 850);
    EXPECT_EQ(main[10].submenu, app.spiral_menu);
    EXPECT_EQ(main[11].id, 309);
    EXPECT_EQ(main[12].id, 400);
    EXPECT_EQ(main[13].id, 500);
    EXPECT_EQ(main[13].label, "\x8fI\x97\xb9");  // 終了

    // Flattens a menu into its ids. Comparing vectors checks the display order as well as the
    // members; for example, the timing menu lists 2023, 2020, 2021 and 2100 before the fixed times
    // 2000 to 2010.
    auto ids = [](PlatMenu* menu) {
        std::vector<int> out;
        for (const HeadlessMenuItem& item : headless_menu_items(menu)) out.push_back(item.id);
        return out;
    };
    EXPECT_EQ(ids(app.timing_menu), (std::vector<int>{2023, 2020, 2021, 2100, 2000, 2001, 2002, 2003, 2004,
                                                      2005, 2006, 2007, 2008, 2009, 2010}));
    EXPECT_EQ(ids(app.background_menu), (std::vector<int>{601, 602, 603, 604, 605, 606, 607}));
    EXPECT_EQ(ids(app.colour_menu), (std::vector<int>{301, 302, 303, 304, 305, 306, 307, 308, 300}));
    EXPECT_EQ(ids(app.timer_menu), (std::vector<int>{310, 311, 312, 313, 314, 315}));
    EXPECT_EQ(ids(app.size_menu), (std::vector<int>{511, 522}));
    EXPECT_EQ(ids(app.pattern_menu), (std::vector<int>{401, 402}));
    EXPECT_EQ(ids(app.kind_menu), (std::vector<int>{505, 504, 501, 502, 503}));
    EXPECT_EQ(ids(app.maze_menu), (std::vector<int>{701, 702}));
    EXPECT_EQ(ids(app.sound_menu), (std::vector<int>{800, 801}));
    EXPECT_EQ(ids(app.spiral_menu), (std::vector<int>{861, 862, 863, 864}));
    EXPECT_EQ(ids(app.back_menu), (std::vector<int>{700}));
    EXPECT_EQ(headless_menu_items(app.sound_menu)[1].label, "\x89\xb9\x82\xa0\x82\xe8");  // 音あり
    EXPECT_EQ(headless_menu_items(app.timing_menu)[7].label, "0.500\x95\x62");            // 0.500秒
}

// tick_count counts ticks, and start() runs one. With the popup scripted to return 0, a right
// click shows the main menu with flags 0 and runs no tick. A left click runs one tick, and any
// command, even the unknown 9999, runs one tick after it.
TEST_F(AppShell, TicksComeFromTimerClicksAndCommandsButNotRightClicks) {
    start();
    EXPECT_EQ(app.tick_count, 1) << "start-up runs one tick";
    ASSERT_TRUE(headless_run_ticks(1));
    EXPECT_EQ(app.tick_count, 2);

    headless_script_menu(0);
    headless_mouse(MSG_RBUTTONDOWN, 100, 100);
    EXPECT_EQ(app.tick_count, 2) << "a right click runs no tick";
    ASSERT_FALSE(headless_menu_tracks().empty());
    EXPECT_EQ(headless_menu_tracks().back().menu, app.main_menu);
    EXPECT_EQ(headless_menu_tracks().back().flags, 0u);

    headless_mouse(MSG_LBUTTONDOWN, 100, 100);
    EXPECT_EQ(app.tick_count, 3) << "a left click runs exactly one tick";

    headless_command(9999);
    EXPECT_EQ(app.tick_count, 4) << "an unknown command still runs one tick";
    headless_command(801);
    EXPECT_EQ(app.tick_count, 5);
}

// Edges of hit_rect (10,20)-(30,40) are inclusive: the four corners and the centre hit, and one
// pixel past any edge misses. Only timerand 3 turns a move inside into one tick. Values 0 to 2
// never do.
TEST_F(AppShell, MouseFollowHitsIncludeEveryEdgeOnlyInFollowMode) {
    start();
    struct Case {
        int x, y;
        bool hit;
    } cases[] = {{10, 20, true}, {30, 40, true},  {10, 40, true},  {30, 20, true}, {20, 30, true},
                 {9, 20, false}, {31, 40, false}, {10, 19, false}, {30, 41, false}};
    for (int timerand : {0, 1, 2, 3}) {
        for (const Case& c : cases) {
            app.timerand = timerand;
            // The rectangle and timerand are set again before each move, so every case starts from
            // the same rectangle.
            app.hit_rect = HitRect{10, 20, 30, 40};
            int before = app.tick_count;
            headless_mouse(MSG_MOUSEMOVE, c.x, c.y);
            bool expected = timerand == 3 && c.hit;
            EXPECT_EQ(app.tick_count - before, expected ? 1 : 0)
                << "timerand " << timerand << " at " << c.x << "," << c.y;
        }
    }
}

// Any non-zero maze_mode, star_mode or spiral_state, including spiral 4, makes a right click show
// back_menu instead of the main menu.
TEST_F(AppShell, RightClickInASpecialExerciseOffersOnlyTheWayBack) {
    start();
    struct Case {
        int maze, star, spiral;
    } cases[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 4}};
    for (const Case& c : cases) {
        app.maze_mode = c.maze;
        app.star_mode = c.star;
        app.spiral_state = c.spiral;
        headless_script_menu(0);
        headless_mouse(MSG_RBUTTONDOWN, 5, 5);
        EXPECT_EQ(headless_menu_tracks().back().menu, app.back_menu);
    }
}

// In star mode a left click tracks back_menu with TRACK_RIGHTBUTTON. In maze mode it opens no
// popup and only sets maze_pending from 0 to 1.
TEST_F(AppShell, LeftClickInMovingPointsOpensTheBackMenuAndInAMazeAsksForTheNext) {
    start();
    app.star_mode = 1;
    headless_script_menu(0);
    headless_mouse(MSG_LBUTTONDOWN, 5, 5);
    ASSERT_FALSE(headless_menu_tracks().empty());
    EXPECT_EQ(headless_menu_tracks().back().menu, app.back_menu);
    EXPECT_EQ(headless_menu_tracks().back().flags, uint32_t(TRACK_RIGHTBUTTON));

    app.star_mode = 0;
    app.maze_mode = 1;
    app.maze_pending = 0;
    // The track count is taken here so the check below proves the maze click added no popup.
    size_t tracks = headless_menu_tracks().size();
    headless_mouse(MSG_LBUTTONDOWN, 5, 5);
    EXPECT_EQ(headless_menu_tracks().size(), tracks);
    EXPECT_EQ(app.maze_pending, 1);
}

TEST_F(AppShell, ClosingTheWindowReleasesEverythingAndQuits) {
    start();
    // Counted before closing, so the message can report the submenu count: the total minus the
    // main menu and the back menu.
    int menus_before = headless_live_menus();
    // Closing must destroy the window, free the back buffer, every menu and every timer, and post
    // a quit. After that the run loop returns 1.
    headless_send(MSG_CLOSE, 0, 0);
    EXPECT_TRUE(headless_window_destroyed());
    EXPECT_EQ(headless_live_surfaces(), 0) << "the back buffer is released";
    EXPECT_EQ(headless_live_menus(), 0)
        << "the main menu with its " << menus_before - 2 << " submenus, and the back menu, are destroyed";
    EXPECT_EQ(headless_timer_count(), 0);
    EXPECT_TRUE(headless_quit_posted());
    EXPECT_EQ(app_run_loop(), 1);
}

// Command 500 destroys the window at once, and tick_count stays where it was.
TEST_F(AppShell, ExitCommandEndsTheProgramWithoutAFurtherTick) {
    start();
    int ticks = app.tick_count;
    headless_command(500);
    EXPECT_TRUE(headless_window_destroyed());
    EXPECT_EQ(app.tick_count, ticks);
    EXPECT_EQ(app_run_loop(), 1);
}

// The file has CRLF lines, a comment before any section, an unrelated section, an upper-case [SET]
// with OTO, an unknown key, a comment inside and a later section. Command 801 may change only the
// value after "OTO=", keeping the key's spelling. Command 2003 then adds timerand and timeend,
// which the file lacks. They must follow the existing [SET] lines and come before [tail], and the
// first 40 bytes must be unchanged.
TEST_F(AppShell, WritesKeepForeignSectionsCommentsAndKeySpelling) {
    const std::string before =
        "; my notes\r\n[other]\r\nkeep=this one\r\n\r\n[SET]\r\nOTO=0\r\nunknown=1\r\n; inside\r\n[tail]\r\nx=1\r\n";
    write_file(settings_path(), before);
    start();
    headless_command(801);
    const std::string after = read_whole_file(settings_path());
    std::string expected = before;
    // 5 is the length of "OTO=0", so only that key and value are swapped.
    expected.replace(expected.find("OTO=0"), 5, "OTO=1");
    EXPECT_EQ(after, expected);
    headless_command(2003);
    const std::string later = read_whole_file(settings_path());
    size_t keys = later.find("timerand=0\r\ntimeend=20\r\n");
    ASSERT_NE(keys, std::string::npos) << later;
    EXPECT_LT(later.find("OTO=1\r\nunknown=1\r\n"), keys);
    EXPECT_LT(keys, later.find("[tail]\r\nx=1\r\n"));
    EXPECT_EQ(later.substr(0, 40), expected.substr(0, 40));
}

// The program folder is empty and file names a missing picture. background_bitmap stays null, and
// the back buffer is black both at (10,10) and at (1023,767), the last pixel of the 1024 by 768
// area.
TEST_F(AppShell, MissingPicturesLeaveABlackBackground) {
    TempDir empty_program_dir;
    headless.program_dir = empty_program_dir.path.string();
    write_settings("[set]\nfile=\\nowhere\\none.bmp\n");
    start();
    EXPECT_EQ(app.background_bitmap, nullptr);
    EXPECT_EQ(headless_pixel(app.back_dc, 10, 10), 0u);
    EXPECT_EQ(headless_pixel(app.back_dc, 1023, 767), 0u);
}

}  // namespace
