// win32_text.h: the core's Shift-JIS (code page 932) text and paths as UTF-16 for the W functions,
// and back. Converting with code page 932 itself, never the system's ANSI code page, shows the same
// Japanese on a Western, Chinese, Japanese or UTF-8 system.
// A program folder the core cannot hold whole (C:\Users\Zoë\mirabo, or one too long) reaches the core
// under PROGRAM_FOLDER_STAND_IN (platform/paths.h); wide_path puts the real folder back before the
// file system sees it.
// LIMITATIONS: a byte sequence without a UTF-16 spelling becomes what the system maps it to (a lone
// lead byte is dropped); paths longer than 32767 UTF-16 units are not supported.
#pragma once
#include <string>

// length -1: up to the NUL.
std::wstring wide_text(const char* text, int length = -1);
// The UTF-16 text in Shift-JIS, with its NUL, into out (size bytes). False, and out left as it was,
// when a character has no Shift-JIS spelling or the text does not fit whole.
bool sjis_text(const std::wstring& text, char* out, int size);

// The executable's own path and its folder (with the trailing '\'), as the system gives them.
std::wstring executable_path();
std::wstring program_folder();
// The executable's path as the core holds it (plat_module_path).
int module_path_for_core(char* out, int size);
// A core path as the W file functions take it.
std::wstring wide_path(const char* path);
// A path from the system as the core holds it: Shift-JIS, a file inside a program folder held as the
// stand-in under the stand-in. False, and out left as it was, when it cannot be spelled or does not
// fit whole.
bool core_path(const std::wstring& path, char* out, int size);
