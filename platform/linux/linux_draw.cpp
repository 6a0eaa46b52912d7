// linux_draw.cpp: the core's drawing on QImage with GDI's results: right and bottom edges excluded,
// line end points left unpainted, bitwise raster operations on the colour bytes, nearest-pixel stretch.
// LIMITATIONS: 1-pixel lines use integer stepping (round half up) that matches GDI exactly only for
// axis-aligned and 45-degree lines; wide pens are built from GDI's region shapes, as Wine draws them
// (Windows may differ by a pixel on slanted edges); ellipses are close to GDI, not identical.
// Text cells are drawn in linux_draw_text.cpp.
// Work that would give the same pixels again is skipped: memory surfaces get pixels only when needed,
// drawn character cells are kept, a window filled whole again repaints only what was drawn since.
#include "platform/linux/linux_draw.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/linux/linux_files.h"
#include "platform/sjis.h"

namespace {

constexpr int SURFACE_MAX_SIDE = 32768;
constexpr int64_t PICTURE_MAX_PIXELS = 40000000;  // a 8000 x 5000 picture; more is refused unread
constexpr int PICTURE_ALLOCATION_MB = 256;
// A picture larger than a 4K screen must come from a file that could hold it: no encoding a bitmap
// file has packs more than this many pixels into a byte on average (RLE: 255 pixels in two bytes).
// A small file that claims millions of pixels is refused before any pixel memory is asked for.
constexpr int64_t PICTURE_ANY_FILE_PIXELS = int64_t(3840) * 2160;
constexpr int64_t PICTURE_PIXELS_PER_BYTE = 128;
constexpr int PENDING_POINTS_MAX = 65536;  // a longer line is drawn at once on pixels of the surface's own

int live_surfaces = 0;

void make_pixels(PlatSurface* surface);
void check_fill_record(PlatSurface* surface);
bool blit_from_pending(PlatSurface* dest, int x, int y, int width, int height, PlatSurface* source,
                       int source_x, int source_y, uint32_t rop);

// Every drawing starts here, for the surfaces it draws on or reads: a memory surface gets its pixels
// now, a window's record of what was drawn on it is checked.
bool drawable(PlatSurface* surface) {
    if (!surface) return false;
    if (surface->pending.pending) make_pixels(surface);
    if (surface->window && surface->image) check_fill_record(surface);
    return surface->image && !surface->image->isNull();
}

QRgb* row(QImage* image, int y) { return reinterpret_cast<QRgb*>(image->scanLine(y)); }

// Clamps the half-open range [begin, end) to [0, limit).
void clip_range(int64_t* begin, int64_t* end, int64_t limit) {
    *begin = std::max<int64_t>(*begin, 0);
    *end = std::min<int64_t>(*end, limit);
}

using Canvas = LinuxCanvas;

// Marks the tiles of [left, right) x [top, bottom), which lies on the image and is not empty.
void mark_changed(LinuxChangedTiles* tiles, int64_t left, int64_t top, int64_t right, int64_t bottom) {
    const int64_t first = left >> LINUX_CHANGED_TILE_WIDTH_SHIFT,
                  last = (right - 1) >> LINUX_CHANGED_TILE_WIDTH_SHIFT;
    for (int64_t r = top >> LINUX_CHANGED_TILE_HEIGHT_SHIFT;
         r <= (bottom - 1) >> LINUX_CHANGED_TILE_HEIGHT_SHIFT; ++r) {
        uint64_t* row = &tiles->bits[size_t(r * tiles->words_per_row)];
        for (int64_t w = first >> 6; w <= last >> 6; ++w) {
            uint64_t mask = ~uint64_t(0);
            if (w == first >> 6) mask &= ~uint64_t(0) << (first & 63);
            if (w == last >> 6) mask &= ~uint64_t(0) >> (63 - (last & 63));
            row[w] |= mask;
        }
    }
}

void fill_span(const Canvas& canvas, int64_t y, int64_t x_begin, int64_t x_end, QRgb rgb) {
    clip_range(&x_begin, &x_end, canvas.width);
    if (y < 0 || y >= canvas.height || x_begin >= x_end) return;
    std::fill(canvas.row(y) + x_begin, canvas.row(y) + x_end, rgb);
    if (canvas.changed)
        mark_changed(canvas.changed, canvas.left + x_begin, canvas.top + y, canvas.left + x_end,
                     canvas.top + y + 1);
}

void set_pixel(const Canvas& canvas, int64_t x, int64_t y, QRgb rgb) {
    canvas.row(y)[x] = rgb;
    if (canvas.changed)
        mark_changed(canvas.changed, canvas.left + x, canvas.top + y, canvas.left + x + 1,
                     canvas.top + y + 1);
}

// [SECTION] what drawing changed

// A window surface's changes shown as a region hand over at most this many rectangles; more become
// their bounding box.
constexpr size_t SHOWN_RECTS_MAX = 16;
// A window image's drawing since its last fill with one colour: boxes, beyond this many their
// bounding box; lines kept as lines, so that the next fill paints exactly their pixels again, up to
// this many points in all, then their boxes.
constexpr size_t DRAWN_RECTS_MAX = 4096;
constexpr size_t DRAWN_LINE_POINTS_MAX = 65536;

}  // namespace

// What was drawn on a window image since it was last filled whole with one colour, so that filling it
// whole with that colour again only repaints what was drawn: clearing the window for every maze or
// spiral frame then costs what was drawn, not the whole screen. Valid while the image's cache key is
// the one noted after the last drawing here (writing to a QImage changes its key), so any change made
// elsewhere only means a whole fill next time.
struct LinuxFillRecord {
    bool valid = false;
    qint64 key = 0;
    QRgb colour = 0;
    std::vector<QRect> drawn;
    std::vector<LinuxKeptLine> lines;
    size_t line_points = 0;
};

