// Drawing that the Linux backends put off or cut short must give the pixels plain drawing gives:
// copies from memory surfaces that have no pixels yet (a stretched picture, lines over black), a
// window filled again with the colour it was filled with (only what was drawn since is repainted),
// and the changes a window surface reports for showing.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless/headless_state.h"
#include "platform/linux/linux_draw.h"
#include "test_engine_support.h"

namespace {

constexpr int WIDTH = 61, HEIGHT = 47;  // not whole tiles: what is noted at the edges is cut to the window
const Colour RED = make_colour(255, 0, 0), GREEN = make_colour(0, 255, 0);

intptr_t quiet_window(PlatWindow*, uint32_t, uintptr_t, intptr_t) { return 0; }

// Reads the surface row by row, so pixel (x, y) lands at index y * WIDTH + x; the tests compare
// these vectors whole or index them that way.
std::vector<uint32_t> pixels_of(PlatSurface* surface) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) pixels.push_back(headless_pixel(surface, x, y));
    return pixels;
}

// Reads the headless window's image in the same row-major order as pixels_of, so the two kinds of
// vector index alike.
std::vector<uint32_t> window_pixels() {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) pixels.push_back(headless_window_pixel(x, y));
    return pixels;
}

// Each test starts from headless_reset, a registered class, a WIDTH by HEIGHT window and two
// pictures loaded from bitmaps written into the temporary folder. The members are public so that
// the table lambdas can reach them through the DrawTracking pointer they are given.
class DrawTracking : public ::testing::Test {
   public:  // the tables below draw through the fixture's pictures
    TempDir folder;
    PlatWindow* window = nullptr;
    PlatPicture* small_picture = nullptr;  // enlarged over a surface
    PlatPicture* large_picture = nullptr;  // shrunk

    void SetUp() override {
        headless_reset();
        // A failing ASSERT here ends SetUp, and gtest then skips the test body instead of drawing
        // on a null window.
        ASSERT_TRUE(plat_register_class("tracking", quiet_window));
        window = plat_create_window("tracking", "", 0, 0, WIDTH, HEIGHT);
        ASSERT_NE(window, nullptr);
        // At 10 by 7 this picture is smaller than the 61 by 47 window, so drawing it over a
        // surface enlarges it; the 100 by 80 one is larger and is shrunk.
        small_picture = picture("small.bmp", 10, 7);
        large_picture = picture("large.bmp", 100, 80);
    }
    void TearDown() override {
        plat_delete_picture(small_picture);
        plat_delete_picture(large_picture);
    }
    // Writes a bitmap of the given size filled by patterned, then loads it. EXPECT rather than
    // ASSERT is used because gtest's fatal assertions only work in functions returning void; a
    // failed load still returns null.
    PlatPicture* picture(const std::string& name, int width, int height) {
        write_bmp(folder / name, width, height, patterned);
        PlatPicture* loaded = plat_load_picture((folder / name).c_str());
        EXPECT_NE(loaded, nullptr) << name;
        return loaded;
    }
    // A memory surface that has its pixels already, showing a pattern for raster operations to meet.
    PlatSurface* patterned_surface() {
        PlatSurface* surface = plat_create_surface(nullptr, WIDTH, HEIGHT);
        headless_pixel(surface, 0, 0);
        // Shrinks the 90 by 70 part starting at (3, 5) onto the whole surface, giving AND and XOR
        // copies a varied destination to combine with.
        plat_stretch_picture(surface, 0, 0, WIDTH, HEIGHT, large_picture, 3, 5, 90, 70);
        return surface;
    }
    // Gets the window surface, draws and releases it as one step. Tests that need the changed
    // rectangles read them inside draw, while the surface is still held.
    void on_window(const std::function<void(PlatSurface*)>& draw) {
        PlatSurface* surface = plat_get_window_surface(window);
        draw(surface);
        plat_release_window_surface(window, surface);
    }
};

// What a memory surface is given before it is copied from.
struct Content {
    const char* name;
    // The fixture is passed in so that entries can use its pictures.
    std::function<void(PlatSurface*, DrawTracking*)> draw;
};

// Read as seven (x, y) pairs. The point (20, -5) lies above the surface and (70, 10) lies past its
// right edge, so some segments leave the surface.
const int SPIRAL_LIKE[] = {32, 24, 40, 20, 50, 30, 30, 45, 5, 30, 20, -5, 70, 10};

