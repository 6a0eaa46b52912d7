// window.h: the window procedure, the single entry for everything that happens to the window.
#pragma once
#include <cstdint>

#include "platform/platform.h"

constexpr const char* WINDOW_CLASS = "sample window";
constexpr int TIMER_ID = 0;
constexpr int TIMER_PERIOD_MS = 25;

intptr_t window_procedure(PlatWindow* window, uint32_t msg, uintptr_t wparam, intptr_t lparam);
// Ends the shown item at once: item_age = timeend, then one tick.
void expire_item();
// True while the maze, the moving points or a spiral runs.
bool special_exercise_running();
