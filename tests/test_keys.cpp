// Keyboard control: every key press must leave the same trace as the mouse action or menu choice it
// stands for, in every state of the program, and any other key none at all.
#include <tuple>
#include <vector>

#include "app/menu.h"
#include "app/window.h"
#include "fixture.h"

namespace {

enum class State { Items, MovingPoints, Spiral, Maze, MazeBoxOpen };
enum class Mouse { Nothing, LeftClick, RightClick, MenuChoice };

const char* state_name(State state) {
    const char* names[] = {"items", "moving points", "spiral", "maze", "maze box open"};
    return names[int(state)];
}

// What a run leaves behind: ticks, items, the exercise, every record and a sample of the pixels.
struct Trace {
    int ticks, items, star, spiral, maze;
    std::vector<std::tuple<int, uint32_t, int, int>> tracks;  // which menu (0 main, 1 back), flags, x, y
    std::vector<std::string> shell, titles, writes;
    size_t boxes;
    uint64_t pixels;
    bool operator==(const Trace&) const = default;
};

Trace trace() {
    Trace t{app.tick_count,
            app.item_count,
            app.star_mode,
            app.spiral_state,
            app.maze_mode,
            {},
            headless_shell_requests(),
            headless_titles(),
            {},
            headless_message_boxes().size(),
            0};
    for (const HeadlessMenuTrack& track : headless_menu_tracks())
        t.tracks.emplace_back(track.menu == app.back_menu, track.flags, track.x, track.y);
    for (const HeadlessProfileWrite& w : headless_profile_writes()) t.writes.push_back(w.key + "=" + w.value);
    int width, height;
    headless_window_size(&width, &height);
    for (int y = 0; y < height; y += 7)
        for (int x = 0; x < width; x += 7) t.pixels = t.pixels * 1000003 + headless_window_pixel(x, y);
    return t;
}

class Keys : public AppFixture {
   protected:
    // Starts anew and enters the state. A popup menu opened later chooses: in the items a setting
    // (音あり, so that its write shows), in a special exercise the way back.
    void enter(State state) {
        std::filesystem::remove(settings_path());  // what the run before chose must not carry over
        start();
        ASSERT_TRUE(headless_run_ticks(3));
        if (state == State::MovingPoints) headless_command(CMD_STARS);
        if (state == State::Spiral) headless_command(CMD_SPIRAL_FIRST);
        if (state == State::Maze) headless_command(CMD_MAZE_10);  // the box is answered at once
        ASSERT_TRUE(headless_run_ticks(3));
        headless_script_menu(state == State::Items ? CMD_SOUND_ON : CMD_BACK, 2);
    }
    // The maze's box stays open for some ticks; what the user does meanwhile is queued for the window.
    void open_maze_box() {
        headless_script_message_box(ANSWER_OK, 4);
        headless_command(CMD_MAZE_10);
    }
    Trace run_key(State state, uint32_t key, uint32_t modifiers) {
        enter(state);
        if (state == State::MazeBoxOpen) {
            headless_post(MSG_KEYDOWN, key, modifiers);
            open_maze_box();
        } else {
            headless_key(key, modifiers);
        }
        headless_run_ticks(5);
        return trace();
    }
    Trace run_mouse(State state, Mouse action, int command) {
        enter(state);
        int width, height;
        headless_window_size(&width, &height);
        if (state == State::MazeBoxOpen) {
            if (action == Mouse::LeftClick) headless_post(MSG_LBUTTONDOWN, 1, (height / 2) << 16 | width / 2);
            open_maze_box();
        } else if (action == Mouse::LeftClick) {
            headless_mouse(MSG_LBUTTONDOWN, width / 2, height / 2);
        } else if (action == Mouse::RightClick) {
            headless_mouse(MSG_RBUTTONDOWN, width / 2, height / 2);
        } else if (action == Mouse::MenuChoice) {
            headless_command(command);
        }
        headless_run_ticks(5);
        return trace();
    }
};

TEST_F(Keys, EachKeyLeavesTheTraceOfTheMouseActionItStandsFor) {
    struct Case {
        State state;
        uint32_t key, modifiers;
        Mouse action;
        int command;  // for a menu choice
    } cases[] = {
        {State::Items, KEY_SPACE, 0, Mouse::LeftClick, 0},
        {State::Items, KEY_RETURN, 0, Mouse::LeftClick, 0},
        {State::Items, KEY_SPACE, KEYMOD_SHIFT, Mouse::LeftClick, 0},
        {State::Items, KEY_F10, KEYMOD_SHIFT, Mouse::RightClick, 0},
        {State::Items, KEY_APPS, 0, Mouse::RightClick, 0},
        {State::Items, KEY_F1, 0, Mouse::MenuChoice, CMD_HELP},
        {State::Items, KEY_ESCAPE, 0, Mouse::Nothing, 0},
        {State::Items, KEY_F10, 0, Mouse::Nothing, 0},
        {State::Items, 'A', 0, Mouse::Nothing, 0},
        {State::Items, KEY_DOWN, 0, Mouse::Nothing, 0},
        {State::Items, KEY_SPACE, KEYMOD_CONTROL, Mouse::Nothing, 0},
        {State::Items, KEY_RETURN, KEYMOD_ALT, Mouse::Nothing, 0},
        {State::Items, KEY_F1, KEYMOD_CONTROL, Mouse::Nothing, 0},
        {State::MovingPoints, KEY_SPACE, 0, Mouse::LeftClick, 0},
        {State::MovingPoints, KEY_RETURN, 0, Mouse::LeftClick, 0},
        {State::MovingPoints, KEY_F10, KEYMOD_SHIFT, Mouse::RightClick, 0},
        {State::MovingPoints, KEY_ESCAPE, 0, Mouse::MenuChoice, CMD_BACK},
        {State::MovingPoints, KEY_F1, 0, Mouse::MenuChoice, CMD_HELP},
        {State::MovingPoints, '1', 0, Mouse::Nothing, 0},
        {State::Spiral, KEY_SPACE, 0, Mouse::LeftClick, 0},
        {State::Spiral, KEY_APPS, 0, Mouse::RightClick, 0},
        {State::Spiral, KEY_ESCAPE, 0, Mouse::MenuChoice, CMD_BACK},
        {State::Spiral, KEY_ESCAPE, KEYMOD_ALT, Mouse::Nothing, 0},
        {State::Spiral, KEY_LEFT, 0, Mouse::Nothing, 0},
        {State::Maze, KEY_SPACE, 0, Mouse::LeftClick, 0},
        {State::Maze, KEY_RETURN, 0, Mouse::LeftClick, 0},
        {State::Maze, KEY_F10, KEYMOD_SHIFT, Mouse::RightClick, 0},
        {State::Maze, KEY_ESCAPE, 0, Mouse::MenuChoice, CMD_BACK},
        {State::Maze, 'M', 0, Mouse::Nothing, 0},
        // The box has the keyboard: its keys never reach the maze behind it, as clicks do not.
        {State::MazeBoxOpen, KEY_SPACE, 0, Mouse::LeftClick, 0},
        {State::MazeBoxOpen, KEY_RETURN, 0, Mouse::LeftClick, 0},
        {State::MazeBoxOpen, KEY_ESCAPE, 0, Mouse::LeftClick, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << state_name(c.state) << ", key 0x" << std::hex << c.key
                                        << " with modifiers " << c.modifiers);
        const Trace by_key = run_key(c.state, c.key, c.modifiers);
        const Trace by_mouse = run_mouse(c.state, c.action, c.command);
        EXPECT_TRUE(by_key == by_mouse);
        EXPECT_EQ(by_key.ticks, by_mouse.ticks);
        EXPECT_EQ(by_key.items, by_mouse.items);
        EXPECT_EQ(by_key.tracks, by_mouse.tracks);
        EXPECT_EQ(by_key.writes, by_mouse.writes);
        EXPECT_EQ(by_key.shell, by_mouse.shell);
        // The mouse action itself must show, or the comparison above proves nothing.
        if (c.action != Mouse::Nothing && c.state != State::MazeBoxOpen) {
            EXPECT_FALSE(by_mouse == run_mouse(c.state, Mouse::Nothing, 0));
        }
    }
}

TEST_F(Keys, ShiftF10OpensTheMenuAtTheCentreAndItsChoiceIsWritten) {
    enter(State::Items);
    headless_key(KEY_F10, KEYMOD_SHIFT);
    ASSERT_EQ(headless_menu_tracks().size(), 1u);
    EXPECT_EQ(headless_menu_tracks()[0].menu, app.main_menu);
    int width, height;
    headless_window_size(&width, &height);
    EXPECT_EQ(headless_menu_tracks()[0].x, width / 2);
    EXPECT_EQ(headless_menu_tracks()[0].y, height / 2);
    ASSERT_TRUE(headless_run_ticks(1));
    EXPECT_EQ(app.oto, 1);
    EXPECT_NE(read_whole_file(settings_path()).find("oto=1"), std::string::npos);
}

TEST_F(Keys, NoKeyWritesASetting) {
    enter(State::Items);
    for (uint32_t key = 1; key < 256; ++key) {
        if (key == KEY_F10 || key == KEY_APPS) continue;  // they open the menu, which chooses a setting here
        const uint32_t modifier_sets[] = {0, KEYMOD_SHIFT, KEYMOD_CONTROL, KEYMOD_ALT};
        for (uint32_t modifiers : modifier_sets) headless_key(key, modifiers);
    }
    EXPECT_TRUE(headless_profile_writes().empty());
    EXPECT_FALSE(headless_window_destroyed());
}

}  // namespace
