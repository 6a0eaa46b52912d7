// test_profile.cpp: the settings file: Windows profile rules for reading and writing, where the file
// lives, and that a write never leaves a damaged file behind.
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <thread>

#include "platform/ini/ini_file.h"
#include "platform/linux/linux_profile.h"
#include "tests/fixture.h"

namespace {

#define HENSUU "\x95\xCF\x90\x94"  // 変数

class ProfileTest : public ::testing::Test {
   protected:
    TempDir config;
    std::string path = config / "mirabo/mirabo.ini";

    void SetUp() override { setenv("XDG_CONFIG_HOME", config.path.c_str(), 1); }
    void TearDown() override { ini_before_replace = nullptr; }

    std::string read(const char* section, const char* key, const char* fallback = "DEF", int size = 256) {
        std::vector<char> out(size + 1, 'X');
        int length = linux_profile_read(section, key, fallback, out.data(), size, "mirabo.ini");
        EXPECT_EQ(length, (int)strlen(out.data()));
        return out.data();
    }
    bool write(const char* section, const char* key, const char* value) {
        return linux_profile_write(section, key, value, "mirabo.ini");
    }
};

struct ReadCase {
    const char* what;
    std::optional<std::string> file;  // none: no file
    const char *section, *key;
    int size;
    const char* expected;  // with the default "DEF"
};

TEST_F(ProfileTest, ReadsAsWindowsDoes) {
    const ReadCase cases[] = {
        {"missing file", std::nullopt, "set", "mode", 256, "DEF"},
        {"missing section", "[other]\r\nmode=3\r\n", "set", "mode", 256, "DEF"},
        {"missing key", "[set]\r\nmozi=3\r\n", "set", "mode", 256, "DEF"},
        {"names without case", "[SET]\r\nMode=3\r\n", "set", "mODE", 256, "3"},
        {"blanks in brackets and around the key", "  [ set ]  trailing\r\n  mode  =5\r\n", "set", "mode", 256,
         "5"},
        {"caller's names trimmed", "[set]\r\nmode=5\r\n", " set ", " mode ", 256, "5"},
        {"value trimmed", "[set]\r\nmode= \t 7 \t \r\n", "set", "mode", 256, "7"},
        {"one pair of double quotes", "[set]\r\nk=\" a b \"\r\n", "set", "k", 256, " a b "},
        {"one pair of single quotes", "[set]\r\nk='x'\r\n", "set", "k", 256, "x"},
        {"only the outer pair", "[set]\r\nk=\"\"q\"\"\r\n", "set", "k", 256, "\"q\""},
        {"unmatched quotes stay", "[set]\r\nk=\"x'\r\n", "set", "k", 256, "\"x'"},
        {"empty value is a value", "[set]\r\nk=\r\n", "set", "k", 256, ""},
        {"comment line", "[set]\r\n;k=1\r\n  ;k=2\r\nk=3\r\n", "set", "k", 256, "3"},
        {"';' inside a value", "[set]\r\nk=a;b\r\n", "set", "k", 256, "a;b"},
        {"'#' is no comment", "[set]\r\n#k=1\r\n", "set", "#k", 256, "1"},
        {"first duplicate key wins", "[set]\r\nk=1\r\nk=2\r\n", "set", "k", 256, "1"},
        {"only the first section searched", "[set]\r\na=1\r\n[set]\r\nk=2\r\n", "set", "k", 256, "DEF"},
        {"keys before any section", "k=1\r\n[set]\r\n", "set", "k", 256, "DEF"},
        {"line without '='", "[set]\r\nk\r\n", "set", "k", 256, "DEF"},
        {"LF line ends", "[set]\nk=1\nm=2\n", "set", "m", 256, "2"},
        {"no line end at the end", "[set]\r\nk=42", "set", "k", 256, "42"},
        {"cut to size - 1", "[set]\r\nk=val1\r\n", "set", "k", 4, "val"},
        {"cut before a double-byte character", "[set]\r\nk=a\x82\xA0\r\n", "set", "k", 3, "a"},
        {"Shift-JIS section", "[" HENSUU "]\r\nk=v\r\n", HENSUU, "k", 256, "v"},
        {"second byte is no letter", "[set]\r\n\x83\x61=1\r\n", "set", "\x83\x41", 256, "DEF"},
        {"NUL ends a value", std::string("[set]\r\nk=a\0b\r\n", 13), "set", "k", 256, "a"},
    };
    for (const ReadCase& c : cases) {
        std::filesystem::remove(path);
        if (c.file) write_file(path, *c.file);
        EXPECT_EQ(read(c.section, c.key, "DEF", c.size), c.expected) << c.what;
    }
}

TEST_F(ProfileTest, NulInsideTheFileHidesNothingAfterIt) {
    write_file(path, std::string("[set]\r\nx=\0\0\r\n\0junk\r\nk=2\r\n", 24));
    EXPECT_EQ(read("set", "k"), "2");
}

TEST_F(ProfileTest, DefaultLosesTrailingSpacesOnly) {
    EXPECT_EQ(read("set", "k", "  ab  "), "  ab");
    EXPECT_EQ(read("set", "k", nullptr), "");
    EXPECT_EQ(read("set", "k", "abcdef", 4), "abc");
}

struct Write {
    const char *section, *key, *value;
};

struct WriteCase {
    const char* what;
    const char* before;  // null: no file
    std::vector<Write> writes;
    const char* after;
};

TEST_F(ProfileTest, WritesAsWindowsDoes) {
    const WriteCase cases[] = {
        {"new file", nullptr, {{"set", "mode", "1"}}, "[set]\r\nmode=1\r\n"},
        {"replaced in place, spelling kept",
         "[SET]\r\nMode=1\r\nx=2\r\n",
         {{"set", "mode", "0"}},
         "[SET]\r\nMode=0\r\nx=2\r\n"},
        {"new key after the last key of its section",
         "[set]\r\na=1\r\n\r\n;note\r\n[other]\r\nb=2\r\n",
         {{"set", "k", "v"}},
         "[set]\r\na=1\r\nk=v\r\n\r\n;note\r\n[other]\r\nb=2\r\n"},
        {"section without keys", "[set]\r\n;note\r\n", {{"set", "k", "v"}}, "[set]\r\nk=v\r\n;note\r\n"},
        {"new section at the end",
         "[other]\r\nb=2\r\n",
         {{"set", "k", "v"}},
         "[other]\r\nb=2\r\n[set]\r\nk=v\r\n"},
        {"no line end at the end, new key", "[set]\r\na=1", {{"set", "k", "v"}}, "[set]\r\na=1\r\nk=v\r\n"},
        {"no line end at the end, new section",
         "[o]\r\nb=2",
         {{"set", "k", "v"}},
         "[o]\r\nb=2\r\n[set]\r\nk=v\r\n"},
        {"foreign lines byte for byte",
         "junk line\n[set]\n a = 1 \n;x=y\n\n[" HENSUU "]\nk=v\n",
         {{"set", "a", "2"}, {HENSUU, "n", "w"}},
         "junk line\n[set]\na=2\n;x=y\n\n[" HENSUU "]\nk=v\nn=w\r\n"},
        {"first of duplicate sections",
         "[set]\r\na=1\r\n[o]\r\n[set]\r\nb=2\r\n",
         {{"set", "b", "3"}},
         "[set]\r\na=1\r\nb=3\r\n[o]\r\n[set]\r\nb=2\r\n"},
        {"caller's names trimmed", nullptr, {{" set ", " k ", "v"}}, "[set]\r\nk=v\r\n"},
        {"value as given", nullptr, {{"set", "k", " x "}}, "[set]\r\nk= x \r\n"},
        {"line break in a value cannot add a key",
         nullptr,
         {{"set", "k", "a\r\nmode=9"}},
         "[set]\r\nk=a\r\n"},
        {"a series of settings",
         nullptr,
         {{"set", "timerand", "0"}, {"set", "timeend", "20"}, {"set", "timerand", "1"}},
         "[set]\r\ntimerand=1\r\ntimeend=20\r\n"},
    };
    for (const WriteCase& c : cases) {
        std::filesystem::remove(path);
        if (c.before) write_file(path, c.before);
        for (const Write& w : c.writes) EXPECT_TRUE(write(w.section, w.key, w.value)) << c.what;
        EXPECT_EQ(read_whole_file(path), c.after) << c.what;
    }
}

TEST_F(ProfileTest, WrittenValuesReadBackAndOutsideChangesAreSeen) {
    ASSERT_TRUE(write(HENSUU, "\x96\xBC", "\x92\x6C"));  // 変数: 名=値
    EXPECT_EQ(read(HENSUU, "\x96\xBC"), "\x92\x6C");
    write_file(path, "[set]\r\nmode=7\r\n");  // someone else rewrites the file
    EXPECT_EQ(read("set", "mode"), "7");
    EXPECT_EQ(read(HENSUU, "\x96\xBC"), "DEF");
}

TEST_F(ProfileTest, BareNameLivesInTheConfigFolder) {
    EXPECT_EQ(linux_profile_path("mirabo.ini"), path);
    ASSERT_TRUE(write("set", "k", "v"));  // creates mirabo/ on demand
    EXPECT_EQ(read_whole_file(path), "[set]\r\nk=v\r\n");

    TempDir home;
    std::string saved_home = getenv("HOME") ? getenv("HOME") : "";
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", home.path.c_str(), 1);
    EXPECT_EQ(linux_profile_path("mirabo.ini"), home / ".config/mirabo/mirabo.ini");
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);  // only an absolute folder counts
    EXPECT_EQ(linux_profile_path("mirabo.ini"), home / ".config/mirabo/mirabo.ini");
    setenv("HOME", saved_home.c_str(), 1);
}

