// bench_main.cpp: the benchmark program's entry: the frame-copy reference, then every benchmark, each
// figure printed with its ratio to one copy of a whole client-area frame measured in the same run,
// and with its target where it has one, so that figures compare across machines.
// LIMITATIONS: ratios use processor time (steadier than wall time on a shared machine); a figure
// without a screen size in its name is compared with the 3840 x 2160 frame copy.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_program.h"

namespace {

const std::string REFERENCE = "frame_copy/";
const std::string AT_4K = "/3840x2160";

// The reference: the memory-bandwidth floor of anything that touches every pixel of the window.
void frame_copy(benchmark::State& state, ScreenSize size) {
    size_t pixels = size_t(size.width) * size.height;
    std::vector<uint32_t> from(pixels, 0xFF102030u), to(pixels, 0xFF000000u);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), pixels * sizeof(uint32_t));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels * sizeof(uint32_t)));
}

// What a figure must stay within at 3840 x 2160 (or at any size when its name has none); 0: no bound.
struct Target {
    const char* prefix;
    double max_seconds;
    double max_copies;
};

constexpr Target TARGETS[] = {
    {"spiral_frame/", 0, 2.5},         {"tick_new_item/", 1e-3, 0.25}, {"tick_ages_item/", 2e-6, 0},
    {"moving_points_step/", 1e-3, 0},  {"new_maze/", 1e-3, 0},         {"sentence/", 50e-6, 0},
    {"start_up/3840x2160", 150e-3, 0},
};

bool has_size(const std::string& name) { return name.find('x', name.rfind('/') + 1) != std::string::npos; }

const Target* target_of(const std::string& name) {
    bool at_4k =
        name.size() >= AT_4K.size() && name.compare(name.size() - AT_4K.size(), AT_4K.size(), AT_4K) == 0;
    if (has_size(name) && !at_4k) return nullptr;
    for (const Target& target : TARGETS)
        if (name.rfind(target.prefix, 0) == 0) return &target;
    return nullptr;
}

std::string format_seconds(double seconds) {
    char text[32];
    if (seconds >= 1e-3)
        std::snprintf(text, sizeof text, "%g ms", seconds * 1e3);
    else
        std::snprintf(text, sizeof text, "%g us", seconds * 1e6);
    return text;
}

// Adds "= N frame copies" and the target's verdict to each figure's label.
class RatioReporter : public benchmark::ConsoleReporter {
   public:
    using ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> labelled = runs;
        remember_reference(runs);
        for (Run& run : labelled) label(&run);
        ConsoleReporter::ReportRuns(labelled);
    }

   private:
    std::map<std::string, double> reference_seconds_;  // by size suffix such as "3840x2160"

    static double seconds_per_iteration(const Run& run) {
        return run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }

    // The median of the repetitions, or the median aggregate when only aggregates are reported.
    void remember_reference(const std::vector<Run>& runs) {
        std::vector<double> times;
        std::string size;
        for (const Run& run : runs) {
            std::string name = run.run_name.function_name;
            if (name.rfind(REFERENCE, 0) != 0 || run.error_occurred) continue;
            size = name.substr(REFERENCE.size());
            if (run.run_type == Run::RT_Iteration) times.push_back(seconds_per_iteration(run));
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                reference_seconds_[size] = seconds_per_iteration(run);
        }
        if (times.empty()) return;
        std::sort(times.begin(), times.end());
        if (!reference_seconds_.count(size)) reference_seconds_[size] = times[times.size() / 2];
    }

    void label(Run* run) const {
        std::string name = run->run_name.function_name;
        if (run->error_occurred || name.rfind(REFERENCE, 0) == 0) return;
        if (run->run_type == Run::RT_Aggregate && run->aggregate_unit != benchmark::kTime) return;
        std::string size = has_size(name) ? name.substr(name.rfind('/') + 1) : AT_4K.substr(1);
        auto reference = reference_seconds_.find(size);
        if (reference == reference_seconds_.end()) return;
        double seconds = seconds_per_iteration(*run);
        double copies = seconds / reference->second;
        char text[160];
        std::snprintf(text, sizeof text, "= %.3g frame copies%s", copies, has_size(name) ? "" : " (4K)");
        run->report_label = text;
        const Target* target = target_of(name);
        bool judged = run->run_type == Run::RT_Iteration || run->aggregate_name == "median" ||
                      run->aggregate_name == "mean";
        if (!target || !judged) return;
        std::string bound;
        bool met = true;
        if (target->max_seconds > 0) {
            bound += "<= " + format_seconds(target->max_seconds);
            met = met && seconds <= target->max_seconds;
        }
        if (target->max_copies > 0) {
            std::snprintf(text, sizeof text, "%s<= %g copies", bound.empty() ? "" : ", ", target->max_copies);
            bound += text;
            met = met && copies <= target->max_copies;
        }
        run->report_label += "; target " + bound + (met ? ": met" : ": MISSED");
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::SetDefaultTimeUnit(benchmark::kMicrosecond);
    // The references run first, so that every later figure finds its ratio.
    for (ScreenSize size : SCREEN_SIZES)
        benchmark::RegisterBenchmark((REFERENCE + size_name(size)).c_str(), frame_copy, size);
    register_exercise_benchmarks();
    register_content_benchmarks();
    register_settings_benchmarks();
    RatioReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Color
                                                 : benchmark::ConsoleReporter::OO_None);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    stop_program();
    benchmark::Shutdown();
    return 0;
}
