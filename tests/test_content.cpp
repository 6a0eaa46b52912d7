// The word list, the grammar file and the sentence generator, through their entry points on the headless
// backend: small fixture files in a temporary program folder, variables in a temporary settings folder;
// then the shipped word list and grammars, checked as the program reads them.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "app/settings.h"
#include "content/content.h"
#include "fixture.h"
#include "platform/sjis.h"

namespace {

// Bytes of a literal, NULs included.
template <size_t N>
std::string raw(const char (&bytes)[N]) {
    // N - 1 drops only the literal's closing NUL, so NULs inside it are kept: raw("a\0b") is three
    // bytes, where building from a plain char pointer would stop after "a".
    return std::string(bytes, N - 1);
}

// Grammar text written with '\n' line ends, stored with CR LF as the files hold it.
std::string crlf(const std::string& text) {
    std::string out;
    // Each LF becomes CR LF and every other byte, a CR included, is copied as it is, so text that
    // already holds CR LF would come out with CR CR LF.
    for (char c : text) c == '\n' ? out += "\r\n" : out += c;
    return out;
}

// Each test gets its own program folder and settings folder, so word lists, grammars and stored
// variables never leak from one test into the next.
class Content : public AppFixture {
   protected:
    // Word lists and grammars are written here, and SetUp makes it the headless program folder.
    TempDir program;
    // Every stored variable rewrites the settings file durably, and the random and the shipped
    // grammars store thousands of them.
    TempDir memory{memory_folder()};