TEST_F(ProfileTest, NameWithFolderIsUsedAsGiven) {
    std::string core = with_backslashes(config.path.string() + "/\x95\x5C.ini");  // 表.ini: 0x5C second byte
    EXPECT_EQ(linux_profile_path(core.c_str()), config / "表.ini");
    ASSERT_TRUE(linux_profile_write("set", "k", "v", core.c_str()));
    EXPECT_EQ(read_whole_file(config / "表.ini"), "[set]\r\nk=v\r\n");
    EXPECT_EQ(linux_profile_path("\x83\x5C.ini"), config / "mirabo/ソ.ini");  // ソ: a bare name
}

// Files a careless reader would crash on, hang on or destroy: each is read without harm, and a
// write either works keeping every old byte or fails leaving the file as it was.
TEST_F(ProfileTest, SurvivesHostileFiles) {
    uint32_t state = 1;
    std::string garbage(10 << 20, 0);
    for (char& ch : garbage) ch = (char)((state = state * 214013 + 2531011) >> 16);
    std::string long_line = "[set]\r\nk=" + std::string(100000, 'x') + "\r\nm=2\r\n";
    std::string with_nul = std::string("[set]\r\nx=a\0b\r\n", 13);

    struct Case {
        const char* what;
        std::string content;
        const char* key;
        const char* read_back;
    } cases[] = {
        {"10 MB of garbage", garbage, "mode", "DEF"},
        {"100 KB line", long_line, "m", "2"},
        {"NUL bytes", with_nul, "x", "a"},
    };
    for (const Case& c : cases) {
        write_file(path, c.content);
        EXPECT_EQ(read("set", c.key), c.read_back) << c.what;
        ASSERT_TRUE(write("set", "new", "1")) << c.what;
        EXPECT_EQ(read("set", "new"), "1") << c.what;
        std::string after = read_whole_file(path);
        EXPECT_GT(after.size(), c.content.size()) << c.what;
        EXPECT_EQ(after.substr(0, c.content.size()), c.content) << c.what;  // the new key came last
    }
    EXPECT_EQ(read("set", "k", "DEF", 256), "DEF");  // the long line belonged to an earlier file
    write_file(path, long_line);
    EXPECT_EQ(read("set", "k"), std::string(255, 'x'));
}

