// exit_page.cpp: what the program asks the desktop to open when it ends, however it ends: the home
// page once when the build sets one, else nothing. Built into the test program (the configured
// address, empty by default) and into a small one of its own with an address (TEST_HOME_PAGE).
#include "app/menu.h"
#include "fixture.h"

namespace {

#ifdef TEST_HOME_PAGE
const std::string expected_home_page = TEST_HOME_PAGE;
#else
const std::string expected_home_page = CONFIGURED_HOME_PAGE;
#endif

class ExitPage : public AppFixture {};

TEST_F(ExitPage, TheHomePageOnceWhenTheBuildSetsOneElseNothing) {
    const std::vector<std::string> expected = expected_home_page.empty()
                                                  ? std::vector<std::string>{}
                                                  : std::vector<std::string>{expected_home_page};
    const char* ways[] = {"終了", "the close button", "いいえ to the reminder"};
    for (const char* way : ways) {
        SCOPED_TRACE(way);
        write_settings("[set]\ntime=3\n");
        start();
        if (way == ways[0]) headless_command(CMD_EXIT);
        if (way == ways[1]) headless_send(MSG_CLOSE, 0, 0);
        if (way == ways[2]) {
            app.tick_count = 39;
            app.ticks_since_reminder = 7199;
            headless_script_message_box(ANSWER_NO);
            headless_run_ticks(1);
        }
        ASSERT_TRUE(headless_window_destroyed());
        EXPECT_EQ(app_run_loop(), 1);
        EXPECT_EQ(headless_shell_requests(), expected);
    }
}

}  // namespace
