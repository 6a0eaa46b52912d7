// stars.cpp: the moving-points exercise: 4000 yellow points that jump to new random places.
// LIMITATIONS: points are erased with black, so the exercise assumes a window cleared to black.
#include "app/app_state.h"
#include "engine/engine.h"

int draw_star_field() {
    constexpr Colour BLACK = make_colour(0, 0, 0);
    constexpr Colour YELLOW = make_colour(255, 255, 0);
    PlatSurface* window = plat_get_window_surface(app.main_window);
    for (Point& point : app.star_points) {
        plat_set_pixel(window, point.x, point.y, BLACK);
        point.x = random_below(app.client_width);  // x is drawn before y
        point.y = random_below(app.client_height);
        plat_set_pixel(window, point.x, point.y, YELLOW);
    }
    plat_release_window_surface(app.main_window, window);
    return 1;
}