    void SetUp() override {
        AppFixture::SetUp();
        // The settings file checked through settings_path() and variable() lies under this folder,
        // at mirabo/mirabo.ini.
        setenv("XDG_CONFIG_HOME", memory.path.c_str(), 1);
        headless.program_dir = program.path.string();
        headless_reset(headless);
    }
    std::string settings_path() const { return memory / "mirabo/mirabo.ini"; }
    // The reset before loading clears the entries of the previous case; the check of the row after
    // the last entry relies on that.
    void load_words(const std::string& bytes) {
        write_file(program / "mirabo.dat", bytes);
        reset_app_state();
        load_word_list();
    }
    // The bytes are written unchanged, so callers pass CR LF line ends themselves or go through
    // sentence_from, which converts them.
    void use_grammar(const std::string& bytes, const std::string& name = "grammar.dat") {
        write_file(program / name, bytes);
        load_grammar((program / name).c_str());
    }
    // No seed is set here, so the draws continue from whatever random state the test left.
    std::string sentence_from(const std::string& grammar) {
        use_grammar(crlf(grammar));
        generate_sentence();
        return app.sentence;
    }
    // Every alternative that comes up in many draws.
    std::set<std::string> alternatives_of(const char* name) {
        // Draws that return null, for a missing rule or one without alternatives, add nothing, so
        // an empty set means the rule yields no alternative at all.
        std::set<std::string> seen;
        for (int draw = 0; draw < 300; ++draw)
            if (const char* line = pick_alternative(name)) seen.insert(line);
        return seen;
    }
    std::vector<std::string> segments_of(const std::string& text) {
        // The text must fit the sentence buffer. split_sentence leaves the segments as offsets
        // into app.sentence, and each one is read as a C string from its offset, so each must end
        // at a NUL.
        std::strcpy(app.sentence, text.c_str());
        split_sentence();
        std::vector<std::string> out;
        for (int i = 0; i < app.segment_count; ++i) out.push_back(app.sentence + app.segments[i]);
        return out;
    }
    std::string variable(const char* key) {
        // "NULL" is the default for a key that is not in the variables section, and the tests
        // compare against it to mean never stored.
        static char value[TEXT_BYTES];
        plat_profile_read(VARIABLES_SECTION, key, "NULL", value, sizeof value, SETTINGS_FILE);
        return value;
    }
};

// [SECTION] word list

std::string numbered_lines(int count) {
    std::string out;
    // Row i is "w<i>{n<i>" with CR LF, so row 2047 reads "w2047" and "n2047", the last row the cap
    // case expects.
    for (int i = 0; i < count; ++i) out += "w" + std::to_string(i) + "{n" + std::to_string(i) + "\r\n";
    return out;
}

std::string line_of_300_with_brace_at_10() {
    std::string line;
    // The bytes are a to z over and over, with '{' at index 10, so the text is the first 10 bytes
    // and the note the 245 bytes from index 11 up to the 256-byte parse limit.
    for (int i = 0; i < 300; ++i) line += i == 10 ? '{' : char('a' + i % 26);
    return line;
}

TEST_F(Content, WordListLinesSplitAtTheFirstBraceByte) {
    const std::string line300 = line_of_300_with_brace_at_10();
    struct Case {
        const char* name;
        std::string bytes;
        int count;
        int row;  // the row compared with text and note
        std::string text, note;
    } cases[] = {
        {"closing brace stays", "ab{cd}\r\n", 1, 0, "ab", "cd}"},
        {"no text", "{cd", 1, 0, "", "cd"},
        {"no brace", "ab", 1, 0, "ab", ""},
        {"further braces belong to the note", "a{b{c", 1, 0, "a", "b{c"},
        {"second byte of a character splits", "\x83\x7b\x83\x4e", 1, 0, "\x83", "\x83\x4e"},  // ボク
        {"only 256 bytes are parsed", line300 + "\r\n", 1, 0, line300.substr(0, 10), line300.substr(11, 245)},
        {"text without brace cut to 255", std::string(300, 't'), 1, 0, std::string(255, 't'), ""},
        {"brace beyond 256 bytes unseen", std::string(260, 't') + "{n", 1, 0, std::string(255, 't'), ""},
        {"LF line ends make one line", "ab{cd\nef{gh\n", 1, 0, "ab", "cd\nef{gh\n"},
        {"lone CR is a byte", "a{1\r2\r\n", 1, 0, "a", "1\r2"},
        {"at most 2048 entries", numbered_lines(3000), WORD_MAX, WORD_MAX - 1, "w2047", "n2047"},
        {"empty file", "", 0, 0, "", ""},
        {"empty first line", "\r\nab{cd\r\n", 0, 0, "", ""},
        {"empty line ends the list", "a{1\r\n\r\nb{2\r\n", 1, 0, "a", "1"},
        {"trailing CR LF adds none", "a{1\r\nb{2\r\n", 2, 1, "b", "2"},
        {"last line without CR LF", "a{1\r\nb{2", 2, 1, "b", "2"},
        {"NUL ends the list inside a line", raw("a{1\r\nb{2\0x\r\nc{3\r\n"), 2, 1, "b", "2"},
        {"line over 65,534 bytes is skipped past", std::string(70000, 'x') + "\r\nb{2", 2, 1, "b", "2"},
    };
    // Every case is loaded from scratch. The row at the count must read as empty in both text and
    // note, which shows that nothing is left past the last entry.
    for (const Case& c : cases) {
        load_words(c.bytes);
        EXPECT_EQ(app.word_count, c.count) << c.name;
        EXPECT_EQ(std::string(word_text(c.row)), c.text) << c.name;
        EXPECT_EQ(std::string(word_note(c.row)), c.note) << c.name;
        EXPECT_TRUE(word_text(c.count)[0] == 0 && word_note(c.count)[0] == 0) << c.name << ": row after";
    }
}

TEST_F(Content, MissingOrHugeWordListLeavesTheListEmpty) {
    // The program folder holds no mirabo.dat yet, so loading finds no file.
    reset_app_state();
    load_word_list();
    EXPECT_EQ(app.word_count, 0);

    // A 2 GB file (sparse: all zeros) is read only up to the cap, and its first NUL ends the list.
    std::string path = program / "mirabo.dat";
    write_file(path, "");
    // The shift is done on int64_t because 2 << 30 in a 32-bit int would overflow. truncate grows
    // the empty file to 2 GiB without writing any data.
    ASSERT_EQ(truncate(path.c_str(), int64_t(2) << 30), 0);
    char* image = nullptr;
    // The count read is capped at FILE_IMAGE_MAX_BYTES, and the caller frees the image.
    EXPECT_EQ(read_file_image(path.c_str(), &image), FILE_IMAGE_MAX_BYTES);
    std::free(image);
    // The capped image starts with a NUL, which ends the list before its first entry.
    load_word_list();
    EXPECT_EQ(app.word_count, 0);
}

TEST_F(Content, FileImageEndsInZeroBytes) {
    char* image = nullptr;
    // A file that cannot be opened gives -1.
    EXPECT_EQ(read_file_image((program / "none.dat").c_str(), &image), -1);
    write_file(program / "small.dat", "ab\r\n");
    ASSERT_EQ(read_file_image((program / "small.dat").c_str(), &image), 4);
    EXPECT_EQ(std::string(image, 4), "ab\r\n");
    int zeros = 0;
    while (zeros < IMAGE_PADDING && image[4 + zeros] == 0) ++zeros;
    EXPECT_EQ(zeros, IMAGE_PADDING);
    std::free(image);
}

TEST_F(Content, ReadLineStopsAtTheEndOfTheDataAndCutsOverlongLines) {
    std::string data = std::string(70000, 'x') + "\r\nab";
    // The image is built by hand, data followed by IMAGE_PADDING zeros, in the same shape that
    // read_file_image returns.
    std::vector<char> image(data.size() + IMAGE_PADDING, 0);
    std::memcpy(image.data(), data.data(), data.size());
    static char line[LINE_BYTES];
    const char* cursor = image.data();

    // An overlong line is cut: the result is LINE_MAX_LENGTH, the first LINE_MAX_LENGTH bytes are
    // kept, and a NUL follows them.
    EXPECT_EQ(read_line(&cursor, line), LINE_MAX_LENGTH);
    EXPECT_EQ(line[LINE_MAX_LENGTH - 1], 'x');
    EXPECT_EQ(line[LINE_MAX_LENGTH], 0);
    EXPECT_EQ(line[LINE_MAX_LENGTH + 1], 0);
    // 70,000 bytes plus the CR LF give 70,002, so the cursor lands at the start of "ab".
    EXPECT_EQ(cursor, image.data() + 70002) << "the rest of the long line is skipped";

    // The last line has no CR LF: the end of the data is reported, and the line still holds its bytes.
    EXPECT_EQ(read_line(&cursor, line), -1);
    EXPECT_STREQ(line, "ab");
    const char* end = cursor;
    EXPECT_EQ(*end, 0);
    // At the terminating NUL every further call returns -1, clears the line and leaves the cursor
    // where it is, so a loop that runs until -1 cannot walk past the data.
    EXPECT_EQ(read_line(&cursor, line), -1);
    EXPECT_STREQ(line, "");
    EXPECT_EQ(cursor, end);
}

// [SECTION] grammar file

TEST_F(Content, GrammarFilesAreCutIntoLinesAndRules) {
    // lines holds every line as a C string at its offset in grammar_text, rules holds the headers
    // that open a list, and alternatives holds what pick_alternative may return for each name.
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
        std::vector<std::string> rules;
        std::vector<std::pair<const char*, std::set<std::string>>> alternatives;
    } cases[] = {
        {"no final CR LF", "[main]\r\na\r\nb", {"[main]", "a", "b"}, {"[main]"}, {{"[main]", {"a", "b"}}}},
        {"final CR LF closes the list",
         "[main]\r\na\r\n",
         {"[main]", "a", ""},
         {"[main]"},
         {{"[main]", {"a"}}}},
        {"empty file", "", {""}, {}, {{"[main]", {}}}},
        {"header right after an alternative",
         "[main]\r\na\r\n[b]\r\nc\r\n",
         {"[main]", "a", "[b]", "c", ""},
         {"[main]", "[b]"},
         {{"[main]", {"a", "[b]", "c"}}, {"[b]", {"c"}}}},
        {"lone lead byte takes the CR",
         "[main]\r\na\x83\r\nb\r\nc",
         {"[main]", "a\x83\r\nb", "c"},
         {"[main]"},
         {{"[main]", {"a\x83\r\nb", "c"}}}},
        {"lines outside lists are unused",
         "x\r\n[main]\r\na\r\n\r\ny\r\n[b]\r\nc",
         {"x", "[main]", "a", "", "y", "[b]", "c"},
         {"[main]", "[b]"},
         {{"[main]", {"a"}}, {"[b]", {"c"}}}},
        {"first of two equal headers",
         "[a]\r\n1\r\n\r\n[a]\r\n2",
         {"[a]", "1", "", "[a]", "2"},
         {"[a]", "[a]"},
         {{"[a]", {"1"}}}},
        {"a header is the whole line", "[a] \r\n1", {"[a] ", "1"}, {"[a] "}, {{"[a]", {}}, {"[a] ", {"1"}}}},
        {"header without alternatives",
         "[a]\r\n\r\n[b]",
         {"[a]", "", "[b]"},
         {"[a]", "[b]"},
         {{"[a]", {}}, {"[b]", {}}}},
    };
    for (const Case& c : cases) {
        use_grammar(c.bytes);
        // A size equal to the byte count shows that the whole file was taken in.
        EXPECT_EQ(app.grammar_size, c.bytes.size()) << c.name;
        std::vector<std::string> lines, rules;
        for (int i = 0; i < app.grammar_line_count; ++i)
            lines.push_back(app.grammar_text + app.grammar_lines[i]);
        for (int i = 0; i < app.rule_count; ++i) rules.push_back(app.grammar_text + app.rule_names[i]);
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_EQ(rules, c.rules) << c.name;
        for (const auto& [name, expected] : c.alternatives)
            EXPECT_EQ(alternatives_of(name), expected) << c.name << ": " << name;
    }
}

