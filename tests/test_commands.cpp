// Every menu command: the exact settings-file writes in order, the state afterwards, the ticks it ran
// (one per ended item, plus the one after every command) and whether the check marks were reset.
#include <map>

#include "app/menu.h"
#include "app/random.h"
#include "app/settings.h"
#include "app/window.h"
#include "fixture.h"
#include "platform/ini/ini_file.h"
#include "platform/linux/linux_profile.h"
#include "platform/linux/linux_text.h"

namespace {

using Writes = std::vector<std::pair<std::string, std::string>>;

// Expected outcome of one command. writes holds ([set] key, value) pairs in the order they are
// written. fields maps a name known to field() to its value afterwards.
struct CommandCase {
    int id;
    Writes writes;
    int ticks;    // 1 after every command, plus one for each ended item
    bool synced;  // check marks set and the item count restarted
    std::map<std::string, int> fields;
};

// Maps a case's field name to a pointer to an AppState member, read from the global app. An
// unknown name makes map::at throw std::out_of_range, so a misspelt field stops the case instead
// of passing.
int field(const std::string& name) {
    static const std::map<std::string, int AppState::*> fields = {
        {"mode", &AppState::mode},
        {"mozi", &AppState::mozi},
        {"iro", &AppState::iro},
        {"iroset", &AppState::iroset},
        {"oto", &AppState::oto},
        {"mozidai", &AppState::mozidai},
        {"time", &AppState::time},
        {"timerand", &AppState::timerand},
        {"timeend", &AppState::timeend},
        {"star_mode", &AppState::star_mode},
        {"spiral_state", &AppState::spiral_state},
        {"maze_mode", &AppState::maze_mode},
        {"maze_cols", &AppState::maze_cols},
        {"maze_rows", &AppState::maze_rows},
        {"item_size", &AppState::item_size},
        {"segment_index", &AppState::segment_index},
    };
    return app.*fields.at(name);
}

class Commands : public AppFixture {
   protected:
    std::string core_dir;  // the program folder as the program spells it: '\' separators, trailing '\'