TEST_F(ProfileTest, RefusesWhatIsNoPlainFile) {
    std::filesystem::create_directories(path);  // a folder where the file should be
    EXPECT_EQ(read("set", "mode"), "DEF");
    EXPECT_FALSE(write("set", "mode", "1"));
    EXPECT_TRUE(std::filesystem::is_directory(path));
    std::filesystem::remove(path);

    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);  // reading a pipe must not wait for a writer
    EXPECT_EQ(read("set", "mode"), "DEF");
    EXPECT_FALSE(write("set", "mode", "1"));
    std::filesystem::remove(path);

    write_file(path, "[set]\r\nmode=1\r\n");
    ASSERT_EQ(truncate(path.c_str(), 40 << 20), 0);  // over the size limit: left alone, not rewritten
    EXPECT_EQ(read("set", "mode"), "DEF");
    EXPECT_FALSE(write("set", "mode", "0"));
    EXPECT_EQ(std::filesystem::file_size(path), 40u << 20);
}

// Runs body in a child process as a user without privileges: as nobody, when the test runs as root
// (as CI does), with the test's folder handed over to that user. Root may write any file, so a
// protection the user set would go unseen otherwise.
void as_unprivileged_user(const std::filesystem::path& folder, const std::function<void()>& body) {
    constexpr uid_t NOBODY = 65534;
    if (geteuid() == 0) {
        lchown(folder.c_str(), NOBODY, NOBODY);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            lchown(entry.path().c_str(), NOBODY, NOBODY);
    }
    std::fflush(stdout);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0))
            _exit(2);
        body();
        std::fflush(stdout);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the unprivileged part failed: " << status;
}

