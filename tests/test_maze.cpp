// test_maze.cpp: the carved mazes are trees with one entrance and one exit, and the drawn maze,
// read back from the window's pixels, shows exactly their walls; directly and through the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/app_state.h"
#include "app/commands.h"
#include "app/random.h"
#include "fixture.h"
#include "maze/maze.h"
#include "platform/headless/headless.h"

namespace {

constexpr Colour BLACK = make_colour(0, 0, 0);
constexpr Colour GREEN = make_colour(0, 255, 0);
constexpr Colour WHITE = make_colour(255, 255, 255);
constexpr int CMD_MAZE_10 = 701;
constexpr int CMD_MAZE_20 = 702;

void make_maze(int cols, int rows, uint32_t seed) {
    app.maze_cols = cols;
    app.maze_rows = rows;
    seed_random(seed);
    init_maze();
    generate_maze();
}

const MazeCell& cell(int column, int row) { return app.maze_cells[column][row]; }

// Checks the grid holds a perfect maze of (cols - 1) x (rows - 1) cells: all reached, walls that agree,
// passages that form a tree, and the outer walls closed but for one entrance left and one exit right.
::testing::AssertionResult is_perfect_maze(int cols, int rows) {
    int passages = 0;
    for (int c = 1; c < cols; c++) {
        for (int r = 1; r < rows; r++) {
            if (cell(c, r).unvisited)
                return ::testing::AssertionFailure() << "cell " << c << "," << r << " unreached";
            if (c < cols - 1 && (cell(c, r).wall_right != 0) != (cell(c + 1, r).wall_left != 0))
                return ::testing::AssertionFailure() << "right/left walls disagree at " << c << "," << r;
            if (r < rows - 1 && (cell(c, r).wall_bottom != 0) != (cell(c, r + 1).wall_top != 0))
                return ::testing::AssertionFailure() << "bottom/top walls disagree at " << c << "," << r;
            passages += (c < cols - 1 && !cell(c, r).wall_right) + (r < rows - 1 && !cell(c, r).wall_bottom);
        }
    }
    int cells = (cols - 1) * (rows - 1);
    if (passages != cells - 1)
        return ::testing::AssertionFailure() << passages << " passages for " << cells << " cells";

    // With cells - 1 passages, reaching every cell from one of them means there are no loops.
    std::vector<bool> seen(MAZE_GRID * MAZE_GRID);
    std::vector<Point> queue{{1, 1}};
    seen[1 * MAZE_GRID + 1] = true;
    for (size_t next = 0; next < queue.size(); next++) {
        auto [c, r] = queue[next];
        const Point steps[4] = {{c + 1, r}, {c, r + 1}, {c - 1, r}, {c, r - 1}};
        const bool open[4] = {c < cols - 1 && !cell(c, r).wall_right, r < rows - 1 && !cell(c, r).wall_bottom,
                              c > 1 && !cell(c, r).wall_left, r > 1 && !cell(c, r).wall_top};
        for (int d = 0; d < 4; d++) {
            if (!open[d] || seen[steps[d].x * MAZE_GRID + steps[d].y]) continue;
            seen[steps[d].x * MAZE_GRID + steps[d].y] = true;
            queue.push_back(steps[d]);
        }
    }
    if (int(queue.size()) != cells)
        return ::testing::AssertionFailure()
               << "search reached " << queue.size() << " of " << cells << " cells";

    int entrances = 0, exits = 0;
    for (int r = 1; r < rows; r++) {
        entrances += !cell(1, r).wall_left;
        exits += !cell(cols - 1, r).wall_right;
    }
    for (int c = 1; c < cols; c++)
        if (!cell(c, 1).wall_top || !cell(c, rows - 1).wall_bottom)
            return ::testing::AssertionFailure() << "outer wall open at column " << c;
    if (entrances != 1 || exits != 1)
        return ::testing::AssertionFailure() << entrances << " entrances and " << exits << " exits";
    return ::testing::AssertionSuccess();
}

// [SECTION] generator

TEST(MazeGenerator, EverySeedGivesATreeWithOneEntranceAndOneExit) {
    struct Case {
        int size, passages;
    } cases[] = {{10, 80}, {20, 360}};
    static MazeCell first[MAZE_GRID][MAZE_GRID];
    for (const Case& t : cases) {
        for (uint32_t seed = 0; seed < 300; seed++) {
            SCOPED_TRACE(::testing::Message() << "size " << t.size << " seed " << seed);
            reset_app_state();
            make_maze(t.size, t.size, seed);
            ASSERT_TRUE(is_perfect_maze(t.size, t.size));
            ASSERT_EQ((t.size - 1) * (t.size - 1) - 1, t.passages);
            std::memcpy(first, app.maze_cells, sizeof first);
            make_maze(t.size, t.size, seed);
            ASSERT_EQ(0, std::memcmp(first, app.maze_cells, sizeof first)) << "same seed, another maze";
        }
    }
}

// The first two draws choose the entrance row and the exit row, so a seed gives the same maze as before.
TEST(MazeGenerator, EntranceAndExitRowsAreTheFirstTwoDraws) {
    for (int size : {10, 20}) {
        for (uint32_t seed : {1u, 77u, 12345u, 0xDEADBEEFu}) {
            SCOPED_TRACE(::testing::Message() << "size " << size << " seed " << seed);
            seed_random(seed);
            int entrance = next_random() % (size - 1) + 1;
            int exit = next_random() % (size - 1) + 1;
            reset_app_state();
            make_maze(size, size, seed);
            EXPECT_EQ(0, cell(1, entrance).wall_left);
            EXPECT_EQ(0, cell(size - 1, exit).wall_right);
        }
    }
}

TEST(MazeGenerator, SizesOutsideTheGridAreClamped) {
    struct Case {
        int cols, rows, used_cols, used_rows;
    } cases[] = {{2, 2, 2, 2},      {1, 10, 2, 10},     {0, 0, 2, 2},
                 {-7, 20, 2, 20},   {10, 20, 10, 20},   {99, 99, 99, 99},
                 {100, 10, 99, 10}, {20, 1000, 20, 99}, {INT_MIN, INT_MAX, 2, 99}};
    for (const Case& t : cases) {
        SCOPED_TRACE(::testing::Message() << t.cols << " x " << t.rows);
        reset_app_state();
        make_maze(t.cols, t.rows, 4242);
        EXPECT_TRUE(is_perfect_maze(t.used_cols, t.used_rows));
    }
}

// A reset for one size followed by carving at another must still end: the border cells of the carving
// size may still count as unreached.
TEST(MazeGenerator, CarvingAtAnotherSizeThanTheResetStillEnds) {
    struct Case {
        int reset_size, carve_size;
    } cases[] = {{20, 10}, {10, 20}, {99, 2}, {2, 99}};
    for (const Case& t : cases) {
        SCOPED_TRACE(::testing::Message() << "reset " << t.reset_size << " carve " << t.carve_size);
        reset_app_state();
        app.maze_cols = app.maze_rows = t.reset_size;
        init_maze();
        app.maze_cols = app.maze_rows = t.carve_size;
        seed_random(99);
        generate_maze();
        for (int c = 1; c < t.carve_size; c++)
            for (int r = 1; r < t.carve_size; r++) ASSERT_EQ(0, cell(c, r).unvisited) << c << "," << r;
    }
}

// [SECTION] renderer

// Where the maze lies in the client area, and the drawn span read back from the pixels.
struct Layout {
    int cols, rows;  // as set
    int used_cols, used_rows, cell_size, maze_left;
    int x_first, x_last, y_first, y_last;
};

// The window as the two passes leave it over background: every side of every cell black, then the
// standing walls green, each line without its end point.
Colour expected_pixel(const Layout& l, int x, int y, Colour background) {
    int cols = l.used_cols, rows = l.used_rows, size = l.cell_size, top = 2 * size;
    int dx = x - l.maze_left, dy = y - top;
    if (dx < 0 || dy < 0 || size == 0) return background;
    int c = dx / size, r = dy / size;
    bool on_vertical =
        dx % size == 0 && c >= 1 && c <= cols && r >= 1 && (r < rows || (r == rows && dy % size == 0));
    bool on_horizontal =
        dy % size == 0 && r >= 1 && r <= rows && c >= 1 && (c < cols || (c == cols && dx % size == 0));
    if (!on_vertical && !on_horizontal) return background;
    // The wall from grid point (c, r) to (c + 1, r), and from (c, r) to (c, r + 1), as either cell draws it.
    auto h_wall = [&](int c, int r) {
        return c < cols && ((r < rows && cell(c, r).wall_top) || (r > 1 && cell(c, r - 1).wall_bottom));
    };
    auto v_wall = [&](int c, int r) {
        return r < rows && ((c < cols && cell(c, r).wall_left) || (c > 1 && cell(c - 1, r).wall_right));
    };
    if (on_vertical && on_horizontal) {  // a grid point: painted only by the lines that start there
        if (h_wall(c, r) || v_wall(c, r)) return GREEN;
        return c == cols && r == rows ? background : BLACK;
    }
    return (on_horizontal ? h_wall(c, r) : v_wall(c, r)) ? GREEN : BLACK;
}

::testing::AssertionResult window_shows_maze(const Layout& l, Colour background) {
    int width = 0, height = 0;
    headless_window_size(&width, &height);
    int wrong = 0;
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            uint32_t want = expected_pixel(l, x, y, background), got = headless_window_pixel(x, y);
            if (got != want && wrong++ < 5)
                result = ::testing::AssertionFailure()
                         << result.message() << " (" << x << "," << y << ") is " << std::hex << got << " not "
                         << want << std::dec << ";";
        }
    }
    if (wrong) return result << " " << wrong << " pixels wrong";
    return result;
}

