// ini_text.cpp: lines, names and values of an INI text by the Windows profile rules.
#include "platform/ini/ini_text.h"

#include <algorithm>
#include <cstring>

#include "platform/sjis.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

enum LineKind { LINE_OTHER, LINE_SECTION, LINE_KEY };

struct Line {
    size_t begin, end, next;  // text without its line end; start of the following line
    LineKind kind;
    std::string name;    // section or key name, trimmed
    size_t value_begin;  // keys: just after the '='
};

// The first c at a character boundary of [from, end), or end: the second byte of a double-byte
// character is never a bracket or an '='. The search stays inside its line, so a file of lines
// without one costs no more than a file with them.
size_t find_in_line(const std::string& content, size_t from, size_t end, char c) {
    size_t at = from;
    while (at < end && content[at] != c) at += is_lead_byte(content[at]) && at + 1 < end ? 2 : 1;
    return std::min(at, end);
}

Line parse_line(const std::string& content, size_t begin) {
    Line line{begin, begin, begin, LINE_OTHER, std::string(), 0};
    size_t newline = content.find('\n', begin);
    line.next = newline == std::string::npos ? content.size() : newline + 1;
    line.end = newline == std::string::npos ? content.size() : newline;
    if (line.end > begin && content[line.end - 1] == '\r') --line.end;
    size_t p = begin;
    while (p < line.end && is_blank(content[p])) ++p;
    if (p == line.end || content[p] == ';') return line;
    if (content[p] == '[') {
        size_t close = find_in_line(content, p + 1, line.end, ']');
        if (close < line.end) {
            line.kind = LINE_SECTION;
            line.name = ini_trim(content.substr(p + 1, close - p - 1));
            return line;
        }
    }
    size_t equals = find_in_line(content, p, line.end, '=');
    if (equals < line.end) {
        line.kind = LINE_KEY;
        line.name = ini_trim(content.substr(p, equals - p));
        line.value_begin = equals + 1;
    }
    return line;
}

// Where a key stands: the first section of that name only, the first key of that name in it.
struct Place {
    bool section_found = false, key_found = false;
    Line key;              // the key's line when found
    Line last_in_section;  // the section's last key line, or its header when it has no keys
};

Place find_key(const std::string& content, const std::string& section, const std::string& key) {
    Place place;
    bool inside = false;
    for (size_t at = 0; at < content.size();) {
        Line line = parse_line(content, at);
        at = line.next;
        if (line.kind == LINE_SECTION) {
            if (inside) break;
            inside = !place.section_found && ini_names_equal(line.name, section);
            if (inside) place.section_found = true, place.last_in_section = line;
        } else if (inside && line.kind == LINE_KEY) {
            place.last_in_section = line;
            if (!place.key_found && ini_names_equal(line.name, key)) place.key_found = true, place.key = line;
        }
    }
    return place;
}

// ASCII letters in lower case; a double-byte character as it is (its second byte may look like a
// letter).
std::string folded(const std::string& name) {
    std::string out = name;
    for (size_t i = 0; i < out.size(); ++i) {
        if (is_lead_byte(out[i]) && i + 1 < out.size()) {
            ++i;
        } else if (out[i] >= 'A' && out[i] <= 'Z') {
            out[i] = char(out[i] + ('a' - 'A'));
        }
    }
    return out;
}

// What must come before a new line inserted at at: nothing at the start of a line, LF after a lone CR
// (another CR there would leave that CR in the value of the line before), else CR LF.
std::string line_end_before(const std::string& content, size_t at) {
    if (at == 0 || content[at - 1] == '\n') return "";
    return content[at - 1] == '\r' ? "\n" : "\r\n";
}

std::string one_line(const char* text) { return std::string(text, strcspn(text, "\r\n")); }

}  // namespace

// Blanks around names and values do not count, in the file and in the caller's names alike (a key
// given with a tab before it would otherwise never find its own line and be added again each time).
// The end is found by characters: a blank byte that is the second byte of a character stays with it.
std::string ini_trim(const std::string& text) {
    size_t begin = 0;
    while (begin < text.size() && is_blank(text[begin])) ++begin;
    size_t end = begin;
    for (size_t at = begin; at < text.size();) {
        size_t step = is_lead_byte(text[at]) && at + 1 < text.size() ? 2 : 1;
        if (step == 2 || !is_blank(text[at])) end = at + step;
        at += step;
    }
    return text.substr(begin, end - begin);
}

// Compares character by character: ASCII letters without case, double-byte characters exactly.
bool ini_names_equal(const std::string& a, const std::string& b) {
    return a.size() == b.size() && folded(a) == folded(b);
}

std::string ini_key_name(const std::string& section, const std::string& key) {
    return folded(section) + '\n' + folded(key);  // no name holds a line break
}

IniWrite ini_write_of(const char* section, const char* key, const char* value) {
    return {ini_trim(one_line(section)), ini_trim(one_line(key)), one_line(value)};
}

std::string ini_value_as_read(const std::string& written) {
    std::string value = ini_trim(written);
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        value = value.substr(1, value.size() - 2);
    return value;
}

bool ini_keys_of(const std::string& content, IniKeys* keys, size_t most) {
    keys->clear();
    std::unordered_map<std::string, bool> seen_sections;
    std::string section;
    bool inside = false;
    for (size_t at = 0; at < content.size();) {
        Line line = parse_line(content, at);
        at = line.next;
        if (line.kind == LINE_SECTION) {
            section = folded(line.name);
            inside = seen_sections.emplace(section, true).second;
        } else if (inside && line.kind == LINE_KEY) {
            keys->emplace(section + '\n' + folded(line.name),
                          ini_value_as_read(content.substr(line.value_begin, line.end - line.value_begin)));
            if (keys->size() > most) return false;
        }
    }
    return true;
}

bool ini_find_value(const std::string& content, const std::string& section, const std::string& key,
                    std::string* value) {
    Place place = find_key(content, section, key);
    if (place.key_found)
        *value =
            ini_value_as_read(content.substr(place.key.value_begin, place.key.end - place.key.value_begin));
    return place.key_found;
}

void ini_apply(std::string& content, const IniWrite& write) {
    Place place = find_key(content, write.section, write.key);
    std::string entry = (place.key_found ? place.key.name : write.key) + "=" + write.value;
    if (place.key_found) {
        content.replace(place.key.begin, place.key.end - place.key.begin, entry);
    } else if (place.section_found) {
        size_t at = place.last_in_section.next;
        content.insert(at, line_end_before(content, at) + entry + "\r\n");
    } else {
        content += line_end_before(content, content.size()) + "[" + write.section + "]\r\n" + entry + "\r\n";
    }
}
