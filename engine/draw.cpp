// draw.cpp: drawing operations shared by the exercises: clearing the window and fitted text.
// LIMITATIONS: the text is drawn with opaque character cells; callers compose transparency themselves.
#include <cstring>

#include "app/app_state.h"
#include "app/random.h"
#include "engine/engine.h"

int random_below(int span) { return next_random() % (span > 0 ? span : 1); }

void clear_window_black() {
    PlatSurface* window = plat_get_window_surface(app.main_window);
    plat_fill_rect(window, 0, 0, app.client_width, app.client_height, make_colour(0, 0, 0));
    plat_release_window_surface(app.main_window, window);
}

int draw_fitted_text(PlatSurface* surface, int x, int y, uint32_t box_width, int height, const char* text,
                     Colour text_colour, Colour back_colour) {
    if (text[0] == '\0') return 0;
    size_t n = std::strlen(text);
    // Every byte gets the same share of the box, so a double-byte character takes two shares.
    int byte_width = int(box_width / n);
    plat_text_out(surface, x, y, text, int(n), height, byte_width, text_colour, back_colour);
    return 1;
}