namespace {

// Never destroyed, as the font; one record per window image ever drawn on, kept at a fixed place.
std::unordered_map<const QImage*, LinuxFillRecord>& fill_records() {
    static auto& records = *new std::unordered_map<const QImage*, LinuxFillRecord>;
    return records;
}

// Drops the record of a window image that was changed behind our back; called before drawing on it.
void check_fill_record(PlatSurface* surface) {
    if (!surface->fill_record) surface->fill_record = &fill_records()[surface->image];
    LinuxFillRecord* record = surface->fill_record;
    if (record->valid && record->key != surface->image->cacheKey()) record->valid = false;
}

bool inside(const QRect& outer, const QRect& inner) {
    return inner.left() >= outer.left() && inner.right() <= outer.right() && inner.top() >= outer.top() &&
           inner.bottom() <= outer.bottom();
}

void add_merged(std::vector<QRect>* rects, const QRect& rect, size_t most) {
    // Many small drawings (the moving points) soon fall inside a box merged before.
    if (!rects->empty() && (inside(rects->front(), rect) || inside(rects->back(), rect))) return;
    if (rects->size() < most) {
        rects->push_back(rect);
        return;
    }
    QRect all = rect;
    for (const QRect& r : *rects) all |= r;
    rects->assign(1, all);
}

// The window image's fill record, when it is still valid after the drawing just done; our own drawing
// keeps it so.
LinuxFillRecord* record_after_drawing(PlatSurface* surface) {
    LinuxFillRecord* record = surface->window && surface->fill_record && surface->fill_record->valid
                                  ? surface->fill_record
                                  : nullptr;
    if (record) record->key = surface->image->cacheKey();
    return record;
}

// Clips [left, right) x [top, bottom) to the surface's image; false when nothing of it is left.
bool clip_to_image(const PlatSurface* surface, int64_t* left, int64_t* top, int64_t* right, int64_t* bottom) {
    clip_range(left, right, surface->image->width());
    clip_range(top, bottom, surface->image->height());
    return *left < *right && *top < *bottom;
}

void record_box(LinuxFillRecord* record, int64_t left, int64_t top, int64_t right, int64_t bottom) {
    add_merged(&record->drawn, QRect((int)left, (int)top, (int)(right - left), (int)(bottom - top)),
               DRAWN_RECTS_MAX);
}

// Notes that drawing on the surface changed [left, right) x [top, bottom) (clipped to the image).
void note_drawn(PlatSurface* surface, int64_t left, int64_t top, int64_t right, int64_t bottom) {
    if (!surface->window) return;
    LinuxFillRecord* record = record_after_drawing(surface);
    if (!clip_to_image(surface, &left, &top, &right, &bottom)) return;
    mark_changed(&surface->changed, left, top, right, bottom);
    if (record) record_box(record, left, top, right, bottom);
}

// A canvas on a window surface's image that notes the spans it fills as changed: lines note exactly
// the tiles they cross, where their boxes would take in much of the screen.
Canvas noting_canvas(PlatSurface* surface) {
    Canvas canvas(surface->image);
    if (surface->window) canvas.changed = &surface->changed;
    return canvas;
}

// True when every pixel of the window's image has this colour already (filled whole with it, nothing
// drawn since): drawing in it changes nothing. The maze draws every side of every cell in black on a
// window just cleared to black before it draws its walls.
bool all_of_colour(const PlatSurface* surface, QRgb rgb) {
    const LinuxFillRecord* record = surface->window ? surface->fill_record : nullptr;
    return record && record->valid && record->colour == rgb && record->drawn.empty() && record->lines.empty();
}

// Keeps a line just drawn on a window's image (in its coordinates) for the next fill: a wide line as
// itself (its segments' boxes would take in much of the screen), a thin one, or a wide one once too
// many points are kept, as the boxes its segments can touch with the pen (a thin line stays within
// its end points, and the maze's walls are their boxes; a wide one gets a pixel to spare).
void record_line(PlatSurface* surface, const int* xy, int points, QRgb rgb, int pen_width) {
    LinuxFillRecord* record = record_after_drawing(surface);
    if (!record) return;
    if (pen_width > 1 && record->line_points + size_t(points) <= DRAWN_LINE_POINTS_MAX) {
        record->line_points += size_t(points);
        record->lines.push_back({std::vector<int>(xy, xy + 2 * points), rgb, pen_width});
        return;
    }
    int64_t reach = pen_width <= 1 ? 0 : pen_width / 2 + 2;
    for (int k = 0; k + 1 < points; ++k) {
        const int* from = xy + 2 * k;
        int64_t left = std::min(from[0], from[2]) - reach, right = std::max(from[0], from[2]) + reach + 1;
        int64_t top = std::min(from[1], from[3]) - reach, bottom = std::max(from[1], from[3]) + reach + 1;
        if (clip_to_image(surface, &left, &top, &right, &bottom))
            record_box(record, left, top, right, bottom);
    }
}

// [SECTION] lines and ellipses

// One-pixel line from (x0, y0) toward (x1, y1), the end point excluded. Only the part on the image is
// walked, however long the line: the walk starts at the first pixel on it, worked out on its own.
void thin_line(const Canvas& canvas, int x0, int y0, int x1, int y1, QRgb rgb) {
    int64_t dx = (int64_t)x1 - x0, dy = (int64_t)y1 - y0;
    bool x_major = std::llabs(dx) >= std::llabs(dy);
    int64_t steps = x_major ? std::llabs(dx) : std::llabs(dy);
    int64_t minor = x_major ? std::llabs(dy) : std::llabs(dx);
    if (steps == 0) return;
    int step_x = dx < 0 ? -1 : 1, step_y = dy < 0 ? -1 : 1;
    int64_t start = x_major ? x0 : y0, limit = x_major ? canvas.width : canvas.height;
    int direction = x_major ? step_x : step_y;
    int64_t first = direction > 0 ? -start : start - (limit - 1);
    int64_t last = direction > 0 ? limit - 1 - start : start;
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, steps - 1);
    if (first > last) return;
    if (minor == 0) {  // level or upright (the maze's walls): one span, or one column
        int64_t from = (x_major ? x0 : y0) + first * direction, to = (x_major ? x0 : y0) + last * direction;
        if (from > to) std::swap(from, to);
        if (x_major) {
            fill_span(canvas, y0, from, to + 1, rgb);
        } else if (x0 >= 0 && x0 < canvas.width) {
            for (int64_t y = from; y <= to; ++y) canvas.row(y)[x0] = rgb;
            if (canvas.changed)
                mark_changed(canvas.changed, canvas.left + x0, canvas.top + from, canvas.left + x0 + 1,
                             canvas.top + to + 1);
        }
        return;
    }
    // The minor offset of step i is (2 i minor + steps) / (2 steps), rounded down; kept as quotient and
    // remainder from one step to the next instead of dividing at every pixel.
    const int64_t divisor = 2 * steps;
    __int128 numerator = (__int128)2 * first * minor + steps;
    int64_t offset = (int64_t)(numerator / divisor), remainder = (int64_t)(numerator % divisor);
    for (int64_t i = first; i <= last; ++i) {
        int64_t x = x_major ? x0 + i * step_x : x0 + offset * step_x;
        int64_t y = x_major ? y0 + offset * step_y : y0 + i * step_y;
        if (x >= 0 && x < canvas.width && y >= 0 && y < canvas.height) set_pixel(canvas, x, y, rgb);
        remainder += 2 * minor;  // minor <= steps: the offset grows by at most one
        if (remainder >= divisor) ++offset, remainder -= divisor;
    }
}

// The pixels [*low, *high] whose centres lie within half of centre; at least the one or two nearest
// the centre, as the outline pen paints them even where the shape is thinner than a pixel.
void centred_span(double centre, double half, int64_t* low, int64_t* high) {
    *low = (int64_t)std::ceil(centre - 0.5 - half);
    *high = (int64_t)std::floor(centre - 0.5 + half);
    if (*low > *high) *low = (int64_t)std::floor(centre - 0.5), *high = (int64_t)std::ceil(centre - 0.5);
}

// [SECTION] wide pens
// A pen wider than one pixel draws every segment as three filled shapes, the way the system builds
// wide lines from regions: a round dot on each end point and a band between them. A segment of
// length zero leaves just the dot. The shapes are worked out on whole pixels, so the system's
// pixels come out exactly, not merely close.

constexpr int WIDE_PEN_MAX = 65536;  // wider pens are drawn this wide: the round dot keeps a row each

struct WidePen {
    const Canvas& canvas;
    QRgb rgb;
    int64_t width;
    // The round dot fills the width x width square whose top-left corner lies width / 2 up and left
    // of its point; row j of the square is painted from inset[j] to width - inset[j].
    std::vector<int64_t> inset;
};

// The insets of the round dot: the integer outline walk of the ellipse that touches the middle of
// each side of the square (Zingl's rasterising walk), as the system traces its elliptic regions.
// The walk goes down the lower half row by row; the upper half mirrors it.
void round_dot_insets(WidePen* pen) {
    int64_t size = pen->width, diameter = size - 1;
    pen->inset.assign(size_t(size), 0);
    int64_t step_x = 4 * diameter * diameter * (1 - diameter);  // error changes of a step across, down
    int64_t step_y = 4 * diameter * diameter * (1 + diameter % 2);
    int64_t error = step_x + step_y + diameter * diameter * (diameter % 2);
    int64_t x = 0, y = size / 2;
    while (x <= size / 2) {
        int64_t twice = 2 * error;
        if (twice >= step_x) ++x, step_x += 8 * diameter * diameter, error += step_x;
        if (twice <= step_y) {
            ++y, step_y += 8 * diameter * diameter, error += step_y;
            if (y < size) pen->inset[size_t(y)] = x;
        }
    }
    for (int64_t j = 0; j < size / 2; ++j) pen->inset[size_t(j)] = pen->inset[size_t(diameter - j)];
}

