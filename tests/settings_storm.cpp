// settings_storm.cpp: the settings file under a storm of setting commands from the real program
// (headless), killed with SIGKILL at random moments, and written by two programs at once.
//   mirabo_settings_storm kill-storm <rounds>   each round starts a writer and kills it at a random
//       moment, then checks the file: it parses, every foreign section is untouched, and it is
//       exactly the file before the write in flight or after it (so each key holds its old value or
//       its new one). It counts the kills that landed between the temporary file and the rename (they
//       leave the temporary file; every tenth round the writer stops there so that some surely do)
//       and checks that the next writer's write removes what earlier kills left.
//   mirabo_settings_storm two-writers <rounds>  two writers of different commands run to their end
//       at the same time; the file parses, foreign sections are untouched, and each key holds the
//       last value one of the two wrote to it (a write never brings back a value from before).
//   mirabo_settings_storm term-while-queued  a writer queues its writes while another program holds
//       the settings folder's lock, and gets SIGTERM (a desktop logging out); it waits for its turn,
//       writes them and only then ends, by SIGTERM.
//   mirabo_settings_storm writer <seed> <log> <commands> now|behind|hold  (started by the above) runs
//       the program and a random command after every few ticks; 0 commands: until killed; hold: as
//       behind, then waits to be ended by a signal.
// Given "behind" after the rounds, the writers write as the desktop program does: queued for a worker
// thread (kills then lose what is still queued, but never tear or mix up the file).
// The writer logs, to <log>, each new file content just before it replaces the settings file
// ('R' records, from the settings file's test hook) and each key it wrote ('W' records).
// LIMITATIONS: Linux only; the settings folder is on a memory file system where there is one.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/app_state.h"
#include "app/startup.h"
#include "platform/headless/headless.h"
#include "platform/ini/ini_file.h"
#include "platform/linux/linux_profile.h"
#include "tests/test_files.h"

namespace {

constexpr const char* SETTINGS = "set";
constexpr const char* VARIABLES = "\x95\xCF\x90\x94";  // 変数
// The first settings file: the program's section between lines that the user keeps in the file by
// hand (a comment before any section, and sections of their own), which no write may touch.
const std::string INITIAL_FILE =
    "; notes kept by hand\r\n"
    "[set]\r\nmode=1\r\ntimeend=32\r\n"
    "[\x83\x81\x83\x82]\r\n"  // [メモ]
    "mode=not the program's\r\n"
    "text=\x95\\\x8e\xa6 with a second byte '\\'\r\n"
    "\r\n"
    "[other]\r\n"
    "file=C:\\elsewhere.bmp\r\n"
    "  spaced = value  \r\n";

// Every command that writes settings, without quitting; dialogs are answered by the writer.
const std::vector<int> storm_commands = command_ids_except({400, 500, 701, 702, 863, 864});

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "FAILED: %s\n", message.c_str());
    std::exit(1);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::string& path, const std::string& content) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(content.data(), 1, content.size(), file) != content.size() ||
        std::fclose(file) != 0)
        fail("cannot write " + path);
}

// [SECTION] the writer

int log_fd = -1;
std::mutex log_mutex;  // the worker thread of write-behind logs too

void log_record(char kind, const std::string& payload) {
    std::lock_guard<std::mutex> hold(log_mutex);
    std::string record(1, kind);
    uint32_t length = uint32_t(payload.size());
    record.append(reinterpret_cast<const char*>(&length), sizeof length);
    record += payload;
    for (size_t done = 0; done < record.size();) {
        ssize_t n = write(log_fd, record.data() + done, record.size() - done);
        if (n <= 0) _exit(3);
        done += size_t(n);
    }
}

// With MIRABO_STORM_PAUSE set, the writer stops itself (SIGSTOP) at its first rename after the start,
// so the storm's kill lands between the temporary file and the rename for certain.
bool pause_before_rename = false;

bool log_new_content(const std::string& temporary_path) {
    log_record('R', read_file(temporary_path));
    if (pause_before_rename) raise(SIGSTOP);
    return true;
}

