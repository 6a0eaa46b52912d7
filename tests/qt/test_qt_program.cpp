// test_qt_program.cpp: the program itself over the Qt backend, where a freed menu is freed memory
// that the sanitizer run sees: a command that goes on after いいえ to the reminder in its own tick.
// LIMITATIONS: the program runs from the build folder, without its data (no pictures, no words).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "app/app_state.h"
#include "app/menu.h"
#include "app/startup.h"
#include "app/window.h"
#include "tests/test_files.h"

namespace {

// Answers いいえ to the first message box as soon as it shows.
void answer_no_when_asked() {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        box->button(QMessageBox::No)->click();
    });
    poll->start(20);
}

TEST(QtProgram, ACommandGoingOnAfterNoTouchesNoFreedMenu) {
    TempDir config;
    setenv("XDG_CONFIG_HOME", config.path.c_str(), 1);
    ASSERT_TRUE(app_start(nullptr, "", 1));
    app.time = 3 * TICKS_PER_MINUTE;  // the next tick, a whole second, asks the 3-minute question
    app.tick_count = 39;
    app.ticks_since_reminder = 7199;
    answer_no_when_asked();
    window_procedure(app.main_window, MSG_COMMAND, CMD_COLOUR_VARIOUS, 0);  // its tick asks
    EXPECT_EQ(app.window_destroyed, 1);
    EXPECT_EQ(app.main_menu, nullptr);
    EXPECT_EQ(app.colour_menu, nullptr);
    if (app.background_bitmap) plat_delete_picture(app.background_bitmap);
    app.background_bitmap = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
