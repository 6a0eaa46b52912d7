// fuzz_paths.cpp: splitting and joining Shift-JIS paths, and their conversion to native paths and
// back, over any bytes. Checks: every part fits its buffer and is cut only between characters; a path
// whose parts fit joins back to itself; a cut join is a prefix of the whole; conversions never fail.
#include <cstring>
#include <string>

#include "platform/linux/linux_text.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// True when text (NUL-ended in size bytes) does not end inside a double-byte character of whole,
// of which it is a prefix.
bool cut_between_characters(const char* text, const std::string& whole) {
    size_t length = std::strlen(text);
    if (whole.compare(0, length, text) != 0) return false;
    size_t i = 0;
    while (i < length) i += is_lead_byte((unsigned char)whole[i]) && i + 1 < whole.size() ? 2 : 1;
    return i == length;
}

void check_part(const char* part) { FUZZ_CHECK(std::memchr(part, 0, PATH_PART_SIZE) != nullptr); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path(reinterpret_cast<const char*>(data), size);
    path = path.substr(0, path.find('\0'));

    char drive[PATH_PART_SIZE], folder[PATH_PART_SIZE], name[PATH_PART_SIZE], extension[PATH_PART_SIZE];
    std::memset(drive, 'X', sizeof drive), std::memset(folder, 'X', sizeof folder);
    std::memset(name, 'X', sizeof name), std::memset(extension, 'X', sizeof extension);
    split_path(path.c_str(), drive, folder, name, extension);
    for (const char* part : {drive, folder, name, extension}) check_part(part);
    split_path(path.c_str(), nullptr, nullptr, nullptr, nullptr);  // any output may be left out

    std::string parts = std::string(drive) + folder + name + extension;
    bool whole_parts =
        std::strlen(drive) + std::strlen(folder) + std::strlen(name) + std::strlen(extension) == path.size();
    if (whole_parts) FUZZ_CHECK(parts == path);

    for (int out_size : {1, 2, 7, 64, PATH_SIZE, 4 * PATH_SIZE}) {
        std::string out(out_size + 1, 'X');
        join_path(out.data(), out_size, drive, folder, name, extension);
        FUZZ_CHECK(std::memchr(out.data(), 0, out_size) != nullptr);
        std::string whole(4 * PATH_SIZE + 8, 'X');
        join_path(whole.data(), int(whole.size()), drive, folder, name, extension);
        FUZZ_CHECK(cut_between_characters(out.c_str(), whole.c_str()));
        // The folder always comes back with its separator, so a path split whole joins back whole.
        if (whole_parts && path.size() < size_t(out_size)) FUZZ_CHECK(out.c_str() == path);
    }

    for (int size_limit : {1, 3, 16, PATH_PART_SIZE}) {
        std::string out(size_limit + 1, 'X');
        copy_text(out.data(), size_limit, path.c_str());
        FUZZ_CHECK(cut_between_characters(out.c_str(), path));
    }

    // The native form and back: nothing fails and no separator is lost or made up. A lead byte before
    // '/' is no character of the code page, so natively it stays a byte of its own and the '/' a
    // separator, as Windows converts it too; a '\\' second byte is always part of its character.
    std::string native = native_path(path.c_str());
    std::string back = core_path(native);
    FUZZ_CHECK(native.find('\0') == std::string::npos && back.find('\0') == std::string::npos);
    size_t separators = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        if (is_lead_byte((unsigned char)path[i]) && i + 1 < path.size()) {
            separators += path[++i] == '/';
            continue;
        }
        separators += path[i] == '\\' || path[i] == '/';
    }
    size_t slashes = 0;
    for (char c : native) slashes += c == '/';
    if (inside_program_folder_stand_in(path.c_str())) {
        // The stand-in's separator stands for the folder the backend holds, with all its own (and
        // before that folder is known, the path names nothing).
        if (native.empty()) return 0;
        for (char c : native_path(PROGRAM_FOLDER_STAND_IN)) separators += c == '/';
        --separators;
    }
    FUZZ_CHECK(slashes == separators);
    return 0;
}
