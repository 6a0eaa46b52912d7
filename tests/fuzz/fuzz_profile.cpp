// fuzz_profile.cpp: the settings-file services over any file and any sequence of reads and writes,
// held against what the Windows profile rules promise:
// - a read fits its buffer, ends in a NUL and is cut only between characters;
// - a write changes one line or adds lines, and leaves every other line as it was;
// - after a write of a name the program could use, the value reads back, every other name reads as
//   before, and writing the same again leaves the file alone.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/linux/linux_profile.h"
#include "platform/sjis.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const char* const section_words[] = {"set", "SET", " set ", "\x95\xCF\x90\x94", "other", "", "\x83\x5D"};
const char* const key_words[] = {"mode",     "MODE", "file",     "k", "\x83\x41",
                                 "\x83\x61", "a b",  "\x83\x5D", "x", "\x81="};
const char* const value_words[] = {"1", "", " v ", "\"q\"", "a=b", "\x82\xA0\x82\xA2", "C:\\x\\y.bmp"};

std::string pick(FuzzedDataProvider& input, const char* const* words, size_t count) {
    if (input.ConsumeBool()) return words[input.ConsumeIntegralInRange<size_t>(0, count - 1)];
    std::string text = input.ConsumeRandomLengthString(48);
    return text.substr(0, text.find('\0'));  // the services take C strings
}

// Blanks around a name or value do not count; a blank byte that is the second byte of a character
// belongs to that character.
std::string trim_blanks(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t"), end = begin;
    if (begin == std::string::npos) return "";
    for (size_t at = begin; at < text.size();) {
        size_t step = is_lead_byte(text[at]) && at + 1 < text.size() ? 2 : 1;
        if (step == 2 || (text[at] != ' ' && text[at] != '\t')) end = at + step;
        at += step;
    }
    return text.substr(begin, end - begin);
}

// A name as the file compares it: blanks trimmed, ASCII letters in one case, double-byte characters
// as they are (their second byte may look like a letter).
std::string folded(const std::string& name) {
    std::string text = trim_blanks(name);
    for (size_t i = 0; i < text.size(); i += is_lead_byte(text[i]) && i + 1 < text.size() ? 2 : 1)
        if (text[i] >= 'A' && text[i] <= 'Z') text[i] = char(text[i] - 'A' + 'a');
    return text;
}

bool same_name(const std::string& a, const std::string& b) { return folded(a) == folded(b); }

// False when the name ends in a lead byte without its second byte: the ']' or '=' written after it
// would become that second byte. The program's names never end so (a variable's key ends before an
// '=' that stands as a character of its own).
bool whole_characters(const std::string& name) {
    size_t i = 0;
    while (i < name.size()) i += is_lead_byte(name[i]) ? 2 : 1;
    return i == name.size();
}

// Names the program itself may write: fixed sections, and variable keys that the sentence generator
// lets through (no line break, not read as a section or comment, no '=' as it splits there).
bool usable_section(const std::string& s) {
    return s.find_first_of("\r\n]") == std::string::npos && whole_characters(s);
}
bool usable_key(const std::string& k) {
    std::string t = trim_blanks(k);
    if (t.empty() || t[0] == '[' || t[0] == ';' || k.find_first_of("\r\n") != std::string::npos) return false;
    for (size_t i = 0; i < k.size(); i += is_lead_byte(k[i]) && i + 1 < k.size() ? 2 : 1)
        if (k[i] == '=') return false;  // the generator splits at an '=' only between characters
    return whole_characters(k);
}

// The value as a read returns it: first line, blanks trimmed, one pair of matching quotes removed.
std::string as_read(const std::string& value) {
    std::string v = trim_blanks(value.substr(0, value.find_first_of("\r\n")));
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) v = v.substr(1, v.size() - 2);
    return v;
}

std::string read_value(const std::string& file, const std::string& section, const std::string& key,
                       int size = 65536) {
    std::vector<char> out(size + 1, 'X');
    int length = linux_profile_read(section.c_str(), key.c_str(), "\x01", out.data(), size, file.c_str());
    FUZZ_CHECK(length >= 0 && length < size && out[length] == 0 && std::strlen(out.data()) == size_t(length));
    return std::string(out.data(), length);
}

