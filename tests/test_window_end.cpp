// test_window_end.cpp: what the program does when its window goes while something is under way:
// the reminder answered いいえ behind a command's dialog or in a command's own tick, or in the tick of
// a left click. Nothing may touch a freed menu or open after the window is destroyed (the fixture
// fails a test on either, through the headless backend's error record).
#include "app/menu.h"
#include "fixture.h"

namespace {

class WindowEnd : public AppFixture {
   protected:
    // Starts the program so that its next tick, a whole second, asks the 3-minute question, and
    // scripts the answer いいえ.
    void start_with_question_due(const std::string& settings = "") {
        write_settings("[set]\ntime=3\n" + settings);
        start();
        app.tick_count = 39;
        app.ticks_since_reminder = 7199;
        headless_script_message_box(ANSWER_NO);
    }
    void expect_program_ended() {
        EXPECT_TRUE(headless_window_destroyed());
        EXPECT_TRUE(headless_quit_posted());
        EXPECT_EQ(headless_message_boxes().size(), 1u) << "the reminder's question, and nothing after it";
    }
};

// Each of these commands sets the check marks after a tick that can ask the reminder's question.
TEST_F(WindowEnd, CommandsGoingOnAfterNoTouchNoFreedMenu) {
    struct Case {
        int command;
        bool behind_dialog;  // the question comes up behind the command's open-file dialog
    };
    std::vector<Case> cases = {{503, false}, {504, true}, {505, false}, {511, false},
                               {522, false}, {601, true}, {605, false}, {2023, false}};
    for (int id = 300; id <= 309; ++id) cases.push_back({id, false});
    for (const Case& c : cases) {
        SCOPED_TRACE("command " + std::to_string(c.command));
        start_with_question_due("mozi=0\ntimerand=0\ntimeend=32\n");
        if (c.behind_dialog) headless_script_open_file(nullptr, 1);
        headless_command(c.command);
        expect_program_ended();
        EXPECT_EQ(app.main_menu, nullptr);
        EXPECT_EQ(app.sound_menu, nullptr);
        EXPECT_EQ(headless_live_menus(), 0) << "every menu is destroyed with the window";
        EXPECT_EQ(headless_errors(), std::vector<std::string>{});
    }
}

TEST_F(WindowEnd, ALeftClickThatEndsTheProgramOpensNoMenu) {
    start();
    headless_command(CMD_STARS);
    headless_mouse(MSG_LBUTTONDOWN, 10, 10);
    ASSERT_EQ(headless_menu_tracks().size(), 1u) << "a left click among the moving points offers 元に戻る";
    EXPECT_EQ(headless_menu_tracks()[0].menu, app.back_menu);

    start_with_question_due();
    headless_command(CMD_STARS);
    headless_mouse(MSG_LBUTTONDOWN, 10, 10);
    expect_program_ended();
    EXPECT_TRUE(headless_menu_tracks().empty());
    EXPECT_EQ(headless_errors(), std::vector<std::string>{});
}

}  // namespace