int run_writer(unsigned seed, const char* log_path, int commands, bool behind, bool hold) {
    log_fd = open(log_path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (log_fd < 0) return 2;
    ini_before_replace = log_new_content;
    if (behind) linux_profile_start_writer();  // written out at exit, after the last command
    HeadlessConfig config;
    config.work_area_width = 160;  // the commands matter here, not the pixels
    config.work_area_height = 120;
    config.program_dir = std::string(MIRABO_SOURCE_DIR) + "/data";
    headless_reset(config);
    reset_app_state();
    if (!app_start(nullptr, "", 1)) return 2;
    log_record('S', "");
    pause_before_rename = getenv("MIRABO_STORM_PAUSE") != nullptr;
    std::mt19937 random(seed);
    size_t reported = headless_profile_writes().size();
    for (int done = 0; commands == 0 || done < commands; ++done) {
        int id = storm_commands[random() % std::size(storm_commands)];
        if (id == 504 || id == 601) headless_script_open_file(nullptr);  // cancelled: the proposed file
        headless_command(id);
        headless_run_ticks(1 + int(random() % 4));
        const auto& writes = headless_profile_writes();
        for (; reported < writes.size(); ++reported)
            log_record(
                'W', writes[reported].section + '\0' + writes[reported].key + '\0' + writes[reported].value);
    }
    if (hold) {
        log_record('D', "");
        for (;;) pause();
    }
    return 0;
}

// [SECTION] reading the writer's log and the file

struct Log {
    bool started = false, done = false;
    std::vector<std::string> contents;             // 'R': each new file, in order
    std::vector<std::vector<std::string>> writes;  // 'W': section, key, value
};

// Whole records only: a record cut by the kill never reached the file.
Log read_log(const std::string& path) {
    Log log;
    std::string bytes = read_file(path);
    for (size_t at = 0; at + 5 <= bytes.size();) {
        uint32_t length;
        std::memcpy(&length, bytes.data() + at + 1, sizeof length);
        if (at + 5 + length > bytes.size()) break;
        std::string payload = bytes.substr(at + 5, length);
        if (bytes[at] == 'S') log.started = true;
        if (bytes[at] == 'D') log.done = true;
        if (bytes[at] == 'R') log.contents.push_back(payload);
        if (bytes[at] == 'W') {
            size_t first = payload.find('\0'), second = payload.find('\0', first + 1);
            log.writes.push_back({payload.substr(0, first), payload.substr(first + 1, second - first - 1),
                                  payload.substr(second + 1)});
        }
        at += 5 + length;
    }
    return log;
}

struct Parsed {
    std::map<std::string, std::string> section_text;  // each section's lines as they stand, by name
    std::map<std::pair<std::string, std::string>, std::string> values;  // (section, key) -> value
};

// The settings file as the program writes it: CR LF lines of sections, keys and comments.
Parsed parse(const std::string& content, const std::string& what) {
    Parsed parsed;
    std::string section;
    for (size_t at = 0; at < content.size();) {
        size_t end = content.find("\r\n", at);
        if (end == std::string::npos) fail(what + ": a line without its CR LF at the end of the file");
        std::string line = content.substr(at, end - at);
        at = end + 2;
        if (line.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
            fail(what + ": a torn line: " + line);
        if (!line.empty() && line[0] == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            if (parsed.section_text.count(section)) fail(what + ": section [" + section + "] twice");
            parsed.section_text[section];
            continue;
        }
        parsed.section_text[section] += line + "\r\n";
        size_t equals = line.find('=');
        if (line.empty() || line[0] == ';') continue;
        if (equals == std::string::npos) fail(what + ": a line that is neither key nor section: " + line);
        auto key = std::make_pair(section, line.substr(0, equals));
        if (parsed.values.count(key)) fail(what + ": key " + key.second + " twice");
        parsed.values[key] = line.substr(equals + 1);
    }
    return parsed;
}

void check_foreign_sections(const Parsed& file, const std::string& what) {
    Parsed initial = parse(INITIAL_FILE, "first file");
    for (const auto& [name, text] : initial.section_text) {
        if (name == SETTINGS || name == VARIABLES) continue;
        auto found = file.section_text.find(name);
        if (found == file.section_text.end() || found->second != text)
            fail(what + ": section [" + name + "] changed");
    }
}

// [SECTION] the drivers

// A storm folder with the settings folder inside, on a memory file system where there is one.
struct StormFolder : TempDir {
    StormFolder() : TempDir(memory_folder(), "mirabo-storm") {
        if (path.empty()) fail("no temporary folder");
        std::filesystem::create_directories(path / "mirabo");
    }
};

pid_t start_writer(const std::string& folder, unsigned seed, const std::string& log, int commands,
                   const char* how, bool pause = false) {
    std::remove(log.c_str());
    pid_t pid = fork();
    if (pid < 0) fail("fork");
    if (pid == 0) {
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (pause) setenv("MIRABO_STORM_PAUSE", "1", 1);
        std::string seed_text = std::to_string(seed), count = std::to_string(commands);
        execl("/proc/self/exe", "mirabo_settings_storm", "writer", seed_text.c_str(), log.c_str(),
              count.c_str(), how, (char*)nullptr);
        _exit(127);
    }
    return pid;
}

// Waits until the writer has started its storm; fails when it died or took too long.
void await_start(pid_t pid, const std::string& log) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!read_log(log).started) {
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) fail("the writer ended before its storm began");
        if (std::chrono::steady_clock::now() > deadline) fail("the writer did not start within 60 s");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Waits until a writer started with pause stops before its rename; fails when it never does.
void await_stop(pid_t pid, int round) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG | WUNTRACED) != pid) {
        if (std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!WIFSTOPPED(status))
        fail("round " + std::to_string(round) + ": the writer did not stop before its rename within 60 s");
}

