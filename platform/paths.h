// paths.h: split and join Shift-JIS paths by character, as the program builds paths beside itself.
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