void fill_window(Colour colour) {
    PlatSurface* surface = plat_get_window_surface(app.main_window);
    plat_fill_rect(surface, 0, 0, app.client_width, app.client_height, colour);
    plat_release_window_surface(app.main_window, surface);
}

struct PaintedBox {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
};
// The box of the window's pixels that differ from the background, over the whole window whatever
// client size the program believes in.
PaintedBox pixels_not(Colour background) {
    PaintedBox box;
    int width, height;
    headless_window_size(&width, &height);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            if (headless_window_pixel(x, y) == background) continue;
            box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                   std::max(box.bottom, y)};
        }
    }
    return box;
}

const Layout LAYOUT_10 = {10, 10, 10, 10, 54, 242, 296, 782, 162, 648};
const Layout LAYOUT_20 = {20, 20, 20, 20, 32, 192, 224, 832, 96, 704};

using MazeDrawing = AppFixture;

// Over a white window the grid pass shows as black, so every pixel tells which pass painted it.
TEST_F(MazeDrawing, WallsAndSpanReadBackFromThePixels) {
    const Layout cases[] = {
        LAYOUT_10,
        LAYOUT_20,
        {0, 0, 2, 2, 128, 384, 512, 640, 384, 512},
        {1000, 1000, 99, 99, 7, 165, 172, 858, 21, 707},
        {INT_MIN, INT_MAX, 2, 99, 7, 505, 512, 519, 21, 707},
    };
    start();
    ASSERT_EQ(1024, app.client_width);
    ASSERT_EQ(768, app.client_height);
    for (const Layout& l : cases) {
        for (uint32_t seed : {3u, 2024u}) {
            SCOPED_TRACE(::testing::Message() << l.cols << " x " << l.rows << " seed " << seed);
            make_maze(l.cols, l.rows, seed);
            fill_window(WHITE);
            draw_maze();
            EXPECT_TRUE(window_shows_maze(l, WHITE));
            PaintedBox box = pixels_not(WHITE);
            EXPECT_EQ(l.x_first, box.left);
            EXPECT_EQ(l.x_last, box.right);
            EXPECT_EQ(l.y_first, box.top);
            EXPECT_EQ(l.y_last, box.bottom);
        }
    }
}

