// bench_content.cpp: sentences from every shipped grammar, loading the word list and the grammars,
// and start-up up to the first tick.
// LIMITATIONS: grammars that keep variables in the settings file write it as they would in use: behind
// the sentence, as the Linux program does, and (sentence_synchronous) before it goes on.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/random.h"
#include "app/startup.h"
#include "bench/bench_program.h"
#include "content/content.h"
#include "platform/linux/linux_profile.h"
#include "platform/linux/linux_text.h"

namespace {

// The default grammar beside the program, then the grammars of the sentence folder by name.
std::vector<std::filesystem::path> shipped_grammars() {
    std::vector<std::filesystem::path> grammars = {std::filesystem::path(data_dir()) / "mirabobun.dat"};
    std::vector<std::filesystem::path> folder;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(data_dir()) /
                                                                 std::filesystem::u8path("表示データ")))
        if (entry.path().extension() == ".kiv") folder.push_back(entry.path());
    std::sort(folder.begin(), folder.end());
    grammars.insert(grammars.end(), folder.begin(), folder.end());
    return grammars;
}

// The grammar as the program names it: Shift-JIS with '\' separators.
std::string program_path(const std::filesystem::path& file) { return core_path(file.string()); }

// With write_behind, settings writes go through the queue the Linux program uses; without it, each
// variable stored rewrites the file before the sentence goes on.
void sentence(benchmark::State& state, std::filesystem::path grammar, bool write_behind) {
    start_program(UHD_4K);
    load_grammar(program_path(grammar).c_str());
    if (app.grammar_size == 0) state.SkipWithError("the grammar did not load");
    seed_random(BENCH_SEED);
    if (write_behind) linux_profile_start_writer();
    for (auto _ : state) {
        generate_sentence();
        split_sentence();
    }
    if (write_behind) linux_profile_stop_writer();
}

void grammar_load(benchmark::State& state, std::filesystem::path grammar) {
    start_program(UHD_4K);
    std::string path = program_path(grammar);
    for (auto _ : state) load_grammar(path.c_str());
    if (app.grammar_size == 0) state.SkipWithError("the grammar did not load");
}

void word_list_load(benchmark::State& state) {
    start_program(UHD_4K);
    for (auto _ : state) load_word_list();
    if (app.word_count == 0) state.SkipWithError("the word list did not load");
}

// From the zeroed state record to the first tick, at the screen size; closing the window is not timed.
void start_up(benchmark::State& state, ScreenSize size) {
    for (auto _ : state) {
        state.PauseTiming();
        prepare_program(size);
        state.ResumeTiming();
        app_start(nullptr, "", 1);
    }
    stop_program();
}

}  // namespace

void register_content_benchmarks() {
    for (const std::filesystem::path& grammar : shipped_grammars()) {
        std::string name = grammar.filename().string();
        benchmark::RegisterBenchmark(("sentence/" + name).c_str(), sentence, grammar, true);
        benchmark::RegisterBenchmark(("sentence_synchronous/" + name).c_str(), sentence, grammar, false);
        benchmark::RegisterBenchmark(("load_grammar/" + name).c_str(), grammar_load, grammar);
    }
    benchmark::RegisterBenchmark("load_word_list", word_list_load);
    for (ScreenSize size : SCREEN_SIZES)
        benchmark::RegisterBenchmark(("start_up/" + size_name(size)).c_str(), start_up, size)
            ->Unit(benchmark::kMillisecond);
}
