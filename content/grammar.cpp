// grammar.cpp: the sentence grammar: a file image cut into lines in place, its rule headers, and the
// random choice of a rule's alternative by the rule's name.
// LIMITATIONS: a file over GRAMMAR_BYTES - 1 bytes or GRAMMAR_MAX_LINES lines is refused whole.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/app_state.h"
#include "app/random.h"
#include "content/content.h"
#include "platform/paths.h"
#include "platform/sjis.h"

namespace {

// A lookup table beside AppState's rule tables, rebuilt with them: the generator may resolve ten
// thousand placeholders in one tick, too many for a walk through eight thousand headers each time.
int32_t rules_by_name[GRAMMAR_MAX_LINES];       // rule indices by name; equal names in file order
int32_t alternative_counts[GRAMMAR_MAX_LINES];  // per rule: lines before the first empty one
int32_t lines_to_empty[GRAMMAR_MAX_LINES + 1];  // per line: non-empty lines from it on
int looked_up_rules = 0;                        // rule_count when the table was built

const char* line_text(int line) { return app.grammar_text + app.grammar_lines[line]; }
const char* rule_name(int rule) { return app.grammar_text + app.rule_names[rule]; }

// Returns where the line that starts at pos ends, past its CR LF (beyond size at the end of the text).
// A CR is looked for only at character boundaries: after a lead byte it is that character's second byte.
uint32_t next_line(char* text, uint32_t pos, uint32_t size, bool cut) {
    while (pos <= size) {
        if (text[pos] == '\r' && text[pos + 1] == '\n') {
            if (cut) text[pos] = text[pos + 1] = 0;
            return pos + 2;
        }
        pos += is_lead_byte((unsigned char)text[pos]) ? 2 : 1;
    }
    return pos;
}

// Lines of a NUL-ended text of size bytes, counted up to limit at the most.
int count_lines(char* text, uint32_t size, int limit) {
    int lines = 0;
    for (uint32_t pos = 0; pos <= size && lines < limit; pos = next_line(text, pos, size, false)) ++lines;
    return lines;
}

void build_rule_lookup() {
    int count = app.rule_count;
    lines_to_empty[app.grammar_line_count] = 0;
    for (int line = app.grammar_line_count - 1; line >= 0; --line)
        lines_to_empty[line] = line_text(line)[0] ? lines_to_empty[line + 1] + 1 : 0;
    for (int rule = 0; rule < count; ++rule) {
        rules_by_name[rule] = rule;
        alternative_counts[rule] = lines_to_empty[app.rule_first_line[rule]];
    }
    std::sort(rules_by_name, rules_by_name + count, [](int32_t a, int32_t b) {
        int order = std::strcmp(rule_name(a), rule_name(b));
        return order != 0 ? order < 0 : a < b;
    });
    looked_up_rules = count;
}

// The first rule in the file whose header equals name, or -1.
int find_rule(const char* name) {
    if (looked_up_rules != app.rule_count) build_rule_lookup();  // AppState was reset since
    const int32_t* found = std::lower_bound(
        rules_by_name, rules_by_name + looked_up_rules, name,
        [](int32_t rule, const char* wanted) { return std::strcmp(rule_name(rule), wanted) < 0; });
    if (found == rules_by_name + looked_up_rules || std::strcmp(rule_name(*found), name) != 0) return -1;
    return *found;
}

}  // namespace

void load_default_grammar() {
    char path[PATH_SIZE];
    path_beside_program(path, "", "mirabobun", ".dat");
    load_grammar(path);
}

void load_grammar(const char* path) {
    // Everything is checked in a block of its own first, so that a refused file leaves the grammar
    // in use untouched.
    int64_t size = plat_file_size(path);
    if (size < 0 || size > GRAMMAR_BYTES - 1) return;
    char* image = nullptr;
    int32_t read = read_file_image(path, &image);
    if (read < 0) return;
    bool fits =
        read <= GRAMMAR_BYTES - 1 && count_lines(image, read, GRAMMAR_MAX_LINES + 1) <= GRAMMAR_MAX_LINES;
    if (fits) {
        std::memcpy(app.grammar_text, image, size_t(read));
        app.grammar_text[read] = 0;
        app.grammar_size = uint32_t(read);
    }
    std::free(image);
    if (fits) index_grammar();
}

void index_grammar() {
    uint32_t size = std::min<uint32_t>(app.grammar_size, GRAMMAR_BYTES - 1);
    app.grammar_text[size] = 0;
    int lines = 0;
    for (uint32_t pos = 0; pos <= size && lines < GRAMMAR_MAX_LINES;
         pos = next_line(app.grammar_text, pos, size, true))
        app.grammar_lines[lines++] = int32_t(pos);
    app.grammar_line_count = lines;
    int rules = 0;
    for (int line = 0; line < lines; ++line) {
        if (line_text(line)[0] != '[') continue;
        app.rule_names[rules] = app.grammar_lines[line];
        app.rule_first_line[rules] = line + 1;
        ++rules;
    }
    app.rule_count = rules;
    build_rule_lookup();
}

const char* pick_alternative(const char* name) {
    int rule = find_rule(name);
    if (rule < 0 || alternative_counts[rule] == 0) return nullptr;
    return line_text(app.rule_first_line[rule] + next_random() % alternative_counts[rule]);
}