const Content CONTENTS[] = {
    {"black", [](PlatSurface*, DrawTracking*) {}},
    {"a small picture enlarged",
     [](PlatSurface* s, DrawTracking* t) {
         // The whole 10 by 7 picture is enlarged onto all 61 by 47 pixels.
         plat_stretch_picture(s, 0, 0, WIDTH, HEIGHT, t->small_picture, 0, 0, 10, 7);
     }},
    {"part of a large picture shrunk",
     [](PlatSurface* s, DrawTracking* t) {
         // The source part spans x 20 to 90 and y 10 to 70, inside the 100 by 80 picture.
         plat_stretch_picture(s, 0, 0, WIDTH, HEIGHT, t->large_picture, 20, 10, 70, 60);
     }},
    {"a picture part reaching past the picture",
     [](PlatSurface* s, DrawTracking* t) {
         // The 9 by 9 part from (4, 3) reaches x 13 and y 12, past the 10 by 7 picture on both
         // sides.
         plat_stretch_picture(s, 0, 0, WIDTH, HEIGHT, t->small_picture, 4, 3, 9, 9);
     }},
    {"wide and thin lines over black",
     [](PlatSurface* s, DrawTracking*) {
         plat_polyline(s, SPIRAL_LIKE, 7, GREEN, 4);
         // Starts at the third pair, (50, 30), and takes four points, ending at (20, -5) above the
         // surface.
         plat_polyline(s, SPIRAL_LIKE + 4, 4, RED, 1);
         // Only the first two points are used, giving one segment seven pixels wide.
         plat_polyline(s, SPIRAL_LIKE, 2, RED, 7);
     }},
};

struct Copy {
    const char* name;
    // The destination rectangle, given as origin and size, then the source origin; negative or
    // oversized values test clipping.
    int x, y, width, height, source_x, source_y;
    uint32_t rop;
};

const Copy COPIES[] = {
    {"whole", 0, 0, WIDTH, HEIGHT, 0, 0, ROP_SRCCOPY},
    {"a part to elsewhere", 30, 5, 20, 15, 3, 20, ROP_SRCCOPY},
    {"off the top left of both", -7, -3, 30, 30, -5, 4, ROP_SRCCOPY},
    {"past the bottom right", 50, 40, 40, 40, 40, 30, ROP_SRCCOPY},
    {"AND", 2, 3, 50, 40, 6, 1, ROP_SRCAND},
    {"XOR", 0, 0, WIDTH, HEIGHT, 0, 0, ROP_SRCINVERT},
};

// Runs every content against every copy, 5 by 6 cases. The content is drawn on a surface that was
// never read and on one given its pixels first, each is copied into its own patterned surface, and
// both results must match.
TEST_F(DrawTracking, CopiesFromSurfacesWithoutPixelsGiveWhatCopiesFromTheirPixelsGive) {
    for (const Content& content : CONTENTS)
        for (const Copy& copy : COPIES) {
            // Nothing reads this surface before drawing, so its drawing may be put off until a
            // copy needs it.
            PlatSurface* put_off = plat_create_surface(nullptr, WIDTH, HEIGHT);
            content.draw(put_off, this);
            PlatSurface* plain = plat_create_surface(nullptr, WIDTH, HEIGHT);
            headless_pixel(plain, 0, 0);  // has its pixels before anything is drawn
            content.draw(plain, this);
            // Two separate destinations, so that each copy meets the same starting pattern.
            PlatSurface* to_put_off = patterned_surface();
            PlatSurface* to_plain = patterned_surface();
            plat_blit(to_put_off, copy.x, copy.y, copy.width, copy.height, put_off, copy.source_x,
                      copy.source_y, copy.rop);
            plat_blit(to_plain, copy.x, copy.y, copy.width, copy.height, plain, copy.source_x, copy.source_y,
                      copy.rop);
            EXPECT_EQ(pixels_of(to_put_off), pixels_of(to_plain)) << content.name << ", " << copy.name;
            // A back buffer without a picture is black: an item's mask reads it without it taking a
            // window's size of memory.
            if (std::string(content.name) == "black") {
                // This check must come before pixels_of(put_off) below, because reading a pixel
                // gives a surface its pixels.
                EXPECT_FALSE(linux_surface_has_pixels(put_off)) << copy.name << ": black got pixels";
            }
            EXPECT_EQ(pixels_of(put_off), pixels_of(plain))
                << content.name << ", " << copy.name << ": source";
            // All four surfaces are deleted in every round, so the live count can be required to
            // be zero afterwards.
            for (PlatSurface* s : {put_off, plain, to_put_off, to_plain}) plat_delete_surface(s);
        }
    EXPECT_EQ(headless_live_surfaces(), 0);
}

