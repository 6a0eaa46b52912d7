// test_headless.cpp: the headless backend behaves like the Windows services the program relies on:
// synchronous create/destroy/paint messages, coalesced timers, quit, and scripted modal loops.
#include "platform/linux/linux_text.h"
#include "tests/fixture.h"

namespace {

// Each message that reaches the window procedure is recorded with the virtual clock time at
// delivery.
struct Received {
    uint32_t msg;
    uintptr_t wparam;
    intptr_t lparam;
    int64_t at_ms;
};

// Shared by all tests and cleared in SetUp, so counts cover only the current test.
std::vector<Received> received;
// This is a plain function pointer, so the reactions must be lambdas that capture nothing.
intptr_t (*on_message)(PlatWindow*, uint32_t, uintptr_t, intptr_t) = nullptr;  // a test's own reaction

// Every message is recorded before anything answers it. Then the test's reaction gets a turn, and
// the default procedure handles the rest.
intptr_t recording_proc(PlatWindow* window, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
    received.push_back({msg, wparam, lparam, headless_virtual_ms()});
    if (on_message) {
        intptr_t result = on_message(window, msg, wparam, lparam);
        // 12345 tells this procedure to fall through, so a reaction can act on a message and still
        // let MSG_CLOSE and the others take their default course.
        if (result != 12345) return result;
    }
    return plat_default_window_proc(window, msg, wparam, lparam);
}

int count(uint32_t msg) {
    int n = 0;
    for (const Received& r : received) n += r.msg == msg;
    return n;
}

// Each test starts from headless_reset with an empty record and a 320×200 window. Creating that
// window has already delivered MSG_CREATE.
class HeadlessTest : public ::testing::Test {
   protected:
    PlatWindow* window = nullptr;

