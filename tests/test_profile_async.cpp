// test_profile_async.cpp: settings writes queued behind the program: reads see queued writes at once,
// a burst lands as one rewrite that keeps everything else in the file, stopping writes what is queued.
// LIMITATIONS: the worker is held inside its rewrite to make the queue's state known, never timed.
#include <atomic>
#include <future>
#include <string>

#include "platform/ini/ini_file.h"
#include "platform/linux/linux_profile.h"
#include "tests/fixture.h"

namespace {

#define HENSUU "\x95\xCF\x90\x94"  // 変数

// The first rewrite of held_path (none while it is empty) waits for release; every other rewrite goes
// through. Replacements are counted by file. held_path is set before the write that reaches the worker.
std::string held_path;
std::promise<void> held_entered, held_release;
std::atomic<int> replacements_of_held{0}, replacements_of_others{0};

bool hold_rewrite(const std::string& temporary) {
    if (held_path.empty() || temporary.rfind(held_path + ".", 0) != 0) return ++replacements_of_others, true;
    if (replacements_of_held++ == 0) {
        held_entered.set_value();
        held_release.get_future().wait();
    }
    return true;
}

class ProfileWriterTest : public ::testing::Test {
   protected:
    TempDir config;
    std::string path = config / "mirabo/mirabo.ini";
    std::string other_path = config / "mirabo/other.ini";

    void SetUp() override {
        setenv("XDG_CONFIG_HOME", config.path.c_str(), 1);
        held_path.clear();
        held_entered = {};
        held_release = {};
        replacements_of_held = replacements_of_others = 0;
        ini_before_replace = hold_rewrite;
        linux_profile_start_writer();
    }
    void TearDown() override {
        linux_profile_stop_writer();
        ini_before_replace = nullptr;
    }

    // Queues one write to mirabo.ini and waits until the worker is inside its rewrite, so that every
    // write after it stays queued until release().
    void hold_worker() {
        held_path = path;
        ASSERT_TRUE(linux_profile_write("hold", "k", "v", "mirabo.ini"));
        held_entered.get_future().wait();
    }
    void release() { held_release.set_value(); }

    static std::string read(const char* key, const char* file = "mirabo.ini") {
        char out[256];
        linux_profile_read(HENSUU, key, "NULL", out, sizeof out, file);
        return out;
    }
};

TEST_F(ProfileWriterTest, ReadRightAfterWriteSeesTheValue) {
    // The settings folder does not exist yet: the value is seen before any file is there.
    ASSERT_TRUE(linux_profile_write(HENSUU, "v", "a", "mirabo.ini"));
    EXPECT_EQ(read("v"), "a");
    ASSERT_TRUE(linux_profile_write(HENSUU, "v", "b", "mirabo.ini"));
    EXPECT_EQ(read("v"), "b");
    EXPECT_EQ(read("missing"), "NULL");
    linux_profile_flush();
    EXPECT_EQ(read_whole_file(path), "[" HENSUU "]\r\nv=b\r\n");
}

// Twenty keys over and over, some spelt in capitals: a key's spelling in the file is the first one
// written, whatever the queue does with later writes of it.
std::string burst_key(int i) { return (i % 7 == 3 ? "K" : "k") + std::to_string(i % 20); }

TEST_F(ProfileWriterTest, BurstLandsAsOneRewriteWithEveryLastValue) {
    const std::string foreign = "; kept\r\n[other]\r\nx=1\r\n[" HENSUU "]\r\nk0=old\r\n[tail]\r\ny=2\r\n";
    write_file(path, foreign);
    write_file(other_path, foreign);
    hold_worker();
    // The same writes in the same order, queued and (for the reference file) written one by one.
    std::string last[20];
    for (int i = 0; i < 200; ++i) {
        std::string key = burst_key(i), value = "value" + std::to_string(i);
        ASSERT_TRUE(linux_profile_write(HENSUU, key.c_str(), value.c_str(), "mirabo.ini"));
        last[i % 20] = value;
        EXPECT_EQ(read(key.c_str()), value);  // seen at once, while the worker is still held
    }
    release();
    linux_profile_flush();
    EXPECT_EQ(replacements_of_held, 2);  // the held write, then the whole burst at once

    linux_profile_stop_writer();
    ASSERT_TRUE(linux_profile_write("hold", "k", "v", "other.ini"));
    for (int i = 0; i < 200; ++i) {
        std::string key = burst_key(i), value = "value" + std::to_string(i);
        ASSERT_TRUE(linux_profile_write(HENSUU, key.c_str(), value.c_str(), "other.ini"));
    }
    EXPECT_EQ(read_whole_file(path), read_whole_file(other_path));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(read(("k" + std::to_string(i)).c_str()), last[i]);
    EXPECT_EQ(read_whole_file(path).rfind("; kept\r\n[other]\r\nx=1\r\n", 0), 0u);
    EXPECT_NE(read_whole_file(path).find("[tail]\r\ny=2\r\n"), std::string::npos);
}

TEST_F(ProfileWriterTest, QueuedWritesOverlayAFileChangedByOthers) {
    held_path = other_path;  // the worker waits inside the rewrite of other.ini
    ASSERT_TRUE(linux_profile_write("hold", "k", "v", "other.ini"));
    held_entered.get_future().wait();
    ASSERT_TRUE(linux_profile_write(HENSUU, "mine", "queued", "mirabo.ini"));
    ASSERT_TRUE(linux_profile_write(HENSUU, "both", "queued", "mirabo.ini"));
    // Another program changes the file meanwhile, including a key that is still queued here.
    write_file(path, "[" HENSUU "]\r\nboth=theirs\r\ntheirs=1\r\n");
    EXPECT_EQ(read("mine"), "queued");
    EXPECT_EQ(read("both"), "queued");
    EXPECT_EQ(read("theirs"), "1");
    release();
    linux_profile_flush();
    EXPECT_EQ(read_whole_file(path), "[" HENSUU "]\r\nboth=queued\r\ntheirs=1\r\nmine=queued\r\n");
}

TEST_F(ProfileWriterTest, StopWritesEverythingQueuedThenWritesAtOnceAgain) {
    hold_worker();
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(linux_profile_write(HENSUU, "n", std::to_string(i).c_str(), "mirabo.ini"));
    release();
    linux_profile_stop_writer();
    EXPECT_EQ(read_whole_file(path), "[hold]\r\nk=v\r\n[" HENSUU "]\r\nn=49\r\n");
    ASSERT_TRUE(linux_profile_write(HENSUU, "n", "after", "mirabo.ini"));
    EXPECT_EQ(read_whole_file(path), "[hold]\r\nk=v\r\n[" HENSUU "]\r\nn=after\r\n");
}

}  // namespace
