// paths.h: split and join Shift-JIS paths by character, as the program builds paths beside itself,
// and the program's own folder as the core holds it.
// A second byte equal to '\' or '/' inside a double-byte character is not a separator.
// LIMITATIONS: no UNC or long-path prefixes; each part is cut at PATH_PART_SIZE - 1 bytes.
#pragma once

constexpr int PATH_SIZE = 520;       // a whole path, with its NUL
constexpr int PATH_PART_SIZE = 256;  // drive, folder, name or extension, with its NUL

// drive: "C:" or empty; folder: with its trailing separator; name; extension: with its dot.
// Each output receives at most PATH_PART_SIZE bytes with the NUL; any output may be null.
void split_path(const char* path, char* drive, char* folder, char* name, char* extension);

// Joins the parts into out (out_size bytes with the NUL, cut at a character boundary when longer).
// A '\' is added after a folder that does not end in a separator; a '.' before an extension without one.
void join_path(char* out, int out_size, const char* drive, const char* folder, const char* name,
               const char* extension);

// Copies at most size - 1 bytes and a NUL, never cutting a double-byte character in two.
void copy_text(char* out, int size, const char* text);

// Joins the executable's drive and folder (plus sub_folder, may be empty) with name and extension
// into out (PATH_SIZE bytes).
void path_beside_program(char* out, const char* sub_folder, const char* name, const char* extension);

// [SECTION] the program's folder as the core holds it
// A program folder that the core cannot hold whole (a character Shift-JIS cannot spell, or too long
// for a path part) reaches the core under this stand-in instead of a cut or mangled name, which could
// name some other folder. The backend keeps the real folder and puts it back in place of the stand-in
// before it touches a file, and hands a file chosen inside that folder back under the stand-in.
// '*' is in no Windows name, so the stand-in never names a real file there; on Linux it would be a
// relative path, and the core only ever holds full ones.
constexpr const char PROGRAM_FOLDER_STAND_IN[] = "*:\\";

// Whether the executable's folder must reach the core as the stand-in: core_form (the executable's
// path in core form) does not spell the native path exactly, or is too long for the core to hold whole
// (split_path would cut its folder, or a path the program builds beside it would not fit PATH_SIZE).
bool program_folder_needs_stand_in(const char* core_form, bool exact);
// Writes the executable's path for the core into out: core_form itself, or the stand-in followed by
// name when the folder needs it. Cut at a character boundary to fit size - 1 bytes, as
// GetModuleFileName cuts; returns the bytes written.
int program_path_for_core(char* out, int size, const char* core_form, bool exact, const char* name);
// The rest of a core path that begins with the stand-in (what lies inside the program folder), else null.
const char* inside_program_folder_stand_in(const char* core_path);
