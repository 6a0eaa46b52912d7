// bench_exercises.cpp: one tick of every exercise, the repaint and the background picture, each at
// both screen sizes, driven through the window procedure as the timer drives them.
// LIMITATIONS: counters the tick reads (tick_count, item_age, maze_pending) are set before each tick so
// that every timed tick does the same work; the title's once-a-second update is amortised in.
#include <string>

#include "app/app_state.h"
#include "app/random.h"
#include "bench/bench_program.h"
#include "engine/engine.h"
#include "platform/headless/headless.h"

namespace {

constexpr const char* KIND_NAMES[] = {"circle", "hiragana", "idiom", "segment", "cross"};
constexpr int MAZE_SIZES[] = {10, 20};
constexpr int RED = 1;  // colour_table index

// Items in random places, one colour, without sound; timeend 0 makes every tick show a new item.
void start_item_exercise(ScreenSize size, int kind, int timeend) {
    start_program(size);
    app.mozi = kind;
    app.mode = 1;
    app.iro = RED;
    app.iroset = 0;
    app.oto = 0;
    app.timerand = 0;
    app.timeend = timeend;
    seed_random(BENCH_SEED);
    send_tick();
}

void new_item_tick(benchmark::State& state, ScreenSize size, int kind) {
    start_item_exercise(size, kind, 0);
    for (auto _ : state) send_tick();
}

// An item held until a click: the tick only counts its age.
void aging_tick(benchmark::State& state, ScreenSize size) {
    start_item_exercise(size, 0, TIMEEND_STOP);
    for (auto _ : state) {
        app.item_age = 1;
        send_tick();
    }
}

// Times ticks that each find tick_count at `before`: the exercises that draw on every second or third
// tick then draw on every timed one.
void ticks_counting_from(benchmark::State& state, int before) {
    for (auto _ : state) {
        app.tick_count = before;
        send_tick();
    }
}

void spiral_frame(benchmark::State& state, ScreenSize size) {
    start_program(size);
    app.spiral_state = 1;
    clear_window_black();
    ticks_counting_from(state, 1);  // draws on even counts
}

void moving_points_step(benchmark::State& state, ScreenSize size) {
    start_program(size);
    app.star_mode = 1;
    clear_window_black();
    seed_random(BENCH_SEED);
    ticks_counting_from(state, 2);  // moves on counts divisible by 3
}

// The tick after a click in the maze exercise: clear, carve a new maze, draw it.
void new_maze_tick(benchmark::State& state, ScreenSize size, int cells) {
    start_program(size);
    app.maze_cols = app.maze_rows = cells;
    app.maze_mode = 1;
    seed_random(BENCH_SEED);
    for (auto _ : state) {
        app.maze_pending = 1;
        send_tick();
    }
}

// The shipped 1024 x 768 picture stretched over the back buffer and shown, as a background command does.
void background_paint(benchmark::State& state, ScreenSize size) {
    start_program(size);
    if (!app.background_bitmap) state.SkipWithError("the default picture did not load");
    for (auto _ : state) paint_background();
}

void repaint(benchmark::State& state, ScreenSize size) {
    start_program(size);
    for (auto _ : state) headless_send(MSG_PAINT, 0, 0);
}

}  // namespace

void register_exercise_benchmarks() {
    for (ScreenSize size : SCREEN_SIZES) {
        std::string at = "/" + size_name(size);
        for (int kind = 0; kind < 5; ++kind)
            benchmark::RegisterBenchmark((std::string("tick_new_item/") + KIND_NAMES[kind] + at).c_str(),
                                         new_item_tick, size, kind);
        benchmark::RegisterBenchmark(("tick_ages_item" + at).c_str(), aging_tick, size)
            ->Unit(benchmark::kNanosecond);
        benchmark::RegisterBenchmark(("spiral_frame" + at).c_str(), spiral_frame, size);
        benchmark::RegisterBenchmark(("moving_points_step" + at).c_str(), moving_points_step, size);
        for (int cells : MAZE_SIZES)
            benchmark::RegisterBenchmark((std::string("new_maze/") + std::to_string(cells) + at).c_str(),
                                         new_maze_tick, size, cells);
        benchmark::RegisterBenchmark(("paint_background" + at).c_str(), background_paint, size);
        benchmark::RegisterBenchmark(("repaint" + at).c_str(), repaint, size);
    }
}