// Every drawing operation, once on the window.
struct WindowDrawing {
    const char* name;
    std::function<void(PlatSurface*, DrawTracking*)> draw;
};

const WindowDrawing DRAWINGS[] = {
    {"part filled", [](PlatSurface* w, DrawTracking*) { plat_fill_rect(w, 5, 6, 30, 20, RED); }},
    {"single pixels",
     [](PlatSurface* w, DrawTracking*) {
         plat_set_pixel(w, 3, 4, RED);
         // x 60 is the last column of the 61-wide window, so this pixel sits on the right edge.
         plat_set_pixel(w, 60, 40, GREEN);
     }},
    {"ellipse", [](PlatSurface* w, DrawTracking*) { plat_ellipse(w, 10, 10, 40, 30, GREEN); }},
    {"thin and wide lines",
     [](PlatSurface* w, DrawTracking*) {
         plat_polyline(w, SPIRAL_LIKE, 7, GREEN, 1);
         // Five points from the second pair, (40, 20), drawn four pixels wide over the thin green
         // line.
         plat_polyline(w, SPIRAL_LIKE + 2, 5, RED, 4);
     }},
    {"copy from pixels",
     [](PlatSurface* w, DrawTracking* t) {
         PlatSurface* s = t->patterned_surface();
         plat_blit(w, 12, 8, 20, 15, s, 0, 0, ROP_SRCCOPY);
         plat_delete_surface(s);
     }},
    {"copy from a picture not yet drawn",
     [](PlatSurface* w, DrawTracking* t) {
         // Created from the window surface and drawn on before any pixel is read, so the copy
         // meets a stretch that has not been done yet.
         PlatSurface* s = plat_create_surface(w, WIDTH, HEIGHT);
         plat_stretch_picture(s, 0, 0, WIDTH, HEIGHT, t->small_picture, 0, 0, 10, 7);
         plat_blit(w, 0, 0, WIDTH, HEIGHT, s, 0, 0, ROP_SRCCOPY);
         plat_delete_surface(s);
     }},
    {"copy from lines not yet drawn",
     [](PlatSurface* w, DrawTracking*) {
         PlatSurface* s = plat_create_surface(w, WIDTH, HEIGHT);
         plat_polyline(s, SPIRAL_LIKE, 7, GREEN, 4);
         plat_blit(w, 4, 2, 40, 40, s, 0, 0, ROP_SRCCOPY);
         plat_delete_surface(s);
     }},
    {"wide line off the bottom right corner",
     [](PlatSurface* w, DrawTracking*) {
         // The segment runs from (55, 38) to (64, 49), crossing the bottom right corner; with pen
         // 4 its changes must be cut to the window.
         const int corner[] = {WIDTH - 6, HEIGHT - 9, WIDTH + 3, HEIGHT + 2};
         plat_polyline(w, corner, 2, RED, 4);
     }},
    {"more line points than are kept as lines",
     [](PlatSurface* w, DrawTracking*) {
         std::vector<int> zigzag;
         // x runs from 10 to 49 and y, through (i * 7) % 37, from 5 to 41, so all 70000 points
         // stay inside the window.
         for (int i = 0; i < 70000; ++i) zigzag.insert(zigzag.end(), {10 + i % 40, 5 + (i * 7) % 37});
         plat_polyline(w, zigzag.data(), 70000, RED, 3);
     }},
    {"inverted",
     [](PlatSurface* w, DrawTracking*) { plat_blit(w, 20, 20, 10, 10, nullptr, 0, 0, ROP_DSTINVERT); }},
    {"text", [](PlatSurface* w,
                DrawTracking*) { plat_text_out(w, 2, 10, "\x82\xa0\x82\xa2", 4, 20, 10, GREEN, RED); }},
    {"picture stretched on the window",
     [](PlatSurface* w, DrawTracking* t) {
         // The whole 100 by 80 picture is shrunk into the box from (8, 8).
         plat_stretch_picture(w, 8, 8, 30, 20, t->large_picture, 0, 0, 100, 80);
     }},
};

