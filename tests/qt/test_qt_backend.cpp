// test_qt_backend.cpp: the Qt backend's own promises, through platform.h on Qt's offscreen platform:
// coalesced timer messages, no paint message for the program's own drawing, modal loops that keep
// dispatching, message box answers, the open-file dialog's filters and returned paths, menus.
// LIMITATIONS: the window system's own events (expose, close button) are left to the tests under Xvfb.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/linux_text.h"
#include "platform/platform.h"
#include "tests/test_files.h"

namespace {

constexpr const char* TEST_CLASS = "qt backend test";

std::vector<PlatMessage> received;  // every message the test window's procedure got
std::function<void(uint32_t msg)> on_message;

intptr_t test_procedure(PlatWindow* window, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
    received.push_back(PlatMessage{window, msg, wparam, lparam});
    if (on_message) on_message(msg);
    if (msg == MSG_CREATE) return 1;
    return plat_default_window_proc(window, msg, wparam, lparam);
}

int count(uint32_t msg) {
    int n = 0;
    for (const PlatMessage& m : received) n += m.msg == msg;
    return n;
}

// Takes every queued message, dispatching each, as the main loop does.
void pump() {
    PlatMessage message;
    while (plat_peek_message(&message)) plat_dispatch_message(&message);
}

// Runs action on the modal widget (dialog or popup menu) once it is open.
void when_open(std::function<void(QWidget*)> action) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        QWidget* open = QApplication::activePopupWidget();
        if (!open) open = QApplication::activeModalWidget();
        if (!open || !open->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        action(open);
    });
    poll->start(20);
}

void press(QWidget* widget, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &down);
}

class QtBackend : public ::testing::Test {
   protected:
    PlatWindow* window = nullptr;

    void SetUp() override {
        static bool registered = plat_register_class(TEST_CLASS, test_procedure);
        ASSERT_TRUE(registered);
        window = plat_create_window(TEST_CLASS, "", 0, 0, 320, 200);
        ASSERT_NE(window, nullptr);
        pump();
        received.clear();
        on_message = nullptr;
    }
    void TearDown() override {
        on_message = nullptr;
        plat_destroy_window(window);
        pump();
    }
    // Lets Qt run for a while without the program taking messages, as during one slow tick.
    static void slow_tick(int ms) {
        for (auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
             std::chrono::steady_clock::now() < end;) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

// [SECTION] messages

TEST_F(QtBackend, TimerMessagesWaitingInTheQueueCoalesceIntoOne) {
    plat_set_timer(window, 7, 10);
    slow_tick(150);  // many periods pass while nobody takes messages
    pump();
    plat_kill_timer(window, 7);
    ASSERT_EQ(count(MSG_TIMER), 1);
    for (const PlatMessage& m : received) {
        if (m.msg == MSG_TIMER) {
            EXPECT_EQ(m.wparam, 7u);
        }
    }
}

TEST_F(QtBackend, ShowingPaintsOnceAndTheProgramsOwnDrawingNever) {
    plat_show_window(window, 1);
    plat_update_window(window);  // sends the pending paint at once
    EXPECT_EQ(count(MSG_PAINT), 1);
    slow_tick(100);
    pump();
    const int paints_after_showing = count(MSG_PAINT);

    for (int i = 0; i < 5; ++i) {
        PlatSurface* surface = plat_get_window_surface(window);
        plat_fill_rect(surface, 10 * i, 0, 10 * i + 10, 10, make_colour(255, 0, 0));
        plat_release_window_surface(window, surface);
        slow_tick(30);
        pump();
    }
    EXPECT_EQ(count(MSG_PAINT), paints_after_showing);
}

TEST_F(QtBackend, QuitMessageEndsTheQueueAndClosingDestroysTheWindow) {
    plat_show_window(window, 1);
    pump();
    received.clear();
    const PlatMessage close{window, MSG_CLOSE, 0, 0};
    plat_dispatch_message(&close);  // the default procedure destroys the window
    EXPECT_EQ(count(MSG_DESTROY), 1);
    plat_post_quit_message(0);
    PlatMessage message;
    ASSERT_TRUE(plat_peek_message(&message));
    EXPECT_EQ(message.msg, MSG_QUIT);
    plat_destroy_window(window);  // a second destruction is harmless
    EXPECT_EQ(count(MSG_DESTROY), 1);
}

// [SECTION] message boxes: modal, ticking behind, answered as on Windows

TEST_F(QtBackend, MessageBoxesAnswerWhileTicksGoOn) {
    struct Case {
        uint32_t type;
        QMessageBox::StandardButton pressed;
        int answer;
    };
    const Case cases[] = {
        {BOX_OK, QMessageBox::Ok, ANSWER_OK},
        {BOX_YESNO, QMessageBox::Yes, ANSWER_YES},
        {BOX_YESNO, QMessageBox::No, ANSWER_NO},
    };
    const std::string text = utf8_to_cp932("一行目\r\n二行目");
    const std::string caption = utf8_to_cp932("確認");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pressed);
        received.clear();
        plat_set_timer(window, 1, 10);
        QString shown_text, shown_caption;
        bool open_after_escape = false;
        when_open([&](QWidget* open) {
            auto* box = qobject_cast<QMessageBox*>(open);
            ASSERT_NE(box, nullptr);
            shown_text = box->text();
            shown_caption = box->windowTitle();
            QTimer::singleShot(200, box, [&c, box, &open_after_escape] {
                press(box, Qt::Key_Escape);  // a Yes/No question needs an answer
                open_after_escape = box->isVisible();
                if (open_after_escape) box->button(c.pressed)->click();
            });
        });
        EXPECT_EQ(plat_message_box(window, text.c_str(), caption.c_str(), c.type), c.answer);
        plat_kill_timer(window, 1);
        EXPECT_GE(count(MSG_TIMER), 5) << "ticks behind the box";
        EXPECT_EQ(shown_text, QString::fromUtf8("一行目\n二行目"));
        EXPECT_EQ(shown_caption, QString::fromUtf8("確認"));
        if (c.type == BOX_YESNO) {
            EXPECT_TRUE(open_after_escape);
        }
        pump();
    }
}

