// ini_file_posix.cpp: the settings file on a POSIX file system: read whole, replaced by a rename of a
// finished temporary file, writers taking turns through a lock on the file's folder.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>

#include "platform/ini/ini_file.h"

bool (*ini_before_replace)(const std::string& temporary_path) = nullptr;

namespace {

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
    if (ok && ini_before_replace) ok = ini_before_replace(temporary);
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

// A writer's turn is a lock on the file's folder (the file itself is replaced by each write), which
// goes with its holder's process, a killed one included.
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
    FolderLock(FolderLock&& other) : fd(other.fd) { other.fd = -1; }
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

// Time stamps come from a clock that moves in ticks (a few milliseconds here, two seconds on FAT);
// a file written less than this long ago may be written again with the same stamp.
constexpr int64_t RECENT_NS = 2000000000;

}  // namespace

IniLoad ini_load(const std::string& path, std::string* content) {
    content->clear();
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? INI_MISSING : INI_FAILED;
    struct stat st;
    IniLoad result = INI_FAILED;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= INI_MAX_BYTES) {
        result = INI_LOADED;
        content->reserve(st.st_size);
        char chunk[65536];
        for (;;) {
            ssize_t n = read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) result = INI_FAILED;
            if (n <= 0) break;
            content->append(chunk, n);
            if ((int64_t)content->size() > INI_MAX_BYTES) {
                result = INI_FAILED;
                break;
            }
        }
    }
    close(fd);
    return result;
}

IniStamp ini_stamp(const std::string& path) {
    IniStamp stamp;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.file = st.st_ino;
    stamp.size = st.st_size;
    stamp.written = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    stamp.recent = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec - stamp.written < RECENT_NS;
    return stamp;
}

struct IniTurn {
    FolderLock lock;
};

IniTurn* ini_take_turn(const std::string& path) {
    IniTurn* turn = new IniTurn{FolderLock(path)};
    if (turn->lock.fd < 0) {
        delete turn;
        return nullptr;
    }
    remove_dead_temporaries(path);
    return turn;
}

void ini_end_turn(IniTurn* turn) { delete turn; }

std::string ini_target(const std::string& path) { return followed_links(path); }

bool ini_replace(const std::string& path, const std::string& content) {
    return may_replace(path) && replace_file(path, content);
}
