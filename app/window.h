// window.h: the window procedure, the single entry for everything that happens to the window.
#pragma once
#include <cstdint>

#include "platform/platform.h"

constexpr const char* WINDOW_CLASS = "sample window";
constexpr int TIMER_ID = 0;
constexpr int TIMER_PERIOD_MS = 25;
// The program's page on the web, opened once when the window goes; empty: nothing is opened. Set
// when the program is built (CMake cache variable MIRABO_HOME_PAGE, in app/home_page.cpp).
extern const char* const HOME_PAGE;

intptr_t window_procedure(PlatWindow* window, uint32_t msg, uintptr_t wparam, intptr_t lparam);
// Ends the shown item at once: item_age = timeend, then one tick.
void expire_item();
// True while the maze, the moving points or a spiral runs.
bool special_exercise_running();
