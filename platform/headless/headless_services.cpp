// headless_services.cpp: the headless executable path, settings file, sound and shell: the files are
// real (settings through linux_profile), sounds and shell requests are only recorded.
// LIMITATIONS: the "executable" is program_dir/mirabo, whether or not such a file exists.
#include <unistd.h>

#include "platform/headless/headless_state.h"
#include "platform/linux/linux_files.h"
#include "platform/linux/linux_profile.h"
#include "platform/linux/linux_text.h"

int plat_module_path(char* out, int size) {
    std::string folder = headless_state().config.program_dir;
    // Without a configured folder, the working directory is used, or "." when it cannot be read.
    if (folder.empty()) {
        char here[4096];
        folder = getcwd(here, sizeof here) ? here : ".";
    }
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return core_program_path(folder + "/mirabo", out, size);
}

int plat_profile_read(const char* section, const char* key, const char* default_value, char* out,
                      int out_size, const char* file) {
    return linux_profile_read(section, key, default_value, out, out_size, file);
}

bool plat_profile_write(const char* section, const char* key, const char* value, const char* file) {
    // Recorded before the write, whether or not it succeeds, with null arguments recorded as empty
    // strings.
    headless_state().profile_writes.push_back(
        {section ? section : "", key ? key : "", value ? value : "", file ? file : ""});
    return linux_profile_write(section, key, value, file);
}

// Counts only the failures since the last headless_reset.
int plat_profile_failures() { return linux_profile_failures() - headless_state().profile_failures_before; }

int plat_profile_location(const char* file, char* out, int size) {
    return linux_profile_location(file, out, size);
}

// Nothing is played; the name is only recorded, with null recorded as an empty string.
void plat_play_sound(const char* file) { headless_state().sounds.push_back(file ? file : ""); }

void plat_shell_open(PlatWindow*, const char* target) {
    // Nothing is opened; the target is only recorded, with null recorded as an empty string.
    headless_state().shell_requests.push_back(target ? target : "");
}

const std::vector<std::string>& headless_sounds() { return headless_state().sounds; }

const std::vector<std::string>& headless_shell_requests() { return headless_state().shell_requests; }

const std::vector<HeadlessProfileWrite>& headless_profile_writes() { return headless_state().profile_writes; }