    void SetUp() override {
        headless_reset();
        received.clear();
        on_message = nullptr;
        ASSERT_TRUE(plat_register_class("test", recording_proc));
        window = plat_create_window("test", "start", 0, 0, 320, 200);
        ASSERT_NE(window, nullptr);
    }
};

TEST_F(HeadlessTest, CreateAndDestroyAreSentBeforeReturning) {
    // plat_create_window delivers MSG_CREATE before it returns. By this point it is the only
    // message received.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].msg, (uint32_t)MSG_CREATE);
    EXPECT_FALSE(plat_register_class("test", recording_proc));  // one class per name
    EXPECT_EQ(plat_create_window("unknown", "", 0, 0, 10, 10), nullptr);
    int width, height;
    plat_client_size(window, &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    EXPECT_EQ(headless_window_pixel(319, 199), 0u);  // starts black
    EXPECT_EQ(plat_system_metric(METRIC_CXMAXIMIZED), 1024);
    EXPECT_EQ(plat_system_metric(METRIC_CXFRAME), 0);
    EXPECT_EQ(plat_time_seconds(), 12345u);

    // The running timer must go when its window is destroyed: the timer count below drops to 0.
    plat_set_timer(window, 0, 25);
    plat_destroy_window(window);
    EXPECT_EQ(received.back().msg, (uint32_t)MSG_DESTROY);
    EXPECT_TRUE(headless_window_destroyed());
    EXPECT_EQ(headless_timer_count(), 0);
    plat_destroy_window(window);  // twice: nothing more
    EXPECT_EQ(count(MSG_DESTROY), 1);
}

// A posted MSG_CLOSE, not answered by the reaction, reaches the default procedure, which destroys
// the window.
TEST_F(HeadlessTest, CloseGoesThroughTheDefaultProcedureToDestroy) {
    headless_post(MSG_CLOSE, 0, 0);
    EXPECT_TRUE(headless_pump());
    EXPECT_EQ(count(MSG_DESTROY), 1);
    EXPECT_TRUE(headless_window_destroyed());
}

// A paint comes only for a window that is shown and not yet painted. The first and third updates
// paint nothing.
TEST_F(HeadlessTest, ShownWindowIsPaintedOnceByUpdate) {
    plat_update_window(window);  // hidden: nothing to paint
    plat_show_window(window, 1);
    plat_update_window(window);
    plat_update_window(window);  // already painted
    EXPECT_EQ(count(MSG_PAINT), 1);
}

// A timer that expires while its message still waits does not queue a second one: with one message
// pending, six expiries bring five timer messages.
TEST_F(HeadlessTest, TimerMessagesCoalesce) {
    plat_set_timer(window, 7, 25);
    // With nothing queued, the wait advances the virtual clock straight to the first expiry, at 25
    // ms.
    plat_wait_message();  // the clock moves to the expiry
    EXPECT_EQ(headless_virtual_ms(), 25);
    PlatMessage message;
    plat_wait_message();  // a message waits: no waiting, no time passes
    EXPECT_EQ(headless_virtual_ms(), 25);
    // Five more expiries take the clock to 150 ms, six expiries in all.
    ASSERT_TRUE(headless_run_ticks(5));
    EXPECT_EQ(headless_virtual_ms(), 150);
    EXPECT_EQ(count(MSG_TIMER), 5);
    EXPECT_EQ(received.back().wparam, 7u);
    EXPECT_FALSE(plat_peek_message(&message));

    // After the kill, three more ticks still report true but deliver no timer message.
    plat_kill_timer(window, 7);
    EXPECT_EQ(headless_timer_count(), 0);
    ASSERT_TRUE(headless_run_ticks(3));
    EXPECT_EQ(count(MSG_TIMER), 5);
}

// The wait leaves one timer message queued. Killing the timer removes it from the queue as well.
TEST_F(HeadlessTest, KillingATimerDropsItsWaitingMessage) {
    plat_set_timer(window, 0, 25);
    plat_wait_message();
    plat_kill_timer(window, 0);
    PlatMessage message;
    EXPECT_FALSE(plat_peek_message(&message));
}

// This loop has the same shape as the program's main loop: peek, wait when empty, stop on
// MSG_QUIT, else translate and dispatch.
TEST_F(HeadlessTest, MainLoopShapeRunsOnTheVirtualClock) {
    plat_set_timer(window, 0, 25);
    on_message = [](PlatWindow*, uint32_t msg, uintptr_t, intptr_t) -> intptr_t {
        // The quit comes on the 40th timer message, at 40 × 25 = 1000 ms. Its code of 3 comes back
        // in the quit message's wparam.
        if (msg == MSG_TIMER && count(MSG_TIMER) == 40) plat_post_quit_message(3);
        return 12345;
    };
    PlatMessage message;
    for (;;) {
        if (!plat_peek_message(&message)) {
            plat_wait_message();
            continue;
        }
        if (message.msg == MSG_QUIT) break;
        plat_translate_message(&message);
        plat_dispatch_message(&message);
    }
    EXPECT_EQ(message.wparam, 3u);
    EXPECT_EQ(headless_virtual_ms(), 1000);  // 40 periods of 25 ms
    EXPECT_TRUE(headless_quit_posted());
}

TEST_F(HeadlessTest, QuitEndsRunningAndPumping) {
    plat_set_timer(window, 0, 25);
    on_message = [](PlatWindow*, uint32_t msg, uintptr_t, intptr_t) -> intptr_t {
        if (msg == MSG_TIMER) plat_post_quit_message(0);
        return 12345;
    };
    // The quit posted on the first timer message stops the run after one period, at 25 ms, and the
    // run reports false.
    EXPECT_FALSE(headless_run_ticks(10));
    EXPECT_EQ(headless_virtual_ms(), 25);
    EXPECT_EQ(count(MSG_TIMER), 1);

    headless_post(MSG_COMMAND, 1, 0);
    plat_post_quit_message(0);
    headless_post(MSG_COMMAND, 2, 0);
    // The pump dispatches command 1, stops at the quit and returns false. Command 2 stays queued
    // for the next pump.
    EXPECT_FALSE(headless_pump());
    EXPECT_EQ(received.back().wparam, 1u);  // the message after the quit still waits
    EXPECT_TRUE(headless_pump());
    EXPECT_EQ(received.back().wparam, 2u);
}

// With no timer and an empty queue, the headless wait posts a quit instead of blocking.
TEST_F(HeadlessTest, WaitingWithNothingToWaitForEndsTheLoop) {
    plat_wait_message();  // no timer, empty queue: a real program would hang here
    PlatMessage message;
    ASSERT_TRUE(plat_peek_message(&message));
    EXPECT_EQ(message.msg, (uint32_t)MSG_QUIT);
}

TEST_F(HeadlessTest, PopupMenuRunsTicksThenPostsTheChosenCommand) {
    plat_set_timer(window, 0, 25);
    PlatMenu* menu = plat_create_popup_menu();
    plat_append_menu_item(menu, 300, "a");
    // The script chooses command 300 after 4 timer periods spent inside the menu.
    headless_script_menu(300, 4);
    plat_track_popup_menu(menu, TRACK_RIGHTBUTTON, 11, 22, window);
    EXPECT_EQ(count(MSG_TIMER), 4);    // ticks went on behind the open menu
    EXPECT_EQ(count(MSG_COMMAND), 0);  // posted, as TrackPopupMenu does: it comes with the next pump
    EXPECT_TRUE(headless_pump());
    ASSERT_EQ(count(MSG_COMMAND), 1);
    EXPECT_EQ(received.back().wparam, 300u);
    ASSERT_EQ(headless_menu_tracks().size(), 1u);
    EXPECT_EQ(headless_menu_tracks()[0].menu, menu);
    EXPECT_EQ(headless_menu_tracks()[0].flags, (uint32_t)TRACK_RIGHTBUTTON);
    EXPECT_EQ(headless_menu_tracks()[0].x, 11);

    // With no script left, the menu closes at once. It posts no command and runs no ticks.
    plat_track_popup_menu(menu, 0, 0, 0, window);  // no script: closed without a choice
    headless_pump();
    EXPECT_EQ(count(MSG_COMMAND), 1);
    EXPECT_EQ(count(MSG_TIMER), 4);
    plat_destroy_menu(menu);
}

// The quit posted on the first timer message ends the box's modal loop after 1 of the 10 scripted
// periods. The box still returns the scripted No, and the quit is left for the outer pump, which
// then returns false.
TEST_F(HeadlessTest, QuitInsideAModalLoopEndsItAndReachesTheOuterLoop) {
    plat_set_timer(window, 0, 25);
    on_message = [](PlatWindow*, uint32_t msg, uintptr_t, intptr_t) -> intptr_t {
        if (msg == MSG_TIMER) plat_post_quit_message(0);
        return 12345;
    };
    headless_script_message_box(ANSWER_NO, 10);
    EXPECT_EQ(plat_message_box(window, "q", "c", BOX_YESNO), ANSWER_NO);
    EXPECT_EQ(count(MSG_TIMER), 1);
    EXPECT_FALSE(headless_pump());
}

// Without a script, an OK box answers OK and a Yes/No box answers Yes. A scripted answer takes the
// place of the default, and every box is recorded either way.
TEST_F(HeadlessTest, MessageBoxesAnswerFromTheScriptOrByDefault) {
    const struct {
        uint32_t type;
        bool scripted;
        int answer, expected;
    } cases[] = {
        {BOX_OK, false, 0, ANSWER_OK},
        {BOX_YESNO, false, 0, ANSWER_YES},
        {BOX_YESNO, true, ANSWER_NO, ANSWER_NO},
    };
    for (const auto& c : cases) {
        if (c.scripted) headless_script_message_box(c.answer);
        EXPECT_EQ(plat_message_box(window, "text", "caption", c.type), c.expected) << c.type;
    }
    ASSERT_EQ(headless_message_boxes().size(), 3u);
    EXPECT_EQ(headless_message_boxes()[1].text, "text");
    EXPECT_EQ(headless_message_boxes()[1].caption, "caption");
    EXPECT_EQ(headless_message_boxes()[1].type, (uint32_t)BOX_YESNO);
}

TEST_F(HeadlessTest, OpenFileCopiesTheChoiceSafelyOrLeavesTheBuffer) {
    const char filter[] = "Text\0*.kiv\0All\0*.*\0";
    char buffer[8] = "init";
    // No script was given, so the dialog counts as cancelled.
    EXPECT_FALSE(plat_open_file_dialog(window, filter, buffer, sizeof buffer, ASK_FILEMUSTEXIST, "t"));
    EXPECT_STREQ(buffer, "init");  // cancelled

    headless_script_open_file(nullptr);
    EXPECT_FALSE(plat_open_file_dialog(window, filter, buffer, sizeof buffer, 0, "t"));
    EXPECT_STREQ(buffer, "init");

    // The buffer has room for 7 bytes and a terminator. 6 bytes of "C:\ab\" plus the 2-byte
    // character would make 8, so the copy stops after 6 rather than splitting the character.
    headless_script_open_file("C:\\ab\\\x95\x5C\x8E\xA6");  // 12 bytes into 8: cut before 表
    EXPECT_TRUE(plat_open_file_dialog(window, filter, buffer, sizeof buffer, 0, "t"));
    EXPECT_STREQ(buffer, "C:\\ab\\");

    ASSERT_EQ(headless_open_files().size(), 3u);
    // The filter is recorded with its embedded NULs, up to the literal's explicit final NUL.
    EXPECT_EQ(headless_open_files()[0].filter, std::string(filter, sizeof filter - 1));
    // The recorded initial name is the buffer as it was when the dialog opened.
    EXPECT_EQ(headless_open_files()[0].initial, "init");
    EXPECT_EQ(headless_open_files()[0].title, "t");
    EXPECT_EQ(headless_open_files()[0].flags, (uint32_t)ASK_FILEMUSTEXIST);
}

TEST_F(HeadlessTest, MouseMessagesPackClientCoordinates) {
    headless_mouse(MSG_LBUTTONDOWN, 300, 199);
    ASSERT_EQ(received.back().msg, (uint32_t)MSG_LBUTTONDOWN);
    // As in Windows, lparam carries x in the low 16 bits and y in the next 16. Both are client
    // coordinates.
    EXPECT_EQ(received.back().lparam & 0xFFFF, 300);
    EXPECT_EQ(received.back().lparam >> 16 & 0xFFFF, 199);
    int x, y;
    plat_cursor_pos(&x, &y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 199);
}

TEST_F(HeadlessTest, MenusCheckByCommandAndDieWithTheirParent) {
    PlatMenu* top = plat_create_popup_menu();
    PlatMenu* sub = plat_create_popup_menu();
    plat_append_menu_item(sub, 301, "red");
    plat_append_submenu(top, sub, "colour");
    plat_append_menu_item(top, 500, "end");
    EXPECT_EQ(headless_live_menus(), 2);
    // Checking by command id searches submenus too, so the item in sub is found through top.
    plat_check_menu_item(top, 301, true);  // found in the submenu
    EXPECT_TRUE(headless_menu_checked(top, 301));
    EXPECT_TRUE(headless_menu_checked(sub, 301));
    EXPECT_FALSE(headless_menu_checked(top, 500));
    auto items = headless_menu_items(top);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].submenu, sub);
    EXPECT_EQ(items[0].label, "colour");
    EXPECT_EQ(items[1].id, 500);

