// ini_file.h: a settings file on disk, by native path (UTF-8 on every system), for every backend:
// bounded whole-file reading, its identity and time stamp, and the one way it is changed: a locked
// read-modify-write that replaces the file atomically. ini_file_posix.cpp and ini_file_win32.cpp.
// LIMITATIONS: files over INI_MAX_BYTES are refused (read gives nothing, write fails) rather than
// rewritten; only a regular file is read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ini/ini_text.h"

constexpr int64_t INI_MAX_BYTES = 32 << 20;

enum IniLoad { INI_LOADED, INI_MISSING, INI_FAILED };
IniLoad ini_load(const std::string& path, std::string* content);

// What tells one state of a file from another without reading it: which file it is, its size and
// when it was last written. A file replaced by a rename is another file; a file written in place
// gets a new time stamp. recent: written so lately that another write within the same tick of the
// file system's clock would leave the stamp as it is.
struct IniStamp {
    bool exists = false;
    uint64_t device = 0, file = 0, size = 0;
    int64_t written = 0;  // the system's own units
    bool recent = false;
};
IniStamp ini_stamp(const std::string& path);
inline bool same_state(const IniStamp& a, const IniStamp& b) {
    return a.exists == b.exists && a.device == b.device && a.file == b.file && a.size == b.size &&
           a.written == b.written;
}

// Applies the writes in order to the file as it stands, holding a lock that every running copy of
// the program takes for the file, so a change another copy makes in between is never undone. Waits
// for the lock however long it takes. The file is replaced atomically (a reader or a crash sees the
// old file or the new one, whole) and only when its content changes. A file that cannot be read, or
// one that may not be written (read-only), stays as it is and the write fails. On success, *written
// and *stamp (when given) are the file's content and stamp as this write left them.
bool ini_store(const std::string& path, const IniWrite* writes, size_t count, std::string* written,
               IniStamp* stamp);

// [SECTION] what each system's file code gives ini_store (ini_file_posix.cpp, ini_file_win32.cpp)
struct IniTurn;  // a writer's turn at a file: a lock that every running copy takes
// Waits for the turn however long it takes; null when the lock cannot be had at all. Removes the
// temporary files of writers that ended before they finished, as none can be at work meanwhile.
IniTurn* ini_take_turn(const std::string& path);
void ini_end_turn(IniTurn* turn);
// The file that writing to path changes (a symbolic link is followed where the system has them).
std::string ini_target(const std::string& path);
// Replaces the file with content atomically; false, leaving it as it was, when it may not be written.
bool ini_replace(const std::string& path, const std::string& content);

// Test hook: called with the finished temporary file just before it replaces the settings file;
// returning false abandons the write there, as a crash at that moment would.
extern bool (*ini_before_replace)(const std::string& temporary_path);
