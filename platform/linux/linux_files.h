// linux_files.h: the file services both Linux backends share (plat_file_size and plat_read_file are
// defined in linux_files.cpp); each backend defines plat_module_path with these helpers.
#pragma once
#include <string>

// The running executable's native path (from /proc/self/exe); empty when it cannot be read.
std::string linux_executable_path();
// Writes a native path into out in the core's form (CP932, '\'), cut at a character boundary to
// fit size - 1 bytes; returns the bytes written, as GetModuleFileName does.
int linux_module_path_from(const std::string& native, char* out, int size);
