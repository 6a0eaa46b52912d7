// test_engine_support.h: what the engine tests share: a started program over a patterned background,
// bitmap files written on the spot, pixel snapshots and the check of a text item against the glyphs.
// LIMITATIONS: whole-window snapshots read every pixel through the headless backend, one at a time.
#pragma once
#include <iconv.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "fixture.h"

// Shift-JIS bytes of a UTF-8 text, converted independently of the program's own literals.
inline std::string cp932(const std::string& utf8) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    std::string out(utf8.size() * 2 + 4, '\0');
    char* in_ptr = const_cast<char*>(utf8.data());
    size_t in_left = utf8.size();
    char* out_ptr = out.data();
    size_t out_left = out.size();
    iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    iconv_close(cd);
    out.resize(out.size() - out_left);
    return out;
}

inline void write_bmp(const std::string& path, int width, int height,
                      const std::function<Colour(int, int)>& colour_at) {
    write_file(path, bmp_file(width, height, colour_at));
}

// A background in which neighbouring pixels and the three channels all differ, so that a wrong raster
// operation or a pixel copied from the wrong place shows.
inline Colour patterned(int x, int y) {
    return make_colour((x * 7 + y * 3) & 255, ((x * 5) ^ (y * 11)) & 255, (x + y * 2 + 91) & 255);
}

struct Snapshot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

inline Snapshot snapshot_surface(PlatSurface* surface, int width, int height) {
    Snapshot shot{width, height, std::vector<uint32_t>(size_t(width) * height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) shot.pixels[size_t(y) * width + x] = headless_pixel(surface, x, y);
    return shot;
}

inline Snapshot snapshot_window() {
    int width, height;
    headless_window_size(&width, &height);
    Snapshot shot{width, height, std::vector<uint32_t>(size_t(width) * height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) shot.pixels[size_t(y) * width + x] = headless_window_pixel(x, y);
    return shot;
}

inline Snapshot snapshot_back_buffer() {
    return snapshot_surface(app.back_dc, app.client_width, app.client_height);
}

// The glyph mask of text as the program's font draws it: the text in white on black at (0, 0).
inline Snapshot render_glyphs(const std::string& text, int width, int height, int byte_width) {
    PlatSurface* window = plat_get_window_surface(app.main_window);
    PlatSurface* surface = plat_create_surface(window, width, height);
    plat_text_out(surface, 0, 0, text.data(), int(text.size()), height, byte_width,
                  make_colour(255, 255, 255), 0);
    Snapshot glyphs = snapshot_surface(surface, width, height);
    plat_delete_surface(surface);
    plat_release_window_surface(app.main_window, window);
    return glyphs;
}

struct TextItemCheck {
    int glyph_pixels = 0;  // pixels fully inside a glyph
    int wrong = 0;         // pixels in or outside the glyphs that differ from what they should be
    std::string first_wrong;
};

// Compares the window inside the item's box with the glyphs in the item colour over the background:
// a pixel the glyph mask has white must be the item colour, a black one the background. The mask
// must have no other pixels: composed with raster operations, a grey one gives a wrong colour.
inline TextItemCheck check_text_item(const Snapshot& window, const Snapshot& back, const ItemRect& box,
                                     const Snapshot& glyphs, Colour colour) {
    TextItemCheck check;
    for (int y = 0; y < box.height; ++y)
        for (int x = 0; x < box.width; ++x) {
            uint32_t mask = glyphs.at(x, y), shown = window.at(box.left + x, box.top + y);
            uint32_t expected;
            if (mask == 0xFFFFFF) {
                ++check.glyph_pixels;
                expected = colour;
            } else if (mask == 0) {
                expected = back.at(box.left + x, box.top + y);
            } else {
                expected = ~shown;  // neither ink nor background in the mask: always wrong
            }
            if (shown != expected && check.wrong++ == 0)
                check.first_wrong = "(" + std::to_string(x) + ", " + std::to_string(y) + ") in the box" +
                                    (mask != 0 && mask != 0xFFFFFF ? ", grey in the mask" : "");
        }
    return check;
}

// Counts the pixels outside the box where the window differs from the back
// buffer: after an item is drawn, everything else must show the plain background.
inline int changed_outside(const Snapshot& window, const Snapshot& back, const ItemRect& box) {
    int changed = 0;
    for (int y = 0; y < window.height; ++y)
        for (int x = 0; x < window.width; ++x) {
            bool inside =
                x >= box.left && x < box.left + box.width && y >= box.top && y < box.top + box.height;
            if (!inside && window.at(x, y) != back.at(x, y)) ++changed;
        }
    return changed;
}

// The program started headless over a patterned picture the size of the client area, with the given
// lines of section "set".
class EngineFixture : public AppFixture {
   protected:
    TempDir files;

    void start_with(const std::string& settings) {
        std::string picture = files / "patterned.bmp";
        write_bmp(picture, headless.work_area_width, headless.work_area_height, patterned);
        write_settings("[set]\nfile=" + with_backslashes(picture) + "\n" + settings);
        start();
    }
    // Makes the next tick of the item exercise draw a new item.
    void due_new_item() { app.item_age = app.timeend + 1; }
};