TEST_F(Content, ALoadThatFailsOrDoesNotFitKeepsTheGrammarInUse) {
    // "[main]", then "new", then 8,190 lines of "x" make 8,192 lines. The case with a final CR LF
    // adds an empty 8,193rd line.
    std::string lines_8192 = "[main]\r\nnew";
    for (int i = 2; i < 8192; ++i) lines_8192 += "\r\nx";
    // The prefix is 15 bytes (8 + 5 + 2), so the file is GRAMMAR_BYTES - 1 bytes long, the largest
    // that loads, and one more 'x' is refused.
    std::string bytes_max = "[main]\r\nnew\r\n\r\n" + std::string(GRAMMAR_BYTES - 1 - 15, 'x');
    struct Case {
        const char* name;
        std::string path_name;
        std::string bytes;  // written unless the file is to be missing
        bool loads;
    } cases[] = {
        {"missing file", "missing.dat", "", false},
        {"1,048,575 bytes", "big.dat", bytes_max, true},
        {"1,048,576 bytes", "big.dat", bytes_max + "x", false},
        {"8,192 lines", "many.dat", lines_8192, true},
        {"8,193 lines (a final CR LF adds one)", "many.dat", lines_8192 + "\r\n", false},
        {"no headers", "plain.dat", "new\r\n", true},
    };
    for (const Case& c : cases) {
        // "[main]\r\nold\r\n" is the 13 bytes that a failed load must leave in place.
        use_grammar("[main]\r\nold\r\n");
        if (c.path_name != "missing.dat") write_file(program / c.path_name, c.bytes);
        load_grammar((program / c.path_name).c_str());
        if (c.loads) {
            EXPECT_EQ(app.grammar_size, c.bytes.size()) << c.name;
            // For "no headers" there is no [main], so the empty set also differs from {"old"}.
            EXPECT_NE(alternatives_of("[main]"), std::set<std::string>{"old"}) << c.name;
        } else {
            EXPECT_EQ(app.grammar_size, 13u) << c.name;
            EXPECT_EQ(alternatives_of("[main]"), std::set<std::string>{"old"}) << c.name;
        }
    }
    // These checks see the last case, "no headers": "new\r\n" gives the line "new" and an empty
    // line, and no rule.
    EXPECT_EQ(app.rule_count, 0) << "a file without headers leaves no rule";
    EXPECT_EQ(app.grammar_line_count, 2);
}

TEST_F(Content, DefaultGrammarLiesBesideTheProgram) {
    write_file(program / "mirabobun.dat", crlf("[main]\nbeside"));
    // The file named mirabobun.dat in the program folder is the one read.
    load_default_grammar();
    EXPECT_EQ(alternatives_of("[main]"), std::set<std::string>{"beside"});
}

// [SECTION] sentence generator

