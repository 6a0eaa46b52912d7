// ini_file_win32.cpp: the settings file on Windows, by UTF-16 path so that any user name works: read
// whole, replaced by moving a finished temporary file over it with write-through, running copies
// taking turns through a named mutex.
// LIMITATIONS: a settings file that is a symbolic link is replaced by a plain file.
#include <windows.h>

#include <cstdint>

#include "platform/ini/ini_file.h"

bool (*ini_before_replace)(const std::string& temporary_path) = nullptr;

namespace {

std::wstring wide(const std::string& utf8) {
    int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), length);
    return out;
}

bool missing_error(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// Running copies of the program take turns at a settings file through a mutex named after the file.
// The system releases the mutex of a copy that ends without releasing it (the next owner is told it
// was abandoned, and goes ahead: the file is whole, being replaced only by a move).
HANDLE turn_mutex(const std::wstring& path) {
    // Paths ignore case, and a mutex name cannot hold '\': the name carries a hash of the path.
    std::wstring folded = path;
    CharLowerBuffW(folded.data(), DWORD(folded.size()));
    uint64_t hash = 14695981039346656037ull;
    for (wchar_t c : folded) hash = (hash ^ uint16_t(c)) * 1099511628211ull;
    wchar_t name[64];
    wsprintfW(name, L"mirabo-settings-%08lx%08lx", (unsigned long)(hash >> 32),
              (unsigned long)(hash & 0xFFFFFFFF));
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
    if (mutex && WaitForSingleObject(mutex, INFINITE) == WAIT_FAILED) {
        CloseHandle(mutex);
        mutex = nullptr;
    }
    return mutex;
}

constexpr wchar_t TEMPORARY_ENDING[] = L".tmp";

// A copy ended between creating its temporary file and moving it leaves the file behind. Called
// with the turn held, so no writer is between those steps; a file still open refuses deletion.
void remove_dead_temporaries(const std::wstring& target) {
    WIN32_FIND_DATAW found;
    std::wstring folder = target.substr(0, target.find_last_of(L'\\') + 1);
    HANDLE search = FindFirstFileW((target + L".*" + TEMPORARY_ENDING).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            DeleteFileW((folder + found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// Writes a temporary file beside the target, makes it durable, then moves it over the target with
// write-through, so a reader (or a crash) only ever sees the old file or the new one, whole.
bool replace_file(const std::string& path, const std::wstring& target, const std::string& content) {
    static unsigned serial = 0;
    wchar_t ending[48];
    wsprintfW(ending, L".%lu.%u%s", GetCurrentProcessId(), ++serial, TEMPORARY_ENDING);
    std::wstring temporary = target + ending;
    HANDLE file =
        CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    for (size_t done = 0; ok && done < content.size();) {
        DWORD wanted = DWORD(content.size() - done < (1u << 30) ? content.size() - done : (1u << 30)),
              written = 0;
        ok = WriteFile(file, content.data() + done, wanted, &written, nullptr) && written > 0;
        done += written;
    }
    ok = FlushFileBuffers(file) && ok;
    ok = CloseHandle(file) && ok;
    if (ok && ini_before_replace) {
        std::string ascii_ending;
        for (const wchar_t* c = ending; *c; ++c) ascii_ending += char(*c);
        ok = ini_before_replace(path + ascii_ending);
    }
    if (ok)
        ok = MoveFileExW(temporary.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) DeleteFileW(temporary.c_str());
    return ok;
}

// A file marked read-only stays as it is, as the system's own profile functions leave it.
bool may_replace(const std::wstring& target) {
    DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return missing_error(GetLastError());
    return !(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY));
}

// Two seconds in the units of file times (100 ns): the coarsest clock a file system keeps (FAT).
constexpr int64_t RECENT_TIME = 20000000;

int64_t file_time(const FILETIME& time) {
    return int64_t(uint64_t(time.dwHighDateTime) << 32 | time.dwLowDateTime);
}

}  // namespace

IniLoad ini_load(const std::string& path, std::string* content) {
    content->clear();
    HANDLE file =
        CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return missing_error(GetLastError()) ? INI_MISSING : INI_FAILED;
    LARGE_INTEGER size = {};
    IniLoad result = INI_FAILED;
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) && size.QuadPart <= INI_MAX_BYTES) {
        content->resize(size_t(size.QuadPart));
        DWORD got = 0;
        size_t done = 0;
        while (done < content->size() &&
               ReadFile(file, content->data() + done, DWORD(content->size() - done), &got, nullptr) &&
               got > 0)
            done += got;
        content->resize(done);
        result = INI_LOADED;
    }
    CloseHandle(file);
    return result;
}

IniStamp ini_stamp(const std::string& path) {
    IniStamp stamp;
    // Opened for its attributes only: no access that another program's open could refuse.
    HANDLE file = CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return stamp;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(file, &info)) {
        stamp.exists = true;
        stamp.device = info.dwVolumeSerialNumber;
        stamp.file = uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
        stamp.size = uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
        stamp.written = file_time(info.ftLastWriteTime);
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        stamp.recent = file_time(now) - stamp.written < RECENT_TIME;
    }
    CloseHandle(file);
    return stamp;
}

struct IniTurn {
    HANDLE mutex;
};

IniTurn* ini_take_turn(const std::string& path) {
    std::wstring target = wide(path);
    HANDLE mutex = turn_mutex(target);
    if (!mutex) return nullptr;
    remove_dead_temporaries(target);
    return new IniTurn{mutex};
}

void ini_end_turn(IniTurn* turn) {
    ReleaseMutex(turn->mutex);
    CloseHandle(turn->mutex);
    delete turn;
}

std::string ini_target(const std::string& path) { return path; }

bool ini_replace(const std::string& path, const std::string& content) {
    std::wstring target = wide(path);
    return may_replace(target) && replace_file(path, target, content);
}
