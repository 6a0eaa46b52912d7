// spiral.cpp: the turning green spiral of ten turns about the centre of the client area.
// LIMITATIONS: a whole client-size surface is made and dropped for every frame; the frame covers
// everything on the window, the background included.
#include <cmath>

#include "app/app_state.h"
#include "engine/engine.h"

namespace {

constexpr int TURNS = 10;
constexpr float ANGLE_STEP_DEGREES = 5.0f;
constexpr int SPIRAL_POINTS = 1 + TURNS * 72;  // the centre, then 72 steps a turn
// Both constants take pi as 3.141565, and the pattern has always turned at exactly this rate.
constexpr double RADIANS_PER_DEGREE = 0.01745313888888889;
constexpr double TURN_PER_FRAME = 0.15707825;
constexpr Colour GREEN = make_colour(0, 255, 0);
constexpr int PEN_WIDTH = 4;

// Variants 1 and 3 wind with a growing angle, 2 and 4 with a shrinking one.
float winding_sign() { return app.spiral_state == 1 || app.spiral_state == 3 ? 1.0f : -1.0f; }

// Single precision throughout, as the pattern's exact pixels depend on it.
void trace_spiral(int* xy) {
    int cx = app.client_width / 2, cy = app.client_height / 2;
    float spacing = float(((app.client_width / 2 + app.client_width) / 10) / 2);
    float sigma = winding_sign();
    int k = 0;
    xy[k++] = cx;
    xy[k++] = cy;
    for (int turn = 0; turn < TURNS; ++turn) {
        for (float a = 0.0f; a < 360.0f; a += ANGLE_STEP_DEGREES) {
            float theta = float(sigma * a * RADIANS_PER_DEGREE);
            float r = float(turn) * spacing + (a / 360.0f) * spacing;
            float dx = float(std::cos(double(theta + app.spiral_angle)) * r);
            float dy = float(std::sin(double(theta + app.spiral_angle)) * r);
            xy[k++] = int(float(cx) + dx);
            xy[k++] = int(float(cy) + dy);
        }
    }
}

}  // namespace

int draw_spiral() {
    int xy[2 * SPIRAL_POINTS];
    trace_spiral(xy);
    // Composed off screen and shown with one copy, so the window never shows half a frame.
    PlatSurface* window = plat_get_window_surface(app.main_window);
    PlatSurface* frame = plat_create_surface(window, app.client_width, app.client_height);
    app.work_dc = frame;
    plat_polyline(frame, xy, SPIRAL_POINTS, GREEN, PEN_WIDTH);
    plat_blit(window, 0, 0, app.client_width, app.client_height, frame, 0, 0, ROP_SRCCOPY);
    plat_delete_surface(frame);
    app.work_dc = nullptr;
    plat_release_window_surface(app.main_window, window);
    double turn = app.spiral_state <= 2 ? TURN_PER_FRAME : -TURN_PER_FRAME;
    app.spiral_angle = float(double(app.spiral_angle) + turn);
    return 1;
}