TEST_F(Content, PlaceholdersAreReplacedFromLeftToRight) {
    // A single leading underscore of a line is dropped and the rest is kept, as "__plain" gives
    // "_plain". A placeholder's replacement is scanned again before the text after it, so "[a]"
    // giving "[" can join with "b]" into "[b]".
    struct Case {
        const char* name;
        const char* grammar;
        std::string sentence;
    } cases[] = {
        {"no placeholder, one underscore dropped", "[main]\n__plain", "_plain"},
        {"underscore alone is empty", "[main]\n_", ""},
        {"rule then text", "[main]\n_[a]x\n\n[a]\ny", "yx"},
        {"underscore of a replacement dropped", "[main]\n_[a]x\n\n[a]\n_y", "yx"},
        {"replacement scanned before the rest", "[main]\n_[a]-[b]\n\n[a]\n_[b][b]\n\n[b]\nz", "zz-z"},
        {"placeholder made of a replacement and the rest", "[main]\n_[a]b]c\n\n[a]\n_[\n\n[b]\nB", "Bc"},
        // ゼ and ゾ end in 0x5B and 0x5D, the bytes of '[' and ']'.
        {"ゼ and ゾ are no brackets", "[main]\n_\x83\x5b[a]\x83\x5d\n\n[a]\ny", "\x83\x5by\x83\x5d"},
        {"ゾ inside a rule name", "[main]\n_[\x83\x5d]\n\n[\x83\x5d]\nz", "z"},
        {"ゼ inside a rule name", "[main]\n_[\x83\x5b]\n\n[\x83\x5b]\nz", "z"},
        {"header inside a list works as a placeholder", "[main]\n[b]\nz", "z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sentence_from(c.grammar), c.sentence) << c.name;
        // None of these grammars should reach the replacement, depth or size bounds.
        EXPECT_FALSE(expansion_was_bounded()) << c.name;
    }
}

TEST_F(Content, AssignmentStoresOneExpansionForLaterReferences) {
    // [v=a] expands [a] once, stores the result under v and adds no text, so every sentence is a
    // digit, a dash and the same digit again.
    use_grammar(crlf("[main]\n_[v=a][*v]-[*v]\n\n[a]\n1\n2\n3\n4\n5\n6\n7\n8\n9"));
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        seed_random(seed);
        generate_sentence();
        std::string value = variable("v");
        ASSERT_EQ(value.size(), 1u);
        EXPECT_EQ(std::string(app.sentence), value + "-" + value);
    }
    // The key was stored as "v" and is read back as "V".
    EXPECT_EQ(variable("V"), variable("v")) << "keys match without regard to case";
}

TEST_F(Content, ReferenceBeforeTheAssignmentSeesTheOlderValue) {
    // In the first run nothing is stored yet, so [*v] gives the default "NULL". The assignment
    // then expands [a], which reads "NULL" and stores "NULL+". The second run shows "NULL+" and
    // stores "NULL++".
    use_grammar(crlf("[main]\n_[*v][v=a]\n\n[a]\n_[*v]+"));
    generate_sentence();
    EXPECT_STREQ(app.sentence, "NULL");
    EXPECT_EQ(variable("v"), "NULL+") << "the rule read the value stored before it";
    generate_sentence();
    EXPECT_STREQ(app.sentence, "NULL+");
    EXPECT_EQ(variable("v"), "NULL++");
}

TEST_F(Content, VariablesSurviveARestartAndAChangeOfGrammar) {
    EXPECT_EQ(sentence_from("[main]\n_[v=a]stored\n\n[a]\nkept"), "stored");
    // Resetting the state and the headless backend stands for a restart, while the settings folder
    // stays, so v can only come back from the settings file.
    reset_app_state();
    headless_reset(headless);
    EXPECT_EQ(sentence_from("[main]\n_[*v]"), "kept");
    EXPECT_NE(read_whole_file(settings_path()).find("kept"), std::string::npos);
}

// A drill in the style of 記憶.kiv: words w1..wN stored from rules of one word each, shown, then asked
// for again after a pause, reads times over.
std::string drill_grammar(int words, int reads) {
    // For 2 words and 2 reads, main is
    // "_[w1=word1][w2=word2]remember/[*w1]/[*w2]/pause/[*w1]/[*w2]". Each rule block starts with
    // "\n", which gives the empty line that closes the list before it.
    std::string main = "[main]\n_", rules;
    for (int w = 1; w <= words; ++w) {
        std::string n = std::to_string(w);
        main += "[w" + n + "=word" + n + "]";
        rules += "\n[word" + n + "]\nword" + n + "\n";
    }
    for (int round = 0; round < reads; ++round) {
        main += round ? "/pause" : "remember";
        for (int w = 1; w <= words; ++w) main += "/[*w" + std::to_string(w) + "]";
    }
    return main + "\n" + rules;
}

std::string drill_sentence(int words, int reads) {
    // Assignments add no text, so only the reads appear: for 2 words and 2 reads,
    // "remember/word1/word2/pause/word1/word2".
    std::string text;
    for (int round = 0; round < reads; ++round) {
        text += round ? "/pause" : "remember";
        for (int w = 1; w <= words; ++w) text += "/word" + std::to_string(w);
    }
    return text;
}