void round_dot(const WidePen& pen, int64_t x, int64_t y) {
    int64_t left = x - pen.width / 2, top = y - pen.width / 2;
    if (left >= pen.canvas.width || left + pen.width <= 0) return;
    int64_t j_begin = -top, j_end = pen.canvas.height - top;
    clip_range(&j_begin, &j_end, pen.width);
    for (int64_t j = j_begin; j < j_end; ++j)
        fill_span(pen.canvas, top + j, left + pen.inset[size_t(j)], left + pen.width - pen.inset[size_t(j)],
                  pen.rgb);
}

int64_t floor_divide(__int128 numerator, int64_t denominator) {  // denominator > 0
    if (numerator == (int64_t)numerator) {  // the usual case, without the slow wide division
        int64_t n = (int64_t)numerator;
        return n / denominator - (n % denominator < 0);
    }
    __int128 quotient = numerator / denominator;
    return (int64_t)(quotient - (numerator % denominator < 0));
}

// Where an edge from a to b (a above b) crosses the rows [a_y, b_y): on each row the first whole x at
// or right of the edge, a_x - floor(-(y - a_y) (b_x - a_x) / (b_y - a_y)), walked from row to row by
// quotient and remainder, so that only the first row divides.
struct EdgeWalk {
    int64_t top = 0, bottom = 0;  // a level edge crosses no row
    int64_t x = 0, height = 1;
    int64_t quotient = 0, remainder = 0, step_quotient = 0, step_remainder = 0;
};

EdgeWalk edge_walk(const int64_t* a, const int64_t* b, int64_t first_row) {
    if (a[1] > b[1]) std::swap(a, b);
    EdgeWalk e;
    if (a[1] == b[1]) return e;
    e.top = a[1], e.bottom = b[1], e.x = a[0], e.height = b[1] - a[1];
    const int64_t dx = b[0] - a[0];
    const __int128 start = -(__int128)(std::max(first_row, a[1]) - a[1]) * dx;
    e.quotient = floor_divide(start, e.height);
    e.remainder = (int64_t)(start - (__int128)e.quotient * e.height);
    e.step_quotient = floor_divide(-(__int128)dx, e.height);
    e.step_remainder = -dx - e.step_quotient * e.height;
    return e;
}

// The crossing on the row the walk stands at, then one row down.
int64_t next_crossing(EdgeWalk* e) {
    const int64_t crossing = e->x - e->quotient;
    e->quotient += e->step_quotient;
    e->remainder += e->step_remainder;
    if (e->remainder >= e->height) ++e->quotient, e->remainder -= e->height;
    return crossing;
}

// How many rows ahead a band's place in the image is fetched while the band is filled. A steep band
// writes a few pixels a row, each row a screen's width further on in memory (15 KB at 4K), where the
// processor does not guess the next; without this each row waits for memory, which was most of the
// spiral's time at 4K.
constexpr int64_t BAND_ROWS_AHEAD = 12;

// A four-cornered polygon filled as the system fills polygon regions: the pixel (x, y) belongs
// when the point (x, y), its top-left corner, lies inside, left and top edges included, right and
// bottom edges excluded. Crossings of each row are paired in x order (alternate filling).
void fill_quadrilateral(const WidePen& pen, const int64_t (*corner)[2]) {
    int64_t top = corner[0][1], bottom = corner[0][1];
    for (int i = 1; i < 4; ++i) top = std::min(top, corner[i][1]), bottom = std::max(bottom, corner[i][1]);
    clip_range(&top, &bottom, pen.canvas.height);
    EdgeWalk edges[4];
    for (int i = 0; i < 4; ++i) edges[i] = edge_walk(corner[i], corner[(i + 1) % 4], top);
    for (int64_t y = top; y < bottom; ++y) {
        int64_t crossing[4];
        int count = 0;
        for (EdgeWalk& e : edges)
            if (y >= e.top && y < e.bottom) crossing[count++] = next_crossing(&e);
        if (count == 2) {  // every row of a band but where it turns on itself
            const int64_t from = std::min(crossing[0], crossing[1]);
            if (y + BAND_ROWS_AHEAD < bottom && from >= 0 && from < pen.canvas.width)
                __builtin_prefetch(pen.canvas.row(y + BAND_ROWS_AHEAD) + from, 1);
            fill_span(pen.canvas, y, from, std::max(crossing[0], crossing[1]), pen.rgb);
            continue;
        }
        for (int i = 1; i < count; ++i)  // at most four: sorted in place
            for (int j = i; j > 0 && crossing[j - 1] > crossing[j]; --j)
                std::swap(crossing[j - 1], crossing[j]);
        for (int i = 0; i + 1 < count; i += 2)
            fill_span(pen.canvas, y, crossing[i], crossing[i + 1], pen.rgb);
    }
}

// Half the pen's extent along one axis, rounded to the nearest whole pixel (halves up).
int64_t rounded_half(double extent) { return (int64_t)std::floor(extent / 2 + 0.5); }

// The band between the end points, without the dots. Level and upright segments take a plain
// rectangle, width / 2 pixels above or left of the end points and the rest below or right. A slanted
// band's corners stand off the end points across the segment by half the pen's extent along each
// axis, rounded to whole pixels: one side takes half the extent, the other half of one pixel more.
void segment_band(const WidePen& pen, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    int64_t dx = x1 - x0, dy = y1 - y0, half = pen.width / 2;
    if (dx == 0 && dy == 0) return;
    // A band wholly beside the image (much of a spiral larger than the window) has no row to walk.
    if (std::min(x0, x1) - pen.width >= pen.canvas.width || std::max(x0, x1) + pen.width < 0) return;
    if (dy == 0) {
        for (int64_t y = y0 - half; y < y0 - half + pen.width; ++y)
            fill_span(pen.canvas, y, std::min(x0, x1), std::max(x0, x1), pen.rgb);
        return;
    }
    if (dx == 0) {
        int64_t begin = std::min(y0, y1), end = std::max(y0, y1);
        clip_range(&begin, &end, pen.canvas.height);
        for (int64_t y = begin; y < end; ++y)
            fill_span(pen.canvas, y, x0 - half, x0 - half + pen.width, pen.rgb);
        return;
    }
    double length = std::hypot((double)dx, (double)dy);
    double extent_x = (double)(pen.width * std::llabs(dy)) / length;
    double extent_y = (double)(pen.width * std::llabs(dx)) / length;
    int64_t narrow_x = rounded_half(extent_x), narrow_y = rounded_half(extent_y);
    int64_t wide_x = rounded_half(extent_x + 1), wide_y = rounded_half(extent_y + 1);
    if (dx < 0) narrow_y = -narrow_y, wide_y = -wide_y;
    if (dy < 0) {
        std::swap(narrow_x, wide_x);
        std::swap(narrow_y, wide_y);
        narrow_x = -narrow_x, wide_x = -wide_x;
    }
    const int64_t corner[4][2] = {{x0 - narrow_x, y0 + narrow_y},
                                  {x0 + wide_x, y0 - wide_y},
                                  {x1 + wide_x, y1 - wide_y},
                                  {x1 - narrow_x, y1 + narrow_y}};
    fill_quadrilateral(pen, corner);
}

