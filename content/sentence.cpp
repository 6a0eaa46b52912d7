// sentence.cpp: the sentence generator: expands "[main]" of the loaded grammar from left to right,
// keeps variables in section "変数" of the settings file, and cuts the result at '/'.
// LIMITATIONS: one sentence's expansion is bounded (EXPANSION_* in content.h); a placeholder beyond a
// bound is dropped, the rest of the sentence is not. A placeholder longer than 255 bytes, a '[' without
// ']' (with all that follows it), a rule without alternatives and a name without a rule are replaced by
// nothing; a key that could break the settings file stores nothing.
#include <cstring>

#include "app/app_state.h"
#include "app/settings.h"
#include "content/content.h"
#include "platform/sjis.h"

namespace {

constexpr int WORK_END = TEXT_BYTES - 1;  // a working text holds at most this many bytes, then its NUL

// Each expansion level works in one buffer holding the finished text at its front and the text
// still to scan at its back. A replacement goes in just before the rest, so it costs its own length,
// never a copy of the tail: a long text with thousands of replacements stays well inside one tick.
char working[EXPANSION_MAX_DEPTH][TEXT_BYTES];
int levels_in_use = 0;

struct Budget {
    int replacements;
    int inserted_bytes;
    bool bounded;  // some placeholder went beyond a bound and was dropped
} budget;

void begin_budget() {
    if (levels_in_use == 0) budget = Budget{};
}

// Takes amount from one count of the budget; false, and nothing taken, when it is not there.
bool spend(int& used, int amount, int limit) {
    if (used + amount > limit) {
        budget.bounded = true;
        return false;
    }
    used += amount;
    return true;
}

const char* drop_underscore(const char* text) { return text[0] == '_' ? text + 1 : text; }

// A lead byte takes the byte after it along, but never the end of the text.
int char_length(const char* p, const char* end) {
    return is_lead_byte((unsigned char)*p) && p + 1 < end ? 2 : 1;
}

// The first occurrence of c at a character boundary of [p, end), or end.
char* find_char(char* p, char* end, char c) {
    while (p < end && *p != c) p += char_length(p, end);
    return p;
}

// Keys end up as lines of the settings file: one that holds a line break, or that the file would
// read as a section or a comment, must never be written.
bool usable_key(const char* key) {
    while (*key == ' ' || *key == '\t') ++key;
    if (!*key || *key == '[' || *key == ';') return false;
    return !std::strpbrk(key, "\r\n");
}

// The bytes of text that fit a working text: all of it, or as many whole characters as fit.
size_t fitting_length(const char* text) {
    size_t length = strnlen(text, WORK_END + 1);
    if (length <= WORK_END) return length;
    budget.bounded = true;
    length = 0;
    while (length + char_length(text + length, text + length + 2) <= WORK_END)
        length += char_length(text + length, text + length + 2);
    return length;
}

// Expands every placeholder of first into out (TEXT_BYTES), in the working buffer of level.
void expand_text(int level, const char* first, char* out) {
    char* const end = working[level] + WORK_END;
    size_t length = fitting_length(first);
    char* done = working[level];  // the finished text runs up to here
    char* rest = end - length;    // the text still to scan: [rest, end)
    std::memcpy(rest, first, length);
    while (rest < end) {
        if (*rest != '[') {
            for (int n = char_length(rest, end); n > 0; --n) *done++ = *rest++;
            continue;
        }
        // A '[' without ']' runs to the end of the text; it and an overlong placeholder name no rule.
        char* close = find_char(rest + 1, end, ']');
        bool closed = close < end;
        size_t placeholder_length = size_t(close - rest) + (closed ? 1 : 0);
        bool usable = closed && placeholder_length < PLACEHOLDER_BYTES;
        char placeholder[PLACEHOLDER_BYTES];
        if (usable) {
            std::memcpy(placeholder, rest, placeholder_length);
            placeholder[placeholder_length] = 0;
        }
        rest += placeholder_length;
        if (!usable || !spend(budget.replacements, 1, EXPANSION_MAX_REPLACEMENTS)) continue;
        const char* replacement = drop_underscore(resolve_placeholder(placeholder));
        size_t room = size_t(rest - done);
        size_t replacement_length = strnlen(replacement, room + 1);
        if (replacement_length > room) {
            budget.bounded = true;
            continue;
        }
        if (!spend(budget.inserted_bytes, int(replacement_length), EXPANSION_MAX_INSERTED_BYTES)) continue;
        rest -= replacement_length;
        std::memcpy(rest, replacement, replacement_length);
    }
    *done = 0;
    std::memcpy(out, working[level], size_t(done - working[level]) + 1);
}

// Expands the rule into expansion_buffer on the next level; false, with nothing expanded, beyond a bound.
bool expand_on_next_level(const char* placeholder) {
    app.expansion_buffer[0] = 0;
    if (levels_in_use >= EXPANSION_MAX_DEPTH) {
        budget.bounded = true;
        return false;
    }
    if (!spend(budget.replacements, 1, EXPANSION_MAX_REPLACEMENTS)) return false;
    int level = levels_in_use++;
    expand_text(level, drop_underscore(resolve_placeholder(placeholder)), app.expansion_buffer);
    --levels_in_use;
    return true;
}

const char* assign(const char* key, const char* rule) {
    char name[PLACEHOLDER_BYTES] = "[";
    std::strncat(name, rule, PLACEHOLDER_BYTES - 2);
    if (!expand_on_next_level(name) || !usable_key(key)) return "";
    // A line break in a value would start a new line of the settings file.
    app.expansion_buffer[std::strcspn(app.expansion_buffer, "\r\n")] = 0;
    plat_profile_write(VARIABLES_SECTION, key, app.expansion_buffer, SETTINGS_FILE);
    return "";
}

const char* reference(const char* key) {
    if (!usable_key(key)) return std::strcpy(app.expansion_buffer, "NULL");  // never stored
    plat_profile_read(VARIABLES_SECTION, key, "NULL", app.expansion_buffer, TEXT_BYTES, SETTINGS_FILE);
    return app.expansion_buffer;
}

}  // namespace

void generate_sentence() {
    begin_budget();
    const char* first = pick_alternative("[main]");
    ++levels_in_use;
    expand_text(0, first ? drop_underscore(first) : "", app.sentence);
    --levels_in_use;
}

void expand_rule(const char* placeholder) {
    begin_budget();
    expand_on_next_level(placeholder);
}

const char* resolve_placeholder(const char* placeholder) {
    begin_budget();
    char copy[PLACEHOLDER_BYTES];
    std::strncpy(copy, placeholder, PLACEHOLDER_BYTES - 1);
    copy[PLACEHOLDER_BYTES - 1] = 0;
    char* end = copy + std::strlen(copy);
    if (!copy[0]) return "";
    char* equals = find_char(copy + 1, end, '=');
    if (equals < end) {
        *equals = 0;
        return assign(copy + 1, equals + 1);
    }
    if (copy[1] == '*') {
        *find_char(copy + 2, end, ']') = 0;
        return reference(copy + 2);
    }
    const char* line = pick_alternative(copy);
    return line ? line : "";
}

void split_sentence() {
    char* text = app.sentence;
    text[TEXT_BYTES - 1] = 0;
    char* end = text + std::strlen(text);
    int count = 1;
    app.segments[0] = 0;
    for (char* p = text; p < end;) {
        if (*p == '/' && count < SEGMENT_MAX) {
            *p++ = 0;
            app.segments[count++] = int32_t(p - text);
            continue;
        }
        p += char_length(p, end);
    }
    app.segment_count = count;
}

bool expansion_was_bounded() { return budget.bounded; }