    // Destroying top also destroys sub, which hangs under it, so no live menu is left.
    plat_destroy_menu(top);
    EXPECT_EQ(headless_live_menus(), 0);
    EXPECT_TRUE(headless_errors().empty());
    // Gone with its parent: every further call is an error the tests see, and changes nothing.
    plat_destroy_menu(sub);
    plat_check_menu_item(sub, 301, false);
    plat_append_menu_item(top, 600, "more");
    plat_track_popup_menu(top, 0, 0, 0, window);
    // This passes the address of a vector, something that was never a menu, to get the "no menu"
    // error instead of the "destroyed" one.
    plat_check_menu_item(reinterpret_cast<PlatMenu*>(&items), 500, true);
    plat_check_menu_item(nullptr, 500, true);  // no menu at all: nothing to do
    // Each misuse is reported once and in call order. The null handle adds no entry.
    EXPECT_EQ(headless_errors(), (std::vector<std::string>{
                                     "plat_destroy_menu on a destroyed menu",
                                     "plat_check_menu_item on a destroyed menu",
                                     "plat_append_menu_item on a destroyed menu",
                                     "plat_track_popup_menu on a destroyed menu",
                                     "plat_check_menu_item on a handle that is no menu",
                                 }));
    EXPECT_TRUE(headless_menu_items(top).empty());
    EXPECT_TRUE(headless_menu_tracks().empty());
}

