// bench_program.cpp: starting and stopping the real program on the headless backend for a benchmark.
// LIMITATIONS: the settings folder is one temporary folder for the whole run, emptied at each start.
#include "bench/bench_program.h"

#include <cstdlib>
#include <filesystem>

#include "app/app_state.h"
#include "app/startup.h"
#include "platform/headless/headless.h"
#include "tests/test_files.h"

namespace {

bool running = false;

// A private settings folder, so that the figures never depend on the user's own settings.
const std::filesystem::path& settings_folder() {
    static TempDir folder("/tmp", "mirabo-bench");
    static bool pointed_at = setenv("XDG_CONFIG_HOME", folder.path.c_str(), 1) == 0;
    (void)pointed_at;
    return folder.path;
}

}  // namespace

std::string size_name(ScreenSize size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

std::string data_dir() { return std::string(MIRABO_SOURCE_DIR) + "/data"; }

void prepare_program(ScreenSize size) {
    stop_program();
    std::error_code ignored;
    std::filesystem::remove_all(settings_folder() / "mirabo", ignored);
    HeadlessConfig config;
    config.work_area_width = size.width;
    config.work_area_height = size.height;
    config.time_seconds = BENCH_SEED;
    config.program_dir = data_dir();
    headless_reset(config);
    reset_app_state();
    running = true;  // from here on a window may exist that the next stop must close
}

void start_program(ScreenSize size) {
    prepare_program(size);
    app_start(nullptr, "", 1);
}

void stop_program() {
    if (!running) return;
    running = false;
    if (app.main_window) plat_destroy_window(app.main_window);
    plat_delete_picture(app.background_bitmap);
    app.background_bitmap = nullptr;
}

void send_tick() { headless_send(MSG_TIMER, 0, 0); }
