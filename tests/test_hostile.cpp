// test_hostile.cpp: the whole program against files that users edit or download and that may hold
// anything: huge, random, endless, cut or misnamed word lists, grammars, pictures, settings and paths.
// Each step must end (a hang detector ends the test program after a generous bound), stay within a
// memory bound, and leave the program going on with its fallback: the previous grammar, the defaults,
// the default picture or a black background. Also the settings-file writes that fuzzing showed
// breaking their own or other lines.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <future>
#include <thread>

#include "content/content.h"
#include "tests/heap_use.h"
#include "tests/test_engine_support.h"

namespace {

constexpr int HANG_BOUND_SECONDS = 20;
constexpr size_t MEMORY_BOUND_MB = 256;
constexpr int64_t TWO_GB = int64_t(2) << 30;

// Runs a step of the program on a thread of its own while this thread watches it. A step that has
// not ended within the bound is a hang that nothing can stop, so the test program ends there with a
// message. The heap in use, sampled every millisecond, may not grow by more than its bound either: a
// huge block is filled for far longer than that.
void guarded(const std::string& what, const std::function<void()>& step) {
    const size_t heap_before = heap_in_use();
    size_t heap_peak = heap_before;
    std::packaged_task<void()> task(step);
    std::future<void> done = task.get_future();
    std::thread runner(std::move(task));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(HANG_BOUND_SECONDS);
    while (done.wait_for(std::chrono::milliseconds(1)) == std::future_status::timeout) {
        heap_peak = std::max(heap_peak, heap_in_use());
        if (std::chrono::steady_clock::now() < deadline) continue;
        std::fprintf(stderr, "%s: still running after %d s, taken for a hang\n", what.c_str(),
                     HANG_BOUND_SECONDS);
        std::fflush(stderr);
        std::_Exit(1);
    }
    runner.join();
    done.get();
    heap_peak = std::max(heap_peak, heap_in_use());
    EXPECT_LE((heap_peak - heap_before) >> 20, MEMORY_BOUND_MB) << what << ": the heap grew too much";
}

// Removes what stands at path first: a link to a shipped file must not be written through.
void make_sparse(const std::string& path, int64_t size) {
    std::filesystem::remove(path);
    write_file(path, "");
    ASSERT_EQ(truncate(path.c_str(), size), 0) << path;
}

// Bytes from the program's own generator formula, so every run sees the same "random" file.
std::string random_bytes(size_t size, uint32_t seed) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = char((seed = seed * 214013 + 2531011) >> 16);
    return bytes;
}

std::string setting(const char* section, const char* key) {
    char value[TEXT_BYTES];
    plat_profile_read(section, key, "(none)", value, sizeof value, "mirabo.ini");
    return value;
}

// The program in a folder of its own: the shipped files linked in, so that a test can put a hostile
// file in place of one of them without touching the shipped data.
class Hostile : public AppFixture {
   protected:
    TempDir program;
    TempDir files;  // hostile files that the user picks in a dialog

    void SetUp() override {
        AppFixture::SetUp();
        for (const auto& entry : std::filesystem::directory_iterator(shipped_data_dir()))
            std::filesystem::create_symlink(entry.path(), program.path / entry.path().filename());
        headless.program_dir = program.path.string();
    }
    void replace_beside_program(const std::string& name, const std::string& bytes) {
        std::filesystem::remove(program / name);  // the link, never the shipped file behind it
        write_file(program / name, bytes);
    }
    void start_guarded(const std::string& what) {
        guarded(what + ": start-up", [&] { start(); });
    }
    // Speed reading with the grammar the dialog returns (null: cancelled, the proposed tmp.kiv).
    void read_grammar(const std::string& what, const char* core_path) {
        headless_script_open_file(core_path);
        guarded(what + ": choosing the grammar", [] { headless_command(504); });
    }
    // Items at the shortest display time; the count shows that the exercise went on.
    void run_items(const std::string& what, int ticks) {
        guarded(what + ": display time", [] { headless_command(2010); });
        guarded(what + ": items", [&] { headless_run_ticks(ticks); });
        EXPECT_GT(app.item_count, ticks / 10) << what << ": the exercise stopped";
    }
};