TEST_F(Content, SentencesWithManyAssignmentsAndReadsComeOutInFull) {
    struct Case {
        const char* name;
        int words, reads;
    } cases[] = {
        {"twenty words, each read twice", 20, 2},
        {"sixty words, each read three times", 60, 3},
        {"one word read two hundred times", 1, 200},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sentence_from(drill_grammar(c.words, c.reads)), drill_sentence(c.words, c.reads)) << c.name;
        EXPECT_FALSE(expansion_was_bounded()) << c.name;
        EXPECT_EQ(variable(("w" + std::to_string(c.words)).c_str()), "word" + std::to_string(c.words))
            << c.name;
    }
    // Assignments nested seven deep, each level reading what the level below stored.
    std::string nested = "[main]\n_[v1=r1][*v1]\n";
    // [r7] is "7", [r6] stores and reads it and then adds "6" to give "76", and so on up to [r1],
    // which holds "7654321" when main reads it back from v1.
    for (int level = 1; level <= 7; ++level) {
        std::string n = std::to_string(level), below = std::to_string(level + 1);
        nested += "\n[r" + n + "]\n_" +
                  (level < 7 ? "[v" + below + "=r" + below + "][*v" + below + "]" : "") + n + "\n";
    }
    EXPECT_EQ(sentence_from(nested), "7654321");
    EXPECT_FALSE(expansion_was_bounded());
}

TEST_F(Content, EveryChoiceTakesOneDrawModuloItsAlternativesFromLeftToRight) {
    // Seed 2026 draws 6654, 26038, 5409, 28694, 199, then 4728. [main] and [b] have one alternative
    // each and still take a draw: main 6654 % 1, a 26038 % 3 = 1, b 5409 % 1, a 28694 % 3 = 2, and the
    // assigned c 199 % 7 = 3.
    use_grammar(crlf("[main]\n_[a][b][a][v=c][*v]\n\n[a]\nx\ny\nz\n\n[b]\nb\n\n[c]\n0\n1\n2\n3\n4\n5\n6"));
    seed_random(2026);
    generate_sentence();
    EXPECT_STREQ(app.sentence, "ybz3");
    // The draw after the sentence must be the sixth: the five choices take one each, and the
    // reference [*v] takes none.
    EXPECT_EQ(next_random(), 4728) << "five draws, no more";
}

TEST_F(Content, SameSeedGivesTheSameSentence) {
    // Five choices among eight alternatives give 32,768 possible sentences. That seeds 1234 and 99
    // differ is a property of these two seeds and this grammar.
    use_grammar(crlf("[main]\n_[a][a][a]/[a][a]\n\n[a]\n1\n2\n3\n4\n5\n6\n7\n8"));
    seed_random(1234);
    generate_sentence();
    std::string first = app.sentence;
    seed_random(1234);
    generate_sentence();
    EXPECT_EQ(first, app.sentence);
    seed_random(99);
    generate_sentence();
    EXPECT_NE(first, app.sentence) << "different seeds should differ for this grammar";
}

TEST_F(Content, SentencesAreCutAtSlashes) {
    // 1,100 slashes give SEGMENT_MAX - 1 empty segments, and the last segment holds the remaining
    // 1,100 - (SEGMENT_MAX - 1) slashes.
    std::string many(1100, '/');
    std::vector<std::string> many_segments(SEGMENT_MAX - 1, "");
    many_segments.push_back(std::string(1100 - (SEGMENT_MAX - 1), '/'));
    struct Case {
        std::string text;
        std::vector<std::string> segments;
    } cases[] = {
        {"a/b/c", {"a", "b", "c"}}, {"a//b", {"a", "", "b"}}, {"a/", {"a", ""}}, {"", {""}},
        {"abc", {"abc"}},           {"\x83/x", {"\x83/x"}},  // a lead byte takes the byte after it along
        {"x\x83", {"x\x83"}},   // a lone lead byte at the end never takes the NUL
        {many, many_segments},  // slashes beyond the last segment stay in it
    };
    // A lead byte keeps the '/' after it from splitting the text.
    for (const Case& c : cases) EXPECT_EQ(segments_of(c.text), c.segments) << "'" << c.text << "'";
}

TEST_F(Content, FaultyGrammarsGiveShortTextsInsteadOfHangingOrOverflowing) {
    std::string long_name(300, 'n');
    // 253 bytes plus the two brackets give 255.
    std::string name_255(253, 'n');  // with its brackets, the longest placeholder that is looked up
    struct Case {
        const char* name;
        std::string grammar;
        std::string sentence;
        bool bounded;
    } cases[] = {
        {"no [main]", "[a]\nx", "", false},
        {"[main] without alternatives", "[main]\n\n[a]\nx", "", false},
        {"name without a rule", "[main]\n_a[none]b", "ab", false},
        {"rule without alternatives", "[main]\n_a[e]b\n\n[e]\n", "ab", false},
        {"'[' without ']' and what follows", "[main]\n_ab[cd", "ab", false},
        {"placeholder over 255 bytes", "[main]\n_a[" + long_name + "]b\n\n[" + long_name + "]\nx", "ab",
         false},
        {"placeholder of 255 bytes", "[main]\n_a[" + name_255 + "]b\n\n[" + name_255 + "]\nx", "axb", false},
        {"rule that always comes back", "[main]\n_[a]\n\n[a]\n_x[a]",
         std::string(EXPANSION_MAX_REPLACEMENTS, 'x'), true},
        {"rule that doubles", "[main]\n_[a]\n\n[a]\n_[a][a]", "", true},
        {"assignment that always comes back", "[main]\n_[v=a]x\n\n[a]\n_[v=a]y", "x", true},
        // Only the placeholder beyond a bound is dropped; the text and placeholders around it stay.
        {"assignment beyond the depth bound", "[main]\n_[v=a]x[*v]z\n\n[a]\n_[v=a]y", "xyz", true},
        {"replacement that does not fit the working text",
         "[main]\n_[big][big]z[c]\n\n[big]\n" + std::string(40000, 'x') + "\n\n[c]\nc",
         std::string(40000, 'x') + "zc", true},
    };
    // "Rule that always comes back" adds one x per replacement until EXPANSION_MAX_REPLACEMENTS
    // stops it. "Rule that doubles" ends empty. In the 40,000-byte case the second [big] is left
    // out while "z" and [c] still come through.
    for (const Case& c : cases) {
        EXPECT_EQ(sentence_from(c.grammar), c.sentence) << c.name;
        EXPECT_EQ(expansion_was_bounded(), c.bounded) << c.name;
    }
    EXPECT_EQ(variable("v"), "y") << "the assignment beyond the bound stores nothing, the ones inside it do";
}