// After plat_destroy_window, the box returns 0 despite the scripted Yes and the dialog returns
// false. The menu does not open, and only the errors record the attempts.
TEST_F(HeadlessTest, NothingOpensForADestroyedWindow) {
    PlatMenu* menu = plat_create_popup_menu();
    plat_append_menu_item(menu, 700, "back");
    plat_destroy_window(window);
    headless_script_message_box(ANSWER_YES);
    EXPECT_EQ(plat_message_box(window, "text", "caption", BOX_YESNO), 0);
    char buffer[16] = "a.bmp";
    EXPECT_FALSE(plat_open_file_dialog(window, "", buffer, sizeof buffer, 0, "title"));
    plat_track_popup_menu(menu, 0, 0, 0, window);
    EXPECT_EQ(headless_errors(), (std::vector<std::string>{
                                     "a message box opened after its window was destroyed",
                                     "an open-file dialog opened after its window was destroyed",
                                     "a popup menu opened after its window was destroyed",
                                 }));
    EXPECT_TRUE(headless_message_boxes().empty());
    EXPECT_TRUE(headless_open_files().empty());
    EXPECT_TRUE(headless_menu_tracks().empty());
}

TEST_F(HeadlessTest, WindowSurfaceDrawsOnTheWindow) {
    PlatSurface* surface = plat_get_window_surface(window);
    // (20, 20) stays black below, so the last two arguments are an exclusive right and bottom
    // edge.
    plat_fill_rect(surface, 10, 10, 20, 20, make_colour(1, 2, 3));
    plat_release_window_surface(window, surface);
    EXPECT_EQ(headless_window_pixel(10, 10), make_colour(1, 2, 3));
    EXPECT_EQ(headless_window_pixel(20, 20), 0u);
    // Only surfaces from plat_create_surface are counted. A window surface is drawn straight onto
    // the window's pixels.
    EXPECT_EQ(headless_live_surfaces(), 0);  // window surfaces are not memory surfaces
    PlatSurface* memory = plat_create_surface(nullptr, 4, 4);
    EXPECT_EQ(headless_live_surfaces(), 1);
    plat_delete_surface(memory);
    EXPECT_EQ(headless_live_surfaces(), 0);
}

