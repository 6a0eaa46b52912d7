// fuzz_grammar.cpp: grammar loading, sentence generation and splitting over any grammar file and any
// settings file (the variables of the generator live there). Input: the grammar's bytes, then
// optionally the marker "\n%%settings\n" and the settings file's bytes.
// Checks: a grammar is taken whole or refused whole (the previous one stays), its tables stay in
// order, every sentence ends inside its buffer, and its segments lie in order inside it.
#include <cstring>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/random.h"
#include "content/content.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr char SETTINGS_MARKER[] = "\n%%settings\n";

struct GrammarCopy {
    std::vector<char> text;
    uint32_t size;
    int lines, rules;
};

GrammarCopy copy_grammar() {
    return GrammarCopy{std::vector<char>(app.grammar_text, app.grammar_text + app.grammar_size + 1),
                       app.grammar_size, app.grammar_line_count, app.rule_count};
}

bool same_grammar(const GrammarCopy& a, const GrammarCopy& b) {
    return a.size == b.size && a.lines == b.lines && a.rules == b.rules && a.text == b.text;
}

void check_tables() {
    FUZZ_CHECK(app.grammar_size <= GRAMMAR_BYTES - 1);
    FUZZ_CHECK(app.grammar_line_count >= 1 && app.grammar_line_count <= GRAMMAR_MAX_LINES);
    FUZZ_CHECK(app.grammar_lines[0] == 0);
    for (int i = 1; i < app.grammar_line_count; ++i) {
        FUZZ_CHECK(app.grammar_lines[i] > app.grammar_lines[i - 1]);
        FUZZ_CHECK(uint32_t(app.grammar_lines[i]) <= app.grammar_size + 1);
    }
    FUZZ_CHECK(app.rule_count >= 0 && app.rule_count <= app.grammar_line_count);
    for (int i = 0; i < app.rule_count; ++i) {
        FUZZ_CHECK(app.rule_first_line[i] >= 1 && app.rule_first_line[i] <= app.grammar_line_count);
        FUZZ_CHECK(app.grammar_text[app.rule_names[i]] == '[');
    }
}

void check_sentence() {
    const char* end = static_cast<const char*>(std::memchr(app.sentence, 0, TEXT_BYTES));
    FUZZ_CHECK(end != nullptr);
    split_sentence();
    FUZZ_CHECK(app.segment_count >= 1 && app.segment_count <= SEGMENT_MAX);
    FUZZ_CHECK(app.segments[0] == 0);
    for (int i = 1; i < app.segment_count; ++i) {
        FUZZ_CHECK(app.segments[i] > app.segments[i - 1]);
        FUZZ_CHECK(app.segments[i] <= end - app.sentence);
    }
}

uint32_t input_hash(const uint8_t* data, size_t size) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start_backend();
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t marker = input.find(SETTINGS_MARKER);
    std::string grammar = input.substr(0, marker);
    std::string settings =
        marker == std::string::npos ? "" : input.substr(marker + sizeof SETTINGS_MARKER - 1);
    std::string settings_folder = fuzz_folder() + "/mirabo";
    mkdir(settings_folder.c_str(), 0700);
    fuzz_write_file(settings_folder + "/mirabo.ini", settings.data(), settings.size());
    std::string path = fuzz_folder() + "/grammar.kiv";
    fuzz_write_file(path, grammar.data(), grammar.size());

    GrammarCopy before = copy_grammar();
    load_grammar(path.c_str());  // a plain ASCII path: the same bytes in the core's code page
    bool taken = app.grammar_size == grammar.size() && app.grammar_line_count >= 1;
    FUZZ_CHECK(taken || same_grammar(before, copy_grammar()));
    if (app.grammar_line_count == 0) return 0;  // nothing loaded yet: the very first input was refused
    check_tables();

    seed_random(input_hash(data, size));
    for (int i = 0; i < 3; ++i) {
        generate_sentence();
        check_sentence();
    }
    return 0;
}
