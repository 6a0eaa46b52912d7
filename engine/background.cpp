// background.cpp: the background picture, stretched over the back buffer and shown on the window.
// LIMITATIONS: the aspect ratio is not kept; the picture fills the client area in both directions.
#include "app/app_state.h"
#include "engine/engine.h"

void paint_background() {
    // A failed load leaves the last painted picture in the back buffer.
    if (!app.background_bitmap) return;
    PlatSurface* window = plat_get_window_surface(app.main_window);
    plat_picture_size(app.background_bitmap, &app.background_width, &app.background_height);
    plat_stretch_picture(app.back_dc, 0, 0, app.client_width, app.client_height, app.background_bitmap, 0, 0,
                         app.background_width, app.background_height);
    plat_blit(window, 0, 0, app.client_width, app.client_height, app.back_dc, 0, 0, ROP_SRCCOPY);
    plat_release_window_surface(app.main_window, window);
}