// Below maze_rows + 4 pixels of height the cells have no size: every line collapses to its end
// point, which a line leaves unpainted, so nothing shows. At maze_rows + 4 the cells are one pixel
// and the maze spans exactly its layout.
TEST_F(MazeDrawing, TooLowAWindowPaintsNothing) {
    const struct {
        int height, size;
        PaintedBox expected;  // default: nothing painted
    } cases[] = {
        {13, 10, {}},
        {1, 10, {}},
        {0, 10, {}},
        {-100, 10, {}},
        {23, 20, {}},
        {13, 20, {}},
        {0, 20, {}},
        {-100, 20, {}},
        {14, 10, {508, 3, 517, 12}},
        {24, 20, {503, 3, 522, 22}},
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "height " << c.height << " size " << c.size);
        app.client_height = 768;
        fill_window(WHITE);
        make_maze(c.size, c.size, 5);
        app.client_height = c.height;
        draw_maze();
        PaintedBox box = pixels_not(WHITE);
        EXPECT_EQ(c.expected.left, box.left);
        EXPECT_EQ(c.expected.top, box.top);
        EXPECT_EQ(c.expected.right, box.right);
        EXPECT_EQ(c.expected.bottom, box.bottom);
    }
    app.client_height = 768;
}

// [SECTION] through the program

