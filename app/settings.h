// settings.h: the settings file "mirabo.ini": its section "set" and the numeric conversion.
#pragma once

constexpr const char* SETTINGS_FILE = "mirabo.ini";
constexpr const char* SETTINGS_SECTION = "set";
constexpr const char* VARIABLES_SECTION = "\x95\xcf\x90\x94";  // "変数", the grammar variables

// Reads the nine numeric settings of section "set" into AppState, with their defaults.
void read_settings();
// Optional white space and sign, then decimal digits up to the first other character; no digits gives 0.
int settings_number(const char* text);
// Writes one key of section "set".
void write_setting(const char* key, const char* value);
// Tells the user, once a run, that settings cannot be saved and where the file is, as soon as a write
// has failed (on the desktop the failure may come from the worker thread that writes behind).
void report_unsaved_settings();
