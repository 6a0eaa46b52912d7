// linux_profile.cpp: INI reading and atomic rewriting with the Windows profile rules.
// LIMITATIONS: names match ASCII letters without case, every other byte exactly; the file is read
// whole on each call (no caching), so a change made by someone else is seen at once. With the writer
// started, a program killed with SIGKILL loses the writes still queued.
#include "platform/linux/linux_profile.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/linux/linux_text.h"
#include "platform/paths.h"
#include "platform/sjis.h"

bool (*linux_profile_before_rename)(const std::string& temporary_path) = nullptr;

namespace {

constexpr int64_t PROFILE_MAX_BYTES = 32 << 20;

// [SECTION] names and lines

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Blanks around names and values do not count, in the file and in the caller's names alike (a key
// given with a tab before it would otherwise never find its own line and be added again each time).
// The end is found by characters: a blank byte that is the second byte of a character stays with it.
std::string trim(const std::string& text) {
    size_t begin = 0;
    while (begin < text.size() && is_blank(text[begin])) ++begin;
    size_t end = begin;
    for (size_t at = begin; at < text.size();) {
        size_t step = is_lead_byte(text[at]) && at + 1 < text.size() ? 2 : 1;
        if (step == 2 || !is_blank(text[at])) end = at + step;
        at += step;
    }
    return text.substr(begin, end - begin);
}

// Compares character by character: ASCII letters without case, double-byte characters exactly
// (their second byte may look like a letter).
bool names_equal(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (is_lead_byte(x) && i + 1 < a.size()) {
            if (x != y || a[i + 1] != b[i + 1]) return false;
            ++i;
            continue;
        }
        if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
        if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
        if (x != y) return false;
    }
    return true;
}

enum LineKind { LINE_OTHER, LINE_SECTION, LINE_KEY };

struct Line {
    size_t begin, end, next;  // text without its line end; start of the following line
    LineKind kind;
    std::string name;    // section or key name, trimmed
    size_t value_begin;  // keys: just after the '='
};

// The first c at a character boundary of [from, end), or end: the second byte of a double-byte
// character is never a bracket or an '='. The search stays inside its line, so a file of lines
// without one costs no more than a file with them.
size_t find_in_line(const std::string& content, size_t from, size_t end, char c) {
    size_t at = from;
    while (at < end && content[at] != c) at += is_lead_byte(content[at]) && at + 1 < end ? 2 : 1;
    return std::min(at, end);
}

Line parse_line(const std::string& content, size_t begin) {
    Line line{begin, begin, begin, LINE_OTHER, std::string(), 0};
    size_t newline = content.find('\n', begin);
    line.next = newline == std::string::npos ? content.size() : newline + 1;
    line.end = newline == std::string::npos ? content.size() : newline;
    if (line.end > begin && content[line.end - 1] == '\r') --line.end;
    size_t p = begin;
    while (p < line.end && is_blank(content[p])) ++p;
    if (p == line.end || content[p] == ';') return line;
    if (content[p] == '[') {
        size_t close = find_in_line(content, p + 1, line.end, ']');
        if (close < line.end) {
            line.kind = LINE_SECTION;
            line.name = trim(content.substr(p + 1, close - p - 1));
            return line;
        }
    }
    size_t equals = find_in_line(content, p, line.end, '=');
    if (equals < line.end) {
        line.kind = LINE_KEY;
        line.name = trim(content.substr(p, equals - p));
        line.value_begin = equals + 1;
    }
    return line;
}

// Where a key stands: the first section of that name only, the first key of that name in it.
struct Place {
    bool section_found = false, key_found = false;
    Line key;              // the key's line when found
    Line last_in_section;  // the section's last key line, or its header when it has no keys
};

Place find_key(const std::string& content, const std::string& section, const std::string& key) {
    Place place;
    bool inside = false;
    for (size_t at = 0; at < content.size();) {
        Line line = parse_line(content, at);
        at = line.next;
        if (line.kind == LINE_SECTION) {
            if (inside) break;
            inside = !place.section_found && names_equal(line.name, section);
            if (inside) place.section_found = true, place.last_in_section = line;
        } else if (inside && line.kind == LINE_KEY) {
            place.last_in_section = line;
            if (!place.key_found && names_equal(line.name, key)) place.key_found = true, place.key = line;
        }
    }
    return place;
}

// [SECTION] files

enum LoadResult { LOAD_OK, LOAD_MISSING, LOAD_FAILED };

LoadResult load_file(const std::string& path, std::string* content) {
    content->clear();
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? LOAD_MISSING : LOAD_FAILED;
    struct stat st;
    LoadResult result = LOAD_FAILED;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= PROFILE_MAX_BYTES) {
        result = LOAD_OK;
        char chunk[65536];
        for (;;) {
            ssize_t n = read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) result = LOAD_FAILED;
            if (n <= 0) break;
            content->append(chunk, n);
            if ((int64_t)content->size() > PROFILE_MAX_BYTES) {
                result = LOAD_FAILED;
                break;
            }
        }
    }
    close(fd);
    return result;
}

