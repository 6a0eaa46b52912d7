// settings.cpp: reading the settings of section "set" and writing them back key by key.
#include "app/settings.h"

#include <climits>
#include <cstdint>
#include <cstdio>

#include "app/app_state.h"

namespace {

constexpr int NUMBER_BUFFER = 256;

// "設定を保存できません。選んだ設定はこのまま使えますが、次に起動したときには元に戻ります。"
// "\n\n設定ファイル：\n%s"
constexpr const char* UNSAVED_FORMAT =
    "\x90\xdd\x92\xe8\x82\xf0\x95\xdb\x91\xb6\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81\x42\x91I\x82\xf1\x82"
    "\xbe\x90\xdd\x92\xe8\x82\xcd\x82\xb1\x82\xcc\x82\xdc\x82\xdc\x8eg\x82\xa6\x82\xdc\x82\xb7\x82\xaa\x81\x41"
    "\x8e\x9f\x82\xc9\x8bN\x93\xae\x82\xb5\x82\xbd\x82\xc6\x82\xab\x82\xc9\x82\xcd\x8c\xb3\x82\xc9\x96\xdf\x82"
    "\xe8\x82\xdc\x82\xb7\x81\x42"
    "\n\n"
    "\x90\xdd\x92\xe8\x83t\x83@\x83\x43\x83\x8b\x81\x46"
    "\n%s";
constexpr const char* UNSAVED_CAPTION = "\x83~\x83\x89\x83{";  // "ミラボ"

int read_number(const char* key, const char* default_text) {
    char text[NUMBER_BUFFER];
    plat_profile_read(SETTINGS_SECTION, key, default_text, text, sizeof text, SETTINGS_FILE);
    return settings_number(text);
}

}  // namespace

int settings_number(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // Values beyond the 32-bit range are cut to its ends rather than wrapping.
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > int64_t(INT_MAX) + 1) value = int64_t(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return int(value);
}

void read_settings() {
    app.mode = read_number("mode", "1");
    app.mozi = read_number("mozi", "4");
    app.iro = read_number("iro", "0");
    app.iroset = read_number("iroset", "0");
    app.oto = read_number("oto", "0");
    app.mozidai = read_number("mozidai", "1");
    // Minutes in the file, ticks in memory; an absurd number of minutes saturates instead of overflowing.
    int minutes = read_number("time", "0");
    app.time = minutes > INT_MAX / TICKS_PER_MINUTE   ? INT_MAX
               : minutes < INT_MIN / TICKS_PER_MINUTE ? INT_MIN
                                                      : minutes * TICKS_PER_MINUTE;
    app.timerand = read_number("timerand", "2");
    app.timeend = read_number("timeend", "32");
}

void write_setting(const char* key, const char* value) {
    plat_profile_write(SETTINGS_SECTION, key, value, SETTINGS_FILE);
}

void report_unsaved_settings() {
    // The reminder's own box is answered first: its No closes the window under any box over it.
    if (app.unsaved_told || app.reminder_open || plat_profile_failures() == 0) return;
    app.unsaved_told = 1;  // set before the box opens: ticks go on behind it
    char path[PATH_SIZE];
    plat_profile_location(SETTINGS_FILE, path, sizeof path);
    char text[PATH_SIZE + 256];
    std::snprintf(text, sizeof text, UNSAVED_FORMAT, path);
    plat_message_box(app.main_window, text, UNSAVED_CAPTION, BOX_OK);
}