TEST_F(Hostile, HugeSparseFilesAreRefusedWithoutBeingRead) {
    {
        SCOPED_TRACE("word list");
        make_sparse(program / "mirabo.dat", TWO_GB);
        start_guarded("2 GB word list");
        EXPECT_EQ(app.word_count, 0);
        guarded("idioms from an empty list", [] { headless_command(503); });
        run_items("idioms from an empty list", 200);
    }
    {
        SCOPED_TRACE("default grammar, then a chosen one");
        std::filesystem::remove(program / "mirabo.dat");
        make_sparse(program / "mirabobun.dat", TWO_GB);
        start_guarded("2 GB default grammar");
        EXPECT_EQ(app.rule_count, 0);
        read_grammar("proposed grammar", nullptr);
        uint32_t proposed_size = app.grammar_size;
        EXPECT_GT(app.rule_count, 0);
        make_sparse(files / "huge.kiv", TWO_GB);
        read_grammar("2 GB grammar", with_backslashes(files / "huge.kiv").c_str());
        EXPECT_EQ(app.grammar_size, proposed_size) << "the grammar in use stays";
        run_items("sentences after a refused grammar", 400);
    }
    {
        SCOPED_TRACE("default picture");
        make_sparse(program / "奥行き.bmp", TWO_GB);
        start_guarded("2 GB default picture");
        EXPECT_EQ(app.background_bitmap, nullptr);
        EXPECT_EQ(headless_pixel(app.back_dc, 100, 100), 0u) << "a black background";
    }
    {
        SCOPED_TRACE("settings file");
        make_sparse(settings_path(), TWO_GB);
        start_guarded("2 GB settings file");
        EXPECT_EQ(app.mozi, 4);
        EXPECT_EQ(app.timeend, 32);
        guarded("a setting command", [] { headless_command(2003); });
        EXPECT_EQ(app.timeend, 20) << "the choice still takes effect";
        EXPECT_EQ(std::filesystem::file_size(settings_path()), uint64_t(TWO_GB)) << "the file is left alone";
    }
}

TEST_F(Hostile, RandomBytesAsWordListShowOnlyWhatFitsTheTable) {
    std::string bytes = random_bytes(1 << 20, 7);
    for (size_t at = 100; at < bytes.size(); at += 97) bytes.replace(at, 2, "\r\n");  // many short lines
    for (char& c : bytes)
        if (c == 0) c = 'x';  // a NUL would end the list early
    replace_beside_program("mirabo.dat", bytes);
    start_guarded("random word list");
    EXPECT_EQ(app.word_count, WORD_MAX);
    for (int row = 0; row < app.word_count; ++row) {
        ASSERT_LT(std::strlen(word_text(row)), size_t(WORD_BYTES)) << row;
        ASSERT_LT(std::strlen(word_note(row)), size_t(WORD_BYTES)) << row;
    }
    guarded("idioms", [] { headless_command(503); });
    run_items("idioms from random bytes", 600);
}