bool is_link(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// What the user set up by hand stays as they left it: a file they made read-only or cannot read is
// never replaced (the write fails, so the program can say so); a settings file that is a symbolic
// link stays a link, and the file it points to takes the change, also when it does not exist yet.
TEST_F(ProfileTest, FilesTheUserProtectedOrLinkedStayAsTheyLeftThem) {
    std::filesystem::create_directories(config / "mirabo");
    as_unprivileged_user(config.path, [&] {
        const std::string kept = "[other]\r\nkeep=1\r\n";
        write_file(path, kept);
        chmod(path.c_str(), 0444);
        EXPECT_EQ(read("other", "keep"), "1");
        EXPECT_FALSE(write("set", "mode", "1")) << "read-only file";
        EXPECT_EQ(read_whole_file(path), kept);
        struct stat st;
        EXPECT_TRUE(stat(path.c_str(), &st) == 0 && (st.st_mode & 0777) == 0444);

        chmod(path.c_str(), 0);
        EXPECT_EQ(read("other", "keep"), "DEF");
        EXPECT_FALSE(write("set", "mode", "1")) << "unreadable file: rewriting would lose the other section";
        chmod(path.c_str(), 0600);
        EXPECT_EQ(read_whole_file(path), kept);
        std::filesystem::remove(path);

        std::string elsewhere = config / "kept/real.ini";
        write_file(elsewhere, kept);
        ASSERT_EQ(symlink("../kept/real.ini", path.c_str()), 0);
        EXPECT_TRUE(write("set", "mode", "1")) << "link to a file";
        EXPECT_TRUE(is_link(path));
        EXPECT_EQ(read_whole_file(elsewhere), kept + "[set]\r\nmode=1\r\n");
        EXPECT_EQ(read("set", "mode"), "1");
        std::filesystem::remove(path);

        ASSERT_EQ(symlink("later.ini", path.c_str()), 0);
        EXPECT_EQ(read("set", "mode"), "DEF");
        EXPECT_TRUE(write("set", "mode", "2")) << "link to a file not made yet";
        EXPECT_TRUE(is_link(path));
        EXPECT_EQ(read_whole_file(config / "mirabo/later.ini"), "[set]\r\nmode=2\r\n");
        std::filesystem::remove(path);

        ASSERT_EQ(symlink("mirabo.ini", path.c_str()), 0);
        EXPECT_FALSE(write("set", "mode", "3")) << "link to itself";
        EXPECT_TRUE(is_link(path));
    });
}

// One writer stalls while it holds the turn (a slow disk flush, a copy paused in a debugger or by
// Ctrl+Z), longer than a writer was once willing to wait; another changes a different key meanwhile.
// The second waits for its turn and then changes the file as the first left it: both keys stay.
std::promise<void> stalled_writer_inside;
std::thread::id stalled_writer;

bool stall_one_writer(const std::string&) {
    if (std::this_thread::get_id() == stalled_writer) {
        stalled_writer_inside.set_value();
        std::this_thread::sleep_for(std::chrono::seconds(3));
    }
    return true;
}

TEST_F(ProfileTest, WriterWaitsForAStalledWriterHoweverLong) {
    ASSERT_TRUE(write("set", "mode", "1"));
    stalled_writer_inside = {};
    ini_before_replace = stall_one_writer;
    std::thread first([this] {
        stalled_writer = std::this_thread::get_id();
        EXPECT_TRUE(write("set", "first", "1"));
    });
    stalled_writer_inside.get_future().wait();
    std::thread second([this] { EXPECT_TRUE(write("set", "second", "2")); });
    first.join();
    second.join();
    stalled_writer = std::thread::id();
    EXPECT_EQ(read_whole_file(path), "[set]\r\nmode=1\r\nfirst=1\r\nsecond=2\r\n");
}

// A crash just before the new file takes the old one's place: the old file is whole, the new one
// was whole too, and nothing half-written is left in the folder.
TEST_F(ProfileTest, FaultBeforeRenameLeavesOldFileWhole) {
    const std::string old_text = "[set]\r\nmode=1\r\n;keep me\r\n[other]\r\nx=y\r\n";
    write_file(path, old_text);
    static std::string temporary_text;
    ini_before_replace = [](const std::string& temporary) {
        temporary_text = read_whole_file(temporary);
        return false;
    };
    EXPECT_FALSE(write("set", "mode", "0"));
    EXPECT_EQ(read_whole_file(path), old_text);
    EXPECT_EQ(temporary_text, "[set]\r\nmode=0\r\n;keep me\r\n[other]\r\nx=y\r\n");
    int files = 0;
    for (auto& entry : std::filesystem::directory_iterator(config / "mirabo")) files += entry.exists();
    EXPECT_EQ(files, 1);

    ini_before_replace = nullptr;
    EXPECT_TRUE(write("set", "mode", "0"));
    EXPECT_EQ(read("set", "mode"), "0");
}

// A kill between the temporary file and the rename leaves the temporary file behind. The next write
// removes those that nobody writes any more (their lock is free), and nothing else in the folder.
TEST_F(ProfileTest, NextWriteRemovesOnlyDeadTemporaryFiles) {
    write_file(path, "[set]\r\nmode=1\r\n");
    const std::string dead = path + ".aB3xY9.tmp", live = path + ".Zq81Kp.tmp";
    const std::string kept[] = {
        path + ".backup",                         // the user's own
        path + ".aB3xY9",                         // not this program's ending
        path + ".aB3xY9.tmp.old",                 //
        config / "mirabo/other.ini.aB3xY9.tmp",   // another file's
        config / "mirabo/mirabo.ini.link00.tmp",  // a symbolic link: neither it nor its target goes
        config / "target",
    };
    for (const std::string& name : {dead, live, kept[0], kept[1], kept[2], kept[3], kept[5]})
        write_file(name, "x");
    ASSERT_EQ(symlink(kept[5].c_str(), kept[4].c_str()), 0);
    int held = open(live.c_str(), O_RDONLY | O_CLOEXEC);  // a writer still at work on it
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    EXPECT_TRUE(write("set", "mode", "0"));
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_TRUE(std::filesystem::exists(live));
    for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(name)) << name;

    close(held);
    EXPECT_TRUE(write("set", "mode", "1"));
    EXPECT_FALSE(std::filesystem::exists(live));
    EXPECT_EQ(read("set", "mode"), "1");
}

TEST_F(ProfileTest, WriteKeepsTheFileMode) {
    write_file(path, "[set]\r\n");
    chmod(path.c_str(), 0640);
    ASSERT_TRUE(write("set", "k", "v"));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

}  // namespace
