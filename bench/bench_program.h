// bench_program.h: what the benchmarks share: the real program started headless at a screen size,
// with a fixed seed, its own settings folder and the shipped data beside it; the benchmark table.
// LIMITATIONS: one program at a time (the core has one state record); settings start from defaults.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

struct ScreenSize {
    int width, height;
};

constexpr ScreenSize FULL_HD = {1920, 1080};
constexpr ScreenSize UHD_4K = {3840, 2160};
constexpr ScreenSize SCREEN_SIZES[] = {FULL_HD, UHD_4K};
constexpr uint32_t BENCH_SEED = 20240601;  // the "clock" the program seeds its generator from

// "3840x2160": the suffix by which a figure finds the frame copy of its own size.
std::string size_name(ScreenSize size);

// Stops the program left by an earlier benchmark and sets up a fresh backend and state record at the
// size, so that app_start can run next.
void prepare_program(ScreenSize size);
// prepare_program, then start-up up to the first tick.
void start_program(ScreenSize size);
// Destroys the window as closing it would, and drops what start-up loaded.
void stop_program();

// The shipped data folder as a native path.
std::string data_dir();

// Registers every benchmark of the exercises (bench_exercises.cpp) and of content (bench_content.cpp).
void register_exercise_benchmarks();
void register_content_benchmarks();
void register_settings_benchmarks();

// One timer message through the window procedure, as the program receives it every 25 ms.
void send_tick();