// One pen's lines through the points, segment by segment as one line call after another: a wide pen
// puts round dots on all points and makes no joins.
void draw_polyline(const Canvas& canvas, const int* xy_pairs, int points, QRgb rgb, int pen_width) {
    if (pen_width <= 1) {
        for (int i = 0; i + 1 < points; ++i)
            thin_line(canvas, xy_pairs[2 * i], xy_pairs[2 * i + 1], xy_pairs[2 * i + 2], xy_pairs[2 * i + 3],
                      rgb);
        return;
    }
    WidePen pen{canvas, rgb, std::min(pen_width, WIDE_PEN_MAX), {}};
    round_dot_insets(&pen);
    round_dot(pen, xy_pairs[0], xy_pairs[1]);
    for (int i = 0; i + 1 < points; ++i) {
        const int* from = xy_pairs + 2 * i;
        segment_band(pen, from[0], from[1], from[2], from[3]);
        round_dot(pen, from[2], from[3]);
    }
}

// [SECTION] copies

// One row of a raster operation. Only the colour bytes take part; RGB32 wants its top byte 0xFF.
// Each operation has its own loop, so that the compiler can vectorise it.
void blit_row(QRgb* to, const QRgb* from, int64_t count, uint32_t rop) {
    switch (rop) {
        case ROP_SRCCOPY:
            std::memcpy(to, from, size_t(count) * sizeof(QRgb));
            break;
        case ROP_SRCAND:
            for (int64_t i = 0; i < count; ++i) to[i] &= from[i];
            break;
        case ROP_SRCINVERT:
            for (int64_t i = 0; i < count; ++i) to[i] = (to[i] ^ from[i]) | 0xFF000000u;
            break;
        case ROP_DSTINVERT:
            for (int64_t i = 0; i < count; ++i) to[i] = ~to[i] | 0xFF000000u;
            break;
    }
}

}  // namespace

bool linux_drawable(PlatSurface* surface) { return drawable(surface); }

void linux_note_drawn(PlatSurface* surface, int64_t left, int64_t top, int64_t right, int64_t bottom) {
    note_drawn(surface, left, top, right, bottom);
}

// [SECTION] surfaces

PlatSurface* linux_window_surface(QImage* image, PlatWindow* window) {
    PlatSurface* surface = new PlatSurface{image, QImage(), window};
    LinuxChangedTiles& tiles = surface->changed;
    tiles.width = image->width();
    tiles.height = image->height();
    tiles.words_per_row = ((tiles.width + LINUX_CHANGED_TILE_WIDTH - 1) / LINUX_CHANGED_TILE_WIDTH + 63) / 64;
    tiles.bits.assign(size_t(tiles.words_per_row *
                             ((tiles.height + LINUX_CHANGED_TILE_HEIGHT - 1) / LINUX_CHANGED_TILE_HEIGHT)),
                      0);
    return surface;
}

void linux_release_window_surface(PlatSurface* surface) { delete surface; }

namespace {

// The first column from `from` on whose bit is `set`, or `end`.
int64_t next_column(const uint64_t* row, int64_t from, int64_t end, bool set) {
    while (from < end) {
        uint64_t word = row[from >> 6] ^ (set ? 0 : ~uint64_t(0));
        word &= ~uint64_t(0) << (from & 63);
        if (word) return std::min(end, (from & ~int64_t(63)) + __builtin_ctzll(word));
        from = (from & ~int64_t(63)) + 64;
    }
    return end;
}

}  // namespace

std::vector<QRect> linux_changed_rects(const PlatSurface* surface) {
    std::vector<QRect> rects;
    if (!surface || surface->changed.bits.empty()) return rects;
    const LinuxChangedTiles& tiles = surface->changed;
    const int64_t words = tiles.words_per_row, columns = words * 64;
    const int64_t rows = int64_t(tiles.bits.size()) / words;
    const uint64_t* band_row = nullptr;  // the tiles of the band the last rectangles belong to
    size_t band_begin = 0;
    for (int64_t r = 0; r < rows; ++r) {
        const uint64_t* row = &tiles.bits[size_t(r * words)];
        const int top = int(r * LINUX_CHANGED_TILE_HEIGHT);
        const int bottom = int(std::min<int64_t>(top + LINUX_CHANGED_TILE_HEIGHT, tiles.height));
        if (std::all_of(row, row + words, [](uint64_t w) { return w == 0; })) {
            band_row = nullptr;
            continue;
        }
        if (band_row && std::equal(row, row + words, band_row)) {
            for (size_t i = band_begin; i < rects.size(); ++i) rects[i].setBottom(bottom - 1);
            continue;
        }
        band_row = row;
        band_begin = rects.size();
        for (int64_t c = next_column(row, 0, columns, true); c < columns;) {
            int64_t end = next_column(row, c, columns, false);
            const int left = int(c * LINUX_CHANGED_TILE_WIDTH);
            const int right = int(std::min<int64_t>(end * LINUX_CHANGED_TILE_WIDTH, tiles.width));
            rects.emplace_back(left, top, right - left, bottom - top);
            c = next_column(row, end, columns, true);
        }
    }
    return rects;
}

QRegion linux_changed_region(const PlatSurface* surface) {
    const std::vector<QRect> rects = linux_changed_rects(surface);
    if (rects.size() > SHOWN_RECTS_MAX) {
        QRect all;
        for (const QRect& r : rects) all |= r;
        return QRegion(all);
    }
    QRegion region;
    for (const QRect& r : rects) region += r;
    return region;
}

int linux_live_surfaces() { return live_surfaces; }

bool linux_surface_has_pixels(const PlatSurface* surface) { return surface && !surface->pending.pending; }

Colour linux_surface_pixel(PlatSurface* surface, int x, int y) {
    if (!drawable(surface) || x < 0 || y < 0 || x >= surface->image->width() || y >= surface->image->height())
        return 0xFFFFFFFF;
    return linux_colour(surface->image->pixel(x, y));
}

PlatSurface* plat_create_surface(PlatSurface*, int width, int height) {
    PlatSurface* surface = new PlatSurface{nullptr, QImage(), nullptr};
    surface->image = &surface->own_pixels;
    if (width > 0 && height > 0 && width <= SURFACE_MAX_SIDE && height <= SURFACE_MAX_SIDE) {
        surface->pending.pending = true;  // black, until a drawing needs its pixels
        surface->pending.width = width;
        surface->pending.height = height;
    }
    ++live_surfaces;
    return surface;
}

void plat_delete_surface(PlatSurface* surface) {
    if (!surface || surface->window) return;  // a window's surface goes back through its backend
    --live_surfaces;
    delete surface;
}

// [SECTION] shapes

void plat_fill_rect(PlatSurface* surface, int left, int top, int right, int bottom, Colour colour) {
    if (!drawable(surface)) return;
    Canvas canvas(surface->image);
    QRgb rgb = linux_rgb(colour);
    bool whole = surface->window && left <= 0 && top <= 0 && right >= canvas.width && bottom >= canvas.height;
    LinuxFillRecord* record = whole ? surface->fill_record : nullptr;
    if (record && record->valid && record->colour == rgb) {
        // Filled whole with this colour before: only what was drawn since needs it again, and a line
        // drawn again in this colour paints exactly the pixels it painted.
        LinuxFillRecord drawn = std::move(*record);
        for (const QRect& r : drawn.drawn) {  // boxes lie on the image
            for (int64_t y = r.top(); y <= r.bottom(); ++y)
                fill_span(canvas, y, r.left(), r.right() + 1, rgb);
            mark_changed(&surface->changed, r.left(), r.top(), r.right() + 1, r.bottom() + 1);
        }
        Canvas noting = noting_canvas(surface);
        for (const LinuxKeptLine& line : drawn.lines)
            draw_polyline(noting, line.xy.data(), int(line.xy.size() / 2), rgb, line.pen_width);
    } else {
        int64_t y_begin = top, y_end = bottom;
        clip_range(&y_begin, &y_end, canvas.height);
        for (int64_t y = y_begin; y < y_end; ++y) fill_span(canvas, y, left, right, rgb);
        note_drawn(surface, left, top, right, bottom);
    }
    if (record) *record = LinuxFillRecord{true, surface->image->cacheKey(), rgb, {}, {}, 0};
}

