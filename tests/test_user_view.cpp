// test_user_view.cpp: what the user sees of the commands, one table per kind of sight: every menu label,
// the title's item count around each command, the window after the repaints and clears, the fixed
// display times, the tap, and the new item after a left click.
#include "app/commands.h"
#include "app/menu.h"
#include "tests/test_engine_support.h"

namespace {

using UserView = EngineFixture;

// Every item of every menu, in the menu's order, with its label as the user reads it.
TEST_F(UserView, EveryMenuLabel) {
    const std::pair<int, const char*> labels[] = {
        {2023, "マウスで追うと進む"},
        {2020, "ランダム"},
        {2021, "ランダム f/1ゆらぎ"},
        {2100, "STOP 左クリックで進みます。"},
        {2000, "0.800秒"},
        {2001, "0.700秒"},
        {2002, "0.600秒"},
        {2003, "0.500秒"},
        {2004, "0.400秒"},
        {2005, "0.300秒"},
        {2006, "0.200秒"},
        {2007, "0.100秒"},
        {2008, "0.075秒"},
        {2009, "0.050秒"},
        {2010, "0.025秒"},
        {601, "BMPファイルを読み込みます"},
        {602, "オリジナル"},
        {603, "黒"},
        {604, "白"},
        {605, "タイル"},
        {606, "上下"},
        {607, "中心の●を見て視野を増やす"},
        {301, "黒色"},
        {302, "赤色"},
        {303, "黄色"},
        {304, "緑色"},
        {305, "水色"},
        {306, "青色"},
        {307, "紫色"},
        {308, "白色"},
        {300, "色々"},
        {310, "ＯＦＦ"},
        {311, "　３分"},
        {312, "　５分"},
        {313, "１０分"},
        {314, "１５分"},
        {315, "３０分"},
        {511, "普通"},
        {522, "大きい"},
        {401, "四点　目を適度に動かします"},
        {402, "ランダム　目も使い、頭を柔軟にします"},
        {505, "十字"},
        {504, "速読;記憶;モード"},
        {501, "○モード"},
        {502, "ひらがな"},
        {503, "四文字熟語"},
        {701, "１０×１０"},
        {702, "２０×２０"},
        {800, "音なし"},
        {801, "音あり"},
        {0, "表示時間"},
        {0, "背景"},
        {0, "色"},
        {0, "タイマー"},
        {0, "大きさ"},
        {0, "表示法"},
        {0, "表示モード"},
        {0, "迷路モード"},
        {0, "音"},
        {850, "脳と目の緊張をほぐす"},
        {0, "集中と解きほぐし"},
        {309, "文字の色を言う"},
        {400, "ヘルプ"},
        {500, "終了"},
        {861, "右巻き集中"},
        {862, "右巻き解きほぐし"},
        {863, "左巻き解きほぐし"},
        {864, "左巻き集中"},
        {700, "元に戻る"},
    };
    start();
    std::vector<HeadlessMenuItem> shown;
    for (PlatMenu* menu : {app.timing_menu, app.background_menu, app.colour_menu, app.timer_menu,
                           app.size_menu, app.pattern_menu, app.kind_menu, app.maze_menu, app.sound_menu,
                           app.main_menu, app.spiral_menu, app.back_menu})
        for (const HeadlessMenuItem& item : headless_menu_items(menu)) shown.push_back(item);
    ASSERT_EQ(shown.size(), std::size(labels));
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].id, labels[i].first) << labels[i].second;
        EXPECT_EQ(shown[i].label, cp932(labels[i].second)) << labels[i].second;
    }
}

// A command that ends the item and resets the check marks does both in a fixed order, which the title
// shows when the tick that ends the item falls on a whole second: ended first, the title still counts
// the items before the command; reset first, it counts 0. Commands that end no item set no title.
TEST_F(UserView, TitleCountAroundEachCommand) {
    enum Order { ENDED_FIRST, RESET_FIRST, NOT_ENDED };
    const struct {
        Order order;
        std::vector<int> ids;
    } cases[] = {
        {ENDED_FIRST, {300, 301, 302, 303, 304, 305, 306, 307, 308, 309, 503, 504, 505, 511, 522, 605, 2023}},
        {RESET_FIRST, {501, 502, 601, 602, 603, 604, 606, 607, 2020, 2021}},
        {NOT_ENDED,
         {310, 311, 312, 313, 314,  315,  400,  401,  402,  403,  404,  700,  701,  702,  800,  801, 850,
          861, 862, 863, 864, 2000, 2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008, 2009, 2010, 2100}},
    };
    const std::string title_at_one_second = cp932("ミラボ　開始から0分1秒　");
    for (const auto& c : cases)
        for (int id : c.ids) {
            SCOPED_TRACE(::testing::Message() << "command " << id);
            start_with("mozi=0\ntimerand=0\ntimeend=32\n");
            app.tick_count = 39;  // the next tick is the 40th: a whole second
            app.item_count = 7;
            size_t titles_before = headless_titles().size();
            if (id == CMD_SPEED_READING || id == CMD_PICTURE_FILE) headless_script_open_file(nullptr);
            run_command(id);
            std::vector<std::string> titles(headless_titles().begin() + titles_before,
                                            headless_titles().end());
            if (c.order == NOT_ENDED) {
                EXPECT_TRUE(titles.empty()) << titles.front();
                continue;
            }
            ASSERT_EQ(titles.size(), 1u);
            std::string count = c.order == ENDED_FIRST ? "7" : "0";
            EXPECT_EQ(titles[0].substr(0, title_at_one_second.size() + 1), title_at_one_second + count);
            EXPECT_EQ(app.item_count, 0);
        }
}

