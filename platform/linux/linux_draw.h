// linux_draw.h: GDI-like drawing on QImage for both Linux backends: surfaces, pictures, the four
// raster operations, lines, ellipses, text cells. The plat_* drawing functions live in linux_draw.cpp.
// LIMITATIONS: pixels are Format_RGB32 (0xFFRRGGBB); the core's colours are 0x00BBGGRR.
#pragma once
#include <QImage>
#include <QRect>
#include <QRegion>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

// A line drawn on a memory surface that has no pixels yet, kept to be drawn when it gets them.
struct LinuxKeptLine {
    std::vector<int> xy;
    QRgb rgb;
    int pen_width;
};

// A memory surface gets its pixels only when a drawing needs them. Until then it stands for black,
// or for a picture stretched over all of it, with lines drawn over the black; a copy from it works
// that out at its destination. So the back buffer (a stretched picture) and the spiral's frame (lines
// over black) need no client-size pixels of their own, and cost no copy of them.
// Pixels a picture keeps: the colours themselves, or, for a picture of at most 65536 colours, indices
// into `colours`: one byte each (Grayscale8) for 256 colours or fewer, a byte and a half for 4096 or
// fewer (the low eight bits in `image`, the high four in `high_nibbles`), else two (Grayscale16).
struct LinuxKeptPixels {
    QImage image;
    QList<QRgb> colours;  // empty when the image holds the colours
    QImage high_nibbles;  // Grayscale8, two pixels a byte, the even column in the low nibble; or null
};

struct LinuxPendingContent {
    bool pending = false;
    int width = 0, height = 0;
    LinuxKeptPixels picture;  // a null image: black
    int source_x = 0, source_y = 0, source_width = 0, source_height = 0;
    std::vector<LinuxKeptLine> lines;
};

struct LinuxFillRecord;  // what was drawn on a window's image since it was last filled whole

// What drawing on a window surface changed, as tiles of 8 x 2 pixels: fine enough that thin lines or
// scattered points over the whole screen (the spiral, the moving points) come out as little more than
// themselves. The X server copies what is shown row by row, and starting a row costs it far more than
// the few pixels in it: tiles two rows high keep a lone point from costing eight rows, and eight wide
// keep the rectangles of a line few. One bit per tile, row by row.
constexpr int LINUX_CHANGED_TILE_WIDTH_SHIFT = 3, LINUX_CHANGED_TILE_HEIGHT_SHIFT = 1;
constexpr int LINUX_CHANGED_TILE_WIDTH = 1 << LINUX_CHANGED_TILE_WIDTH_SHIFT;
constexpr int LINUX_CHANGED_TILE_HEIGHT = 1 << LINUX_CHANGED_TILE_HEIGHT_SHIFT;
struct LinuxChangedTiles {
    int64_t width = 0, height = 0;  // of the image, in pixels
    int64_t words_per_row = 0;
    std::vector<uint64_t> bits;
};

struct PlatSurface {
    QImage* image;                     // the pixels drawn on: own_pixels, or a window's image owned elsewhere
    QImage own_pixels;                 // a memory surface's pixels, once it has them
    PlatWindow* window;                // the window whose image this is; null for a memory surface
    LinuxPendingContent pending = {};  // a memory surface's content while it has no pixels
    LinuxChangedTiles changed = {};    // a window surface: what its drawing changed, for showing
    LinuxFillRecord* fill_record = nullptr;  // a window surface: its image's record, once looked up
};

// Along one axis, which of a picture's pixels it keeps: `kept` pixels standing for its `size` pixels
// from `begin`, those that a stretch of these to `kept` pixels shows (all of them when kept is size).
struct LinuxPictureAxis {
    int64_t begin = 0, size = 0, kept = 0;
    bool operator==(const LinuxPictureAxis&) const = default;
};

// A picture is only ever shown stretched, mostly shrunk to the window: it keeps the pixels its last
// stretch showed, not the file's size in pixels, and reads its file again when a stretch needs others.
struct PlatPicture {
    std::string path;                   // its file, as the core names it
    std::array<int64_t, 5> stamp = {};  // which file that was: one changed since is no longer this picture
    int width = 0, height = 0;          // the file's picture, whatever is kept of it
    LinuxKeptPixels kept;               // once stretched; until then the image alone, as read
    bool as_read = true;
    LinuxPictureAxis columns, rows;
};

int64_t linux_picture_held_pixels(const PlatPicture* picture);  // how many pixels the picture keeps

// A surface that draws on a window's image (no pixels of its own); free it with
// linux_release_window_surface. It is not counted by linux_live_surfaces.
PlatSurface* linux_window_surface(QImage* image, PlatWindow* window);
void linux_release_window_surface(PlatSurface* surface);
// What drawing through a window surface changed on the window's image, whole tiles, as rectangles in
// the bands a window system takes: sorted top to bottom, apart and left to right within a band, every
// rectangle of a band as high as the band. Neighbouring rows of tiles that change alike share a band.
std::vector<QRect> linux_changed_rects(const PlatSurface* surface);
// The same as a region of at most a few rectangles (their bounding box when there are more), for a
// window system that handles every rectangle on its own.
QRegion linux_changed_region(const PlatSurface* surface);

int linux_live_surfaces();  // memory surfaces created by plat_create_surface and not deleted
bool linux_surface_has_pixels(const PlatSurface* surface);  // false while its content is put off

// Text cells are drawn once per character and cell size and kept (see plat_text_out); false draws every
// cell afresh, as a reference for tests. Either way what was kept so far is forgotten.
void linux_keep_glyph_cells(bool keep);
// At most this many bytes of cells are kept before the next text starts with none (0: as the program
// keeps them); tests make it small to fill the store within one text.
void linux_glyph_store_limit(size_t bytes);

// The pixel at (x, y) as 0x00BBGGRR; 0xFFFFFFFF outside the surface.
Colour linux_surface_pixel(PlatSurface* surface, int x, int y);

// Colour conversion between the core (0x00BBGGRR) and QImage RGB32 (0xFFRRGGBB).
inline QRgb linux_rgb(Colour colour) {
    return 0xFF000000u | (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}
inline Colour linux_colour(QRgb pixel) {
    return (pixel & 0xFF) << 16 | (pixel & 0xFF00) | (pixel >> 16 & 0xFF);
}

// [SECTION] shared by the drawing files

// An image's pixels for one drawing operation: the detach check and the row arithmetic done once,
// not for every pixel.
struct LinuxCanvas {
    QRgb* bits;
    int64_t stride;  // pixels from one row to the next
    int64_t width, height;
    // Where spans filled on a window's image are noted as changed (null: noted by the caller), and
    // where bits[0] lies on that image.
    LinuxChangedTiles* changed = nullptr;
    int64_t left = 0, top = 0;
    explicit LinuxCanvas(QImage* image)
        : bits(reinterpret_cast<QRgb*>(image->bits())),
          stride(image->bytesPerLine() / (int64_t)sizeof(QRgb)),
          width(image->width()),
          height(image->height()) {}
    QRgb* row(int64_t y) const { return bits + y * stride; }
};

// Every drawing starts here, for the surfaces it draws on or reads; false when there is nothing to
// draw on.
bool linux_drawable(PlatSurface* surface);
// Notes that drawing on the surface changed [left, right) x [top, bottom) (clipped to the image).
void linux_note_drawn(PlatSurface* surface, int64_t left, int64_t top, int64_t right, int64_t bottom);
