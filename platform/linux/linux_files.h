// linux_files.h: the file services both Linux backends share (plat_file_size and plat_read_file are
// defined in linux_files.cpp); each backend defines plat_module_path with linux_executable_path (or its own
// folder) and core_program_path.
#pragma once
#include <string>

// The running executable's native path (from /proc/self/exe); empty when it cannot be read.
std::string linux_executable_path();
// Opens a regular file named by a core path for reading; -1 when it cannot be opened or is no regular
// file (O_NONBLOCK keeps a pipe from blocking before it is refused).
int linux_open_regular(const char* core_path);
// The same for a native path (a file the system named, such as a font fontconfig found).
int linux_open_native_regular(const std::string& native);
