// test_install_folders.cpp: the program finds its data in whatever folder it is installed, and never
// in a folder whose name is the install folder's name mangled ('?' for what Shift-JIS cannot spell)
// or cut (to fit the core's path parts). Such decoy folders hold data of their own and are watched:
// nothing in them may be opened.
#include <sys/inotify.h>
#include <unistd.h>

#include <map>

#include "app/menu.h"
#include "app/settings.h"
#include "content/content.h"
#include "platform/linux/linux_text.h"
#include "test_engine_support.h"

namespace {

#define HELP_PAGE_NAME "はじめにお読みください.html"
constexpr const char* PRESET_PICTURES[] = {"start", "黒", "白", "タイル", "奥行き", "視野を広げる"};

// A program folder's data, each file marked as coming from this folder: the words and grammars name
// it, the pictures are all of its colour.
void write_program_data(const std::string& folder, const std::string& marker, Colour colour) {
    write_file(folder + "/mirabo.dat", marker + "{word list\r\n");
    write_file(folder + "/mirabobun.dat", "[main]\r\n" + marker + " default grammar\r\n");
    write_file(folder + "/表示データ/色.kiv", "[main]\r\n" + marker + " colours\r\n");
    write_file(folder + "/表示データ/tmp.kiv", "[main]\r\n" + marker + " tmp\r\n");
    write_file(folder + "/" HELP_PAGE_NAME, "<p>" + marker + "</p>");
    for (const char* name : PRESET_PICTURES)
        write_bmp(folder + "/" + name + ".bmp", 2, 2, [&](int, int) { return colour; });
}

// Every file opened in the watched folders, from inotify.
class OpenWatch {
   public:
    OpenWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~OpenWatch() { close(fd_); }
    void watch(const std::string& folder) {
        folders_[inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_ACCESS)] = folder;
    }
    // One line per open, empty when nothing was opened.
    std::string opened() {
        std::string names;
        alignas(inotify_event) char buffer[8192];
        for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;)
            for (char* p = buffer; p < buffer + n;) {
                auto* event = reinterpret_cast<inotify_event*>(p);
                names += folders_[event->wd] + "/" + (event->len ? event->name : "") + "\n";
                p += sizeof(inotify_event) + event->len;
            }
        return names;
    }

   private:
    int fd_;
    std::map<int, std::string> folders_;
};

struct FolderCase {
    const char* what;
    std::string name;     // the install folder under a temporary root
    std::string mangled;  // what the name became with '?' for each character Shift-JIS cannot spell
};

// The folder as a program that cut its folder part to 255 bytes (at a character boundary) would
// have named it; the folder itself when nothing needed cutting.
std::string cut_folder(const std::string& folder) {
    std::string core = utf8_to_cp932(folder + "/");
    if (core.size() < size_t(PATH_PART_SIZE)) return folder;
    char cut[PATH_PART_SIZE];
    copy_text(cut, sizeof cut, core.c_str());
    return cp932_to_utf8(cut);
}

struct CorePathCase {
    const char* what;
    std::string core_form;  // the executable's path spelled in Shift-JIS
    bool exact;             // that spelling names the executable
    std::string expected;
};

TEST(ProgramFolder, ReachesTheCoreWholeOrAsTheStandIn) {
    const std::string folder_250 = "\\" + std::string(248, 'a') + "\\";
    const CorePathCase cases[] = {
        {"exact and short", "\\opt\\mirabo\\mirabo", true, "\\opt\\mirabo\\mirabo"},
        {"a character replaced", "\\opt\\Zo?\\mirabo", false, "*:\\mirabo"},
        {"256 bytes", folder_250 + "mirabo", true, "*:\\mirabo"},
        {"255 bytes", folder_250 + "mirab", true, folder_250 + "mirab"},
    };
    for (const CorePathCase& c : cases) {
        char out[PATH_SIZE];
        EXPECT_EQ(program_path_for_core(out, sizeof out, c.core_form.c_str(), c.exact, "mirabo"),
                  int(c.expected.size()))
            << c.what;
        EXPECT_EQ(out, c.expected) << c.what;
    }
    EXPECT_STREQ(inside_program_folder_stand_in("*:\\\x95\x5C\\a.kiv"), "\x95\x5C\\a.kiv");
    EXPECT_EQ(inside_program_folder_stand_in("C:\\a.kiv"), nullptr);
    EXPECT_EQ(inside_program_folder_stand_in("*:a.kiv"), nullptr);
}