TEST_F(Content, GrowthStopsAtTheWorkingTextSize) {
    std::string block(1000, 'x');
    // Only whole blocks are added: a replacement that would pass TEXT_BYTES - 1 bytes is not added
    // in part, so the length is a whole number of 1,000-byte blocks.
    EXPECT_EQ(sentence_from("[main]\n_[a]\n\n[a]\n_" + block + "[a]").size(),
              size_t(TEXT_BYTES - 1) / block.size() * block.size());
    EXPECT_TRUE(expansion_was_bounded());

    // A first alternative longer than the working text is cut at a character boundary.
    std::string wide;
    while (wide.size() < TEXT_BYTES + 10) wide += "\x83\x5b";  // ゼ
    // The line has no leading underscore and is used as it stands.
    std::string sentence = sentence_from("[main]\n" + wide);
    // The cut falls on the end of a whole two-byte pair, one byte short of the TEXT_BYTES - 1
    // usable bytes, rather than splitting a character.
    EXPECT_EQ(sentence.size(), size_t(TEXT_BYTES - 2));
    EXPECT_TRUE(expansion_was_bounded());
}

TEST_F(Content, KeysAndValuesThatWouldBreakTheSettingsFileAreNotStored) {
    // The lead byte 0x83 takes the CR, so the line runs on past the LF: the first key holds a line break.
    use_grammar("[main]\r\n_[\x83\r\nmozi=a][[set=a][;c=a][ =a][=a][ok=a]\r\n\r\n[a]\r\n3");
    generate_sentence();
    EXPECT_EQ(read_whole_file(settings_path()), "[\x95\xcf\x90\x94]\r\nok=3\r\n");  // [変数]

    // A lone LF is an ordinary byte of a grammar line, but it would end a line of the settings file.
    use_grammar("[main]\r\n_[v=a]\r\n\r\n[a]\r\nx\ny=1");
    generate_sentence();
    EXPECT_EQ(variable("v"), "x") << "a value is cut at its first line break";
    EXPECT_EQ(variable("y"), "NULL");
}

TEST_F(Content, ExpandRuleAndResolvePlaceholderWorkOnTheirOwn) {
    use_grammar(crlf("[a]\n_[b]!\n\n[b]\nz"));
    // expand_rule writes the fully expanded text to expansion_buffer. resolve_placeholder gives
    // only one step: the raw alternative with its underscore and [b] untouched, empty text for an
    // assignment (which stores "z!"), the stored value for a reference, and empty text for an
    // unknown name.
    expand_rule("[a]");
    EXPECT_STREQ(app.expansion_buffer, "z!");
    EXPECT_STREQ(resolve_placeholder("[a]"), "_[b]!");
    EXPECT_STREQ(resolve_placeholder("[w=a]"), "");
    EXPECT_STREQ(resolve_placeholder("[*w]"), "z!");
    EXPECT_STREQ(resolve_placeholder("[none]"), "");
}

// [SECTION] sturdiness against arbitrary input

// The sentence ends inside its buffer and the segments lie in it, in order.
void expect_sound_sentence(const char* what) {
    // The NUL must lie within the TEXT_BYTES of the buffer.
    ASSERT_NE(std::memchr(app.sentence, 0, TEXT_BYTES), nullptr) << what;
    split_sentence();
    ASSERT_GE(app.segment_count, 1) << what;
    ASSERT_LE(app.segment_count, SEGMENT_MAX) << what;
    // The first segment starts at offset 0, and every later one starts after the one before it and
    // inside the buffer.
    EXPECT_EQ(app.segments[0], 0) << what;
    for (int i = 1; i < app.segment_count; ++i) {
        ASSERT_GT(app.segments[i], app.segments[i - 1]) << what;
        ASSERT_LT(app.segments[i], TEXT_BYTES) << what;
    }
}

TEST_F(Content, RandomBytesAsGrammarNeverBreakTheGenerator) {
    // Bytes that mean something to the scans, and a few that do not.
    const char alphabet[] = "[]]=*/_\r\n\r\n\x83\x83\x5b\x5d\xe0\xfcmain[main]aaz";
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        std::string bytes = "[main]\r\n_";
        int length = int(random() % 3000);
        for (int i = 0; i < length; ++i) bytes += alphabet[random() % (sizeof alphabet - 1)];
        // The bytes are placed straight into grammar_text, without a file, and index_grammar is
        // called on them.
        std::memcpy(app.grammar_text, bytes.data(), bytes.size());
        app.grammar_size = uint32_t(bytes.size());
        index_grammar();
        for (int sentence = 0; sentence < 3; ++sentence) {
            // The seed comes from the round and the sentence number, so a failing round can be run
            // again.
            seed_random(uint32_t(round * 3 + sentence));
            generate_sentence();
            expect_sound_sentence(("round " + std::to_string(round)).c_str());
        }
    }
}

