// qt_files.cpp: the executable's own path and the settings file, from the services both Linux
// backends share.
#include "platform/linux/linux_files.h"
#include "platform/linux/linux_profile.h"
#include "platform/linux/linux_text.h"
#include "platform/platform.h"

int plat_module_path(char* out, int size) { return core_program_path(linux_executable_path(), out, size); }

int plat_profile_read(const char* section, const char* key, const char* default_value, char* out,
                      int out_size, const char* file) {
    return linux_profile_read(section, key, default_value, out, out_size, file);
}

bool plat_profile_write(const char* section, const char* key, const char* value, const char* file) {
    return linux_profile_write(section, key, value, file);
}

int plat_profile_failures() { return linux_profile_failures(); }

int plat_profile_location(const char* file, char* out, int size) {
    return linux_profile_location(file, out, size);
}