TEST_F(HeadlessTest, RecordsTitlesSoundsShellAndSettings) {
    TempDir config;
    // Pointing XDG_CONFIG_HOME at a temporary folder keeps the profile write out of the real
    // configuration.
    setenv("XDG_CONFIG_HOME", config.path.c_str(), 1);
    plat_set_window_text(window, "t1");
    plat_play_sound("tap.wav");
    plat_shell_open(window, "http://example.org/mirabo/index.html");
    EXPECT_TRUE(plat_profile_write("set", "mode", "0", "mirabo.ini"));
    char out[8];
    // The read returns the length of the value it found, 1 for "0", not the default "1".
    EXPECT_EQ(plat_profile_read("set", "mode", "1", out, sizeof out, "mirabo.ini"), 1);
    EXPECT_STREQ(out, "0");
    // The title given at creation counts as the first title.
    EXPECT_EQ(headless_titles(), (std::vector<std::string>{"start", "t1"}));
    EXPECT_EQ(headless_title(), "t1");
    EXPECT_EQ(headless_sounds(), std::vector<std::string>{"tap.wav"});
    EXPECT_EQ(headless_shell_requests(), std::vector<std::string>{"http://example.org/mirabo/index.html"});
    ASSERT_EQ(headless_profile_writes().size(), 1u);
    EXPECT_EQ(headless_profile_writes()[0].key, "mode");
    EXPECT_EQ(headless_profile_writes()[0].value, "0");
}

TEST(HeadlessModulePath, NamesMiraboInTheProgramFolder) {
    HeadlessConfig config;
    // A native folder name with a non-ASCII component, to show how plat_module_path spells it.
    config.program_dir = "/opt/表示/";
    headless_reset(config);
    char out[PATH_SIZE];
    int length = plat_module_path(out, sizeof out);
    // Separators become backslashes, the folder name becomes Shift-JIS bytes, and "mirabo" is
    // added as the program's name.
    EXPECT_STREQ(out, "\\opt\\\x95\x5C\x8E\xA6\\mirabo");
    EXPECT_EQ(length, (int)strlen(out));
    // Eight bytes leave room for 7 characters: "\opt\" is 5 bytes and the first two-byte character
    // makes 7. The next character would not fit whole, so it is dropped.
    EXPECT_EQ(plat_module_path(out, 8), 7);  // cut to the buffer, at a character boundary
    EXPECT_STREQ(out, "\\opt\\\x95\x5C");

    // Without a program_dir, the program folder is the current directory.
    headless_reset();
    plat_module_path(out, sizeof out);
    EXPECT_EQ(native_path(out), std::filesystem::current_path().string() + "/mirabo");
}

}  // namespace
