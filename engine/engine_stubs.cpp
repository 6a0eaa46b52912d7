// engine_stubs.cpp: placeholders until the exercise engine lands. TODO: replaced by the engine.
#include "app/app_state.h"
#include "engine/engine.h"

int engine_tick() {
    if (app.reminder_open) return 0;
    ++app.tick_count;
    ++app.ticks_since_reminder;
    return 1;
}
void set_running_title() {}
void choose_display_time() {}
void show_new_item() {}
int draw_star_field() { return 1; }
void clear_window_black() {}
int draw_fitted_text(PlatSurface*, int, int, uint32_t, int, const char*, Colour, Colour) { return 0; }
int draw_spiral() { return 1; }
void paint_background() {}
