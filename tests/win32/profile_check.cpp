// profile_check.cpp: the Windows program's settings-file functions, run under Wine by
// settings_wine.sh, each mode a separate run of the program as a restart would be:
//   write     reads iro (which an earlier version left in the Windows folder), then writes a setting,
//             a path and a grammar variable with Japanese names and values; prints where the file is
//   read      reads them back
//   refused   a write to a file marked read-only fails, and is counted as failed
//   many NAME writes 40 keys NAME0..NAME39, one write each (two copies run at once)
// Exit code 0 when every check holds; what failed is printed.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace {

constexpr const char* FILE_NAME = "mirabo.ini";
constexpr const char* VARIABLES = "\x95\xcf\x90\x94";             // 変数
constexpr const char* NAME = "\x96\xbc\x91O";                     // 名前
constexpr const char* VALUE = "\x92l\x82\xc5\x82\xb7";            // 値です
constexpr const char* PICTURE = "C:\\\x95\\\x8e\xa6\\\x8aG.bmp";  // C:\表示\絵.bmp

int failures = 0;

std::string read(const char* section, const char* key) {
    char out[512];
    plat_profile_read(section, key, "NONE", out, sizeof out, FILE_NAME);
    return out;
}

void expect(bool holds, const char* what) {
    if (holds) return;
    std::printf("FAIL: %s\n", what);
    ++failures;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "write") {
        expect(read("set", "iro") == "5", "the Windows folder's iro=5 is read before the first change");
        expect(plat_profile_write("set", "mode", "0", FILE_NAME), "writing mode");
        expect(plat_profile_write("set", "file", PICTURE, FILE_NAME), "writing a Japanese path");
        expect(plat_profile_write(VARIABLES, NAME, VALUE, FILE_NAME), "writing a Japanese variable");
        expect(plat_profile_failures() == 0, "no write counted as failed");
        char location[520];
        plat_profile_location(FILE_NAME, location, sizeof location);
        std::printf("%s\n", location);
    } else if (mode == "read") {
        expect(read("set", "iro") == "5", "iro carried over");
        expect(read("SET", "Mode") == "0", "mode read back");
        expect(read("set", "file") == PICTURE, "the Japanese path read back");
        expect(read(VARIABLES, NAME) == VALUE, "the Japanese variable read back");
    } else if (mode == "refused") {
        expect(!plat_profile_write("set", "mode", "1", FILE_NAME), "a read-only file refuses the write");
        expect(plat_profile_failures() == 1, "the refused write is counted");
        expect(read("set", "mode") == "0", "the read-only file keeps its value");
    } else if (mode == "many" && argc == 3) {
        for (int i = 0; i < 40; ++i) {
            std::string key = argv[2] + std::to_string(i);
            expect(plat_profile_write("set", key.c_str(), "1", FILE_NAME), "writing one of many keys");
        }
    } else {
        std::printf("usage: profile_check write|read|refused|many NAME\n");
        return 2;
    }
    return failures == 0 ? 0 : 1;
}
