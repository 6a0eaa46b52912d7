// app_state.cpp: the one instance of the process-wide record.
#include "app/app_state.h"

#include <cstring>

AppState app;

void reset_app_state() { std::memset(&app, 0, sizeof app); }