// For a black fill and a red fill, each drawing is made over a filled window, then the same colour
// is filled again. The window must then be all the fill colour, and every pixel that differed from
// it must lie in a rectangle reported for showing.
TEST_F(DrawTracking, FillingTheWindowAgainCoversEverythingDrawnSince) {
    for (Colour fill : {Colour(0), RED})
        for (const WindowDrawing& drawing : DRAWINGS) {
            // Each step is its own get and release, so that the second fill meets a window whose
            // earlier drawing is finished.
            on_window([&](PlatSurface* w) { plat_fill_rect(w, 0, 0, WIDTH, HEIGHT, fill); });
            on_window([&](PlatSurface* w) { drawing.draw(w, this); });
            std::vector<uint32_t> before = window_pixels();
            std::vector<QRect> shown;
            on_window([&](PlatSurface* w) {
                // plat_fill_rect takes corners, as in the Mark sequences, so this fill reaches
                // five pixels past every edge while still covering exactly the window.
                plat_fill_rect(w, -5, -5, WIDTH + 5, HEIGHT + 5, fill);
                shown = linux_changed_rects(w);
            });
            EXPECT_EQ(window_pixels(), std::vector<uint32_t>(WIDTH * HEIGHT, fill))
                << drawing.name << " over " << fill;
            // A pixel that differed from the fill but lies in no reported rectangle would stay
            // stale on screen; this counts such pixels.
            int unshown = 0;
            for (int y = 0; y < HEIGHT; ++y)
                for (int x = 0; x < WIDTH; ++x)
                    unshown += before[y * WIDTH + x] != fill &&
                               std::none_of(shown.begin(), shown.end(),
                                            [&](const QRect& r) { return r.contains(x, y); });
            EXPECT_EQ(unshown, 0) << drawing.name << " over " << fill;
        }
}

// A pixel is set directly in the window image, so the drawing operations never see it. The second
// fill of the same colour must still overwrite it rather than repaint only what was drawn in
// between.
TEST_F(DrawTracking, AChangeMadeElsewhereMakesTheNextFillWhole) {
    on_window([&](PlatSurface* w) { plat_fill_rect(w, 0, 0, WIDTH, HEIGHT, 0); });
    headless_window()->image.setPixel(40, 30, qRgb(1, 2, 3));  // not through the drawing operations
    on_window([&](PlatSurface* w) { plat_fill_rect(w, 0, 0, WIDTH, HEIGHT, 0); });
    EXPECT_EQ(headless_window_pixel(40, 30), 0u);
}

TEST_F(DrawTracking, TheChangesShownHoldEveryPixelThatChanged) {
    for (const WindowDrawing& drawing : DRAWINGS) {
        on_window([&](PlatSurface* w) {
            // Covering the window with the shrunk picture makes its pixels varied, so each drawing
            // changes some of them.
            plat_stretch_picture(w, 0, 0, WIDTH, HEIGHT, large_picture, 0, 0, 100, 80);
        });
        std::vector<uint32_t> before = window_pixels();
        QRegion changed;
        on_window([&](PlatSurface* w) {
            drawing.draw(w, this);
            changed = linux_changed_region(w);
        });
        std::vector<uint32_t> after = window_pixels();
        int outside = 0;
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x)
                if (before[y * WIDTH + x] != after[y * WIDTH + x] && !changed.contains(QPoint(x, y)))
                    ++outside;
        EXPECT_EQ(outside, 0) << drawing.name;
        // Every entry in DRAWINGS changes pixels over this background, so an empty region would
        // mean a drawing went unreported.
        EXPECT_FALSE(changed.isEmpty()) << drawing.name;
    }
}

// One drawing of a changed-tiles sequence: a filled box [x0, x1) x [y0, y1) (pen 0), or a line from
// (x0, y0) to (x1, y1) with a pen that wide.
struct Mark {
    // 0 selects a filled box and any larger value a line of that width.
    int pen;
    int x0, y0, x1, y1;
};

struct MarkSequence {
    const char* name;
    std::vector<Mark> marks;
};

// Drawn in the engine's order, overlapping and unsorted, as a cross, a circle's box, a maze, the
// spiral or the moving points give them.
const MarkSequence MARK_SEQUENCES[] = {
    {"crossing strips", {{0, 30, 0, 34, HEIGHT}, {0, 0, 20, WIDTH, 24}}},
    {"strips crossing from below", {{0, 0, 40, WIDTH, 44}, {0, 10, 0, 12, HEIGHT}, {0, 50, 5, 52, 46}}},
    {"overlapping lines", {{1, 5, 5, 50, 5}, {1, 20, 2, 20, 30}, {1, 40, 30, 10, 30}, {1, 45, 40, 45, 1}}},
    {"repeated and nested boxes",
     {{0, 10, 10, 20, 20}, {0, 10, 10, 20, 20}, {0, 15, 15, 40, 25}, {0, 12, 12, 14, 14}}},
    {"boxes touching edge to edge", {{0, 0, 0, 10, 10}, {0, 10, 0, 20, 10}, {0, 0, 10, 20, 20}}},
    {"bottom right to top left", {{0, 50, 40, 60, 45}, {0, 30, 20, 55, 42}, {0, 1, 1, 35, 25}}},
    {"slanted lines across the window", {{1, 0, 0, 63, 47}, {4, 63, 0, 0, 40}, {4, 5, 47, 60, 30}}},
    {"scattered points", {{0, 3, 3, 4, 4}, {0, 60, 2, 61, 3}, {0, 31, 47, 32, 48}, {0, 17, 26, 18, 27}}},
};