    // Built after the base SetUp so that expected paths can be written as core_dir followed by a
    // file name.
    void SetUp() override {
        AppFixture::SetUp();
        core_dir = with_backslashes(headless.program_dir + "/");
    }
    // Keeps only writes to section "set" from index first onward, dropping earlier commands and
    // other sections. Callers take headless_profile_writes().size() before the command.
    Writes set_writes_since(size_t first) {
        Writes out;
        const auto& all = headless_profile_writes();
        for (size_t i = first; i < all.size(); ++i)
            if (all[i].section == "set") out.emplace_back(all[i].key, all[i].value);
        return out;
    }
};

// For each case: start() fresh, set item_count to 99 so a restart of the count shows as a value
// below 99, note the write log position and the ticks, then issue one command. Examples: 311 to
// 315 write minutes while time holds 2400 times that (3 gives 7200, 30 gives 72000). 511 and 522
// give item_size 20 and 40 from the default base of 20. 2023 writes timeend 40000 before timerand
// 3. 700 to 702, 400 and 9999 write nothing and keep the count.
TEST_F(Commands, EachCommandWritesItsKeysInOrderAndChangesItsSettings) {
    // Picture paths are core_dir followed directly by a file name; grammar files sit one folder
    // below it.
    const std::string picture = core_dir;
    const std::string grammars = core_dir + "\x95\x5c\x8e\xa6\x83\x66\x81[\x83^\x5c";  // 表示データ\ .
    const CommandCase cases[] = {
        {2000, {{"timerand", "0"}, {"timeend", "32"}}, 1, true, {{"timerand", 0}, {"timeend", 32}}},
        {2003, {{"timerand", "0"}, {"timeend", "20"}}, 1, true, {{"timerand", 0}, {"timeend", 20}}},
        {2008, {{"timerand", "0"}, {"timeend", "3"}}, 1, true, {{"timeend", 3}}},
        {2010, {{"timerand", "0"}, {"timeend", "1"}}, 1, true, {{"timeend", 1}}},
        {2100, {{"timerand", "0"}, {"timeend", "40000"}}, 1, true, {{"timerand", 0}, {"timeend", 40000}}},
        {2020, {{"timerand", "1"}}, 2, true, {{"timerand", 1}}},
        {2021, {{"timerand", "2"}}, 2, true, {{"timerand", 2}}},
        {2023, {{"timeend", "40000"}, {"timerand", "3"}}, 2, true, {{"timerand", 3}}},
        {300, {{"iroset", "1"}}, 2, true, {{"iroset", 1}}},
        {301, {{"iro", "0"}, {"iroset", "0"}}, 2, true, {{"iro", 0}, {"iroset", 0}}},
        {305, {{"iro", "4"}, {"iroset", "0"}}, 2, true, {{"iro", 4}, {"iroset", 0}}},
        {308, {{"iro", "7"}, {"iroset", "0"}}, 2, true, {{"iro", 7}}},
        {310, {{"time", "0"}}, 1, true, {{"time", 0}}},
        {311, {{"time", "3"}}, 1, true, {{"time", 7200}}},
        {312, {{"time", "5"}}, 1, true, {{"time", 12000}}},
        {313, {{"time", "10"}}, 1, true, {{"time", 24000}}},
        {314, {{"time", "15"}}, 1, true, {{"time", 36000}}},
        {315, {{"time", "30"}}, 1, true, {{"time", 72000}}},
        {401, {{"mode", "0"}}, 1, true, {{"mode", 0}}},
        {402, {{"mode", "1"}}, 1, true, {{"mode", 1}}},
        {403, {{"mode", "2"}}, 1, true, {{"mode", 2}}},
        {404, {{"mode", "3"}}, 1, true, {{"mode", 3}}},
        {501, {{"mozi", "0"}}, 2, true, {{"mozi", 0}}},
        {502, {{"mozi", "1"}}, 2, true, {{"mozi", 1}}},
        {503, {{"mozi", "2"}}, 2, true, {{"mozi", 2}}},
        {505, {{"mozi", "4"}}, 2, true, {{"mozi", 4}}},
        {511, {{"mozidai", "1"}}, 2, true, {{"mozidai", 1}, {"item_size", 20}}},
        {522, {{"mozidai", "2"}}, 2, true, {{"mozidai", 2}, {"item_size", 40}}},
        {800, {{"oto", "0"}}, 1, true, {{"oto", 0}}},
        {801, {{"oto", "1"}}, 1, true, {{"oto", 1}}},
        {850, {{"star", "1"}}, 1, true, {{"star_mode", 1}}},
        {861, {{"kuru", "1"}}, 1, true, {{"spiral_state", 1}}},
        {862, {{"kuru", "1"}}, 1, true, {{"spiral_state", 2}}},
        {863, {{"kuru", "1"}}, 1, true, {{"spiral_state", 3}}},
        {864, {{"kuru", "1"}}, 1, true, {{"spiral_state", 4}}},
        {700, {}, 1, false, {{"star_mode", 0}, {"spiral_state", 0}, {"maze_mode", 0}}},
        {701, {}, 1, false, {{"maze_mode", 1}, {"maze_cols", 10}, {"maze_rows", 10}}},
        {702, {}, 1, false, {{"maze_mode", 1}, {"maze_cols", 20}, {"maze_rows", 20}}},
        {400, {}, 1, false, {}},
        {9999, {}, 1, false, {}},
        {601, {{"file", ""}}, 2, true, {}},
        {602, {{"file", picture + "start.bmp"}}, 2, true, {}},
        {603, {{"file", picture + "\x8d\x95.bmp"}}, 2, true, {}},               // 黒
        {604, {{"file", picture + "\x94\x92.bmp"}}, 2, true, {}},               // 白
        {605, {{"file", picture + "\x83^\x83\x43\x83\x8b.bmp"}}, 2, true, {}},  // タイル
        {606, {{"file", picture + "\x89\x9c\x8ds\x82\xab.bmp"}}, 2, true, {}},  // 奥行き
        {607,
         {{"file", picture + "\x8e\x8b\x96\xec\x82\xf0\x8dL\x82\xb0\x82\xe9.bmp"}},
         2,
         true,
         {}},  // 視野を広げる
        {309,
         {{"iroset", "1"},
          {"mozi", "0"},
          {"bunfilename", grammars + "\x90\x46.kiv"},
          {"mode", "1"}},  // 色.kiv
         2,
         true,
         {{"iroset", 1}, {"mozi", 3}, {"mode", 1}}},
        {504,
         {{"mozi", "0"}, {"bunfilename", grammars + "tmp.kiv"}, {"mode", "1"}},
         2,
         true,
         {{"mozi", 3}, {"mode", 1}}},
    };
    for (const CommandCase& c : cases) {
        start();
        app.item_count = 99;
        size_t first = headless_profile_writes().size();
        int ticks = app.tick_count;
        // A ticks value of 2 means one item ended inside the command, plus the tick that follows
        // every command.
        headless_command(c.id);
        EXPECT_EQ(set_writes_since(first), c.writes) << "command " << c.id;
        EXPECT_EQ(app.tick_count - ticks, c.ticks) << "command " << c.id;
        if (c.synced) {
            EXPECT_LT(app.item_count, 99) << "command " << c.id;
        } else {
            EXPECT_GE(app.item_count, 99) << "command " << c.id;
        }
        for (const auto& [name, value] : c.fields)
            EXPECT_EQ(field(name), value) << "command " << c.id << " " << name;
    }
}

// While mozi is 3, command 401 writes nothing and mode stays 1, yet the item count still restarts.
TEST_F(Commands, FourPointsAreRefusedWhileSentencesRun) {
    start();
    headless_command(504);
    ASSERT_EQ(app.mozi, 3);
    app.item_count = 99;
    size_t first = headless_profile_writes().size();
    headless_command(401);
    EXPECT_TRUE(set_writes_since(first).empty());
    EXPECT_EQ(app.mode, 1);
    EXPECT_LT(app.item_count, 99) << "the count restarts all the same";
}

// 2100 keeps the item shown, so it ages over three ticks. 2000 must not reset that age; only the
// command's own tick adds one.
TEST_F(Commands, DisplayTimeCommandsKeepTheAgeOfTheShownItem) {
    start();
    headless_run_ticks(1);   // the first item
    headless_command(2100);  // STOP: the item stays
    headless_run_ticks(3);
    int age = app.item_age;
    headless_command(2000);
    EXPECT_EQ(app.item_age, age + 1) << "only the command's own tick ages it";
}

// 2005 stores timeend 12. 2020 and 2021 write only timerand, so each restart reads the new
// timerand back with timeend still 12.
TEST_F(Commands, RandomModesKeepTheLastFixedTimeInTheFile) {
    start();
    headless_command(2005);  // 0.300秒: timeend 12
    headless_command(2020);
    EXPECT_EQ(app.timerand, 1);
    start();  // a restart
    EXPECT_EQ(app.timerand, 1);
    EXPECT_EQ(app.timeend, 12);
    headless_command(2021);
    start();
    EXPECT_EQ(app.timerand, 2);
    EXPECT_EQ(app.timeend, 12);
}

// Choosing the same interval again must reset ticks_since_reminder, leaving 1 from the command's
// tick after 100 ticks had built it up.
TEST_F(Commands, ReminderCommandsRestartTheCountEvenForTheSameInterval) {
    start();
    headless_command(311);
    headless_run_ticks(100);
    EXPECT_GE(app.ticks_since_reminder, 100);
    headless_command(311);
    EXPECT_EQ(app.ticks_since_reminder, 1) << "only the command's own tick counted since";
}

// item_size is derived from base_size each time, not doubled from its current value. 522 twice
// gives 2 times the base, and 511 returns it to the base.
TEST_F(Commands, LargeSizeTwiceIsStillTwiceTheBase) {
    start();
    headless_command(522);
    headless_command(522);
    EXPECT_EQ(app.item_size, 2 * app.base_size);
    headless_command(511);
    EXPECT_EQ(app.item_size, app.base_size);
}

// The file first holds mode 0. Both commands set mozi 3 in memory but write mozi 0 and mode 1, so
// a restart reads mozi 0 and mode 1.
TEST_F(Commands, SentenceKindsStartAgainAsCirclesAtRandomPlaces) {
    for (int id : {309, 504}) {
        write_settings("[set]\nmode=0\n");
        start();
        headless_command(id);
        EXPECT_EQ(app.mozi, 3);
        start();
        EXPECT_EQ(app.mozi, 0) << id;
        EXPECT_EQ(app.mode, 1) << id;
    }
}

// 309 asks for no file and sets iroset 1. A single colour (303) clears iroset but leaves mozi at
// 3.
TEST_F(Commands, ColourNamingTurnsOnColoursWithoutADialog) {
    start();
    headless_command(309);
    EXPECT_TRUE(headless_open_files().empty());
    EXPECT_EQ(app.iroset, 1);
    headless_command(303);
    EXPECT_EQ(app.iroset, 0);
    EXPECT_EQ(app.mozi, 3) << "a single colour keeps the sentence kind";
}

// 504 opens exactly one dialog, starting at tmp.kiv in the grammar folder. bunfilename takes that
// path, and the command's tick reaches segment 1.
TEST_F(Commands, SpeedReadingDialogOpensOnTheTmpGrammarAndACancelKeepsIt) {
    start();
    headless_command(504);
    ASSERT_EQ(headless_open_files().size(), 1u);
    const HeadlessOpenFile& dialog = headless_open_files()[0];
    // The filter holds embedded NULs, so the length is given: 16 + 1 for the first name, 5 + 1, 14
    // + 1 and 3 + 1 make 42. Building the string from the pointer alone would stop at the first
    // NUL.
    EXPECT_EQ(dialog.filter, std::string("kiv Files(*.kiv)\0*.kiv\0All Files(*.*)\0*.*\0", 42));
    EXPECT_EQ(dialog.title,
              "\x82j\x82h\x82u\x83t\x83@\x83\x43\x83\x8b\x82\xf0\x8aJ\x82\xad");  // ＫＩＶファイルを開く
    EXPECT_EQ(dialog.flags, 0x1804u);
    std::string tmp = core_dir + "\x95\x5c\x8e\xa6\x83\x66\x81[\x83^\x5ctmp.kiv";
    EXPECT_EQ(dialog.initial, tmp);
    EXPECT_EQ(std::string(app.bunfilename), tmp);
    EXPECT_EQ(app.segment_index, 1) << "the command's tick shows the first segment of a new sentence";
}

// A cancelled 601 leaves an empty file setting and a null bitmap; the next start() falls back to
// the default picture. After 604, the dialog starts at that picture, and cancelling loads it
// again.
TEST_F(Commands, PictureDialogStartsEmptyThenWithTheLastPicture) {
    start();
    headless_command(601);  // cancelled: tries the empty path
    ASSERT_EQ(headless_open_files().size(), 1u);
    EXPECT_EQ(headless_open_files()[0].initial, "");
    EXPECT_EQ(headless_open_files()[0].title,
              "\x83t\x83@\x83\x43\x83\x8b\x82\xf0\x8aJ\x82\xad");  // ファイルを開く
    EXPECT_EQ(app.background_bitmap, nullptr);
    start();
    EXPECT_NE(app.background_bitmap, nullptr) << "an empty file setting falls back to the default picture";
    headless_command(604);
    headless_command(601);
    EXPECT_EQ(headless_open_files().back().initial, core_dir + "\x94\x92.bmp");  // 白.bmp
    EXPECT_NE(app.background_bitmap, nullptr) << "cancelling after a picture loads the same picture again";
}

// With no pictures there is nothing to redraw. Leaving star mode with 700 clears star_mode but
// leaves the window pixel at (0,0) as it was.
TEST_F(Commands, BackWithoutAPictureRepaintsNothing) {
    TempDir empty_program_dir;
    headless.program_dir = empty_program_dir.path.string();
    start();
    headless_command(850);
    headless_run_ticks(3);
    uint32_t before = headless_window_pixel(0, 0);
    headless_command(700);
    EXPECT_EQ(app.star_mode, 0);
    EXPECT_EQ(headless_window_pixel(0, 0), before);
}

// Command 400 makes exactly one shell request, for the help page inside core_dir.
TEST_F(Commands, HelpOpensThePageBesideTheProgram) {
    start();
    headless_command(400);
    ASSERT_EQ(headless_shell_requests().size(), 1u);
    // はじめにお読みください.html
    EXPECT_EQ(
        headless_shell_requests()[0],
        core_dir +
            "\x82\xcd\x82\xb6\x82\xdf\x82\xc9\x82\xa8\x93\xc7\x82\xdd\x82\xad\x82\xbe\x82\xb3\x82\xa2.html");
}

// After any sequence of commands the settings file reloads to what the program held, except for what
// is never stored: the sentence kind, the random display times, and the colours drawn by "色々".
TEST_F(Commands, SettingsFileAlwaysReloadsToTheSettingsHeld) {
    const int ids[] = {300, 301, 304, 308, 309, 310, 313, 401,  402,  501,  502,  503,  504,  505,
                       511, 522, 602, 606, 700, 800, 801, 2000, 2004, 2010, 2020, 2021, 2023, 2100};
    // A fixed seed makes the 300 random steps the same on every run.
    start();
    seed_random(2024);
    for (int step = 0; step < 300; ++step) {
        // The modulo by the element count picks one of the listed ids; the next call adds 0 to 4
        // ticks.
        int id = ids[next_random() % (sizeof ids / sizeof ids[0])];
        headless_command(id);
        headless_run_ticks(next_random() % 5);
        static AppState held;  // too large for the stack
        held = app;
        // read_settings overwrites app from the file, so each field can be compared with the
        // snapshot.
        read_settings();
        EXPECT_EQ(app.mode, held.mode) << "after " << id;
        // mozi 3 is held only in memory; 309 and 504 write 0, so 3 reads back as 0.
        EXPECT_EQ(app.mozi, held.mozi == 3 ? 0 : held.mozi) << "after " << id;
        // Under iroset 1 the colour is drawn by the program and not stored, so iro is compared
        // only when iroset is 0.
        if (!held.iroset) {
            EXPECT_EQ(app.iro, held.iro) << "after " << id;
        }
        EXPECT_EQ(app.iroset, held.iroset) << "after " << id;
        EXPECT_EQ(app.oto, held.oto) << "after " << id;
        EXPECT_EQ(app.mozidai, held.mozidai) << "after " << id;
        EXPECT_EQ(app.time, held.time) << "after " << id;
        EXPECT_EQ(app.timerand, held.timerand) << "after " << id;
        // timeend keeps the last fixed time, so it is compared only when timerand is 0.
        if (held.timerand == 0) {
            EXPECT_EQ(app.timeend, held.timeend) << "after " << id;
        }
        // Restoring the snapshot makes the next command start from the state the program held, not
        // the reloaded one.
        app = held;
    }
}

// A choice that cannot be saved (a read-only folder, a full disk) still holds for this run, and the
// user is told once a run, in the program's Japanese, that it will not last and where the file is.
TEST_F(Commands, ChoicesThatCannotBeSavedAreToldOnceWithTheFilesPlace) {
    // First, 40 ticks with working writes show no box. Then ini_before_replace returning false
    // makes every write fail, yet 2003 and 303 still change timeend to 20 and iro to 2 for this
    // run. Exactly one box exists after the next tick, and a further failing 2000 with 80 ticks
    // adds none.
    write_settings("[set]\ntimeend=8\n");
    start();
    headless_run_ticks(40);
    EXPECT_TRUE(headless_message_boxes().empty()) << "nothing failed yet";
    ini_before_replace = [](const std::string&) { return false; };  // every write fails
    headless_command(2003);                                         // 0.500秒
    headless_command(303);                                          // 黄
    EXPECT_EQ(app.timeend, 20);
    EXPECT_EQ(app.iro, 2);
    headless_run_ticks(1);
    ASSERT_EQ(headless_message_boxes().size(), 1u);
    const HeadlessMessageBox& box = headless_message_boxes()[0];
    // "設定を保存できません。"
    EXPECT_EQ(
        box.text.rfind(
            "\x90\xdd\x92\xe8\x82\xf0\x95\xdb\x91\xb6\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81\x42", 0),
        0u);
    // The path is converted to CP932 before searching, and it must follow a line break.
    EXPECT_NE(box.text.find("\n" + utf8_to_cp932(settings_path())), std::string::npos) << box.text;
    EXPECT_EQ(box.caption, "\x83~\x83\x89\x83{");  // ミラボ
    EXPECT_EQ(box.type, BOX_OK);
    headless_command(2000);
    headless_run_ticks(80);
    EXPECT_EQ(headless_message_boxes().size(), 1u) << "once a run";

    // Clearing the hook lets writes succeed again. The restart reads timeend 8, showing the failed
    // choices were never stored, and 40 ticks show no box.
    ini_before_replace = nullptr;
    start();  // the next run: the choices were not kept, and nothing failed in this run yet
    EXPECT_EQ(app.timeend, 8);
    headless_run_ticks(40);
    EXPECT_TRUE(headless_message_boxes().empty());
}

}  // namespace
