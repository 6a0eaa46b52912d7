// settings.cpp: reading the settings of section "set" and writing them back key by key.
#include "app/settings.h"

#include <climits>
#include <cstdint>

#include "app/app_state.h"

namespace {

constexpr int NUMBER_BUFFER = 256;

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
