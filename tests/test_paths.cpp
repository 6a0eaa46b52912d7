// test_paths.cpp: splitting and joining Shift-JIS paths, and their native (UTF-8, '/') form.
#include <gtest/gtest.h>

#include <string>

#include "platform/linux/linux_text.h"
#include "platform/paths.h"

namespace {

// Shift-JIS pieces whose second byte is '\' (0x5C): they must never split a path.
#define HYOU "\x95\x5C"                                      // 表
#define SO "\x83\x5C"                                        // ソ
#define HYOUJI_DATA HYOU "\x8E\xA6\x83\x66\x81\x5B\x83\x5E"  // 表示データ
#define IRO "\x90\x46"                                       // 色

struct SplitCase {
    const char* path;
    const char *drive, *folder, *name, *extension;
};

TEST(Paths, SplitsByCharacterNotByByte) {
    const SplitCase cases[] = {
        {"C:\\dir\\name.ext", "C:", "\\dir\\", "name", ".ext"},
        {"\\work\\data\\mirabo", "", "\\work\\data\\", "mirabo", ""},
        {"C:\\prog\\" HYOUJI_DATA "\\" IRO ".kiv", "C:", "\\prog\\" HYOUJI_DATA "\\", IRO, ".kiv"},
        {"C:\\" SO "\x83\x74\x83\x67\\a.txt", "C:", "\\" SO "\x83\x74\x83\x67\\", "a", ".txt"},  // ソフト
        {"C:\\dir\\" SO, "C:", "\\dir\\", SO, ""},  // a name ending in 0x5C as second byte
        {"C:\\dir\\" HYOU ".bmp", "C:", "\\dir\\", HYOU, ".bmp"},
        {"C:\\dir\\", "C:", "\\dir\\", "", ""},
        {"name.txt", "", "", "name", ".txt"},
        {"C:\\a.b\\c", "C:", "\\a.b\\", "c", ""},
        {"a.tar.gz", "", "", "a.tar", ".gz"},
        {"C:/x/y.z", "C:", "/x/", "y", ".z"},
        {"C:name", "C:", "", "name", ""},
        {"", "", "", "", ""},
    };
    for (const SplitCase& c : cases) {
        char drive[PATH_PART_SIZE], folder[PATH_PART_SIZE], name[PATH_PART_SIZE], extension[PATH_PART_SIZE];
        split_path(c.path, drive, folder, name, extension);
        EXPECT_STREQ(drive, c.drive) << c.path;
        EXPECT_STREQ(folder, c.folder) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
        EXPECT_STREQ(extension, c.extension) << c.path;
    }
}

TEST(Paths, SplitCutsAnOverlongPartAtACharacterBoundary) {
    std::string long_name;
    for (int i = 0; i < 150; ++i) long_name += "\x82\xA0";  // あ x 150 = 300 bytes
    char name[PATH_PART_SIZE];
    split_path(("C:\\" + long_name + ".txt").c_str(), nullptr, nullptr, name, nullptr);
    EXPECT_EQ(std::string(name), long_name.substr(0, 254));  // 255 would cut the 128th character
}

struct JoinCase {
    const char *drive, *folder, *name, *extension, *joined;
};

TEST(Paths, JoinAddsOnlyMissingSeparatorAndDot) {
    const JoinCase cases[] = {
        {"C:", "\\dir\\", "name", ".ext", "C:\\dir\\name.ext"},
        {"C:", "\\dir", "n", ".e", "C:\\dir\\n.e"},
        {"C:", "\\dir\\", "n", "ext", "C:\\dir\\n.ext"},
        {"", "\\" SO, "n", "", "\\" SO "\\n"},  // ソ ends in 0x5C but is no separator
        {"", "\\" HYOUJI_DATA "\\", IRO, ".kiv", "\\" HYOUJI_DATA "\\" IRO ".kiv"},
        {"", "/x/", "n", "", "/x/n"},
        {"", "", "n", ".e", "n.e"},
        {nullptr, nullptr, "n", nullptr, "n"},
    };
    for (const JoinCase& c : cases) {
        char out[PATH_SIZE];
        join_path(out, sizeof out, c.drive, c.folder, c.name, c.extension);
        EXPECT_STREQ(out, c.joined) << c.joined;
    }
}

// A path too long for its buffer must come out as a prefix of the whole path, never with a part
// left out in the middle (which would name some other file), and never with half a character.
TEST(Paths, JoinCutsToAPrefixOfTheWholePath) {
    const char* folder = "\\" HYOU "\x8E\xA6\\";  // \表示\ (6 bytes)
    char whole[PATH_SIZE];
    join_path(whole, sizeof whole, "C:", folder, "name", ".ext");
    ASSERT_STREQ(whole, "C:\\" HYOU "\x8E\xA6\\name.ext");
    for (int size = 1; size <= (int)sizeof "C:\\" HYOU "\x8E\xA6\\name.ext"; ++size) {
        char out[PATH_SIZE];
        memset(out, 'X', sizeof out);
        join_path(out, size, "C:", folder, "name", ".ext");
        std::string cut = out;
        EXPECT_LT((int)cut.size(), size);
        EXPECT_EQ(std::string(whole).substr(0, cut.size()), cut) << "size " << size;
        EXPECT_NE(cut, "C:\\\x95") << "size " << size << ": half a character";
    }
}

TEST(Paths, CopyTextNeverSplitsACharacter) {
    char out[4];
    copy_text(out, sizeof out, "a" HYOU HYOU);
    EXPECT_STREQ(out, "a" HYOU);
    copy_text(out, sizeof out, "ab" HYOU);
    EXPECT_STREQ(out, "ab");
}

struct NativeCase {
    const char* core;
    const char* native;     // UTF-8
    const char* core_back;  // core_path(native)
};

TEST(Paths, NativeFormTurnsOnlySeparatorsIntoSlashes) {
    const NativeCase cases[] = {
        {"\\work\\data\\mirabo.dat", "/work/data/mirabo.dat", "\\work\\data\\mirabo.dat"},
        {"\\work\\" HYOUJI_DATA "\\" IRO ".kiv", "/work/表示データ/色.kiv",
         "\\work\\" HYOUJI_DATA "\\" IRO ".kiv"},
        {"\\" SO "\\" SO, "/ソ/ソ", "\\" SO "\\" SO},
        {"\\x\\\x89\x9C\x8D\x73\x82\xAB.bmp", "/x/奥行き.bmp", "\\x\\\x89\x9C\x8D\x73\x82\xAB.bmp"},
        {"a/b", "a/b", "a\\b"},
    };
    for (const NativeCase& c : cases) {
        EXPECT_EQ(native_path(c.core), c.native) << c.native;
        EXPECT_EQ(core_path(c.native), c.core_back) << c.native;
    }
}

TEST(Paths, BrokenBytesAreReplacedNotFatal) {
    EXPECT_EQ(native_path("\\a\x83"), "/a\xEF\xBF\xBD");         // a lead byte cut off at the end
    EXPECT_EQ(native_path("\\a\x85\x40z"), "/a\xEF\xBF\xBD@z");  // an unassigned double-byte code
    EXPECT_EQ(core_path("/a\xF0\x9F\x98\x80z"), "\\a?z");        // no CP932 form: one '?'
    EXPECT_EQ(core_path("/a\xFFz"), "\\a?z");                    // not UTF-8 at all
}

}  // namespace