// A window system takes rectangles as bands: sorted top to bottom, left to right within a band, each
// band's rectangles the same height and apart. Anything else breaks its region arithmetic.
bool valid_bands(const std::vector<QRect>& rects) {
    // A default QRect is null, which marks that there is no previous rectangle yet.
    QRect before;
    for (const QRect& r : rects) {
        if (r.isEmpty()) return false;
        if (!before.isNull()) {
            bool same_band = r.top() == before.top() && r.bottom() == before.bottom();
            bool later_band = r.top() > before.bottom();
            // Within a band the next rectangle must leave at least one free column: if the
            // previous one ends at x 15, a rectangle starting at 16 touches it and fails, while
            // one starting at 17 passes.
            if (!(same_band && r.left() > before.right() + 1) && !later_band) return false;
        }
        before = r;
    }
    return true;
}

TEST_F(DrawTracking, TheChangedTilesHoldWhatWasDrawnAndOnlyTilesItTouchedInBands) {
    for (const MarkSequence& sequence : MARK_SEQUENCES) {
        // A black fill first, so the red boxes and green lines change every pixel they cover.
        on_window([&](PlatSurface* w) { plat_fill_rect(w, 0, 0, WIDTH, HEIGHT, 0); });
        std::vector<uint32_t> before = window_pixels();
        std::vector<QRect> rects;
        on_window([&](PlatSurface* w) {
            for (const Mark& m : sequence.marks) {
                const int xy[] = {m.x0, m.y0, m.x1, m.y1};
                if (m.pen > 0)
                    plat_polyline(w, xy, 2, GREEN, m.pen);
                else
                    plat_fill_rect(w, m.x0, m.y0, m.x1, m.y1, RED);
            }
            rects = linux_changed_rects(w);
        });
        std::vector<uint32_t> after = window_pixels();
        EXPECT_TRUE(valid_bands(rects)) << sequence.name;
        // changed compares the window before and after the marks, and covered counts how many
        // rectangles hold a pixel.
        auto changed = [&](int x, int y) { return before[y * WIDTH + x] != after[y * WIDTH + x]; };
        auto covered = [&](int x, int y) {
            return std::count_if(rects.begin(), rects.end(),
                                 [&](const QRect& r) { return r.contains(x, y); });
        };
        // missed counts changed pixels no rectangle holds, overlapping counts pixels held by more
        // than one rectangle, and idle_tiles counts tiles that are shown although nothing in them
        // changed.
        int missed = 0, overlapping = 0, idle_tiles = 0;
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) {
                missed += changed(x, y) && covered(x, y) == 0;
                overlapping += covered(x, y) > 1;
            }
        // Every tile shown holds a changed pixel: a line is not shown by its box.
        for (int ty = 0; ty < HEIGHT; ty += LINUX_CHANGED_TILE_HEIGHT)
            for (int tx = 0; tx < WIDTH; tx += LINUX_CHANGED_TILE_WIDTH) {
                // A tile counts as shown when its top left pixel lies in a rectangle.
                if (covered(tx, ty) == 0) continue;
                bool any = false;
                // The bounds are cut at the window, because 61 and 47 are not whole tiles and the
                // last row and column of tiles are partial.
                for (int y = ty; y < std::min(HEIGHT, ty + LINUX_CHANGED_TILE_HEIGHT); ++y)
                    for (int x = tx; x < std::min(WIDTH, tx + LINUX_CHANGED_TILE_WIDTH); ++x)
                        any = any || changed(x, y);
                idle_tiles += !any;
            }
        EXPECT_EQ(missed, 0) << sequence.name;
        EXPECT_EQ(overlapping, 0) << sequence.name;
        EXPECT_EQ(idle_tiles, 0) << sequence.name;
        // Marks that reach past the window, such as the box at y 47 to 48 lying wholly below it,
        // must give no rectangle outside the window.
        for (const QRect& r : rects) EXPECT_TRUE(QRect(0, 0, WIDTH, HEIGHT).contains(r)) << sequence.name;
    }
}

}  // namespace