struct MazeCommand {
    int command;
    Layout layout;
};
const MazeCommand MAZE_COMMANDS[] = {{CMD_MAZE_10, LAYOUT_10}, {CMD_MAZE_20, LAYOUT_20}};

// Starts the program and opens the maze exercise through its command, answering its box.
class MazeExercise : public AppFixture {
   protected:
    MazeCell shown[MAZE_GRID][MAZE_GRID];  // the maze as the command left it

    void open_maze(int command, int ticks_while_open) {
        start();
        headless_script_message_box(ANSWER_OK, ticks_while_open);
        headless_command(command);
        std::memcpy(shown, app.maze_cells, sizeof shown);
    }
    bool same_maze() const { return std::memcmp(shown, app.maze_cells, sizeof shown) == 0; }
};

// The command sets the flags before its box opens, so the ticks that run behind the box draw the maze.
// run_command alone runs no tick of its own after the box, as the window procedure would.
TEST_F(MazeExercise, TheTicksBehindTheCommandsBoxDrawTheMaze) {
    for (const MazeCommand& t : MAZE_COMMANDS) {
        for (int ticks_while_open : {0, 3}) {
            SCOPED_TRACE(::testing::Message() << "command " << t.command << ", ticks " << ticks_while_open);
            start();
            headless_script_message_box(ANSWER_OK, ticks_while_open);
            run_command(t.command);
            EXPECT_EQ(1u, headless_message_boxes().size());
            EXPECT_EQ(1, app.maze_mode);
            EXPECT_EQ(t.layout.cols, app.maze_cols);
            EXPECT_EQ(ticks_while_open ? 0 : 1, app.maze_pending);
            if (!ticks_while_open) headless_run_ticks(1);
            EXPECT_TRUE(is_perfect_maze(t.layout.cols, t.layout.rows));
            EXPECT_TRUE(window_shows_maze(t.layout, BLACK));
        }
    }
}

TEST_F(MazeExercise, RepaintShowsTheSameMazeOnBlack) {
    for (const MazeCommand& t : MAZE_COMMANDS) {
        SCOPED_TRACE(::testing::Message() << "command " << t.command);
        open_maze(t.command, 1);
        fill_window(WHITE);
        headless_send(MSG_PAINT, 0, 0);
        EXPECT_TRUE(same_maze()) << "the repaint made a new maze";
        EXPECT_TRUE(window_shows_maze(t.layout, BLACK));
        headless_run_ticks(5);
        EXPECT_TRUE(same_maze()) << "a tick made a new maze unasked";
    }
}

TEST_F(MazeExercise, LeftClickBringsANewMazeOnTheNextTick) {
    for (const MazeCommand& t : MAZE_COMMANDS) {
        SCOPED_TRACE(::testing::Message() << "command " << t.command);
        open_maze(t.command, 1);
        headless_mouse(MSG_LBUTTONDOWN, 500, 400);
        EXPECT_EQ(1, app.maze_pending);
        EXPECT_TRUE(same_maze()) << "the click itself made the maze";
        headless_run_ticks(1);
        EXPECT_EQ(0, app.maze_pending);
        EXPECT_FALSE(same_maze()) << "no new maze";
        EXPECT_TRUE(is_perfect_maze(t.layout.cols, t.layout.rows));
        EXPECT_TRUE(window_shows_maze(t.layout, BLACK));
    }
}

}  // namespace
