// ini_text.h: the settings (INI) file's text with the Windows profile rules, for every backend: the
// keys of a file's text as a table to look values up in, and one change applied to the text.
// Text is Shift-JIS bytes with CR LF (or LF) lines, never converted.
// LIMITATIONS: names match ASCII letters without case, every other byte exactly; no enumeration of
// sections or keys and no deletion.
#pragma once
#include <string>
#include <unordered_map>

// One change as it goes into the file: section and key trimmed, each of the three cut at its first
// line break (a line break would start a line of its own in the file).
struct IniWrite {
    std::string section, key, value;
};
IniWrite ini_write_of(const char* section, const char* key, const char* value);

// A key's name for lookups: the section and key with their ASCII letters in one case.
std::string ini_key_name(const std::string& section, const std::string& key);
bool ini_names_equal(const std::string& a, const std::string& b);
std::string ini_trim(const std::string& text);

// Every value a read can find in the text, by ini_key_name: the first section of a name only, the
// first key of a name in it; values as a read returns them (trimmed, one pair of quotes removed).
// False, with keys left partly filled, when the text holds more than most keys.
using IniKeys = std::unordered_map<std::string, std::string>;
bool ini_keys_of(const std::string& content, IniKeys* keys, size_t most);
// The same for one key, searching the text: false when it has no such key.
bool ini_find_value(const std::string& content, const std::string& section, const std::string& key,
                    std::string* value);
// What a read of the key returns after the write (trimmed, unquoted).
std::string ini_value_as_read(const std::string& written);

// Replaces the key where it stands, keeping its spelling, or adds it after the last key of its
// section, or adds the section at the end of the file; every other byte stays.
void ini_apply(std::string& content, const IniWrite& write);