// [SECTION] the open-file dialog

// A one-byte file in the folder, by its native path.
std::string empty_file(const TempDir& folder, const std::string& name) {
    std::ofstream(folder.path / name) << "x";
    return folder / name;
}

TEST_F(QtBackend, FileDialogStartsAtTheInitialFileAndReturnsTheProgramsPathForm) {
    TempDir folder;
    const std::string initial = empty_file(folder, "tmp.kiv");
    const std::string japanese = empty_file(folder, "表示データ.kiv");
    const std::string unspellable = empty_file(folder, "\xF0\x9F\x98\x80.kiv");  // no Shift-JIS for it
    const char filter[] = "kiv Files(*.kiv)\0*.kiv\0All Files(*.*)\0*.*\0";
    const std::string initial_core = core_path(initial);

    struct Case {
        const char* what;
        std::string choose;  // empty: cancel
        int buffer_size;
        bool chosen;
        std::string expected;  // the buffer afterwards (core form)
    };
    const Case cases[] = {
        {"a Japanese name", japanese, 520, true, core_path(japanese)},
        {"cancelled", "", 520, false, initial_core},
        {"a path longer than the buffer", japanese, int(initial_core.size()) + 2, false, initial_core},
        {"a name Shift-JIS cannot spell", unspellable, 520, false, initial_core},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<char> buffer(size_t(c.buffer_size), 0);
        std::memcpy(buffer.data(), initial_core.c_str(), initial_core.size() + 1);
        received.clear();
        plat_set_timer(window, 1, 10);
        QStringList filters, selected;
        QString directory;
        when_open([&](QWidget* open) {
            auto* dialog = qobject_cast<QFileDialog*>(open);
            ASSERT_NE(dialog, nullptr);
            filters = dialog->nameFilters();
            directory = dialog->directory().absolutePath();
            selected = dialog->selectedFiles();
            QTimer::singleShot(100, dialog, [&c, dialog] {
                if (c.choose.empty()) return dialog->reject();
                // As a user types the name into the dialog's name field.
                dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(c.choose));
                QMetaObject::invokeMethod(dialog, "accept");
            });
        });
        const bool chosen =
            plat_open_file_dialog(window, filter, buffer.data(), c.buffer_size,
                                  ASK_FILEMUSTEXIST | ASK_PATHMUSTEXIST | ASK_HIDEREADONLY, "title");
        plat_kill_timer(window, 1);
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(std::string(buffer.data()), c.expected);
        EXPECT_EQ(filters, QStringList({"kiv Files(*.kiv) (*.kiv)", "All Files(*.*) (*)"}));
        EXPECT_EQ(directory, QString::fromStdString(folder.path.string()));
        EXPECT_EQ(selected, QStringList({QString::fromStdString(initial)}));
        EXPECT_GE(count(MSG_TIMER), 3) << "ticks behind the dialog";
        pump();
    }
}

// [SECTION] menus

TEST_F(QtBackend, ChosenItemIsPostedAndCheckMarksStayTheProgramsOwn) {
    PlatMenu* menu = plat_create_popup_menu();
    PlatMenu* submenu = plat_create_menu();
    plat_append_menu_item(submenu, 800, "a");
    plat_append_menu_item(submenu, 801, "b");
    plat_append_submenu(menu, submenu, "sub");
    plat_append_menu_item(menu, 500, "c");
    plat_check_menu_item(menu, 801, true);  // found in the submenu by its command
    plat_check_menu_item(menu, 500, true);

    QPointer<QMenu> shown;
    bool sub_checked = false;
    when_open([&](QWidget* open) {
        shown = qobject_cast<QMenu*>(open);
        ASSERT_TRUE(shown);
        const QList<QAction*> actions = shown->actions();
        sub_checked = actions[0]->menu()->actions()[1]->isChecked();
        press(shown, Qt::Key_Down);
        press(shown, Qt::Key_Down);
        press(shown, Qt::Key_Return);  // "c", which is checked: Qt would uncheck it
    });
    plat_track_popup_menu(menu, 0, 10, 10, window);
    pump();
    EXPECT_TRUE(sub_checked);
    ASSERT_EQ(count(MSG_COMMAND), 1);
    EXPECT_EQ(received.back().wparam, 500u);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->actions()[1]->isChecked()) << "the program's mark, not Qt's toggle";
    plat_destroy_menu(menu);
}

// A tick behind the open menu may end the program, which destroys the menu; the menu's loop must end
// without a command and without touching the destroyed menu.
TEST_F(QtBackend, MenuDestroyedByATickWhileOpenEndsQuietly) {
    PlatMenu* menu = plat_create_popup_menu();
    plat_append_menu_item(menu, 500, "c");
    int ticks = 0;
    on_message = [&](uint32_t msg) {
        if (msg == MSG_TIMER && ++ticks == 5) plat_destroy_menu(menu);
    };
    plat_set_timer(window, 1, 10);
    plat_track_popup_menu(menu, 0, 10, 10, window);
    plat_kill_timer(window, 1);
    pump();
    EXPECT_GE(ticks, 5);
    EXPECT_EQ(count(MSG_COMMAND), 0);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
