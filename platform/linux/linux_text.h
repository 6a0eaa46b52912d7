// linux_text.h: Shift-JIS (code page 932) text and paths of the core, converted to UTF-8 and back.
// LIMITATIONS: a character that cannot be converted becomes one replacement character ("?" toward
// CP932, U+FFFD toward UTF-8); nothing fails.
#pragma once
#include <cstddef>
#include <string>

std::string cp932_to_utf8(const char* text, size_t length);
std::string cp932_to_utf8(const char* text);  // up to the NUL
std::string utf8_to_cp932(const std::string& text);

// A core path (CP932, '\' separators) as a native path (UTF-8, '/'). Only a '\' that stands as a
// character of its own is a separator; the second byte of a double-byte character never is. A path
// under PROGRAM_FOLDER_STAND_IN lies in the program's folder (nothing, before it is known).
std::string native_path(const char* core_path);
// A native path as the core holds it: CP932 with '\' separators; a path inside a program folder the
// core holds as the stand-in comes back under the stand-in.
std::string core_path(const std::string& native);
// The executable's native path for the core (program_path_for_core), remembering its folder for the
// two conversions above. Returns the bytes written into out.
int core_program_path(const std::string& native, char* out, int size);
