// linux_profile.h: the settings-file (INI) services with the Windows profile semantics, for both
// Linux backends, over the shared INI code (platform/ini; its test hook ini_before_replace). A bare
// file name lives in $XDG_CONFIG_HOME/mirabo/ (default ~/.config/mirabo/).
// LIMITATIONS: no enumeration of sections or keys (null section or key) and no deletion (null value);
// files over 32 MB are refused (read gives the default, write fails) rather than rewritten.
#pragma once
#include <string>

// GetPrivateProfileString: the value, else the default without its trailing spaces, cut at a character
// boundary to out_size - 1 bytes; returns the bytes written before the NUL.
int linux_profile_read(const char* section, const char* key, const char* default_value, char* out,
                       int out_size, const char* file);
// WritePrivateProfileString: replaces the key where it stands or appends it, creating section, file and
// (for a bare name) the settings folder. Atomic: the old file stays whole when anything fails. Writers
// in several programs take turns, so one never undoes a change that another made meanwhile; a write
// waits for its turn as long as it takes. A file without write permission is not replaced (false);
// a symbolic link stays one, and the file it points to is written.
bool linux_profile_write(const char* section, const char* key, const char* value, const char* file);

// Write-behind, for the desktop program: while the writer runs, a write is queued and returns true at
// once; a worker thread applies a file's queued writes in one locked rewrite, and a read sees the file
// with the writes still queued applied over it. A write that then fails is counted in
// linux_profile_failures. Without the writer (tests, headless), writes happen before
// linux_profile_write returns. Stop writes everything queued before it returns; it also runs at
// exit() and on SIGTERM, SIGHUP and SIGINT (which then end the program as they would have) once the
// writer was started.
void linux_profile_start_writer();
void linux_profile_flush();  // returns when every write queued so far is on disk (or has failed)
void linux_profile_stop_writer();

// Writes that failed since the program started, those of the worker thread included.
int linux_profile_failures();

// The native path a profile file name stands for.
std::string linux_profile_path(const char* file);
// The same path as Shift-JIS text for the user to read (plat_profile_location).
int linux_profile_location(const char* file, char* out, int size);