void plat_set_pixel(PlatSurface* surface, int x, int y, Colour colour) {
    if (!drawable(surface) || x < 0 || y < 0 || x >= surface->image->width() || y >= surface->image->height())
        return;
    row(surface->image, y)[x] = linux_rgb(colour);
    note_drawn(surface, x, y, (int64_t)x + 1, (int64_t)y + 1);
}

void plat_ellipse(PlatSurface* surface, int left, int top, int right, int bottom, Colour colour) {
    if (!drawable(surface)) return;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    if (left == right || top == bottom) return;
    Canvas canvas(surface->image);
    QRgb rgb = linux_rgb(colour);
    double centre_x = ((double)left + right) / 2, centre_y = ((double)top + bottom) / 2;
    double radius_x = ((double)right - left) / 2, radius_y = ((double)bottom - top) / 2;
    // Rows, then columns: the union reaches all four sides of the box, as the outline does.
    int64_t begin = top, end = bottom;
    clip_range(&begin, &end, canvas.height);
    for (int64_t y = begin; y < end; ++y) {
        double ny = (y + 0.5 - centre_y) / radius_y;
        int64_t low, high;
        centred_span(centre_x, radius_x * std::sqrt(std::max(0.0, 1 - ny * ny)), &low, &high);
        fill_span(canvas, y, std::max<int64_t>(low, left), std::min<int64_t>(high, right - 1) + 1, rgb);
    }
    begin = left, end = right;
    clip_range(&begin, &end, canvas.width);
    for (int64_t x = begin; x < end; ++x) {
        double nx = (x + 0.5 - centre_x) / radius_x;
        int64_t low, high;
        centred_span(centre_y, radius_y * std::sqrt(std::max(0.0, 1 - nx * nx)), &low, &high);
        int64_t y_begin = std::max<int64_t>(low, top), y_end = std::min<int64_t>(high, bottom - 1) + 1;
        clip_range(&y_begin, &y_end, canvas.height);
        for (int64_t y = y_begin; y < y_end; ++y) canvas.row(y)[x] = rgb;
    }
    note_drawn(surface, left, top, right, bottom);
}

void plat_polyline(PlatSurface* surface, const int* xy_pairs, int points, Colour colour, int pen_width) {
    if (!surface || !xy_pairs || points < 2) return;
    LinuxPendingContent& pending = surface->pending;
    if (pending.pending && pending.picture.image.isNull() && points <= PENDING_POINTS_MAX) {
        pending.lines.push_back(
            {std::vector<int>(xy_pairs, xy_pairs + 2 * points), linux_rgb(colour), pen_width});
        return;
    }
    if (!drawable(surface) || all_of_colour(surface, linux_rgb(colour))) return;
    draw_polyline(noting_canvas(surface), xy_pairs, points, linux_rgb(colour), pen_width);
    if (surface->window) record_line(surface, xy_pairs, points, linux_rgb(colour), pen_width);
}

// [SECTION] copies

void plat_blit(PlatSurface* dest, int x, int y, int width, int height, PlatSurface* source, int source_x,
               int source_y, uint32_t rop) {
    if (!drawable(dest) || width <= 0 || height <= 0) return;
    if (rop != ROP_SRCCOPY && rop != ROP_SRCAND && rop != ROP_SRCINVERT && rop != ROP_DSTINVERT) return;
    bool uses_source = rop != ROP_DSTINVERT;
    if (uses_source && source && source->pending.pending && source != dest &&
        blit_from_pending(dest, x, y, width, height, source, source_x, source_y, rop))
        return;
    if (uses_source && !drawable(source)) return;
    int64_t i_begin = -(int64_t)x, i_end = (int64_t)dest->image->width() - x;
    int64_t j_begin = -(int64_t)y, j_end = (int64_t)dest->image->height() - y;
    clip_range(&i_begin, &i_end, width);
    clip_range(&j_begin, &j_end, height);
    if (uses_source) {
        i_begin = std::max(i_begin, -(int64_t)source_x),
        i_end = std::min(i_end, (int64_t)source->image->width() - source_x);
        j_begin = std::max(j_begin, -(int64_t)source_y),
        j_end = std::min(j_end, (int64_t)source->image->height() - source_y);
    }
    if (i_begin >= i_end || j_begin >= j_end) return;
    int64_t count = i_end - i_begin;
    // Writing first detaches a destination that shares its pixels with the source, so the source
    // keeps them as they were. Only one image drawn on itself needs a copy of the source part.
    uchar* to_bits = dest->image->bits();
    qsizetype to_stride = dest->image->bytesPerLine();
    const uchar* from_bits = uses_source ? source->image->constBits() : nullptr;
    qsizetype from_stride = uses_source ? source->image->bytesPerLine() : 0;
    std::vector<QRgb> snapshot;
    if (from_bits && from_bits == to_bits) {
        snapshot.resize(size_t(count * (j_end - j_begin)));
        for (int64_t j = j_begin; j < j_end; ++j)
            std::memcpy(&snapshot[size_t((j - j_begin) * count)],
                        from_bits + (source_y + j) * from_stride + (source_x + i_begin) * sizeof(QRgb),
                        size_t(count) * sizeof(QRgb));
        from_bits = reinterpret_cast<const uchar*>(snapshot.data());
        from_stride = qsizetype(count * sizeof(QRgb));
        source_x = -(int)i_begin;
        source_y = -(int)j_begin;
    }
    for (int64_t j = j_begin; j < j_end; ++j) {
        QRgb* to = reinterpret_cast<QRgb*>(to_bits + (y + j) * to_stride) + x + i_begin;
        const QRgb* from =
            from_bits
                ? reinterpret_cast<const QRgb*>(from_bits + (source_y + j) * from_stride) + source_x + i_begin
                : nullptr;
        blit_row(to, from, count, rop);
    }
    note_drawn(dest, x + i_begin, y + j_begin, x + i_end, y + j_end);
}

// [SECTION] pictures

