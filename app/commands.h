// commands.h: what every menu command does, and the shared steps the commands use.
#pragma once

#include "platform/platform.h"

void run_command(int id);
// Copies the whole back buffer onto the window, erasing the shown item.
void copy_back_buffer();
// The modal open-file dialog; buffer holds PATH_SIZE bytes. Returns nonzero when a file was chosen.
int ask_open_file(PlatWindow* owner, const char* filter, char* buffer, uint32_t flags, const char* title);
