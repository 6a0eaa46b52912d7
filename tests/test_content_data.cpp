// The shipped content files: every grammar loads, names only rules it defines and makes sentences
// whose segments fit the item's text; the word list is long, free of repeats, all four-character notes.
#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "content/content.h"
#include "fixture.h"
#include "platform/sjis.h"

namespace {

constexpr size_t SEGMENT_SHOWN_BYTES = 123;  // the item's text buffer, less two full-width spaces and the NUL
constexpr int SENTENCES_PER_GRAMMAR = 600;

// A settings folder in memory where the system has one: each stored variable rewrites the settings
// file durably, and thousands of sentences would otherwise wait on the disk.
struct MemorySettingsFolder {
    std::string path;
    MemorySettingsFolder() {
        char pattern[] = "/dev/shm/mirabo-test-XXXXXX";
        if (mkdtemp(pattern)) path = pattern, setenv("XDG_CONFIG_HOME", pattern, 1);
    }
    ~MemorySettingsFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

std::vector<std::filesystem::path> shipped_grammars() {
    std::vector<std::filesystem::path> files = {std::filesystem::path(shipped_data_dir()) / "mirabobun.dat"};
    std::filesystem::path folder =
        std::filesystem::path(shipped_data_dir()) / "表示データ";  // native UTF-8 name
    std::error_code missing;
    for (const auto& entry : std::filesystem::directory_iterator(folder, missing))
        if (entry.path().extension() == ".kiv") files.push_back(entry.path());
    std::sort(files.begin() + 1, files.end());
    return files;
}

int find_rule(const std::string& name) {
    for (int i = 0; i < app.rule_count; ++i)
        if (name == app.grammar_text + app.rule_names[i]) return i;
    return -1;
}

// Checks the placeholders of the loaded grammar; returns a description of each fault.
class GrammarCheck {
   public:
    std::vector<std::string> faults;
    std::set<std::string> assigned, referenced;

    void run() {
        for (int rule = 0; rule < app.rule_count; ++rule) {
            std::string name = app.grammar_text + app.rule_names[rule];
            for (int line = app.rule_first_line[rule]; line < app.grammar_line_count; ++line) {
                const char* text = app.grammar_text + app.grammar_lines[line];
                if (!text[0]) break;
                if (text[0] == '[')
                    faults.push_back(name + ": header " + text + " inside the list (empty line missing?)");
                else
                    check_line(name, text);
            }
        }
        for (const std::string& key : referenced)
            if (!assigned.count(key)) faults.push_back("variable " + key + " is read but never assigned");
    }

   private:
    void check_line(const std::string& rule, const char* text) {
        for (const char* p = text; *p;) {
            if (*p != '[') {
                p += is_lead_byte((unsigned char)*p) && p[1] ? 2 : 1;
                continue;
            }
            const char* q = p + 1;
            while (*q && *q != ']') q += is_lead_byte((unsigned char)*q) && q[1] ? 2 : 1;
            if (!*q) {
                faults.push_back(rule + ": '[' without ']' in " + text);
                return;
            }
            std::string placeholder(p, q + 1);
            if (placeholder.size() >= PLACEHOLDER_BYTES) faults.push_back(rule + ": placeholder too long");
            check_placeholder(rule, placeholder);
            p = q + 1;
        }
    }
    void check_placeholder(const std::string& rule, const std::string& placeholder) {
        size_t equals = std::string::npos;
        for (size_t i = 1; i < placeholder.size(); i += is_lead_byte((unsigned char)placeholder[i]) ? 2 : 1)
            if (placeholder[i] == '=') {
                equals = i;
                break;
            }
        if (equals != std::string::npos) {
            assigned.insert(placeholder.substr(1, equals - 1));
            check_placeholder(rule, "[" + placeholder.substr(equals + 1));
        } else if (placeholder[1] == '*') {
            referenced.insert(placeholder.substr(2, placeholder.size() - 3));
        } else {
            int found = find_rule(placeholder);
            if (found < 0)
                faults.push_back(rule + ": no rule " + placeholder);
            else if (!pick_alternative(placeholder.c_str()))
                faults.push_back(rule + ": rule " + placeholder + " has no alternatives");
        }
    }
};

using ShippedContent = AppFixture;

TEST_F(ShippedContent, EveryGrammarIsCompleteAndMakesSentencesThatFit) {
    TempDir copies;
    MemorySettingsFolder settings;
    std::vector<std::filesystem::path> grammars = shipped_grammars();
    ASSERT_GE(grammars.size(), 3u) << "mirabobun.dat, tmp.kiv and 色.kiv at least";
    for (const std::filesystem::path& file : grammars) {
        SCOPED_TRACE(file.filename().string());
        // Loaded from a plain copy, so that the check does not depend on the conversion of folder names.
        std::string bytes = read_whole_file(file.string());
        std::string copy = copies / "grammar.kiv";
        write_file(copy, bytes);
        reset_app_state();
        load_grammar(copy.c_str());
        ASSERT_FALSE(bytes.empty());
        ASSERT_EQ(app.grammar_size, bytes.size()) << "not loaded";
        ASSERT_NE(pick_alternative("[main]"), nullptr) << "no [main] with alternatives";

        GrammarCheck check;
        check.run();
        for (const std::string& fault : check.faults) ADD_FAILURE() << fault;

        size_t longest = 0;
        for (int n = 1; n <= SENTENCES_PER_GRAMMAR; ++n) {
            seed_random(uint32_t(n));
            generate_sentence();
            std::string sentence = app.sentence;
            ASSERT_FALSE(expansion_was_bounded()) << sentence;
            EXPECT_EQ(sentence.find("NULL"), std::string::npos)
                << "a variable read before it was set: " << sentence;
            split_sentence();
            for (int i = 0; i < app.segment_count; ++i) {
                size_t length = std::strlen(app.sentence + app.segments[i]);
                longest = std::max(longest, length);
                ASSERT_LE(length, SEGMENT_SHOWN_BYTES) << "segment " << i << " of " << sentence;
            }
        }
        EXPECT_GT(longest, 0u) << "every sentence is empty";
    }
}

TEST_F(ShippedContent, WordListHoldsEnoughDistinctFourCharacterNotes) {
    headless_reset(headless);
    load_word_list();
    EXPECT_GE(app.word_count, 500);

    std::string file = read_whole_file(shipped_data_dir() + "/mirabo.dat");
    int lines = 0;
    for (size_t at = 0; (at = file.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
    if (!file.empty() && file.size() >= 2 && file.compare(file.size() - 2, 2, "\r\n") != 0) ++lines;
    EXPECT_EQ(app.word_count, std::min(lines, WORD_MAX)) << "every line of the file is an entry";

    std::set<std::string> notes;
    for (int i = 0; i < app.word_count; ++i) {
        const unsigned char* note = reinterpret_cast<const unsigned char*>(app.word_note[i]);
        bool four_wide = std::strlen(app.word_note[i]) == 8;
        for (int c = 0; four_wide && c < 8; c += 2)
            four_wide =
                is_lead_byte(note[c]) && note[c + 1] >= 0x40 && note[c + 1] != 0x7F && note[c + 1] <= 0xFC;
        EXPECT_TRUE(four_wide) << "entry " << i << " (" << app.word_text[i] << ")";
        EXPECT_TRUE(notes.insert(app.word_note[i]).second) << "entry " << i << " repeats a note";
    }
}

}  // namespace
