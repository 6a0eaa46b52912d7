// engine.h: the exercise engine: the tick, item display, display timing, spiral, moving points,
// the shared drawing operations and the background picture.
#pragma once
#include <cstdint>

#include "platform/platform.h"

// One 25 ms step. Returns 0 when skipped because the reminder question is open, else 1.
int engine_tick();
// Formats the running title with tick_count and item_count and sets it on the window.
void set_running_title();
// Chooses the display time of a new item by timerand.
void choose_display_time();
// Draws the next item of the item exercise.
void show_new_item();
// One step of the 4000 moving points.
int draw_star_field();
// Fills the whole client area of the window with black.
void clear_window_black();
// Writes text with a bold fixed-pitch font fitted so that each byte gets box_width / n pixels.
int draw_fitted_text(PlatSurface* surface, int x, int y, uint32_t box_width, int height, const char* text,
                     Colour text_colour, Colour back_colour);
// Draws one spiral frame and turns the spiral.
int draw_spiral();
// Stretches background_bitmap over the back buffer and copies the back buffer to the window.
// Does nothing while no picture is loaded.
void paint_background();

// [SECTION] steps shared inside the engine
// One draw of the random generator, reduced mod span. A span below 1 counts as 1 (the result is 0), so
// that a client area too small for an item still gets a place instead of a division by zero.
int random_below(int span);
// The colour of the item: colour_table[iro], or entry 0 for an index outside the table.
Colour item_colour();
