// bench_settings.cpp: reading one setting from settings files of growing size, as a grammar reads its
// variables: with the file unchanged since the last read (the program's keys kept in memory answer),
// and with the file replaced by another program before each read (it is read again).
// LIMITATIONS: the desktop program's settings code (platform/linux, over platform/ini); the Windows
// program shares the keys kept in memory but not these figures.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_program.h"
#include "platform/linux/linux_profile.h"
#include "tests/test_files.h"

namespace {

constexpr const char* VARIABLES = "\x95\xcf\x90\x94";  // 変数

struct SettingsFile {
    const char* name;
    int keys;           // variables in section 変数
    size_t padding_mb;  // a section of another program's, of this many megabytes
};
constexpr SettingsFile SETTINGS_FILES[] = {
    {"20_keys", 20, 0}, {"16000_keys", 16000, 0}, {"20_MB", 16000, 20}};

std::string settings_text(const SettingsFile& file) {
    std::string text = "[set]\r\nmode=1\r\ntimeend=32\r\n[other]\r\n";
    for (size_t line = 0; text.size() < file.padding_mb << 20; ++line)
        text += "note" + std::to_string(line) + "=" + std::string(200, 'x') + "\r\n";
    text += std::string("[") + VARIABLES + "]\r\n";
    for (int key = 0; key < file.keys; ++key)
        text += "v" + std::to_string(key) + "=value" + std::to_string(key) + "\r\n";
    return text;
}

// Another program's write: a new file renamed over the old one. Its time stamp is a minute old, as a
// settings file's usually is: one written within the last two seconds is read again at every read.
void replace(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path + ".new", std::ios::binary) << text;
    std::filesystem::last_write_time(path + ".new",
                                     std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1));
    std::filesystem::rename(path + ".new", path);
}

void settings_read(benchmark::State& state, SettingsFile file, bool changed_before_each) {
    TempDir folder("/tmp", "mirabo-bench-settings");
    const char* others = getenv("XDG_CONFIG_HOME");
    std::string saved = others ? others : "";
    setenv("XDG_CONFIG_HOME", folder.path.c_str(), 1);
    std::string path = folder / "mirabo/mirabo.ini", text = settings_text(file);
    replace(path, text);
    std::string key = "v" + std::to_string(file.keys - 1), expected = "value" + std::to_string(file.keys - 1);
    char out[256];
    for (auto _ : state) {
        if (changed_before_each) {
            state.PauseTiming();
            replace(path, text);
            state.ResumeTiming();
        }
        linux_profile_read(VARIABLES, key.c_str(), "NULL", out, sizeof out, "mirabo.ini");
    }
    if (expected != out) state.SkipWithError("the variable was not read");
    state.counters["file_bytes"] = double(text.size());
    if (others)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

}  // namespace

void register_settings_benchmarks() {
    for (const SettingsFile& file : SETTINGS_FILES) {
        benchmark::RegisterBenchmark((std::string("settings_read/") + file.name).c_str(), settings_read, file,
                                     false);
        benchmark::RegisterBenchmark((std::string("settings_read_after_outside_change/") + file.name).c_str(),
                                     settings_read, file, true)
            ->Unit(benchmark::kMicrosecond);
    }
}