TEST_F(Content, RandomGrammarsNeverBreakTheGenerator) {
    // The tokens mix rule references, chained assignments, references, a lone lead byte, unclosed
    // brackets and an empty assignment.
    const char* tokens[] = {"[r0]",     "[r1]", "[r2]", "[main]", "[v=r1]",   "[*v]",    "[w=*v]",
                            "[x=y=r2]", "/",    "//",   "x",      "\x83\x5b", "\x83",    "_",
                            "[",        "]",    "[r3",  "[*",     "[=]",      "[r0][r0]"};
    std::mt19937 random(11);
    for (int round = 0; round < 150; ++round) {
        std::string grammar;
        for (const char* rule : {"[main]", "[r0]", "[r1]", "[r2]"}) {
            grammar += std::string(rule) + "\r\n";
            int alternatives = int(random() % 4);
            for (int a = 0; a < alternatives; ++a) {
                std::string line = "_";
                for (int t = int(random() % 6); t > 0; --t) line += tokens[random() % std::size(tokens)];
                grammar += line + "\r\n";
            }
            // One list in four is left without its closing empty line, so the next header runs
            // into it as an alternative.
            if (random() % 4) grammar += "\r\n";
        }
        use_grammar(grammar);
        for (int sentence = 0; sentence < 4; ++sentence) {
            seed_random(uint32_t(round * 4 + sentence));
            generate_sentence();
            expect_sound_sentence(("round " + std::to_string(round)).c_str());
        }
    }
}

// [SECTION] the shipped files: every grammar complete and within the bounds, the word list sound

constexpr size_t SEGMENT_SHOWN_BYTES = 123;  // the item's text buffer, less two full-width spaces and the NUL
// Someone who reads every day for weeks should keep meeting new sentences.
constexpr int VARIETY_DRAWS = 20000;
// At least this many distinct sentences must turn up among VARIETY_DRAWS draws.
constexpr size_t VARIETY_MIN_DISTINCT = 1000;

// The colour-naming exercise asks for the ink colour, so its words name only the eight inks of the
// colour table: black, red, yellow, green, light blue, blue, purple and white, in kanji or kana.
const std::set<std::string> INK_COLOUR_WORDS = {
    "\x8d\x95",         "\x82\xad\x82\xeb",                  // 黒 くろ
    "\x90\xd4",         "\x82\xa0\x82\xa9",                  // 赤 あか
    "\x89\xa9\x90\x46", "\x82\xab\x82\xa2\x82\xeb",          // 黄色 きいろ
    "\x97\xce",         "\x82\xdd\x82\xc7\x82\xe8",          // 緑 みどり
    "\x90\x85\x90\x46", "\x82\xdd\x82\xb8\x82\xa2\x82\xeb",  // 水色 みずいろ
    "\x90\xc2",         "\x82\xa0\x82\xa8",                  // 青 あお
    "\x8e\x87",         "\x82\xde\x82\xe7\x82\xb3\x82\xab",  // 紫 むらさき
    "\x94\x92",         "\x82\xb5\x82\xeb",                  // 白 しろ
};

std::vector<std::filesystem::path> shipped_grammars() {
    // The default grammar comes first. Sorting from the second entry keeps it first and makes the
    // order of the .kiv files independent of directory iteration.
    std::vector<std::filesystem::path> files = {std::filesystem::path(shipped_data_dir()) / "mirabobun.dat"};
    std::filesystem::path folder =
        std::filesystem::path(shipped_data_dir()) / "表示データ";  // native UTF-8 name
    std::error_code missing;
    // With an error_code a missing folder gives no entries instead of an exception, and the size
    // check in the test then fails.
    for (const auto& entry : std::filesystem::directory_iterator(folder, missing))
        if (entry.path().extension() == ".kiv") files.push_back(entry.path());
    std::sort(files.begin() + 1, files.end());
    return files;
}

int rule_index(const std::string& name) {
    // The search is linear and returns the first match, as lookup takes the first of two equal
    // headers; -1 means no rule has that name.
    for (int i = 0; i < app.rule_count; ++i)
        if (name == app.grammar_text + app.rule_names[i]) return i;
    return -1;
}

// Checks the placeholders of the loaded grammar; returns a description of each fault.
class GrammarCheck {
   public:
    std::vector<std::string> faults;
    // The names are collected over all rules of one grammar and compared only after every line has
    // been checked.
    std::set<std::string> assigned, referenced;

    void run() {
        for (int rule = 0; rule < app.rule_count; ++rule) {
            std::string name = app.grammar_text + app.rule_names[rule];
            // A list runs from the rule's first line up to the first empty line. A line starting
            // with '[' there is a header that has run into the list.
            for (int line = app.rule_first_line[rule]; line < app.grammar_line_count; ++line) {
                const char* text = app.grammar_text + app.grammar_lines[line];
                if (!text[0]) break;
                if (text[0] == '[')
                    faults.push_back(name + ": header " + text + " inside the list (empty line missing?)");
                else
                    check_line(name, text);
            }
        }
        // The check comes after all rules, so an assignment anywhere in the grammar covers a read
        // in any rule.
        for (const std::string& key : referenced)
            if (!assigned.count(key)) faults.push_back("variable " + key + " is read but never assigned");
    }

