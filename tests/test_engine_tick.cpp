// The tick: title clock, reminder question, the precedence of the exercises and the display timing.
#include <climits>
#include <map>
#include <set>

#include "app/random.h"
#include "test_engine_support.h"

namespace {

class Tick : public EngineFixture {
   protected:
    // Starts the program so that the next tick, a whole second, asks the 3-minute question and is due
    // to show a new item.
    void start_with_question_due(const std::string& settings) {
        // The interval of 3 minutes is chosen here so that the question comes after 7200 ticks,
        // which is 3 × 2400. The title cases below show 40 ticks to a second and 2400 to a minute.
        start_with("time=3\n" + settings);
        // The next tick is tick 40, and 40 ticks make the first whole second.
        app.tick_count = 39;
        // One more tick brings the count to 7200 and ends the 3-minute interval on that same whole
        // second.
        app.ticks_since_reminder = 7199;
        due_new_item();
    }
};

// The expected title is built through cp932 from UTF-8, so a wrong byte in the program's own
// Shift-JIS literal still shows as a mismatch.
std::string running_title(int minutes, int seconds, int count) {
    return cp932("ミラボ　開始から" + std::to_string(minutes) + "分" + std::to_string(seconds) + "秒　" +
                 std::to_string(count) +
                 "　リラックスして丸を眼で追ってください、右クリックでメニューがでます。");
}

// Runs single ticks until a message box has been shown; returns false when none came within limit.
bool tick_until_question(size_t boxes_before, int limit) {
    // This runs one tick at a time, so on success tick_count is exactly the count of the tick that
    // opened the box.
    for (int i = 0; i < limit; ++i) {
        headless_run_ticks(1);
        if (headless_message_boxes().size() > boxes_before) return true;
    }
    return false;
}

// start() runs one tick itself, so the first tick from the timer is tick 2.
TEST_F(Tick, FirstTimerTickAfterStartUpIsTheSecond) {
    start();
    EXPECT_EQ(app.tick_count, 1) << "start-up runs one tick";
    headless_run_ticks(1);
    EXPECT_EQ(app.tick_count, 2);
}

// At 40 ticks a second, 2440 gives 61 s, shown as 1 min 1 s. 4799 gives 119.975 s, shown as 1 min
// 59 s, so parts of a second are dropped. 144000 gives 60 min 0 s, so minutes are never carried
// into hours.
TEST_F(Tick, TitleClockShowsWholeMinutesAndSecondsOnceASecond) {
    struct Case {
        int tick, minutes, seconds;
    } cases[] = {{2400, 1, 0}, {2440, 1, 1}, {4799, 1, 59}, {40, 0, 1}, {144000, 60, 0}};
    for (const Case& c : cases) {
        start_with("mozi=5\n");  // an unknown kind: the count stays put
        // Fifty ticks always contain a multiple of 40, so the title is rewritten at least once on
        // the way to c.tick.
        app.tick_count = c.tick - 50;
        app.item_count = 7;
        headless_run_ticks(50);
        ASSERT_EQ(app.tick_count, c.tick);
        EXPECT_EQ(headless_title(), running_title(c.minutes, c.seconds, 7)) << "tick " << c.tick;
    }
}

TEST_F(Tick, ReminderComesOnTheFirstWholeSecondAfterTheInterval) {
    struct Case {
        int tick, since;  // tick_count and ticks_since_reminder before the ticks run
        int asked_at;     // tick_count of the tick that asks
    } cases[] = {
        {7100, 7100, 7200},  // 3 minutes of ticks since start
        {1000, 7150, 1080},  // the interval ends at 1050, between two seconds
        {1000, 7160, 1040},  // the interval ends on a whole second
        {1000, 7159, 1080},  // one tick short of it
    };
    // Each case starts the program afresh. Its only inputs are the tick count and how far the
    // reminder interval has run.
    for (const Case& c : cases) {
        start_with("time=3\nmozi=5\n");
        app.tick_count = c.tick;
        app.ticks_since_reminder = c.since;
        // The limit of 200 ticks is far more than the 80 ticks any case needs.
        ASSERT_TRUE(tick_until_question(0, 200)) << "from tick " << c.tick;
        EXPECT_EQ(app.tick_count, c.asked_at) << "from tick " << c.tick << ", " << c.since << " since";
        EXPECT_EQ(app.ticks_since_reminder, 0);
        EXPECT_EQ(app.reminder_open, 0) << "the default answer is Yes";
    }
}

// Only 3, 5, 10, 15 and 30 minutes have a question. For 1 and 4, the full interval passes and
// still no box opens.
TEST_F(Tick, EachIntervalAsksItsOwnQuestionAndOthersNone) {
    struct Case {
        int minutes;
        const char* text;  // UTF-8, null: no question
    } cases[] = {
        {3, "３分たちました。\n続けますか。"},
        {5, "５分たちました。\n続けますか"},
        {10, "１０分たちました。\n続けますか"},
        {15, "１５分たちました。\n続けますか"},
        {30, "３０分たちました。\n続けますか"},
        {1, nullptr},
        {4, nullptr},
    };
    for (const Case& c : cases) {
        start_with("mozi=5\ntime=" + std::to_string(c.minutes) + "\n");
        app.tick_count = 0;
        // The interval is already used up. The 80 ticks reach the whole seconds at ticks 40 and
        // 80, so a question, if there is one, has come by then.
        app.ticks_since_reminder = c.minutes * TICKS_PER_MINUTE;
        headless_run_ticks(80);
        if (!c.text) {
            EXPECT_TRUE(headless_message_boxes().empty()) << c.minutes << " minutes";
            continue;
        }
        ASSERT_EQ(headless_message_boxes().size(), 1u) << c.minutes << " minutes";
        const HeadlessMessageBox& box = headless_message_boxes()[0];
        // The comparison is byte for byte. The 3-minute text ends in 。 and the others do not.
        EXPECT_EQ(box.text, cp932(c.text)) << c.minutes << " minutes";
        EXPECT_EQ(box.caption, cp932("タイマー"));
        EXPECT_EQ(box.type, uint32_t(BOX_YESNO));
    }
}

TEST_F(Tick, YesGoesOnInTheSameTickAndAsksAgainAfterAnotherInterval) {
    // mozi=0, unlike the unknown kind 5, makes item_count grow. timerand=0 keeps the display time
    // fixed.
    start_with_question_due("mozi=0\ntimerand=0\ntimeend=32\n");
    int count = app.item_count;
    headless_script_message_box(ANSWER_YES);
    headless_run_ticks(1);
    ASSERT_EQ(headless_message_boxes().size(), 1u);
    EXPECT_EQ(app.item_count, count + 1) << "the tick that asked also shows the next item";
    EXPECT_FALSE(headless_window_destroyed());
    // After Yes the count restarts at 0, so the next question comes 7200 ticks later, at tick
    // 7240. That tick is also a whole second, since 7240 / 40 = 181.
    ASSERT_TRUE(tick_until_question(1, 7300));
    EXPECT_EQ(app.tick_count, 40 + 7200);
}

// Answering No must post quit and destroy the window. It must also leave reminder_open set, so any
// later tick does nothing.
TEST_F(Tick, NoEndsTheProgramAndDrawsNothingMore) {
    start_with_question_due("mozi=0\ntimerand=0\ntimeend=32\n");
    int count = app.item_count;
    headless_script_message_box(ANSWER_NO);
    EXPECT_FALSE(headless_run_ticks(1)) << "the quit message ends the run";
    EXPECT_EQ(headless_message_boxes().size(), 1u);
    EXPECT_TRUE(headless_window_destroyed());
    EXPECT_TRUE(headless_quit_posted());
    EXPECT_EQ(app.item_count, count);
    EXPECT_EQ(app.reminder_open, 1) << "no tick may run while the program winds down";
    EXPECT_EQ(engine_tick(), 0);
}

// The second argument delays the scripted answer by 25 timer periods, and timer messages keep
// arriving behind the box.
TEST_F(Tick, TicksWhileTheQuestionIsOpenChangeNothing) {
    start_with_question_due("mozi=5\ntimerand=0\ntimeend=32\n");
    // item_age starts at 0, so any tick that ages the item while the box is open would show up as
    // a value above 1.
    app.item_age = 0;
    headless_script_message_box(ANSWER_YES, 25);
    int64_t before = headless_virtual_ms();
    headless_run_ticks(1);
    ASSERT_EQ(headless_message_boxes().size(), 1u);
    EXPECT_GE(headless_virtual_ms() - before, 25 * 25) << "the question stayed open for 25 timer periods";
    EXPECT_EQ(app.tick_count, 40) << "the clock stops while the question is open";
    EXPECT_EQ(app.ticks_since_reminder, 0);
    EXPECT_EQ(app.item_age, 1) << "only the asking tick itself aged the item";
    // The title is still the one written at tick 40, 0 min 1 s. No later tick rewrote it.
    EXPECT_EQ(headless_title(), running_title(0, 1, app.item_count));
    headless_run_ticks(1);
    EXPECT_EQ(app.tick_count, 41) << "and resumes where it stopped";
}

// Stars come before the spiral, the spiral before the maze, and the maze before the items. Spiral
// state 5 counts as not running, so the items run.
TEST_F(Tick, OneExerciseRunsByPrecedence) {
    struct Case {
        int star, spiral, maze;
        const char* runs;
    } cases[] = {
        {1, 3, 1, "stars"}, {1, 0, 0, "stars"}, {0, 3, 1, "spiral"}, {0, 2, 0, "spiral"},
        {0, 0, 1, "maze"},  {0, 0, 0, "items"}, {0, 5, 0, "items"},
    };
    for (const Case& c : cases) {
        start_with("mozi=0\ntimerand=0\ntimeend=1\n");
        app.star_mode = c.star;
        app.spiral_state = c.spiral;
        app.maze_mode = c.maze;
        // maze_pending is set by hand so that a maze tick leaves a trace by clearing it.
        app.maze_pending = 1;
        app.item_count = 0;
        // These are ticks 2 to 7.
        headless_run_ticks(6);  // includes ticks with counts even and divisible by 3
        // Each exercise is recognised by its trace. For stars, the first point moves off the
        // origin. For the spiral, the angle turns from 0. For the maze, maze_pending is cleared.
        // For items, item_count grows.
        std::set<std::string> ran;
        if (app.star_points[0].x != 0 || app.star_points[0].y != 0) ran.insert("stars");
        if (app.spiral_angle != 0.0f) ran.insert("spiral");
        if (app.maze_pending == 0) ran.insert("maze");
        if (app.item_count > 0) ran.insert("items");
        EXPECT_EQ(ran, std::set<std::string>{c.runs}) << c.star << " " << c.spiral << " " << c.maze;
    }
}

// Nine ticks cover ticks 2 to 10, and the points move only on ticks 3, 6 and 9. The six spiral
// ticks then cover 11 to 16, and the angle changes on the even ones.
TEST_F(Tick, PointsMoveOnEveryThirdTickAndTheSpiralTurnsOnEverySecond) {
    start_with("mozi=5\n");
    app.star_mode = 1;
    for (int i = 0; i < 9; ++i) {
        Point before = app.star_points[0];
        headless_run_ticks(1);
        bool moved = app.star_points[0].x != before.x || app.star_points[0].y != before.y;
        EXPECT_EQ(moved, app.tick_count % 3 == 0) << "tick " << app.tick_count;
    }
    app.star_mode = 0;
    app.spiral_state = 1;
    for (int i = 0; i < 6; ++i) {
        float before = app.spiral_angle;
        headless_run_ticks(1);
        EXPECT_EQ(app.spiral_angle != before, app.tick_count % 2 == 0) << "tick " << app.tick_count;
    }
}

// With timeend n each item stays for n + 1 ticks. For example, timeend=1 changes the item every
// second tick, and timeend=0 changes it every tick.
TEST_F(Tick, AFixedDisplayTimeKeepsEachItemOneTickLonger) {
    struct Case {
        int timeend, ticks_on_screen;
    } cases[] = {{1, 2}, {32, 33}, {5, 6}, {0, 1}};
    for (const Case& c : cases) {
        start_with("mozi=0\ntimerand=0\ntimeend=" + std::to_string(c.timeend) + "\n");
        headless_run_ticks(1);
        ASSERT_EQ(app.item_count, 1) << "the first timer tick shows the first item";
        // Items 2 to 4 are timed, because the first item is shown before its own count starts.
        for (int item = 2; item <= 4; ++item) {
            int ticks = 0;
            while (app.item_count < item && ticks < 100) {
                headless_run_ticks(1);
                ++ticks;
            }
            EXPECT_EQ(ticks, c.ticks_on_screen) << "timeend " << c.timeend << ", item " << item;
        }
    }
}

// Display times at the top of the number range (a hand-edited settings file; larger numbers read as
// the largest) hold an item until a click, every click brings the next one, and an item that has
// aged to the end of the range moves on by itself.
TEST_F(Tick, TheLongestDisplayTimesNeverFreezeTheItems) {
    // 2147483647 is INT_MAX. The third value is beyond the int range and is read as that largest
    // value.
    for (const char* timeend : {"2147483646", "2147483647", "99999999999"}) {
        SCOPED_TRACE(timeend);
        start_with(std::string("mozi=0\ntimerand=0\ntimeend=") + timeend + "\n");
        headless_run_ticks(1);
        ASSERT_EQ(app.item_count, 1);
        headless_run_ticks(100);
        EXPECT_EQ(app.item_count, 1) << "the item is held";
        for (int item = 2; item <= 4; ++item) {
            // A left button press at (10, 10) is enough to skip to the next item. Two ticks then
            // let it be drawn.
            headless_mouse(MSG_LBUTTONDOWN, 10, 10);
            headless_run_ticks(2);
            EXPECT_EQ(app.item_count, item) << "after a click";
        }
        // Five ticks take item_age to the end of the int range. There the item must move on
        // instead of the age wrapping past INT_MAX.
        app.item_age = INT_MAX - 3;
        headless_run_ticks(5);
        EXPECT_EQ(app.item_count, 5) << "at the end of the range";
    }
}

// Mode 1 draws each of the four times equally. Mode 2 weights them 1, 2, 4 and 9 in sixteen,
// favouring the shortest.
TEST_F(Tick, RandomDisplayTimesComeInTheirProportions) {
    struct Case {
        int timerand;
        std::map<int, double> shares;  // display time -> expected share of the items
    } cases[] = {
        {1, {{32, 0.25}, {4, 0.25}, {2, 0.25}, {1, 0.25}}},
        {2, {{32, 1 / 16.0}, {4, 2 / 16.0}, {2, 4 / 16.0}, {1, 9 / 16.0}}},
    };
    // With 32000 draws, a share of 0.25 has a standard error of about 0.0024. The tolerance of
    // 0.01 is therefore about four standard errors.
    const int draws = 32000;
    for (const Case& c : cases) {
        // A fixed seed makes every run draw the same sequence.
        seed_random(20240601);
        app.timerand = c.timerand;
        std::map<int, int> counts;
        for (int i = 0; i < draws; ++i) {
            choose_display_time();
            ++counts[app.timeend];
        }
        // All four times must have come up, and no other time.
        ASSERT_EQ(counts.size(), 4u) << "mode " << c.timerand;
        for (const auto& [timeend, share] : c.shares)
            EXPECT_NEAR(counts[timeend] / double(draws), share, 0.01)
                << "mode " << c.timerand << ", " << timeend;
    }
}

// timeend starts at 7, which is not one of the four. Every one of the 600 ticks must leave one of
// the four in place, so the starting value is replaced at once.
TEST_F(Tick, RandomModesOnlyEverChooseTheFourTimes) {
    const std::set<int> times = {32, 4, 2, 1};
    for (int timerand : {1, 2}) {
        start_with("mozi=4\ntimerand=" + std::to_string(timerand) + "\ntimeend=7\n");
        for (int i = 0; i < 600; ++i) {
            headless_run_ticks(1);
            ASSERT_TRUE(times.count(app.timeend)) << "mode " << timerand << ": " << app.timeend;
        }
    }
}

// choose_display_time is called with no program started. It works on the timerand and timeend
// fields alone.
TEST_F(Tick, FollowModeGivesUpAfterTenThousandTicksAndOtherModesKeepTheTime) {
    struct Case {
        int timerand, timeend_before, timeend_after;
    } cases[] = {{3, 40000, 10000}, {0, 17, 17}, {7, 17, 17}, {-1, 9, 9}};
    for (const Case& c : cases) {
        app.timerand = c.timerand;
        app.timeend = c.timeend_before;
        choose_display_time();
        EXPECT_EQ(app.timeend, c.timeend_after) << "mode " << c.timerand;
    }
}

}  // namespace