TEST_F(Hostile, GrammarsThatNeverEndOrSplitIntoTooManyPartsKeepTheItemsComing) {
    const struct {
        const char* what;
        std::string grammar;
    } cases[] = {
        {"rule that doubles itself", "[main]\r\n_[a]\r\n\r\n[a]\r\n_[a][a]\r\n"},
        {"two rules that call each other", "[main]\r\n_[a]/\r\n\r\n[a]\r\n_x[b]\r\n\r\n[b]\r\n_[a]y/\r\n"},
        {"assignment of itself", "[main]\r\n_[v=main][*v]/\r\n"},
        {"a header that is its own alternative", "[main]\r\n[main]\r\n_[main][main]\r\n"},
        {"100,000 slashes", "[main]\r\n" + std::string(100000, '/') + "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(files / "hostile.kiv", c.grammar);
        start_guarded(c.what);
        read_grammar(c.what, with_backslashes(files / "hostile.kiv").c_str());
        EXPECT_EQ(app.grammar_size, c.grammar.size()) << "the hostile grammar is in use";
        run_items(c.what, 2000);
        EXPECT_GE(app.segment_count, 1);
        EXPECT_LE(app.segment_count, SEGMENT_MAX);
    }
    EXPECT_EQ(app.segment_count, SEGMENT_MAX) << "100,000 slashes fill the segment table";
}

TEST_F(Hostile, PicturesWithImpossibleOrMissingPixels) {
    auto white = [](int, int) { return make_colour(255, 255, 255); };
    write_bmp(files / "huge.bmp", 1, 1, white);
    std::string huge = read_whole_file(files / "huge.bmp");
    for (int at : {18, 22}) huge[at] = char(0x60), huge[at + 1] = char(0xEA);  // 60000 x 60000
    write_file(files / "huge.bmp", huge);
    write_bmp(files / "cut.bmp", 64, 64, white);
    std::string whole = read_whole_file(files / "cut.bmp");
    write_file(files / "cut.bmp", whole.substr(0, 54 + whole.size() / 2));  // the top rows are missing

    {
        SCOPED_TRACE("60000 x 60000 in the settings");
        write_settings("[set]\nfile=" + with_backslashes(files / "huge.bmp") + "\n");
        start_guarded("60000 x 60000 picture");
        ASSERT_NE(app.background_bitmap, nullptr) << "the default picture instead";
        int width = 0, height = 0;
        plat_picture_size(app.background_bitmap, &width, &height);
        EXPECT_EQ(width, 1024);
    }
    {
        SCOPED_TRACE("60000 x 60000 as a preset");
        replace_beside_program("黒.bmp", huge);
        uint32_t before = headless_pixel(app.back_dc, 500, 300);
        guarded("preset 603", [] { headless_command(603); });
        EXPECT_EQ(app.background_bitmap, nullptr);
        EXPECT_EQ(headless_pixel(app.back_dc, 500, 300), before) << "the back buffer keeps the last picture";
        run_items("after a refused picture", 200);
    }
    {
        SCOPED_TRACE("cut picture in the settings");
        write_settings("[set]\nfile=" + with_backslashes(files / "cut.bmp") + "\n");
        start_guarded("cut picture");
        ASSERT_NE(app.background_bitmap, nullptr);
        EXPECT_EQ(headless_pixel(app.back_dc, 10, app.client_height - 10), 0xFFFFFFu) << "rows in the file";
        EXPECT_EQ(headless_pixel(app.back_dc, 10, 10), 0u) << "rows missing from the file are black";
    }
}

TEST_F(Hostile, SettingsFilesOfGarbageGiveDefaultsAndStillTakeNewChoices) {
    std::string lines_without_keys;  // each line alone once cost a search to the end of the file
    while (lines_without_keys.size() < (10u << 20)) lines_without_keys += "[no end\r\njust words\r\n";
    const struct {
        const char* what;
        std::string content;
        int timeend;  // as read at start-up
    } cases[] = {
        {"10 MB of random bytes", random_bytes(10 << 20, 11), 32},
        {"10 MB of lines without keys", lines_without_keys, 32},
        // The NULs hide the header [other], so timeend=5 still belongs to the first [set].
        {"NUL bytes",
         std::string("[set]\r\nmode=0\0\r\n\0\0[other]\r\ntimeend=5\r\n[set]\r\ntimeend=8\r\n", 56), 5},
        {"a 100 KB line", "[set]\r\nfile=" + std::string(100000, 'x') + "\r\ntimeend=8\r\n", 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(settings_path(), c.content);
        start_guarded(c.what);
        EXPECT_EQ(app.timeend, c.timeend);
        EXPECT_NE(app.background_bitmap, nullptr) << "the default picture";
        guarded(std::string(c.what) + ": a setting command", [] { headless_command(2003); });
        EXPECT_EQ(setting("set", "timeend"), "20");
        std::string after = read_whole_file(settings_path());
        EXPECT_GE(after.size(), c.content.size());
        if (c.content.size() > 1000) {
            EXPECT_EQ(after.substr(0, 1000), c.content.substr(0, 1000)) << "the rest stays";
        }
    }
}

TEST_F(Hostile, OverlongOrBrokenPathsFallBackToTheDefaults) {
    std::string double_byte;
    while (double_byte.size() < 10000) double_byte += "\x82\xA0";
    const std::string files_core = with_backslashes(files.path.string());
    const std::string pictures[] = {
        with_backslashes(program.path.string()) + "\\" + std::string(10000, 'a') + ".bmp",
        double_byte,
        "\x81",
        "\xFF\xFE\xFD.bmp",
        files_core + "\\\x81\\\x81.bmp",
        "\x81/..\x81\\",
    };
    for (const std::string& picture : pictures) {
        SCOPED_TRACE(picture.substr(0, 40));
        write_settings("[set]\nfile=" + picture + "\n");
        start_guarded("picture path");
        EXPECT_NE(app.background_bitmap, nullptr) << "the default picture";
        read_grammar("proposed grammar", nullptr);
        uint32_t proposed_size = app.grammar_size;
        read_grammar("grammar path", picture.c_str());
        EXPECT_EQ(app.grammar_size, proposed_size) << "the grammar in use stays";
        headless_script_open_file(picture.c_str());
        guarded("picture from the dialog", [] { headless_command(601); });
        EXPECT_EQ(app.background_bitmap, nullptr);
        run_items("after broken paths", 200);
    }

    // A program folder whose name is no UTF-8 cannot be written in the core's code page; the core
    // holds it under the stand-in, and everything beside the program is found by its bytes.
    std::filesystem::path odd = program.path / "\xFF\xFE";
    std::filesystem::create_directory(odd);
    for (const auto& entry : std::filesystem::directory_iterator(shipped_data_dir()))
        std::filesystem::create_symlink(entry.path(), odd / entry.path().filename());
    headless.program_dir = odd.string();
    start_guarded("program folder of bytes");
    EXPECT_GT(app.word_count, 0);
    EXPECT_NE(app.background_bitmap, nullptr);
    for (int id : {309, 503, 504, 602, 606})
        guarded("command " + std::to_string(id), [id] { headless_command(id); });
    run_items("in the folder of bytes", 400);
}

// Writes that once changed other values, or could not find their own line again and added it anew
// each time (the file then grew with every sentence).
TEST_F(Hostile, SettingsWritesFindTheirOwnLineAndLeaveOthersAlone) {
    const struct {
        const char* what;
        std::string before;
        const char *section, *key, *other_section, *other_key, *other_value;
    } cases[] = {
        {"lone CR at the end, new section", "[set]\r\nx=y\r", "\x95\xCF\x90\x94", "k", "set", "x", "y"},
        {"lone CR at the end, new key", "[set]\r\nx=y\r", "set", "k", "set", "x", "y"},
        {"key given with a tab before it", "[set]\r\nx=y\r\n", "set", "\tk", "set", "x", "y"},
        {"'=' as a second byte", "[set]\r\nx=y\r\n", "set", "\x81=", "set", "x", "y"},
        {"blank as a second byte", "[set]\r\nx=y\r\n", "set", "k\x82 ", "set", "x", "y"},
        {"']' as a second byte", "[\x83]]\r\nx=y\r\n", "\x83]", "k", "\x83]", "x", "y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(settings_path(), c.before);
        ASSERT_TRUE(plat_profile_write(c.section, c.key, "v", "mirabo.ini"));
        EXPECT_EQ(setting(c.section, c.key), "v");
        EXPECT_EQ(setting(c.other_section, c.other_key), c.other_value);
        std::string once = read_whole_file(settings_path());
        ASSERT_TRUE(plat_profile_write(c.section, c.key, "v", "mirabo.ini"));
        EXPECT_EQ(read_whole_file(settings_path()), once) << "the same write again changes nothing";
    }

    std::string lines_without_keys;
    while (lines_without_keys.size() < (10u << 20)) lines_without_keys += "[no end\r\njust words\r\n";
    write_file(settings_path(), lines_without_keys);
    guarded("10 MB of lines without keys", [] {
        EXPECT_EQ(setting("set", "mode"), "(none)");
        EXPECT_TRUE(plat_profile_write("set", "mode", "0", "mirabo.ini"));
        EXPECT_EQ(setting("set", "mode"), "0");
    });
}

TEST_F(Hostile, VariablesWithOddKeysAreStoredOnceHoweverOftenAssigned) {
    start();
    write_file(files / "odd.kiv", "[main]\r\n_[\tk=a][\x81=q=a][k\x82 =a]x\r\n\r\n[a]\r\nv\r\n");
    load_grammar(with_backslashes(files / "odd.kiv").c_str());
    for (int i = 0; i < 50; ++i) generate_sentence();
    EXPECT_STREQ(app.sentence, "x");
    std::string file = read_whole_file(settings_path());
    size_t section = file.find("[\x95\xCF\x90\x94]\r\n");
    ASSERT_NE(section, std::string::npos);
    EXPECT_EQ(file.substr(section), "[\x95\xCF\x90\x94]\r\nk=v\r\n\x81=q=v\r\nk\x82 =v\r\n");
    for (const char* key : {"k", "\x81=q", "k\x82 "}) EXPECT_EQ(setting("\x95\xCF\x90\x94", key), "v") << key;
}

}  // namespace
