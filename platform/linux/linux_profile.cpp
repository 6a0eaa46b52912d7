// linux_profile.cpp: the settings file of both Linux backends over the shared INI code
// (platform/ini): where the file lives, and the write-behind queue of the desktop program.
// LIMITATIONS: with the writer started, a program killed with SIGKILL loses the writes still queued.
#include "platform/linux/linux_profile.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ini/ini_cache.h"
#include "platform/linux/linux_text.h"
#include "platform/paths.h"
#include "platform/sjis.h"

namespace {

std::string config_folder() {
    const char* xdg = getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/mirabo";
    const char* home = getenv("HOME");
    if (!home || !*home) {
        struct passwd* entry = getpwuid(getuid());
        home = entry && entry->pw_dir ? entry->pw_dir : "/tmp";
    }
    return std::string(home) + "/.config/mirabo";
}

bool is_bare_name(const char* file) {
    for (const char* p = file; *p;) {
        if (is_lead_byte((unsigned char)*p) && p[1]) {
            p += 2;
            continue;
        }
        if (*p == '\\' || *p == '/') return false;
        ++p;
    }
    return true;
}

// One write as it will be applied, with the file it goes to.
struct PendingWrite {
    std::string path;    // linux_profile_path of the file
    std::string folder;  // the settings folder to create first, for a bare name; else empty
    IniWrite write;
};

std::atomic<int> failed_writes{0};

// [SECTION] write-behind: writes queue here and a worker thread applies them, a file's queued writes
// in one replacement. Everything below is shared with the worker and guarded by writer_mutex, the
// kept keys of settings files (ini_cache) included.
std::mutex writer_mutex;
std::condition_variable writer_wake, writer_idle;
std::thread writer_thread;
bool writer_running = false, writer_stopping = false;
std::deque<PendingWrite> queued_writes;
std::vector<PendingWrite> writes_in_progress;  // taken by the worker, not yet on disk

// One locked read-modify-write of a file with every given write applied in order, so a burst of writes
// costs one replacement and what others changed meanwhile stays. What it wrote becomes the file's kept
// keys; hold (on writer_mutex, not held when called) is held on return.
bool write_to_file(const PendingWrite* writes, size_t count, std::unique_lock<std::mutex>* hold) {
    if (!writes[0].folder.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(writes[0].folder, ignored);
    }
    std::vector<IniWrite> changes;
    for (size_t i = 0; i < count; ++i) changes.push_back(writes[i].write);
    std::string written;
    IniStamp stamp;
    bool ok = ini_store(writes[0].path, changes.data(), changes.size(), &written, &stamp);
    if (!ok) ++failed_writes;
    IniKept kept = ok ? ini_kept_of(written) : IniKept();
    hold->lock();
    if (ok) ini_cache_written(writes[0].path, std::move(kept), stamp);
    return ok;
}

void writer_loop() {
    std::unique_lock<std::mutex> hold(writer_mutex);
    for (;;) {
        writer_wake.wait(hold, [] { return writer_stopping || !queued_writes.empty(); });
        if (queued_writes.empty()) break;
        std::string path = queued_writes.front().path;
        auto others = std::stable_partition(queued_writes.begin(), queued_writes.end(),
                                            [&](const PendingWrite& write) { return write.path == path; });
        writes_in_progress.assign(std::make_move_iterator(queued_writes.begin()),
                                  std::make_move_iterator(others));
        queued_writes.erase(queued_writes.begin(), others);
        hold.unlock();
        // A failure is counted for the display thread to tell the user; the file stays whole either way.
        write_to_file(writes_in_progress.data(), writes_in_progress.size(), &hold);
        writes_in_progress.clear();
        if (queued_writes.empty()) writer_idle.notify_all();
    }
    // Under the lock with the queue empty, so no write can be queued after the last one was written.
    writer_running = false;
    writer_idle.notify_all();
}

// The newest write to the key not yet on disk, as a read would find it there.
bool pending_value(const std::string& path, const std::string& section, const std::string& key,
                   std::string* value) {
    auto matches = [&](const PendingWrite& pending) {
        return pending.path == path && ini_names_equal(pending.write.section, section) &&
               ini_names_equal(pending.write.key, key);
    };
    auto queued = std::find_if(queued_writes.rbegin(), queued_writes.rend(), matches);
    if (queued != queued_writes.rend()) return *value = ini_value_as_read(queued->write.value), true;
    auto in_progress = std::find_if(writes_in_progress.rbegin(), writes_in_progress.rend(), matches);
    if (in_progress != writes_in_progress.rend())
        return *value = ini_value_as_read(in_progress->write.value), true;
    return false;
}

// [SECTION] ending signals: SIGTERM (logout, shutdown), SIGHUP and SIGINT end the program only after
// the queued writes are on disk. The handler only passes the signal on through a pipe; a thread of
// its own writes the queue out and then ends the program by the same signal, as it would have ended.
int signal_pipe[2] = {-1, -1};

void on_ending_signal(int signal_number) {
    unsigned char number = (unsigned char)signal_number;
    int saved = errno;
    ssize_t ignored = write(signal_pipe[1], &number, 1);
    (void)ignored;
    errno = saved;
}

void end_on_signal() {
    unsigned char number;
    while (read(signal_pipe[0], &number, 1) != 1)
        if (errno != EINTR) return;
    linux_profile_stop_writer();
    signal(number, SIG_DFL);
    raise(number);
}

void take_ending_signals() {
    if (pipe2(signal_pipe, O_CLOEXEC) != 0) return;
    for (int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction old;
        // A signal the program was started to ignore (nohup) stays ignored.
        if (sigaction(signal_number, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
        struct sigaction taken = {};
        taken.sa_handler = on_ending_signal;
        sigemptyset(&taken.sa_mask);
        taken.sa_flags = SA_RESTART;
        sigaction(signal_number, &taken, nullptr);
    }
    std::thread(end_on_signal).detach();
}

}  // namespace

std::string linux_profile_path(const char* file) {
    if (!is_bare_name(file)) return native_path(file);
    return config_folder() + "/" + native_path(file);
}

int linux_profile_location(const char* file, char* out, int size) {
    if (!out || size <= 0) return 0;
    copy_text(out, size, utf8_to_cp932(linux_profile_path(file)).c_str());
    return (int)strlen(out);
}

// A read right after a write sees the new value, whether or not the worker has written it yet.
int linux_profile_read(const char* section, const char* key, const char* default_value, char* out,
                       int out_size, const char* file) {
    if (!out || out_size <= 0) return 0;
    out[0] = 0;
    // Only the default's trailing spaces go; its leading ones stay.
    std::string value = default_value ? default_value : "";
    while (!value.empty() && value.back() == ' ') value.pop_back();
    if (section && key && file) {
        std::string path = linux_profile_path(file), wanted_section = ini_trim(section),
                    wanted_key = ini_trim(key);
        std::lock_guard<std::mutex> hold(writer_mutex);
        std::string found;
        if (pending_value(path, wanted_section, wanted_key, &found) ||
            ini_cached_value(path, wanted_section, wanted_key, &found))
            value = found;
    }
    copy_text(out, out_size, value.c_str());
    return (int)strlen(out);
}

void linux_profile_start_writer() {
    static bool exit_hook = (std::atexit(linux_profile_stop_writer), take_ending_signals(), true);
    (void)exit_hook;
    std::lock_guard<std::mutex> hold(writer_mutex);
    if (writer_running) return;
    writer_running = true;
    writer_thread = std::thread(writer_loop);
}

void linux_profile_flush() {
    std::unique_lock<std::mutex> hold(writer_mutex);
    writer_idle.wait(hold, [] { return queued_writes.empty() && writes_in_progress.empty(); });
}

// Every caller returns only when everything queued is on disk: an ending signal may stop the writer
// while the program stops it too, and must not end the program before the other has finished.
void linux_profile_stop_writer() {
    std::unique_lock<std::mutex> hold(writer_mutex);
    if (!writer_running) return;
    bool joins = !writer_stopping;
    writer_stopping = true;
    writer_wake.notify_all();
    writer_idle.wait(hold, [] { return !writer_running; });
    if (!joins) return;
    hold.unlock();
    writer_thread.join();
    hold.lock();
    writer_stopping = false;
}

int linux_profile_failures() { return failed_writes; }

bool linux_profile_write(const char* section, const char* key, const char* value, const char* file) {
    if (!section || !key || !value || !file) return false;
    PendingWrite write = {linux_profile_path(file), is_bare_name(file) ? config_folder() : std::string(),
                          ini_write_of(section, key, value)};
    {
        std::lock_guard<std::mutex> hold(writer_mutex);
        if (writer_running) {
            // A key queued again gives its latest queued write the new value: nothing after that write
            // touches the key, so the same text results, and a sentence storing variables faster than
            // the disk takes them keeps the queue to one entry a key.
            for (auto queued = queued_writes.rbegin(); queued != queued_writes.rend(); ++queued) {
                if (queued->path == write.path &&
                    ini_names_equal(queued->write.section, write.write.section) &&
                    ini_names_equal(queued->write.key, write.write.key)) {
                    queued->write.value = std::move(write.write.value);
                    return true;
                }
            }
            queued_writes.push_back(std::move(write));
            writer_wake.notify_one();
            return true;
        }
    }
    std::unique_lock<std::mutex> hold(writer_mutex, std::defer_lock);
    return write_to_file(&write, 1, &hold);
}
