// test_files.h: what the test programs share: bitmap files written on the spot, temporary folders,
// the program's spelling of a path, and the identifier of every menu command.
// LIMITATIONS: the temporary folder is POSIX only (the Windows scene program uses the bitmap writer).
#pragma once
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#ifndef _WIN32
#include <stdlib.h>
#include <unistd.h>
#endif

// The bytes of a 24-bit bottom-up bitmap file of width x height pixels; colour_at(x, y) gives each
// pixel as 0x00BBGGRR, the program's colour form.
inline std::string bmp_file(int width, int height, const std::function<uint32_t(int, int)>& colour_at) {
    int row_bytes = (width * 3 + 3) & ~3;
    std::string pixels(size_t(row_bytes) * height, '\0');
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t c = colour_at(x, y);
            size_t i = size_t(height - 1 - y) * row_bytes + 3 * size_t(x);
            pixels[i] = char(c >> 16);
            pixels[i + 1] = char(c >> 8);
            pixels[i + 2] = char(c);
        }
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint32_t v) { return std::string{char(v), char(v >> 8)}; };
    std::string file = "BM" + u32(uint32_t(54 + pixels.size())) + u32(0) + u32(54);
    file += u32(40) + u32(width) + u32(height) + u16(1) + u16(24) + u32(0) + u32(uint32_t(pixels.size())) +
            u32(2835) + u32(2835) + u32(0) + u32(0);
    return file + pixels;
}

// A path as the program spells paths: '\' separators (the tests' own folders are ASCII).
inline std::string with_backslashes(std::string native) {
    for (char& c : native)
        if (c == '/') c = '\\';
    return native;
}

#ifndef _WIN32
// A memory file system where there is one, else /tmp: every settings write syncs its file, and
// thousands of them are slow on a disk.
inline std::string memory_folder() { return access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp"; }

// A fresh folder inside parent, removed again when the object goes; path stays empty when none
// could be made.
struct TempDir {
    std::filesystem::path path;
    explicit TempDir(const std::string& parent = "/tmp", const std::string& name = "mirabo-test") {
        std::string pattern = parent + "/" + name + "-XXXXXX";
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};
#endif

// Every command the program handles: each menu item's, 700 (元に戻る) of the menu of the special
// exercises, and 403 and 404, which no menu carries.
inline constexpr int command_ids[] = {
    300,  301,  302,  303,  304,  305,  306,  307,  308,  309,  310,  311,  312, 313, 314,  315,
    400,  401,  402,  403,  404,  500,  501,  502,  503,  504,  505,  511,  522, 601, 602,  603,
    604,  605,  606,  607,  700,  701,  702,  800,  801,  850,  861,  862,  863, 864, 2000, 2001,
    2002, 2003, 2004, 2005, 2006, 2007, 2008, 2009, 2010, 2020, 2021, 2023, 2100};

inline std::vector<int> command_ids_except(std::initializer_list<int> left_out) {
    std::vector<int> ids;
    for (int id : command_ids)
        if (std::find(left_out.begin(), left_out.end(), id) == left_out.end()) ids.push_back(id);
    return ids;
}