bool write_all(int fd, const std::string& content) {
    for (size_t done = 0; done < content.size();) {
        ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// A temporary file is named after its target with this ending; mkstemps fills in the Xs.
constexpr char TEMPORARY_ENDING[] = ".XXXXXX.tmp";

// Writes a temporary file beside the target, makes it durable, then renames it over the target,
// so a reader (or a crash) only ever sees the old file or the new one, whole. The temporary file is
// locked (flock) until the rename: the lock goes with its holder, so a kill leaves an unlocked one.
bool replace_file(const std::string& path, const std::string& content) {
    std::string temporary = path + TEMPORARY_ENDING;
    int fd = mkstemps(temporary.data(), 4);
    if (fd < 0) return false;
    struct stat old;
    mode_t mode;
    if (stat(path.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = flock(fd, LOCK_EX) == 0 && fchmod(fd, mode) == 0 && write_all(fd, content) && fsync(fd) == 0;
    if (ok && linux_profile_before_rename) ok = linux_profile_before_rename(temporary);
    if (ok) ok = rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) unlink(temporary.c_str());
    close(fd);  // after fsync, nothing of the content is left to fail here
    return ok;
}

// A kill between creating the temporary file and the rename leaves it behind. Called with the
// folder lock held, so no writer is between those steps; the temporary file's own lock, free once
// its writer is gone, proves it again. Only names with this program's ending are touched, and only
// plain files: a user's mirabo.ini.backup or a link stays.
void remove_dead_temporaries(const std::string& path) {
    std::filesystem::path target(path);
    const std::string head = target.filename().string() + ".", tail = ".tmp";
    const size_t length = target.filename().string().size() + sizeof TEMPORARY_ENDING - 1;
    std::error_code error;
    std::filesystem::directory_iterator entries(target.parent_path().empty() ? "." : target.parent_path(),
                                                error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        std::string name = entries->path().filename().string();
        if (name.size() != length || name.compare(0, head.size(), head) != 0 ||
            name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
            continue;
        int fd = open(entries->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat info;
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlink(entries->path().c_str());
        close(fd);
    }
}

// Writers of one settings file take turns: each reads, changes and replaces the file while holding a
// lock on the file's folder, so a change another program makes in between is never undone by a write
// based on the file as it was. The lock goes with its holder's process, a killed one included. A
// writer waits for it however long it takes (a copy paused in a debugger or by Ctrl+Z holds it for
// as long as it is paused): going ahead without it would let the slower writer put back an older file.
struct FolderLock {
    int fd = -1;
    explicit FolderLock(const std::string& path) {
        std::string folder = std::filesystem::path(path).parent_path().string();
        fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        while (fd >= 0 && flock(fd, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            close(fd);
            fd = -1;
        }
    }
    ~FolderLock() {
        if (fd >= 0) close(fd);
    }
};

// The file a settings path stands for: a symbolic link is followed, also to a file not made yet, so
// that the link stays a link and the file it points to is written. A loop of links ends at a link,
// which then cannot be opened and so is never replaced.
std::string followed_links(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        char target[PATH_MAX];
        ssize_t length = readlink(path.c_str(), target, sizeof target);
        if (length <= 0 || length == (ssize_t)sizeof target) break;
        std::string next(target, length);
        if (next[0] != '/') next = std::filesystem::path(path).parent_path().string() + "/" + next;
        path = next;
    }
    return path;
}

// A file its owner made read-only (no write permission for anyone) stays as it is, as the Windows
// program leaves a file marked read-only; so does one the program may not write. The rename would
// replace either, as it only needs the folder to be writable.
bool may_replace(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return errno == ENOENT;
    return (st.st_mode & 0222) != 0 && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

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

// What must come before a new line inserted at at: nothing at the start of a line, LF after a lone CR
// (another CR there would leave that CR in the value of the line before), else CR LF.
std::string line_end_before(const std::string& content, size_t at) {
    if (at == 0 || content[at - 1] == '\n') return "";
    return content[at - 1] == '\r' ? "\n" : "\r\n";
}

// A line break in a name or value would start a line of its own in the file: keep only the first line.
std::string one_line(const char* text) { return std::string(text, strcspn(text, "\r\n")); }

// The file as on disk with the writes still queued for it applied over it, so a read right after a
// write sees the new value. The queue is taken before the disk is read, so a write that lands in
// between is still seen (applied twice, to the same effect).
bool read_with_pending_writes(const std::string& path, std::string* content);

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

int linux_profile_read(const char* section, const char* key, const char* default_value, char* out,
                       int out_size, const char* file) {
    if (!out || out_size <= 0) return 0;
    out[0] = 0;
    // Only the default's trailing spaces go; its leading ones stay.
    std::string value = default_value ? default_value : "";
    while (!value.empty() && value.back() == ' ') value.pop_back();
    std::string content;
    if (section && key && file && read_with_pending_writes(linux_profile_path(file), &content)) {
        Place place = find_key(content, trim(section), trim(key));
        if (place.key_found) {
            value = trim(content.substr(place.key.value_begin, place.key.end - place.key.value_begin));
            if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
                value = value.substr(1, value.size() - 2);
        }
    }
    copy_text(out, out_size, value.c_str());
    return (int)strlen(out);
}

namespace {

// One write as it will be applied: the section, key and value already cut to their first line.
struct PendingWrite {
    std::string path;    // linux_profile_path of the file
    std::string folder;  // the settings folder to create first, for a bare name; else empty
    std::string section, key, value;
};

PendingWrite pending_write(const char* section, const char* key, const char* value, const char* file) {
    return {linux_profile_path(file), is_bare_name(file) ? config_folder() : std::string(),
            trim(one_line(section)), trim(one_line(key)), one_line(value)};
}

void apply_write(std::string& content, const PendingWrite& write) {
    Place place = find_key(content, write.section, write.key);
    std::string entry = (place.key_found ? place.key.name : write.key) + "=" + write.value;
    if (place.key_found) {
        content.replace(place.key.begin, place.key.end - place.key.begin, entry);
    } else if (place.section_found) {
        size_t at = place.last_in_section.next;
        content.insert(at, line_end_before(content, at) + entry + "\r\n");
    } else {
        content += line_end_before(content, content.size()) + "[" + write.section + "]\r\n" + entry + "\r\n";
    }
}

// One locked read-modify-write of a file with every given write applied in order, so a burst of writes
// costs one replacement and what others changed meanwhile stays.
bool write_once(const PendingWrite* writes, size_t count) {
    if (!writes[0].folder.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(writes[0].folder, ignored);
    }
    std::string path = followed_links(writes[0].path);
    FolderLock lock(path);
    if (lock.fd < 0) return false;
    remove_dead_temporaries(path);
    std::string content;
    LoadResult loaded = load_file(path, &content);
    if (loaded == LOAD_FAILED) return false;
    std::string old_content = content;
    for (size_t i = 0; i < count; ++i) apply_write(content, writes[i]);
    if (loaded == LOAD_OK && content == old_content) return true;  // nothing to change: spare the disk
    return may_replace(path) && replace_file(path, content);
}

std::atomic<int> failed_writes{0};

bool write_to_file(const PendingWrite* writes, size_t count) {
    if (write_once(writes, count)) return true;
    ++failed_writes;
    return false;
}

// [SECTION] write-behind: writes queue here and a worker thread applies them, a file's queued writes
// in one replacement. Everything below is shared with the worker and guarded by writer_mutex.
std::mutex writer_mutex;
std::condition_variable writer_wake, writer_idle;
std::thread writer_thread;
bool writer_running = false, writer_stopping = false;
std::deque<PendingWrite> queued_writes;
std::vector<PendingWrite> writes_in_progress;  // taken by the worker, not yet on disk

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
        write_to_file(writes_in_progress.data(), writes_in_progress.size());
        hold.lock();
        writes_in_progress.clear();
        if (queued_writes.empty()) writer_idle.notify_all();
    }
    // Under the lock with the queue empty, so no write can be queued after the last one was written.
    writer_running = false;
    writer_idle.notify_all();
}

// The writes to path not yet on disk, oldest first.
std::vector<PendingWrite> writes_not_on_disk(const std::string& path) {
    std::vector<PendingWrite> found;
    std::lock_guard<std::mutex> hold(writer_mutex);
    for (const PendingWrite& write : writes_in_progress)
        if (write.path == path) found.push_back(write);
    for (const PendingWrite& write : queued_writes)
        if (write.path == path) found.push_back(write);
    return found;
}

bool read_with_pending_writes(const std::string& path, std::string* content) {
    std::vector<PendingWrite> pending = writes_not_on_disk(path);
    LoadResult loaded = load_file(path, content);
    if (loaded == LOAD_FAILED || (loaded == LOAD_MISSING && pending.empty())) return false;
    for (const PendingWrite& write : pending) apply_write(*content, write);
    return true;
}

}  // namespace

namespace {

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
    PendingWrite write = pending_write(section, key, value, file);
    {
        std::lock_guard<std::mutex> hold(writer_mutex);
        if (writer_running) {
            // A key queued again gives its latest queued write the new value: nothing after that write
            // touches the key, so the same text results, and a sentence storing variables faster than
            // the disk takes them keeps the queue to one entry a key.
            for (auto queued = queued_writes.rbegin(); queued != queued_writes.rend(); ++queued) {
                if (queued->path == write.path && names_equal(queued->section, write.section) &&
                    names_equal(queued->key, write.key)) {
                    queued->value = std::move(write.value);
                    return true;
                }
            }
            queued_writes.push_back(std::move(write));
            writer_wake.notify_one();
            return true;
        }
    }
    return write_to_file(&write, 1);
}
