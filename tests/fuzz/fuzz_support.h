// fuzz_support.h: what the fuzz targets share: a scratch folder in memory, whole-file writes, the
// headless backend started once with that folder as the program's folder and settings folder.
// LIMITATIONS: one scratch folder per process, left behind when libFuzzer ends with _exit (a crash,
// a timeout).
#pragma once
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/headless/headless.h"
#include "tests/test_files.h"

// What the target was doing, printed (with C escapes) when a check fails.
inline std::string fuzz_context;

inline void fuzz_fail(const char* file, int line, const char* condition) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    for (unsigned char c : fuzz_context) {
        if (c == '\n' || (c >= ' ' && c < 127 && c != '\\'))
            std::fputc(c, stderr);
        else
            std::fprintf(stderr, "\\x%02X", c);
    }
    std::fputc('\n', stderr);
    std::abort();  // libFuzzer keeps the input that got here as a crash
}

#define FUZZ_CHECK(condition)                                        \
    do {                                                             \
        if (!(condition)) fuzz_fail(__FILE__, __LINE__, #condition); \
    } while (0)

// A folder of its own inside $MIRABO_FUZZ_SCRATCH (tools/fuzz.sh gives one and removes it afterwards),
// else on a memory file system where there is one: every settings write syncs its file.
inline std::string fuzz_scratch_parent() {
    const char* scratch = getenv("MIRABO_FUZZ_SCRATCH");
    return scratch && *scratch ? scratch : memory_folder();
}

inline const std::string& fuzz_folder() {
    static TempDir folder(fuzz_scratch_parent(), "mirabo-fuzz");
    if (folder.path.empty()) std::abort();
    static const std::string path = folder.path.string();
    return path;
}

inline void fuzz_write_file(const std::string& path, const void* data, size_t size) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FUZZ_CHECK(fd >= 0);
    for (size_t done = 0; done < size;) {
        ssize_t n = write(fd, (const char*)data + done, size - done);
        FUZZ_CHECK(n > 0);
        done += size_t(n);
    }
    close(fd);
}

inline std::string fuzz_read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The headless backend with the scratch folder beside the "executable" and as XDG_CONFIG_HOME, so the
// settings file is <folder>/mirabo/mirabo.ini.
inline void fuzz_start_backend() {
    static bool started = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("XDG_CONFIG_HOME", fuzz_folder().c_str(), 1);
        HeadlessConfig config;
        config.program_dir = fuzz_folder();
        headless_reset(config);
        return true;
    }();
    (void)started;
}
