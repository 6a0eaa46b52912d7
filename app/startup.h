// startup.h: the program's entry, start-up in its fixed order, and the main loop.
#pragma once

// Entry point: returns 1 after the quit message, 0 when the window class cannot be registered.
int app_main(void* instance, void* previous_instance, const char* command_line, int show);
// Start-up up to and including the first tick (everything before the main loop).
// Returns false when the window class cannot be registered.
bool app_start(void* previous_instance, const char* command_line, int show);
// Moves messages until the quit message; returns 1.
int app_run_loop();
// Loads the background picture named by the setting "file", else the default picture, and paints it.
void load_start_background();