   private:
    void check_line(const std::string& rule, const char* text) {
        for (const char* p = text; *p;) {
            if (*p != '[') {
                // A lead byte moves two bytes unless a NUL follows it, so the second byte of a
                // character is never taken for a bracket, as the generator does.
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
            // The size counts both brackets, and one of PLACEHOLDER_BYTES or more is dropped by
            // the generator.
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
            // The right side is checked as a placeholder of its own: "[x=y=r2]" marks x as
            // assigned, then checks "[y=r2]", which marks y and then checks "[r2]".
            check_placeholder(rule, "[" + placeholder.substr(equals + 1));
        } else if (placeholder[1] == '*') {
            // "[*v]" gives the key "v": the "[*" and "]" are stripped.
            referenced.insert(placeholder.substr(2, placeholder.size() - 3));
        } else {
            // Anything else must name an existing rule with at least one alternative.
            int found = rule_index(placeholder);
            if (found < 0)
                faults.push_back(rule + ": no rule " + placeholder);
            else if (!pick_alternative(placeholder.c_str()))
                faults.push_back(rule + ": rule " + placeholder + " has no alternatives");
        }
    }
};

using ShippedContent = Content;

TEST_F(ShippedContent, EveryGrammarIsCompleteAndMakesSentencesThatFit) {
    TempDir copies;
    std::vector<std::filesystem::path> grammars = shipped_grammars();
    ASSERT_GE(grammars.size(), 3u) << "mirabobun.dat, tmp.kiv and 色.kiv at least";
    ASSERT_TRUE(std::any_of(grammars.begin(), grammars.end(),
                            [](const std::filesystem::path& file) { return file.filename() == "色.kiv"; }));
    for (const std::filesystem::path& file : grammars) {
        SCOPED_TRACE(file.filename().string());
        // Loaded from a plain copy, so that the check does not depend on the conversion of folder names.
        std::string bytes = read_whole_file(file.string());
        std::string copy = copies / "grammar.kiv";
        write_file(copy, bytes);
        // The reset comes before the load, so a grammar that failed to load cannot pass on the
        // previous file's rules.
        reset_app_state();
        load_grammar(copy.c_str());
        ASSERT_FALSE(bytes.empty());
        ASSERT_EQ(app.grammar_size, bytes.size()) << "not loaded";
        ASSERT_NE(pick_alternative("[main]"), nullptr) << "no [main] with alternatives";

        GrammarCheck check;
        check.run();
        for (const std::string& fault : check.faults) ADD_FAILURE() << fault;

        bool colour_words = file.filename() == "色.kiv";  // native UTF-8 name
        std::set<std::string> distinct;
        // Seed 1 makes the 20,000 draws the same on every run.
        seed_random(1);
        for (int n = 1; n <= VARIETY_DRAWS; ++n) {
            generate_sentence();
            std::string sentence = app.sentence;
            distinct.insert(sentence);
            // One bounded expansion stops the file's checks, since the rest would repeat the same
            // failure.
            ASSERT_FALSE(expansion_was_bounded()) << sentence;
            // "NULL" is the text a reference gives before its variable is stored.
            EXPECT_EQ(sentence.find("NULL"), std::string::npos)
                << "a variable read before it was set: " << sentence;
            split_sentence();
            for (int i = 0; i < app.segment_count; ++i) {
                std::string segment = app.sentence + app.segments[i];
                ASSERT_FALSE(segment.empty()) << "segment " << i << " of " << sentence;
                ASSERT_LE(segment.size(), SEGMENT_SHOWN_BYTES) << "segment " << i << " of " << sentence;
                if (colour_words)
                    ASSERT_TRUE(INK_COLOUR_WORDS.count(segment)) << segment << " is no ink colour";
            }
        }
        EXPECT_GE(distinct.size(), VARIETY_MIN_DISTINCT) << "distinct sentences in " << VARIETY_DRAWS;
    }
}

TEST_F(ShippedContent, TheDefaultGrammarIsAlsoAmongTheGrammarsToChoose) {
    std::filesystem::path data = shipped_data_dir();
    // 標準.kiv must match mirabobun.dat byte for byte.
    std::string copy = read_whole_file((data / "表示データ" / "標準.kiv").string());
    EXPECT_FALSE(copy.empty());
    EXPECT_EQ(copy, read_whole_file((data / "mirabobun.dat").string()));
}

TEST_F(ShippedContent, WordListHoldsEnoughDistinctFourCharacterNotes) {
    // The shipped folder becomes the program folder, so the shipped word list is the one read.
    headless.program_dir = shipped_data_dir();
    headless_reset(headless);
    load_word_list();
    EXPECT_GE(app.word_count, 800);

    std::string file = read_whole_file(shipped_data_dir() + "/mirabo.dat");
    int lines = 0;
    // Each CR LF ends a line, and a last line without CR LF counts as one more.
    for (size_t at = 0; (at = file.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
    if (!file.empty() && file.size() >= 2 && file.compare(file.size() - 2, 2, "\r\n") != 0) ++lines;
    EXPECT_EQ(app.word_count, std::min(lines, WORD_MAX)) << "every line of the file is an entry";

    std::set<std::string> notes;
    for (int i = 0; i < app.word_count; ++i) {
        const unsigned char* note = reinterpret_cast<const unsigned char*>(word_note(i));
        // A note must be 8 bytes made of four pairs, each a lead byte followed by a Shift JIS
        // trail byte from 0x40 to 0xFC, leaving out 0x7F.
        bool four_wide = std::strlen(word_note(i)) == 8;
        for (int c = 0; four_wide && c < 8; c += 2)
            four_wide =
                is_lead_byte(note[c]) && note[c + 1] >= 0x40 && note[c + 1] != 0x7F && note[c + 1] <= 0xFC;
        EXPECT_TRUE(four_wide) << "entry " << i << " (" << word_text(i) << ")";
        // insert reports false for a note already in the set.
        EXPECT_TRUE(notes.insert(word_note(i)).second) << "entry " << i << " repeats a note";
    }
}

}  // namespace
