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
// character of its own is a separator; the second byte of a double-byte character never is.
std::string native_path(const char* core_path);
// A native path as the core holds it: CP932 with '\' separators.
std::string core_path(const std::string& native);
