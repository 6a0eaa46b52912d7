// linux_draw.h: GDI-like drawing on QImage for both Linux backends: surfaces, pictures, the four
// raster operations, lines, ellipses, text cells. The plat_* drawing functions live in linux_draw.cpp.
// LIMITATIONS: pixels are Format_RGB32 (0xFFRRGGBB); the core's colours are 0x00BBGGRR.
#pragma once
#include <QImage>

#include "platform/platform.h"

struct PlatSurface {
    QImage* image;       // the pixels drawn on: own_pixels, or a window's image owned elsewhere
    QImage own_pixels;   // a memory surface's pixels
    PlatWindow* window;  // the window whose image this is; null for a memory surface
};

struct PlatPicture {
    QImage image;  // Format_RGB32
};

// A surface that draws on a window's image (no pixels of its own); free it with
// linux_release_window_surface. It is not counted by linux_live_surfaces.
PlatSurface* linux_window_surface(QImage* image, PlatWindow* window);
void linux_release_window_surface(PlatSurface* surface);

int linux_live_surfaces();  // memory surfaces created by plat_create_surface and not deleted

// The pixel at (x, y) as 0x00BBGGRR; 0xFFFFFFFF outside the surface.
Colour linux_surface_pixel(PlatSurface* surface, int x, int y);

// Colour conversion between the core (0x00BBGGRR) and QImage RGB32 (0xFFRRGGBB).
inline QRgb linux_rgb(Colour colour) {
    return 0xFF000000u | (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}
inline Colour linux_colour(QRgb pixel) {
    return (pixel & 0xFF) << 16 | (pixel & 0xFF00) | (pixel >> 16 & 0xFF);
}