// The temporary files in the settings folder: what a kill between the temporary file and the rename
// leaves behind. They never take the settings file's place.
std::set<std::string> temporary_files(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/mirabo"))
        if (entry.path().filename() != "mirabo.ini") names.insert(entry.path().filename().string());
    return names;
}

int kill_storm(int rounds, bool behind) {
    StormFolder storm;
    std::string folder = storm.path, path = storm / "mirabo/mirabo.ini", log = storm / "writer.log";
    write_file(path, INITIAL_FILE);
    std::mt19937 random(20240611);
    int writes_seen = 0, mid_write_kills = 0, paused_kills = 0;
    for (int round = 0; round < rounds; ++round) {
        std::string before = read_file(path);
        std::set<std::string> strays_before = temporary_files(folder);
        bool pause = round % 10 == 5;
        pid_t pid = start_writer(folder, unsigned(round), log, 0, behind ? "behind" : "now", pause);
        await_start(pid, log);
        int status;
        if (pause) {
            await_stop(pid, round);
            ++paused_kills;
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
            fail("round " + std::to_string(round) + ": the writer ended on its own (status " +
                 std::to_string(status) + ")");

        std::string what = "round " + std::to_string(round);
        std::string after = read_file(path);
        Log written = read_log(log);
        writes_seen += int(written.contents.size());
        // The write in flight is the last one logged; the file is that one or the one before it.
        const std::string& newest = written.contents.empty() ? before : written.contents.back();
        const std::string& older =
            written.contents.size() < 2 ? before : written.contents[written.contents.size() - 2];
        Parsed file = parse(after, what);
        check_foreign_sections(file, what);
        Parsed old_file = parse(older, what + " (older)"), new_file = parse(newest, what + " (newer)");
        for (const auto& [key, value] : file.values) {
            auto old_value = old_file.values.find(key), new_value = new_file.values.find(key);
            bool is_old = old_value != old_file.values.end() && old_value->second == value;
            bool is_new = new_value != new_file.values.end() && new_value->second == value;
            if (!is_old && !is_new)
                fail(what + ": [" + key.first + "] " + key.second + "=" + value + " is neither old nor new");
        }
        if (after != newest && after != older)
            fail(what + ": the file is neither the old one nor the new one");
        // A writer that got as far as a rename first removed the strays of earlier kills.
        std::set<std::string> strays = temporary_files(folder);
        for (const std::string& name : strays)
            if (strays_before.count(name) == 0)
                ++mid_write_kills;
            else if (!written.contents.empty())
                fail(what + ": " + name + ", left by an earlier kill, is still there after a write");
    }
    std::printf(
        "%d rounds%s, %d file replacements logged, %d kills between temporary file and rename "
        "(%d of them stopped there on purpose)\n",
        rounds, behind ? " writing behind" : "", writes_seen, mid_write_kills, paused_kills);
    if (mid_write_kills < paused_kills)
        fail("fewer kills left a temporary file than were made between the temporary file and the rename");
    return 0;
}

int two_writers(int rounds, bool behind) {
    StormFolder storm;
    std::string folder = storm.path, path = storm / "mirabo/mirabo.ini";
    std::string logs[2] = {folder + "/a.log", folder + "/b.log"};
    for (int round = 0; round < rounds; ++round) {
        write_file(path, INITIAL_FILE);
        pid_t pids[2];
        for (int i = 0; i < 2; ++i)
            pids[i] =
                start_writer(folder, unsigned(1000 + 2 * round + i), logs[i], 40, behind ? "behind" : "now");
        for (pid_t pid : pids) {
            int status;
            waitpid(pid, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                fail("a writer failed (status " + std::to_string(status) + ")");
        }
        std::string what = "two writers, round " + std::to_string(round);
        Parsed file = parse(read_file(path), what);
        check_foreign_sections(file, what);
        // Each key holds the last value one of the writers gave it, or its first value when neither did.
        std::map<std::pair<std::string, std::string>, std::vector<std::string>> last_values;
        for (const std::string& log_path : logs) {
            std::map<std::pair<std::string, std::string>, std::string> last;
            for (const auto& w : read_log(log_path).writes) last[{w[0], w[1]}] = w[2];
            for (const auto& [key, value] : last) last_values[key].push_back(value);
        }
        Parsed first = parse(INITIAL_FILE, "first file");
        for (const auto& [key, value] : file.values) {
            if (key.first != SETTINGS && key.first != VARIABLES) continue;
            auto found = last_values.find(key);
            std::vector<std::string> allowed =
                found != last_values.end() ? found->second : std::vector<std::string>();
            if (found == last_values.end() && first.values.count(key)) allowed.push_back(first.values[key]);
            bool ok = false;
            for (const std::string& a : allowed) ok = ok || a == value;
            if (!ok)
                fail(what + ": [" + key.first + "] " + key.second + "=" + value +
                     " is no writer's last value");
        }
        for (const auto& [key, values] : last_values)
            if (!file.values.count(key)) fail(what + ": [" + key.first + "] " + key.second + " was lost");
        if (!temporary_files(folder).empty()) fail(what + ": a temporary file was left without a kill");
    }
    std::printf("%d rounds of two writers%s\n", rounds, behind ? " writing behind" : "");
    return 0;
}

int term_while_queued() {
    StormFolder storm;
    std::string folder = storm.path, path = storm / "mirabo/mirabo.ini", log = storm / "writer.log";
    write_file(path, INITIAL_FILE);
    int lock = open((folder + "/mirabo").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock < 0 || flock(lock, LOCK_EX) != 0) fail("cannot lock the settings folder");
    pid_t pid = start_writer(folder, 7, log, 12, "hold");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!read_log(log).done) {
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) fail("the writer ended before its commands were done");
        if (std::chrono::steady_clock::now() > deadline) fail("the writer took more than 60 s");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Log queued = read_log(log);
    if (queued.writes.empty()) fail("the commands wrote nothing");
    if (!queued.contents.empty()) fail("a write went ahead while another program held the lock");
    kill(pid, SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) fail("SIGTERM ended the writer with its writes still queued");
    close(lock);
    waitpid(pid, &status, 0);
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGTERM)
        fail("the writer did not end by SIGTERM (status " + std::to_string(status) + ")");
    Parsed file = parse(read_file(path), "after SIGTERM");
    check_foreign_sections(file, "after SIGTERM");
    std::map<std::pair<std::string, std::string>, std::string> last;
    for (const auto& w : read_log(log).writes) last[{w[0], w[1]}] = w[2];
    for (const auto& [key, value] : last)
        if (file.values[key] != value)
            fail("[" + key.first + "] " + key.second + " is '" + file.values[key] + "', the writer queued '" +
                 value + "'");
    std::printf("%zu queued writes of %zu keys written after SIGTERM\n", queued.writes.size(), last.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    std::string last = argc > 0 ? argv[argc - 1] : "";
    bool behind = last == "behind" || last == "hold";
    if (mode == "writer" && argc == 6)
        return run_writer(unsigned(std::atoi(argv[2])), argv[3], std::atoi(argv[4]), behind, last == "hold");
    if (mode == "term-while-queued" && argc == 2) return term_while_queued();
    if (mode == "kill-storm" && (argc == 3 || (argc == 4 && behind)))
        return kill_storm(std::atoi(argv[2]), behind);
    if (mode == "two-writers" && (argc == 3 || (argc == 4 && behind)))
        return two_writers(std::atoi(argv[2]), behind);
    std::fprintf(stderr, "usage: %s kill-storm|two-writers <rounds> [behind] | term-while-queued\n", argv[0]);
    return 2;
}