// The title line while items run, up to the item count and the gap after it.
std::string title_with_count(int count) {
    return cp932("ミラボ　開始から") + std::to_string(app.tick_count / 2400) + cp932("分") +
           std::to_string(app.tick_count / 40 % 60) + cp932("秒　") + std::to_string(count) + cp932("　");
}

// Every kind of item taps when, and only when, the sound is on; and each new item shows its count
// in the title at once.
TEST_F(UserView, EachItemTapsOnlyWithSoundOnAndCountsInTheTitle) {
    for (int mozi : {0, 1, 2, 3, 4})
        for (int oto : {0, 1, 2}) {
            SCOPED_TRACE(::testing::Message() << "mozi " << mozi << " oto " << oto);
            start_with("mode=1\ntimerand=0\ntimeend=1\noto=" + std::to_string(oto) + "\n");
            app.mozi = mozi;  // 3 is never read from the file
            for (int item = 0; item < 3; ++item) {
                int count = app.item_count;
                size_t sounds = headless_sounds().size();
                due_new_item();
                ASSERT_TRUE(headless_run_ticks(1));
                ASSERT_EQ(app.item_count, count + 1);
                EXPECT_EQ(headless_title().substr(0, title_with_count(count + 1).size()),
                          title_with_count(count + 1));
                EXPECT_EQ(headless_sounds().size() - sounds, oto == 1 ? 1u : 0u);
            }
        }
}

// The fixed display times, in ticks of 25 ms, as the commands set and store them: the menu labels
// say the same in seconds.
TEST_F(UserView, FixedDisplayTimes) {
    const std::pair<int, int> times[] = {{2000, 32}, {2001, 28}, {2002, 24}, {2003, 20},
                                         {2004, 16}, {2005, 12}, {2006, 8},  {2007, 4},
                                         {2008, 3},  {2009, 2},  {2010, 1},  {2100, 40000}};
    for (const auto& [id, ticks] : times) {
        SCOPED_TRACE(::testing::Message() << "command " << id);
        start_with("timerand=2\ntimeend=5\n");
        headless_command(id);
        EXPECT_EQ(app.timeend, ticks);
        EXPECT_EQ(app.timerand, 0);
        char stored[16];
        plat_profile_read("set", "timeend", "", stored, sizeof stored, "mirabo.ini");
        EXPECT_EQ(std::string(stored), std::to_string(ticks));
        start();  // the stored time comes back marked
        EXPECT_EQ(app.timeend, ticks);
        EXPECT_TRUE(headless_menu_checked(app.timing_menu, id));
    }
}

bool window_is(const Snapshot& shot, uint32_t colour) {
    for (uint32_t pixel : shot.pixels)
        if (pixel != colour) return false;
    return true;
}

// The moving points and the spirals start on a black window; 元に戻る brings the picture back.
TEST_F(UserView, SpecialExercisesClearToBlackAndBackRepaintsThePicture) {
    for (int id : {850, 861, 862, 863, 864}) {
        SCOPED_TRACE(::testing::Message() << "command " << id);
        start_with("mozi=0\n");
        ASSERT_FALSE(window_is(snapshot_window(), 0));
        run_command(id);
        EXPECT_TRUE(window_is(snapshot_window(), 0));
        run_command(CMD_BACK);
        Snapshot window = snapshot_window(), back = snapshot_back_buffer();
        EXPECT_EQ(window.pixels, back.pixels);
        EXPECT_EQ(window.at(10, 10), patterned(10, 10));
    }
}

// 速読 with a file chosen in the dialog: the path is stored and that grammar's sentences are shown.
TEST_F(UserView, SpeedReadingUsesTheChosenGrammar) {
    start_with("mozi=0\n");
    write_file(files / "mine.kiv", "[main]\r\n_unmistakable/\r\n");
    const std::string chosen = with_backslashes(files / "mine.kiv");
    headless_script_open_file(chosen.c_str());
    headless_command(CMD_SPEED_READING);
    char stored[PATH_SIZE];
    plat_profile_read("set", "bunfilename", "", stored, sizeof stored, "mirabo.ini");
    EXPECT_EQ(std::string(stored), chosen);
    EXPECT_EQ(app.mozi, 3);
    due_new_item();
    ASSERT_TRUE(headless_run_ticks(1));
    EXPECT_NE(std::string(app.sentence).find("unmistakable"), std::string::npos) << app.sentence;
}

// A left click's own tick ends the held item; the next timer tick draws the new one.
TEST_F(UserView, LeftClickEndsTheItemAndTheNextTickDrawsTheNext) {
    start_with("mozi=0\ntimerand=0\ntimeend=40000\n");
    ASSERT_TRUE(headless_run_ticks(1));
    int count = app.item_count, ticks = app.tick_count;
    headless_mouse(MSG_LBUTTONDOWN, 5, 5);
    EXPECT_EQ(app.tick_count, ticks + 1) << "the click runs one tick";
    EXPECT_EQ(app.item_count, count) << "the click itself draws no item";
    EXPECT_GT(app.item_age, app.timeend) << "the shown item has ended";
    ASSERT_TRUE(headless_run_ticks(1));
    EXPECT_EQ(app.item_count, count + 1);
}
}  // namespace