// The Linux backend turns the stand-in back into the folder the program runs from, and hands files
// chosen inside that folder to the core under the stand-in.
TEST(ProgramFolder, LinuxPathsGoThroughTheStandInBothWays) {
    HeadlessConfig config;
    config.program_dir = "/opt/Zoë";
    headless_reset(config);
    char out[PATH_SIZE];
    EXPECT_EQ(plat_module_path(out, sizeof out), 9);
    EXPECT_STREQ(out, "*:\\mirabo");
    EXPECT_EQ(native_path("*:\\\x95\x5C\x8E\xA6\\a.kiv"), "/opt/Zoë/表示/a.kiv");
    EXPECT_EQ(core_path("/opt/Zoë/表示/a.kiv"), "*:\\\x95\x5C\x8E\xA6\\a.kiv");
    EXPECT_EQ(core_path("/opt/Zoë2/a.kiv"), "\\opt\\Zo?2\\a.kiv");  // beside the folder, not in it
    EXPECT_EQ(core_path("/opt/Zoë"), "\\opt\\Zo?");

    // A stored path under the stand-in follows the program to its next folder; a folder the core can
    // hold is handed over as it is.
    config.program_dir = "/opt/mirabo";
    headless_reset(config);
    plat_module_path(out, sizeof out);
    EXPECT_STREQ(out, "\\opt\\mirabo\\mirabo");
    EXPECT_EQ(native_path("*:\\a.bmp"), "/opt/mirabo/a.bmp");
    EXPECT_EQ(core_path("/opt/mirabo/a.bmp"), "\\opt\\mirabo\\a.bmp");
    headless_reset();
}

class InstallFolders : public AppFixture {};

TEST_F(InstallFolders, DataIsReadFromTheInstallFolderAndNeverFromAMangledOrCutName) {
    const std::string long_latin = std::string(150, 'x') + "/" + std::string(150, 'y');
    std::string long_japanese;
    for (int part = 0; part < 3; ++part) {
        long_japanese += "/";
        for (int i = 0; i < 50; ++i) long_japanese += "あ";
    }
    const std::string long_unspellable = "é" + std::string(200, 'z') + "/" + std::string(100, 'w');
    const FolderCase cases[] = {
        {"ASCII", "mirabo", "mirabo"},
        {"Japanese", "ミラボ", "ミラボ"},
        {"accented Latin", "Téléchargements/Zoë", "T?l?chargements/Zo?"},
        {"Cyrillic that Shift-JIS spells", "Загрузки/мирабо", "Загрузки/мирабо"},
        {"Cyrillic that Shift-JIS cannot spell", "Мої програми", "Мо? програми"},
        {"emoji", "\U0001F600mirabo", "?mirabo"},
        {"spaces", "my programs/mirabo 1.0", "my programs/mirabo 1.0"},
        {"quotes", "it's \"here\"", "it's \"here\""},
        {"a leading '-'", "-mirabo/--help", "-mirabo/--help"},
        {"a backslash", "a\\b", "a/b"},
        {"300 bytes", long_latin, long_latin},
        {"300 bytes of Japanese", long_japanese.substr(1), long_japanese.substr(1)},
        {"long and unspellable", long_unspellable, "?" + long_unspellable.substr(2)},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir root;
        const std::string folder = root / c.name;
        write_program_data(folder, "real", make_colour(0, 128, 0));
        std::vector<std::string> decoys;
        for (const std::string& decoy : {root / c.mangled, cut_folder(root / c.mangled), cut_folder(folder)})
            if (decoy != folder && std::find(decoys.begin(), decoys.end(), decoy) == decoys.end())
                decoys.push_back(decoy);
        OpenWatch watch;
        for (const std::string& decoy : decoys) {
            write_program_data(decoy, "decoy", make_colour(255, 0, 0));
            watch.watch(decoy);
            watch.watch(decoy + "/表示データ");
        }

        headless.program_dir = folder;
        std::error_code ignored;
        std::filesystem::remove(settings_path(), ignored);
        start();
        EXPECT_STREQ(word_text(0), "real");
        EXPECT_STREQ(pick_alternative("[main]"), "real default grammar");
        EXPECT_EQ(headless_pixel(app.back_dc, 1, 1), make_colour(0, 128, 0));

        for (int id = CMD_PICTURE_FIRST_PRESET; id <= CMD_PICTURE_LAST_PRESET; ++id) {
            headless_command(id);
            EXPECT_EQ(headless_pixel(app.back_dc, 1, 1), make_colour(0, 128, 0)) << "picture " << id;
            EXPECT_EQ(native_path(app.file),
                      folder + "/" + PRESET_PICTURES[id - CMD_PICTURE_FIRST_PRESET] + ".bmp");
        }
        headless_command(CMD_COLOUR_NAMING);
        EXPECT_STREQ(pick_alternative("[main]"), "real colours");
        headless_script_open_file(nullptr);
        headless_command(CMD_SPEED_READING);
        EXPECT_STREQ(pick_alternative("[main]"), "real tmp");
        headless_command(CMD_HELP);
        ASSERT_EQ(headless_shell_requests().size(), 1u);
        EXPECT_EQ(native_path(headless_shell_requests()[0].c_str()), folder + "/" HELP_PAGE_NAME);

        // The next start reads the stored picture and grammar back from the same folder.
        release_program();
        start();
        EXPECT_EQ(headless_pixel(app.back_dc, 1, 1), make_colour(0, 128, 0));
        char stored[PATH_SIZE];
        plat_profile_read(SETTINGS_SECTION, "bunfilename", "", stored, sizeof stored, SETTINGS_FILE);
        EXPECT_EQ(native_path(stored), folder + "/表示データ/tmp.kiv");

        EXPECT_EQ(watch.opened(), "");
    }
}

}  // namespace
