// paths.cpp: Shift-JIS aware path splitting and joining, shared by every backend.
#include "platform/paths.h"

#include <cstring>

#include "platform/sjis.h"

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// Copies bytes [begin, end) into out, cut at a character boundary to fit size - 1 bytes.
void copy_part(char* out, int size, const char* begin, const char* end) {
    if (!out) return;
    int n = 0;
    for (const char* p = begin; p < end;) {
        int step = (is_lead_byte((unsigned char)*p) && p + 1 < end) ? 2 : 1;
        if (n + step > size - 1) break;
        for (int i = 0; i < step; ++i) out[n++] = *p++;
    }
    out[n] = 0;
}

// Appends text to out (holding *used bytes) at character boundaries; false when it did not all fit.
bool append(char* out, int size, int* used, const char* text) {
    for (const char* p = text; *p;) {
        int step = (is_lead_byte((unsigned char)*p) && p[1]) ? 2 : 1;
        if (*used + step > size - 1) return false;
        for (int i = 0; i < step; ++i) out[(*used)++] = *p++;
        out[*used] = 0;
    }
    return true;
}

}  // namespace

void split_path(const char* path, char* drive, char* folder, char* name, char* extension) {
    const char* end = path + std::strlen(path);
    const char* p = path;
    if (end - path >= 2 && path[1] == ':' && !is_lead_byte((unsigned char)path[0])) p = path + 2;
    copy_part(drive, PATH_PART_SIZE, path, p);

    // Walk by characters so that a trail byte equal to '\' or '/' or '.' is never mistaken.
    const char* last_separator = nullptr;
    const char* last_dot = nullptr;
    for (const char* q = p; q < end;) {
        if (is_lead_byte((unsigned char)*q) && q + 1 < end) {
            q += 2;
            continue;
        }
        if (is_separator(*q)) last_separator = q, last_dot = nullptr;
        if (*q == '.') last_dot = q;
        ++q;
    }
    const char* name_begin = last_separator ? last_separator + 1 : p;
    copy_part(folder, PATH_PART_SIZE, p, name_begin);
    const char* ext_begin = last_dot ? last_dot : end;
    copy_part(name, PATH_PART_SIZE, name_begin, ext_begin);
    copy_part(extension, PATH_PART_SIZE, ext_begin, end);
}

void join_path(char* out, int out_size, const char* drive, const char* folder, const char* name,
               const char* extension) {
    if (out_size <= 0) return;
    int used = 0;
    out[0] = 0;
    // Once a part is cut nothing more is added: a cut path stays a prefix of the whole one instead of
    // naming some other file.
    if (drive && !append(out, out_size, &used, drive)) return;
    if (folder && *folder) {
        if (!append(out, out_size, &used, folder)) return;
        // Find whether the folder's last character is a separator, stepping by characters.
        bool ends_in_separator = false;
        for (const char* q = folder; *q;) {
            if (is_lead_byte((unsigned char)*q) && q[1]) {
                ends_in_separator = false;
                q += 2;
            } else {
                ends_in_separator = is_separator(*q);
                ++q;
            }
        }
        if (!ends_in_separator && !append(out, out_size, &used, "\\")) return;
    }
    if (name && !append(out, out_size, &used, name)) return;
    if (extension && *extension) {
        if (*extension != '.' && !append(out, out_size, &used, ".")) return;
        append(out, out_size, &used, extension);
    }
}

void copy_text(char* out, int size, const char* text) {
    if (size <= 0) return;
    int used = 0;
    out[0] = 0;
    append(out, size, &used, text);
}

// [SECTION] the program's folder as the core holds it

bool program_folder_needs_stand_in(const char* core_form, bool exact) {
    // A whole path shorter than a part keeps its folder uncut, and leaves room for a sub-folder and a
    // name of the program's own beside it.
    return !exact || std::strlen(core_form) >= size_t(PATH_PART_SIZE);
}

int program_path_for_core(char* out, int size, const char* core_form, bool exact, const char* name) {
    if (!out || size <= 0) return 0;
    if (!program_folder_needs_stand_in(core_form, exact)) {
        copy_text(out, size, core_form);
    } else {
        char path[PATH_SIZE];
        join_path(path, sizeof path, "", PROGRAM_FOLDER_STAND_IN, name, "");
        copy_text(out, size, path);
    }
    return int(std::strlen(out));
}

const char* inside_program_folder_stand_in(const char* core_path) {
    const size_t length = sizeof PROGRAM_FOLDER_STAND_IN - 1;
    return std::strncmp(core_path, PROGRAM_FOLDER_STAND_IN, length) == 0 ? core_path + length : nullptr;
}
