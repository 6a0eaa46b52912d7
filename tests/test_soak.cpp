// test_soak.cpp: one virtual hour of the program (144,000 ticks) on the headless backend with a random
// action every few seconds: menu commands with their dialogs answered, clicks, pointer moves, the popup
// menu, hostile grammar and picture files among the good ones. Nothing may pile up: no drawing surface
// or menu outlives its use, the timer keeps running, the program never quits, and the process's peak
// heap stays where it was after the first minutes. Run in the sanitizer build it also shows that
// none of this reads or writes out of bounds or leaks. The heap in use is measured rather than the
// resident size, which the sanitizer's quarantine of freed memory makes grow on its own.
// LIMITATIONS: the "exit" command and the answer No to a reminder (both end the program) are left out.
#include <random>

#include "tests/fixture.h"
#include "tests/heap_use.h"

namespace {

constexpr int VIRTUAL_HOUR = 60 * TICKS_PER_MINUTE;
constexpr int WARM_UP = 5 * TICKS_PER_MINUTE;
constexpr size_t HEAP_GROWTH_BOUND_MB = 32;  // the headless records of an hour take a few MB

// Every command but 500 "終了".
const std::vector<int> soak_commands = command_ids_except({500});

class Soak : public AppFixture {
   protected:
    TempDir files, memory{memory_folder()};
    std::mt19937 random{20240611};
    std::vector<std::string> grammars, pictures;  // core paths the open-file dialog may return

    int pick(int count) { return int(random() % unsigned(count)); }

    void SetUp() override {
        AppFixture::SetUp();
        // The settings file takes a durable write per variable stored; keep it in memory where possible.
        setenv("XDG_CONFIG_HOME", memory.path.c_str(), 1);
        write_file(files / "endless.kiv", "[main]\r\n_[a]/[v=a][*v]\r\n\r\n[a]\r\n_[a][a]\r\n_x/\r\n");
        write_file(files / "slashes.kiv", "[main]\r\n" + std::string(5000, '/') + "\r\n");
        write_file(files / "garbage.bmp", "BM not really a picture");
        for (const char* name : {"endless.kiv", "slashes.kiv", "missing.kiv"})
            grammars.push_back(with_backslashes(files / name));
        grammars.push_back(with_backslashes(shipped_data_dir() + "/mirabobun.dat"));
        for (const char* name : {"garbage.bmp", "missing.bmp"})
            pictures.push_back(with_backslashes(files / name));
        pictures.push_back(with_backslashes(shipped_data_dir() + "/start.bmp"));
    }

    // One random thing a user does. Dialogs get their answer before they open. A special exercise is
    // left again after a while, as a user does, so that most of the hour shows items.
    void act() {
        int x = pick(app.client_width), y = pick(app.client_height);
        if ((app.spiral_state || app.star_mode || app.maze_mode) && pick(3) == 0)
            return headless_command(700);
        switch (pick(8)) {
            case 0:
                headless_mouse(MSG_LBUTTONDOWN, x, y);
                break;
            case 1:
                headless_mouse(MSG_MOUSEMOVE, x, y);
                break;
            case 2:  // the popup menu: a random command, or closed without a choice
                headless_script_menu(pick(4) == 0 ? 0 : soak_commands[pick(std::size(soak_commands))],
                                     pick(40));
                headless_mouse(MSG_RBUTTONDOWN, x, y);
                break;
            default: {
                int id = soak_commands[pick(std::size(soak_commands))];
                if (id == 504) {
                    bool cancel = pick(4) == 0;
                    headless_script_open_file(cancel ? nullptr : grammars[pick(grammars.size())].c_str(),
                                              pick(40));
                }
                if (id == 601) {
                    bool cancel = pick(4) == 0;
                    headless_script_open_file(cancel ? nullptr : pictures[pick(pictures.size())].c_str(),
                                              pick(40));
                }
                headless_command(id);
            }
        }
    }

   private:
};

TEST_F(Soak, OneVirtualHourOfRandomUseLeavesNothingBehind) {
    start();
    const int surfaces = headless_live_surfaces();  // the back buffer
    const int menus = headless_live_menus();        // the popup menus, built once
    size_t warm_heap = 0;
    int actions = 0;
    for (int tick = 0; tick < VIRTUAL_HOUR;) {
        for (int gap = TICKS_PER_SECOND + pick(5 * TICKS_PER_SECOND); gap > 0 && tick < VIRTUAL_HOUR; --gap) {
            ASSERT_TRUE(headless_run_ticks(1)) << "quit at tick " << tick;
            ASSERT_EQ(headless_live_surfaces(), surfaces) << "surfaces left over at tick " << tick;
            if (++tick == WARM_UP) warm_heap = heap_in_use();
        }
        act();
        ++actions;
        ASSERT_EQ(headless_live_menus(), menus) << "menus left over after action " << actions;
        ASSERT_EQ(headless_timer_count(), 1) << "after action " << actions;
        ASSERT_FALSE(headless_window_destroyed()) << "after action " << actions;
    }
    EXPECT_GT(actions, 1000);
    EXPECT_FALSE(headless_quit_posted());
    size_t heap = heap_in_use();
    EXPECT_LE((std::max(heap, warm_heap) - warm_heap) >> 20, HEAP_GROWTH_BOUND_MB)
        << "the heap grew through the hour";
}

}  // namespace