namespace {

using Axis = LinuxPictureAxis;
using FileStamp = std::array<int64_t, 5>;

// Along one axis, the source pixel that destination pixel `index` of `size` shows, drawn from
// `source_size` pixels. Enlarging takes the source pixel under the destination pixel's centre (a
// centre exactly on the border between two takes the first), as GDI does in its default mode.
// Shrinking keeps the first (left or top) of the source pixels that fall on one destination pixel, as
// Windows documents for that mode; Wine instead combines them with AND.
int64_t stretched_index(int64_t index, int64_t size, int64_t source_size) {
    if (size < source_size) return index * source_size / size;
    return ((2 * index + 1) * source_size - 1) / (2 * size);
}

// Where the picture's pixel `index` lies among those kept along `axis`: exactly there when it was
// kept, else the kept pixel before it (the first when there is none before).
int64_t kept_index(const Axis& axis, int64_t index) {
    if (index < axis.begin) return 0;
    return std::min(axis.kept - 1, ((index - axis.begin + 1) * axis.kept - 1) / axis.size);
}

// Along one axis, what a stretch of the picture's [begin, begin + size) to `destination` pixels
// shows: all of that part when enlarged, as many pixels as the destination when shrunk. A part
// reaching past the picture shows the whole axis.
Axis shown_axis(int64_t picture_size, int64_t begin, int64_t size, int64_t destination) {
    if (begin < 0 || begin + size > picture_size) return {0, picture_size, picture_size};
    return {begin, size, std::min(size, destination)};
}

// Whether what is kept along `held` gives every pixel kept along `wanted`.
bool holds(const Axis& held, const Axis& wanted) {
    if (held == wanted) return true;
    return held.kept == held.size && held.begin <= wanted.begin &&
           wanted.begin + wanted.size <= held.begin + held.size;
}

FileStamp file_stamp(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return {};
    return {int64_t(st.st_dev), int64_t(st.st_ino), int64_t(st.st_size), int64_t(st.st_mtim.tv_sec),
            int64_t(st.st_mtim.tv_nsec)};
}

// A bitmap file's whole picture as the reader gives it, and which file it was; null when it is no
// sound bitmap.
QImage read_picture(const char* path, FileStamp* stamp) {
    // Opened by its bytes: a folder name that is no UTF-8 has no QString spelling of its own.
    int fd = linux_open_regular(path);
    if (fd < 0) return QImage();
    *stamp = file_stamp(fd);
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        close(fd);
        return QImage();
    }
    QImageReader reader(&file, "bmp");
    reader.setAutoDetectImageFormat(false);
    // Refuse an absurd size from the header before any pixel memory is asked for.
    QSize size = reader.size();
    size.setHeight(std::abs(size.height()));  // a negative height only means rows stored top-down
    const int64_t pixels = (int64_t)size.width() * size.height();
    if (size.width() <= 0 || size.height() <= 0 || pixels > PICTURE_MAX_PIXELS ||
        (pixels > PICTURE_ANY_FILE_PIXELS && pixels > PICTURE_PIXELS_PER_BYTE * (int64_t)file.size()))
        return QImage();
    QImageReader::setAllocationLimit(PICTURE_ALLOCATION_MB);
    // The reader fills a ready image of its size and format in place. Cleared first, whatever a cut
    // or damaged file leaves out comes out as 0 (black) instead of stale memory.
    QImage image(size, reader.imageFormat());
    image.fill(0);
    if (!reader.read(&image)) return QImage();
    return image;
}

// One place of an open hash of colours: a colour and its index, or none (index -1).
struct ColourSlot {
    QRgb colour = 0;
    int32_t index = -1;
};

// Where `colour` lies in an open hash of colours (a power of two in size), or the free place where
// it belongs.
ColourSlot& colour_slot(std::vector<ColourSlot>& table, QRgb colour) {
    const size_t mask = table.size() - 1;
    size_t slot = (colour * 0x9E3779B1u >> 7) & mask;
    while (table[slot].index >= 0 && table[slot].colour != colour) slot = (slot + 1) & mask;
    return table[slot];
}

// `image` (32 bits a pixel) kept as indices into its colours when it has at most 65536 of them: one
// byte a pixel for 256 colours or fewer, a byte and a half for 4096 or fewer, else two. Pictures of
// few colours (the shipped ones, most drawings) then take between a quarter and half the memory, every
// pixel as it was. One of more colours (a photograph) is kept as it is.
LinuxKeptPixels index_colours(QImage image) {
    LinuxKeptPixels indexed;
    QList<QRgb>* colours = &indexed.colours;
    QImage wide(image.size(), QImage::Format_Grayscale16);
    if (wide.isNull()) return {image, {}, {}};
    std::vector<ColourSlot> table(512);  // never more than half full
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uint16_t* indices = reinterpret_cast<uint16_t*>(wide.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (x > 0 && line[x] == line[x - 1]) {  // a run of one colour is looked up once
                indices[x] = indices[x - 1];
                continue;
            }
            ColourSlot* slot = &colour_slot(table, line[x]);
            if (slot->index < 0) {
                if (colours->size() == 65536) return {image, {}, {}};
                *slot = {line[x], int32_t(colours->size())};
                colours->append(line[x]);
                if (size_t(2 * colours->size()) > table.size()) {
                    std::vector<ColourSlot> larger(table.size() * 2);
                    for (const ColourSlot& kept : table)
                        if (kept.index >= 0) colour_slot(larger, kept.colour) = kept;
                    table.swap(larger);
                    slot = &colour_slot(table, line[x]);
                }
            }
            indices[x] = uint16_t(slot->index);
        }
    }
    indexed.image = wide;
    if (colours->size() > 4096) return indexed;
    const bool nibbles = colours->size() > 256;
    QImage narrow(image.size(), QImage::Format_Grayscale8), high;
    if (nibbles) high = QImage((image.width() + 1) / 2, image.height(), QImage::Format_Grayscale8);
    if (narrow.isNull() || (nibbles && high.isNull())) return indexed;
    for (int y = 0; y < image.height(); ++y) {
        const uint16_t* indices = reinterpret_cast<const uint16_t*>(wide.constScanLine(y));
        std::copy(indices, indices + image.width(), narrow.scanLine(y));  // the low eight bits
        if (!nibbles) continue;
        uchar* pairs = high.scanLine(y);
        std::fill(pairs, pairs + high.width(), 0);
        for (int x = 0; x < image.width(); ++x) pairs[x >> 1] |= uchar(indices[x] >> 8 << ((x & 1) * 4));
    }
    indexed.image = narrow;
    indexed.high_nibbles = high;
    return indexed;
}

// Keeps `kept` (32 bits a pixel) as the picture's pixels, as indices when it can.
void keep_pixels(PlatPicture* picture, QImage kept, const Axis& columns, const Axis& rows) {
    picture->kept = index_colours(std::move(kept));
    picture->columns = columns, picture->rows = rows;
    picture->as_read = false;
}

// Which of a row's kept columns a drawing reads: [first, end).
struct ColumnsRead {
    int64_t first = 0, end = 0;
};

// The columns read through a table from destination columns to kept ones, where -1 reads none.
template <typename Index>
ColumnsRead columns_read(const std::vector<Index>& columns) {
    ColumnsRead read = {INT64_MAX, 0};
    for (Index k : columns)
        if (k >= 0)
            read.first = std::min<int64_t>(read.first, k), read.end = std::max<int64_t>(read.end, k + 1);
    return read.first < read.end ? read : ColumnsRead{};
}

// Row y of byte-and-a-half indices put together into whole ones, the columns read alone (a cross's
// upright strip reads three of every row), in a buffer used again for the next row: far quicker than
// putting them together for every pixel shown, as an enlarged picture shows each row several times.
const uint16_t* joined_indices(const LinuxKeptPixels& kept, int y, ColumnsRead read) {
    static thread_local std::vector<uint16_t> indices;
    const uchar* low = kept.image.constScanLine(y);
    const uchar* high = kept.high_nibbles.constScanLine(y);
    indices.resize(size_t(kept.image.width()));
    uint16_t* whole = indices.data();
    int64_t x = read.first & ~int64_t(1);  // from an even column: its pair shares a byte of high nibbles
    for (; x + 1 < read.end; x += 2) {
        whole[x] = uint16_t(low[x] | (high[x >> 1] & 0xF) << 8);
        whole[x + 1] = uint16_t(low[x + 1] | (high[x >> 1] >> 4) << 8);
    }
    if (x < read.end) whole[x] = uint16_t(low[x] | (high[x >> 1] & 0xF) << 8);
    return whole;
}

// Calls `use` with row `y` of the pixels a picture keeps, given as a function from a column (one of
// those read) to its colour: one for each way of keeping them, so that the loop in `use` is made for
// each.
template <typename Use>
void with_kept_row(const LinuxKeptPixels& kept, int y, ColumnsRead read, Use use) {
    const uchar* bytes = kept.image.constScanLine(y);
    const QRgb* table = kept.colours.constData();
    if (kept.colours.isEmpty()) {
        use([=](int64_t k) { return reinterpret_cast<const QRgb*>(bytes)[k]; });
    } else if (kept.image.format() == QImage::Format_Grayscale16) {
        use([=](int64_t k) { return table[reinterpret_cast<const uint16_t*>(bytes)[k]]; });
    } else if (!kept.high_nibbles.isNull()) {
        const uint16_t* whole = joined_indices(kept, y, read);
        use([=](int64_t k) { return table[whole[k]]; });
    } else {
        use([=](int64_t k) { return table[bytes[k]]; });
    }
}

