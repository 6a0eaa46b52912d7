// linux_files.cpp: file size, bounded whole-file reading and the executable's own path.
// LIMITATIONS: only regular files count as files; a folder, device or pipe "cannot be opened".
#include "platform/linux/linux_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/linux_text.h"
#include "platform/paths.h"
#include "platform/platform.h"

int linux_open_regular(const char* core_path) { return linux_open_native_regular(native_path(core_path)); }

int linux_open_native_regular(const std::string& native) {
    // O_CLOEXEC keeps the descriptor out of any program this one starts; O_NONBLOCK does not
    // affect reads of a regular file, so it stays set.
    int fd = open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    // The check uses fstat on the open descriptor, so it applies to the very file that was opened.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

std::string linux_executable_path() {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink writes no NUL and cuts silently, so a result that fills the whole buffer may be cut
    // and counts as unreadable.
    if (n <= 0 || n >= (ssize_t)sizeof buffer) return std::string();
    return std::string(buffer, n);
}

int64_t plat_file_size(const char* path) {
    int fd = linux_open_regular(path);
    if (fd < 0) return -1;
    struct stat st;
    int64_t size = fstat(fd, &st) == 0 ? (int64_t)st.st_size : -1;
    close(fd);
    return size;
}

int64_t plat_read_file(const char* path, void* buffer, int64_t max_bytes) {
    int fd = linux_open_regular(path);
    if (fd < 0) return -1;
    int64_t total = 0;
    // Short reads add up until max_bytes or end of file; an error after some bytes returns what
    // was read, not -1, and a max_bytes of zero or less returns 0.
    while (total < max_bytes) {
        ssize_t n = read(fd, (char*)buffer + total, (size_t)(max_bytes - total));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        total += n;
    }
    close(fd);
    return total;
}