std::vector<std::string> lines_of(const std::string& content) {
    std::vector<std::string> lines;
    for (size_t at = 0;;) {
        size_t newline = content.find('\n', at);
        std::string line =
            content.substr(at, newline == std::string::npos ? std::string::npos : newline - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (newline == std::string::npos) return lines;
        at = newline + 1;
    }
}

// After a write: the old lines with at most one of them replaced, or with lines inserted.
void check_one_change(const std::string& before, const std::string& after) {
    std::vector<std::string> old_lines = lines_of(before), new_lines = lines_of(after);
    size_t prefix = 0, suffix = 0;
    while (prefix < old_lines.size() && prefix < new_lines.size() && old_lines[prefix] == new_lines[prefix])
        ++prefix;
    while (suffix < old_lines.size() - prefix && suffix < new_lines.size() - prefix &&
           old_lines[old_lines.size() - 1 - suffix] == new_lines[new_lines.size() - 1 - suffix])
        ++suffix;
    FUZZ_CHECK(old_lines.size() - prefix - suffix <= 1);
}

void check_read(FuzzedDataProvider& input, const std::string& file) {
    std::string section = pick(input, section_words, std::size(section_words));
    std::string key = pick(input, key_words, std::size(key_words));
    int size = input.ConsumeIntegralInRange(1, 300);
    std::string whole = read_value(file, section, key), cut = read_value(file, section, key, size);
    FUZZ_CHECK(whole.compare(0, cut.size(), cut) == 0);
    if (cut.size() == whole.size()) return;
    // Cut: no character was cut in two, and the next one would not have fitted.
    fuzz_context = "read [" + section + "] " + key + " into " + std::to_string(size) + " bytes: " + whole;
    auto length_at = [&](size_t i) { return is_lead_byte(whole[i]) && i + 1 < whole.size() ? 2 : 1; };
    size_t at = 0;
    while (at < cut.size()) at += length_at(at);
    FUZZ_CHECK(at == cut.size());
    FUZZ_CHECK(cut.size() + length_at(at) > size_t(size - 1));
}

void check_write(FuzzedDataProvider& input, const std::string& file) {
    std::string section = pick(input, section_words, std::size(section_words));
    std::string key = pick(input, key_words, std::size(key_words));
    std::string value = pick(input, value_words, std::size(value_words));
    bool usable = usable_section(section) && usable_key(key);
    struct Probe {
        std::string section, key, value;
    };
    std::vector<Probe> probes;
    for (const char* s : section_words)
        for (const char* k : key_words) probes.push_back({s, k, read_value(file, s, k)});

    std::string before = fuzz_read_file(file);
    bool written = linux_profile_write(section.c_str(), key.c_str(), value.c_str(), file.c_str());
    std::string after = fuzz_read_file(file);
    fuzz_context =
        "write [" + section + "] " + key + "=" + value + "\nbefore:\n" + before + "\nafter:\n" + after;
    FUZZ_CHECK(written || after == before);
    check_one_change(before, after);
    if (!written || !usable) return;

    FUZZ_CHECK(read_value(file, section, key) == as_read(value));
    for (const Probe& probe : probes) {
        if (same_name(probe.section, section) && same_name(probe.key, key)) continue;
        fuzz_context += "\nprobe [" + probe.section + "] " + probe.key + " was " + probe.value;
        FUZZ_CHECK(read_value(file, probe.section, probe.key) == probe.value);
    }
    FUZZ_CHECK(linux_profile_write(section.c_str(), key.c_str(), value.c_str(), file.c_str()));
    FUZZ_CHECK(fuzz_read_file(file) == after);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start_backend();
    FuzzedDataProvider input(data, size);
    std::string path = fuzz_folder() + "/profile.ini";
    std::string initial = input.ConsumeRandomLengthString(4096);
    fuzz_write_file(path, initial.data(), initial.size());
    for (int operation = 0; operation < 12 && input.remaining_bytes() > 0; ++operation) {
        if (input.ConsumeBool())
            check_read(input, path);
        else
            check_write(input, path);
    }
    return 0;
}