// The picture's pixels kept along `columns` and `rows`, picked from `from`, which keeps them along
// `from_columns` and `from_rows`: kept pixels, or a picture as read in any format. Opaque: GDI ignores
// a bitmap's alpha byte, so the colour bytes stay as they are.
QImage pick_pixels(const LinuxKeptPixels& from, const Axis& from_columns, const Axis& from_rows,
                   const Axis& columns, const Axis& rows) {
    QImage kept(int(columns.kept), int(rows.kept), QImage::Format_RGB32);
    if (kept.isNull()) return kept;
    std::vector<int32_t> from_x(size_t(columns.kept));
    for (int64_t k = 0; k < columns.kept; ++k)
        from_x[size_t(k)] =
            int32_t(kept_index(from_columns, columns.begin + stretched_index(k, columns.kept, columns.size)));
    const ColumnsRead read = columns_read(from_x);
    // Other formats as read (a palette, one bit a pixel) are converted a row at a time, only the rows
    // kept.
    const QImage::Format format = from.image.format();
    const bool direct =
        !from.colours.isEmpty() || format == QImage::Format_RGB32 || format == QImage::Format_ARGB32;
    LinuxKeptPixels line;
    for (int64_t j = 0; j < rows.kept; ++j) {
        int from_y = int(kept_index(from_rows, rows.begin + stretched_index(j, rows.kept, rows.size)));
        if (!direct)
            line.image =
                from.image.copy(0, from_y, from.image.width(), 1).convertToFormat(QImage::Format_ARGB32);
        QRgb* to = row(&kept, int(j));
        auto pick = [&](auto pixel) {
            for (int64_t k = 0; k < columns.kept; ++k) to[k] = pixel(from_x[size_t(k)]) | 0xFF000000u;
        };
        if (direct)
            with_kept_row(from, from_y, read, pick);
        else
            with_kept_row(line, 0, read, pick);
    }
    return kept;
}

// Makes the picture keep exactly the pixels along `columns` and `rows`: picked from what it keeps when
// that holds them, else from its file read again. False when the file can no longer give them (gone,
// changed, unreadable); the picture then keeps what it had.
bool keep_shown(PlatPicture* picture, const Axis& columns, const Axis& rows) {
    if (!picture->as_read && picture->columns == columns && picture->rows == rows) return true;
    // All of a picture read in 32 bits a pixel is kept where it lies, made opaque: a copy beside it
    // would only raise the peak.
    const Axis whole_columns = {0, picture->width, picture->width},
               whole_rows = {0, picture->height, picture->height};
    const QImage::Format read = picture->kept.image.format();
    if (picture->as_read && columns == whole_columns && rows == whole_rows &&
        (read == QImage::Format_RGB32 || read == QImage::Format_ARGB32)) {
        QImage& image = picture->kept.image;
        for (int y = 0; y < image.height(); ++y) {
            QRgb* line = row(&image, y);
            for (int x = 0; x < image.width(); ++x) line[x] |= 0xFF000000u;
        }
        image.reinterpretAsFormat(QImage::Format_RGB32);
        keep_pixels(picture, std::move(image), columns, rows);
        return true;
    }
    LinuxKeptPixels from = picture->kept;
    Axis from_columns = picture->columns, from_rows = picture->rows;
    if (!holds(from_columns, columns) || !holds(from_rows, rows)) {
        FileStamp stamp = {};
        from = {read_picture(picture->path.c_str(), &stamp), {}, {}};
        if (from.image.isNull() || stamp != picture->stamp ||
            from.image.size() != QSize(picture->width, picture->height))
            return false;
        from_columns = {0, picture->width, picture->width}, from_rows = {0, picture->height, picture->height};
        picture->kept = {};  // what was kept goes before the new pixels are made
    }
    QImage kept = pick_pixels(from, from_columns, from_rows, columns, rows);
    if (kept.isNull()) return false;
    from = picture->kept = {};  // what was read goes before the kept pixels are indexed
    keep_pixels(picture, std::move(kept), columns, rows);
    return true;
}

// Where the part [*begin, *begin + *size) of the picture lies among the pixels kept along `axis`, which
// were kept for it or hold all of it.
void kept_part(const Axis& axis, int* begin, int* size) {
    if (axis.kept == axis.size)
        *begin -= int(axis.begin);
    else
        *begin = 0, *size = int(axis.kept);
}

// Draws what a stretch of the picture shows, from the pixels it keeps: a pixel not kept is shown by
// the kept one before it.
void draw_picture(PlatSurface* dest, int x, int y, int width, int height, const PlatPicture& picture,
                  int source_x, int source_y, int source_width, int source_height) {
    if (!drawable(dest)) return;
    int64_t i_begin = -(int64_t)x, i_end = (int64_t)dest->image->width() - x;
    int64_t j_begin = -(int64_t)y, j_end = (int64_t)dest->image->height() - y;
    clip_range(&i_begin, &i_end, width);
    clip_range(&j_begin, &j_end, height);
    if (i_begin >= i_end || j_begin >= j_end) return;
    // The kept column of every destination column is the same on every row: worked out once.
    std::vector<int64_t> columns(size_t(i_end - i_begin));
    bool every_column_inside = true;
    for (int64_t i = i_begin; i < i_end; ++i) {
        int64_t sx = source_x + stretched_index(i, width, source_width);
        bool inside = sx >= 0 && sx < picture.width;
        columns[size_t(i - i_begin)] = inside ? kept_index(picture.columns, sx) : -1;
        every_column_inside = every_column_inside && inside;
    }
    const ColumnsRead read = columns_read(columns);
    Canvas canvas(dest->image);
    int64_t last_row = -1, last_ky = -1;  // the destination row last drawn and its kept row
    for (int64_t j = j_begin; j < j_end; ++j) {
        int64_t sy = source_y + stretched_index(j, height, source_height);
        if (sy < 0 || sy >= picture.height) continue;
        int64_t ky = kept_index(picture.rows, sy);
        QRgb* to = canvas.row(y + j) + x;
        // An enlarged picture repeats rows: a row drawn from the same one is copied whole.
        if (every_column_inside && ky == last_ky) {
            const QRgb* same = canvas.row(y + last_row) + x;
            std::memcpy(to + i_begin, same + i_begin, size_t(i_end - i_begin) * sizeof(QRgb));
        } else {
            with_kept_row(picture.kept, int(ky), read, [&](auto pixel) {
                for (int64_t i = i_begin; i < i_end; ++i) {
                    int64_t kx = columns[size_t(i - i_begin)];
                    if (kx >= 0) to[i] = pixel(kx);
                }
            });
        }
        last_row = j, last_ky = ky;
    }
    note_drawn(dest, x + i_begin, y + j_begin, x + i_end, y + j_end);
}

}  // namespace

PlatPicture* plat_load_picture(const char* path) {
    if (!path || !*path) return nullptr;
    FileStamp stamp = {};
    QImage image = read_picture(path, &stamp);
    if (image.isNull()) return nullptr;
    const int width = image.width(), height = image.height();
    return new PlatPicture{
        path, stamp, width, height, {image, {}, {}}, true, {0, width, width}, {0, height, height}};
}

void plat_picture_size(PlatPicture* picture, int* width, int* height) {
    if (width) *width = picture ? picture->width : 0;
    if (height) *height = picture ? picture->height : 0;
}

void plat_delete_picture(PlatPicture* picture) { delete picture; }

int64_t linux_picture_held_pixels(const PlatPicture* picture) {
    return picture ? int64_t(picture->kept.image.width()) * picture->kept.image.height() : 0;
}

