// fixture.h: starts the real program on the headless backend for one test, with its own settings
// folder and the shipped data beside the "executable".
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app_state.h"
#include "app/random.h"
#include "app/startup.h"
#include "platform/headless/headless.h"
#include "tests/test_files.h"

inline void write_file(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string read_whole_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string shipped_data_dir() { return std::string(MIRABO_SOURCE_DIR) + "/data"; }

// Each test gets an empty settings folder (XDG_CONFIG_HOME) and a zeroed AppState.
class AppFixture : public ::testing::Test {
   protected:
    TempDir config;
    HeadlessConfig headless;

    void SetUp() override {
        setenv("XDG_CONFIG_HOME", config.path.c_str(), 1);
        headless.program_dir = shipped_data_dir();
        reset_app_state();
    }
    void TearDown() override {
        expect_no_backend_errors();
        release_program();
    }
    // Every test of the program fails on a call it must never make (a freed menu, a dialog after the
    // window has gone), whether or not it looks for one.
    void expect_no_backend_errors() {
        EXPECT_EQ(headless_errors(), std::vector<std::string>{}) << "calls the program must never make";
    }
    // The picture and back buffer of the last start: the program keeps them until its process ends,
    // but each start here clears the record, so they go first (the leak checker sees them otherwise).
    void release_program() {
        if (app.background_bitmap) plat_delete_picture(app.background_bitmap);
        if (app.back_dc) plat_delete_surface(app.back_dc);
        app.background_bitmap = nullptr;
        app.back_dc = nullptr;
    }
    std::string settings_path() const { return config / "mirabo/mirabo.ini"; }
    // Writes a settings file (text given with '\n' line ends, stored with CR LF).
    void write_settings(const std::string& text) {
        std::string crlf;
        for (char c : text) c == '\n' ? crlf += "\r\n" : crlf += c;
        write_file(settings_path(), crlf);
    }
    // Start-up up to the first tick, on the headless backend.
    void start() {
        expect_no_backend_errors();
        release_program();
        headless_reset(headless);
        reset_app_state();
        ASSERT_TRUE(app_start(nullptr, "", 1));
    }
};