namespace {

// [SECTION] memory surfaces without pixels

// Makes the pixels of a surface that had none yet, with the content it stands for.
void make_pixels(PlatSurface* surface) {
    LinuxPendingContent content = std::move(surface->pending);
    surface->pending = LinuxPendingContent();
    surface->own_pixels = QImage(content.width, content.height, QImage::Format_RGB32);
    surface->own_pixels.fill(linux_rgb(0));
    if (!content.picture.image.isNull()) {
        const int width = content.picture.image.width(), height = content.picture.image.height();
        const PlatPicture whole{
            "", {}, width, height, content.picture, false, {0, width, width}, {0, height, height}};
        draw_picture(surface, 0, 0, content.width, content.height, whole, content.source_x, content.source_y,
                     content.source_width, content.source_height);
    }
    Canvas canvas(surface->image);
    for (const LinuxKeptLine& line : content.lines)
        draw_polyline(canvas, line.xy.data(), int(line.xy.size() / 2), line.rgb, line.pen_width);
}

// A copy from a surface that has no pixels yet, worked out at the destination: a stretched picture is
// read from the picture, lines over black are drawn again at their new place (every line drawing here
// is exact whole-pixel arithmetic, so moving it moves its pixels and nothing else), plain black is
// ANDed or XORed as what it is. False when the copy needs the source's pixels after all.
bool blit_from_pending(PlatSurface* dest, int x, int y, int width, int height, PlatSurface* source,
                       int source_x, int source_y, uint32_t rop) {
    const LinuxPendingContent& content = source->pending;
    bool lines_only = content.picture.image.isNull();
    // Black (a back buffer without a picture) would otherwise take a window's size of memory to be
    // read by an item's mask.
    if (lines_only && content.lines.empty() && rop == ROP_SRCINVERT) return true;     // XOR 0: as it was
    if (lines_only && content.lines.empty() && rop == ROP_SRCAND) rop = ROP_SRCCOPY;  // AND 0: black
    if (lines_only && rop != ROP_SRCCOPY) return false;
    if (!lines_only && !content.lines.empty()) return false;
    if (!drawable(dest)) return true;
    int64_t i_begin = -(int64_t)x, i_end = (int64_t)dest->image->width() - x;
    int64_t j_begin = -(int64_t)y, j_end = (int64_t)dest->image->height() - y;
    clip_range(&i_begin, &i_end, width);
    clip_range(&j_begin, &j_end, height);
    i_begin = std::max(i_begin, -(int64_t)source_x),
    i_end = std::min(i_end, (int64_t)content.width - source_x);
    j_begin = std::max(j_begin, -(int64_t)source_y),
    j_end = std::min(j_end, (int64_t)content.height - source_y);
    if (i_begin >= i_end || j_begin >= j_end) return true;
    if (lines_only) {
        plat_fill_rect(dest, int(x + i_begin), int(y + j_begin), int(x + i_end), int(y + j_end), 0);
        // Drawn on the copied part alone, so that nothing outside it is touched.
        Canvas part = noting_canvas(dest);
        part.left = x + i_begin, part.top = y + j_begin;
        part.bits = part.row(part.top) + part.left;
        part.width = i_end - i_begin, part.height = j_end - j_begin;
        int64_t shift_x = -source_x - i_begin, shift_y = -source_y - j_begin;  // source to part
        for (const LinuxKeptLine& line : content.lines) {
            std::vector<int> moved(line.xy);
            for (size_t k = 0; k < moved.size(); k += 2)
                moved[k] = int(moved[k] + shift_x), moved[k + 1] = int(moved[k + 1] + shift_y);
            draw_polyline(part, moved.data(), int(moved.size() / 2), line.rgb, line.pen_width);
            // Kept where it lies on the window: drawn again whole, it paints what the part showed of it.
            for (size_t k = 0; k < moved.size(); k += 2)
                moved[k] = int(moved[k] + part.left), moved[k + 1] = int(moved[k + 1] + part.top);
            if (dest->window)
                record_line(dest, moved.data(), int(moved.size() / 2), line.rgb, line.pen_width);
        }
        return true;
    }
    // The stretched picture: each row of the copy read from its picture row through a column table.
    const QImage& picture = content.picture.image;
    std::vector<int32_t> columns(size_t(i_end - i_begin));
    bool every_column_inside = true;
    for (int64_t i = i_begin; i < i_end; ++i) {
        int64_t sx = content.source_x + stretched_index(source_x + i, content.width, content.source_width);
        bool inside = sx >= 0 && sx < picture.width();
        columns[size_t(i - i_begin)] = inside ? int32_t(sx) : -1;
        every_column_inside = every_column_inside && inside;
    }
    const ColumnsRead read = columns_read(columns);
    auto read_row = [&](QRgb* out, int64_t sy) {
        if (sy < 0 || sy >= picture.height()) return std::fill(out, out + columns.size(), linux_rgb(0));
        with_kept_row(content.picture, int(sy), read, [&](auto pixel) {
            if (every_column_inside)
                for (size_t k = 0; k < columns.size(); ++k) out[k] = pixel(columns[k]);
            else
                for (size_t k = 0; k < columns.size(); ++k)
                    out[k] = columns[k] >= 0 ? pixel(columns[k]) : linux_rgb(0);
        });
    };
    std::vector<QRgb> pixels(rop == ROP_SRCCOPY ? 0 : columns.size());
    const QRgb* last_row = nullptr;  // the row read last, as it lies in the destination or in pixels
    int64_t last_sy = INT64_MIN;
    Canvas canvas(dest->image);
    for (int64_t j = j_begin; j < j_end; ++j) {
        int64_t sy = content.source_y + stretched_index(source_y + j, content.height, content.source_height);
        QRgb* to = canvas.row(y + j) + x + i_begin;
        // An enlarged picture repeats its rows: a row read before is copied, not read again.
        if (rop == ROP_SRCCOPY) {
            if (sy == last_sy)
                std::memcpy(to, last_row, columns.size() * sizeof(QRgb));
            else
                read_row(to, sy);
            last_row = to;
        } else {
            if (sy != last_sy) read_row(pixels.data(), sy);
            blit_row(to, pixels.data(), i_end - i_begin, rop);
        }
        last_sy = sy;
    }
    note_drawn(dest, x + i_begin, y + j_begin, x + i_end, y + j_end);
    return true;
}

}  // namespace

void plat_stretch_picture(PlatSurface* dest, int x, int y, int width, int height, PlatPicture* picture,
                          int source_x, int source_y, int source_width, int source_height) {
    if (!dest || !picture || width <= 0 || height <= 0 || source_width <= 0 || source_height <= 0) return;
    // Only what this stretch shows is kept. When the file cannot give pixels that were not kept, the
    // kept ones nearest stand in for them: the picture, coarser, rather than nothing or noise.
    const bool exact = keep_shown(picture, shown_axis(picture->width, source_x, source_width, width),
                                  shown_axis(picture->height, source_y, source_height, height));
    if (picture->as_read) return;  // not even what was asked could be kept
    LinuxPendingContent& pending = dest->pending;
    if (exact && pending.pending && x == 0 && y == 0 && width == pending.width && height == pending.height) {
        // Covers the whole surface: what it showed before is gone, the picture stands for it all.
        pending.picture = picture->kept;
        pending.source_x = source_x, pending.source_y = source_y;
        pending.source_width = source_width, pending.source_height = source_height;
        kept_part(picture->columns, &pending.source_x, &pending.source_width);
        kept_part(picture->rows, &pending.source_y, &pending.source_height);
        pending.lines.clear();
        return;
    }
    draw_picture(dest, x, y, width, height, *picture, source_x, source_y, source_width, source_height);
}
