// linux_draw.cpp: the core's drawing on QImage with GDI's results: right and bottom edges excluded,
// line end points left unpainted, bitwise raster operations on the colour bytes, nearest-pixel stretch.
// LIMITATIONS: 1-pixel lines use integer stepping (round half up) that matches GDI exactly only for
// axis-aligned and 45-degree lines; wide pens are built from GDI's region shapes, as Wine draws them
// (Windows may differ by a pixel on slanted edges); ellipses and glyphs are close to GDI, not identical.
#include "platform/linux/linux_draw.h"

#include <sys/stat.h>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/linux/linux_text.h"
#include "platform/sjis.h"

namespace {

constexpr int SURFACE_MAX_SIDE = 32768;
constexpr int64_t PICTURE_MAX_PIXELS = 40000000;  // a 8000 x 5000 picture; more is refused unread
constexpr int PICTURE_ALLOCATION_MB = 256;

int live_surfaces = 0;

bool drawable(PlatSurface* surface) { return surface && surface->image && !surface->image->isNull(); }

QRgb* row(QImage* image, int y) { return reinterpret_cast<QRgb*>(image->scanLine(y)); }

// Clamps the half-open range [begin, end) to [0, limit).
void clip_range(int64_t* begin, int64_t* end, int64_t limit) {
    *begin = std::max<int64_t>(*begin, 0);
    *end = std::min<int64_t>(*end, limit);
}

void fill_span(QImage* image, int y, int64_t x_begin, int64_t x_end, QRgb rgb) {
    clip_range(&x_begin, &x_end, image->width());
    if (y < 0 || y >= image->height() || x_begin >= x_end) return;
    std::fill(row(image, y) + x_begin, row(image, y) + x_end, rgb);
}

// [SECTION] lines and ellipses

// One-pixel line from (x0, y0) toward (x1, y1), the end point excluded. Each pixel along the major
// axis is computed on its own, so only the part on the image is walked however long the line.
void thin_line(QImage* image, int x0, int y0, int x1, int y1, QRgb rgb) {
    int64_t dx = (int64_t)x1 - x0, dy = (int64_t)y1 - y0;
    bool x_major = std::llabs(dx) >= std::llabs(dy);
    int64_t steps = x_major ? std::llabs(dx) : std::llabs(dy);
    int64_t minor = x_major ? std::llabs(dy) : std::llabs(dx);
    if (steps == 0) return;
    int step_x = dx < 0 ? -1 : 1, step_y = dy < 0 ? -1 : 1;
    int64_t start = x_major ? x0 : y0, limit = x_major ? image->width() : image->height();
    int direction = x_major ? step_x : step_y;
    int64_t first = direction > 0 ? -start : start - (limit - 1);
    int64_t last = direction > 0 ? limit - 1 - start : start;
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, steps - 1);
    for (int64_t i = first; i <= last; ++i) {
        int64_t offset = (int64_t)(((__int128)2 * i * minor + steps) / (2 * steps));
        int64_t x = x_major ? x0 + i * step_x : x0 + offset * step_x;
        int64_t y = x_major ? y0 + offset * step_y : y0 + i * step_y;
        if (x >= 0 && x < image->width() && y >= 0 && y < image->height()) row(image, (int)y)[x] = rgb;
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
    QImage* image;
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

void pen_span(const WidePen& pen, int64_t y, int64_t x_begin, int64_t x_end) {
    if (y >= 0 && y < pen.image->height()) fill_span(pen.image, (int)y, x_begin, x_end, pen.rgb);
}

void round_dot(const WidePen& pen, int64_t x, int64_t y) {
    int64_t left = x - pen.width / 2, top = y - pen.width / 2;
    int64_t j_begin = -top, j_end = pen.image->height() - top;
    clip_range(&j_begin, &j_end, pen.width);
    for (int64_t j = j_begin; j < j_end; ++j)
        pen_span(pen, top + j, left + pen.inset[size_t(j)], left + pen.width - pen.inset[size_t(j)]);
}

int64_t floor_divide(__int128 numerator, int64_t denominator) {  // denominator > 0
    __int128 quotient = numerator / denominator;
    return (int64_t)(quotient - (numerator % denominator < 0));
}

// A four-cornered polygon filled as the system fills polygon regions: the pixel (x, y) belongs
// when the point (x, y), its top-left corner, lies inside, left and top edges included, right and
// bottom edges excluded. Crossings of each row are paired in x order (alternate filling).
void fill_quadrilateral(const WidePen& pen, const int64_t (*corner)[2]) {
    int64_t top = corner[0][1], bottom = corner[0][1];
    for (int i = 1; i < 4; ++i) top = std::min(top, corner[i][1]), bottom = std::max(bottom, corner[i][1]);
    clip_range(&top, &bottom, pen.image->height());
    for (int64_t y = top; y < bottom; ++y) {
        int64_t crossing[4];
        int count = 0;
        for (int i = 0; i < 4; ++i) {
            const int64_t* a = corner[i];
            const int64_t* b = corner[(i + 1) % 4];
            if (a[1] > b[1]) std::swap(a, b);
            if (y < a[1] || y >= b[1]) continue;  // also skips level edges
            // The first whole x at or right of the edge on this row.
            crossing[count++] = a[0] - floor_divide(-(__int128)(y - a[1]) * (b[0] - a[0]), b[1] - a[1]);
        }
        for (int i = 1; i < count; ++i)  // at most four: sorted in place
            for (int j = i; j > 0 && crossing[j - 1] > crossing[j]; --j)
                std::swap(crossing[j - 1], crossing[j]);
        for (int i = 0; i + 1 < count; i += 2) pen_span(pen, y, crossing[i], crossing[i + 1]);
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
    if (dy == 0) {
        for (int64_t y = y0 - half; y < y0 - half + pen.width; ++y)
            pen_span(pen, y, std::min(x0, x1), std::max(x0, x1));
        return;
    }
    if (dx == 0) {
        int64_t begin = std::min(y0, y1), end = std::max(y0, y1);
        clip_range(&begin, &end, pen.image->height());
        for (int64_t y = begin; y < end; ++y) pen_span(pen, y, x0 - half, x0 - half + pen.width);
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

// [SECTION] text

QString font_family() {
    static QString family;
    if (family.isEmpty()) {
        QStringList installed = QFontDatabase::families();
        family = "IPAGothic";
        for (const char* name :
             {"\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF",
              "\xEF\xBC\xAD\xEF\xBC\xB3\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF", "MS Gothic"})
            if (installed.contains(QString::fromUtf8(name))) family = QString::fromUtf8(name);
    }
    return family;
}

// The bold text font whose ascent plus descent fills the cell height; kept for the last height asked,
// and never destroyed, so that no font outlives the application object at exit.
const QFont& cell_font(int cell_height) {
    static QFont& font = *new QFont;
    static int font_height = -1;
    if (font_height != cell_height) {
        font = QFont(font_family());
        font.setBold(true);
        font.setStyleStrategy(QFont::NoAntialias);
        font.setPixelSize(cell_height);
        int natural = QFontMetrics(font).height();
        if (natural > cell_height) font.setPixelSize(std::max(1, cell_height * cell_height / natural));
        font_height = cell_height;
    }
    return font;
}

// Fills one character cell with back and draws the character squeezed or widened to the cell, so
// that every byte takes exactly the byte width whatever the font's own advance.
void draw_cell(QPainter* painter, const QFontMetrics& metrics, const char* bytes, int count,
               const QRect& cell, Colour back) {
    painter->fillRect(cell, QColor::fromRgb(linux_rgb(back)));
    if ((unsigned char)bytes[0] <= ' ') return;
    QString glyph = QString::fromUtf8(cp932_to_utf8(bytes, count));
    int natural = std::max(1, metrics.horizontalAdvance(glyph));
    painter->save();
    painter->setClipRect(cell);
    painter->translate(cell.x(), cell.y());
    painter->scale((double)cell.width() / natural, 1.0);
    painter->drawText(0, metrics.ascent(), glyph);
    painter->restore();
}

}  // namespace

// [SECTION] surfaces

PlatSurface* linux_window_surface(QImage* image, PlatWindow* window) {
    return new PlatSurface{image, QImage(), window};
}

void linux_release_window_surface(PlatSurface* surface) { delete surface; }

int linux_live_surfaces() { return live_surfaces; }

Colour linux_surface_pixel(PlatSurface* surface, int x, int y) {
    if (!drawable(surface) || x < 0 || y < 0 || x >= surface->image->width() || y >= surface->image->height())
        return 0xFFFFFFFF;
    return linux_colour(surface->image->pixel(x, y));
}

PlatSurface* plat_create_surface(PlatSurface*, int width, int height) {
    PlatSurface* surface = new PlatSurface{nullptr, QImage(), nullptr};
    surface->image = &surface->own_pixels;
    if (width > 0 && height > 0 && width <= SURFACE_MAX_SIDE && height <= SURFACE_MAX_SIDE) {
        surface->own_pixels = QImage(width, height, QImage::Format_RGB32);
        surface->own_pixels.fill(linux_rgb(0));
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
    int64_t y_begin = top, y_end = bottom;
    clip_range(&y_begin, &y_end, surface->image->height());
    for (int64_t y = y_begin; y < y_end; ++y)
        fill_span(surface->image, (int)y, left, right, linux_rgb(colour));
}

void plat_set_pixel(PlatSurface* surface, int x, int y, Colour colour) {
    if (!drawable(surface) || x < 0 || y < 0 || x >= surface->image->width() || y >= surface->image->height())
        return;
    row(surface->image, y)[x] = linux_rgb(colour);
}

void plat_ellipse(PlatSurface* surface, int left, int top, int right, int bottom, Colour colour) {
    if (!drawable(surface)) return;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    if (left == right || top == bottom) return;
    QImage* image = surface->image;
    QRgb rgb = linux_rgb(colour);
    double centre_x = ((double)left + right) / 2, centre_y = ((double)top + bottom) / 2;
    double radius_x = ((double)right - left) / 2, radius_y = ((double)bottom - top) / 2;
    // Rows, then columns: the union reaches all four sides of the box, as the outline does.
    int64_t begin = top, end = bottom;
    clip_range(&begin, &end, image->height());
    for (int64_t y = begin; y < end; ++y) {
        double ny = (y + 0.5 - centre_y) / radius_y;
        int64_t low, high;
        centred_span(centre_x, radius_x * std::sqrt(std::max(0.0, 1 - ny * ny)), &low, &high);
        fill_span(image, (int)y, std::max<int64_t>(low, left), std::min<int64_t>(high, right - 1) + 1, rgb);
    }
    begin = left, end = right;
    clip_range(&begin, &end, image->width());
    for (int64_t x = begin; x < end; ++x) {
        double nx = (x + 0.5 - centre_x) / radius_x;
        int64_t low, high;
        centred_span(centre_y, radius_y * std::sqrt(std::max(0.0, 1 - nx * nx)), &low, &high);
        int64_t y_begin = std::max<int64_t>(low, top), y_end = std::min<int64_t>(high, bottom - 1) + 1;
        clip_range(&y_begin, &y_end, image->height());
        for (int64_t y = y_begin; y < y_end; ++y) row(image, (int)y)[x] = rgb;
    }
}

void plat_polyline(PlatSurface* surface, const int* xy_pairs, int points, Colour colour, int pen_width) {
    if (!drawable(surface) || !xy_pairs || points < 2) return;
    if (pen_width <= 1) {
        for (int i = 0; i + 1 < points; ++i)
            thin_line(surface->image, xy_pairs[2 * i], xy_pairs[2 * i + 1], xy_pairs[2 * i + 2],
                      xy_pairs[2 * i + 3], linux_rgb(colour));
        return;
    }
    WidePen pen{surface->image, linux_rgb(colour), std::min(pen_width, WIDE_PEN_MAX), {}};
    round_dot_insets(&pen);
    // Segment by segment, as one line call after another: round dots on all points, no joins.
    round_dot(pen, xy_pairs[0], xy_pairs[1]);
    for (int i = 0; i + 1 < points; ++i) {
        const int* from = xy_pairs + 2 * i;
        segment_band(pen, from[0], from[1], from[2], from[3]);
        round_dot(pen, from[2], from[3]);
    }
}

// [SECTION] copies

void plat_blit(PlatSurface* dest, int x, int y, int width, int height, PlatSurface* source, int source_x,
               int source_y, uint32_t rop) {
    if (!drawable(dest) || width <= 0 || height <= 0) return;
    if (rop != ROP_SRCCOPY && rop != ROP_SRCAND && rop != ROP_SRCINVERT && rop != ROP_DSTINVERT) return;
    bool uses_source = rop != ROP_DSTINVERT;
    if (uses_source && !drawable(source)) return;
    int64_t i_begin = -(int64_t)x, i_end = (int64_t)dest->image->width() - x;
    int64_t j_begin = -(int64_t)y, j_end = (int64_t)dest->image->height() - y;
    clip_range(&i_begin, &i_end, width);
    clip_range(&j_begin, &j_end, height);
    // A shallow copy of the source: when source and destination are one image, the first write
    // detaches the destination, so overlapping copies read the pixels as they were.
    QImage pixels = uses_source ? *source->image : QImage();
    if (uses_source) {
        i_begin = std::max(i_begin, -(int64_t)source_x),
        i_end = std::min(i_end, (int64_t)pixels.width() - source_x);
        j_begin = std::max(j_begin, -(int64_t)source_y),
        j_end = std::min(j_end, (int64_t)pixels.height() - source_y);
    }
    for (int64_t j = j_begin; j < j_end; ++j) {
        QRgb* to = row(dest->image, (int)(y + j));
        const QRgb* from =
            uses_source ? reinterpret_cast<const QRgb*>(pixels.constScanLine((int)(source_y + j))) : nullptr;
        for (int64_t i = i_begin; i < i_end; ++i) {
            QRgb& d = to[x + i];
            // Only the colour bytes take part; RGB32 wants its top byte 0xFF.
            switch (rop) {
                case ROP_SRCCOPY:
                    d = from[source_x + i];
                    break;
                case ROP_SRCAND:
                    d = from[source_x + i] & d;
                    break;
                case ROP_SRCINVERT:
                    d = (from[source_x + i] ^ d) | 0xFF000000u;
                    break;
                case ROP_DSTINVERT:
                    d = ~d | 0xFF000000u;
                    break;
            }
        }
    }
}

// [SECTION] text

void plat_text_out(PlatSurface* surface, int x, int y, const char* text, int length, int cell_height,
                   int byte_width, Colour text_colour, Colour back) {
    if (!drawable(surface) || !text || length <= 0 || cell_height <= 0) return;
    if (byte_width <= 0) byte_width = std::max(1, cell_height / 2);
    // Fonts need the application object; without one only the cells are filled.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        int64_t right = std::min<int64_t>((int64_t)x + (int64_t)length * byte_width, INT32_MAX);
        plat_fill_rect(surface, x, y, (int)right, (int)std::min<int64_t>((int64_t)y + cell_height, INT32_MAX),
                       back);
        return;
    }
    QPainter painter(surface->image);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setPen(QColor::fromRgb(linux_rgb(text_colour)));
    painter.setFont(cell_font(cell_height));
    QFontMetrics metrics = painter.fontMetrics();
    int64_t cell_x = x;
    for (int i = 0; i < length && cell_x < surface->image->width();) {
        int bytes = is_lead_byte((unsigned char)text[i]) && i + 1 < length ? 2 : 1;
        int cell_width = bytes * byte_width;
        if (cell_x + cell_width > 0)
            draw_cell(&painter, metrics, text + i, bytes, QRect((int)cell_x, y, cell_width, cell_height),
                      back);
        cell_x += cell_width;
        i += bytes;
    }
}

// [SECTION] pictures

PlatPicture* plat_load_picture(const char* path) {
    if (!path || !*path) return nullptr;
    std::string native = native_path(path);
    struct stat st;
    if (stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;  // a pipe would block
    QImageReader reader(QString::fromUtf8(native), "bmp");
    reader.setAutoDetectImageFormat(false);
    // Refuse an absurd size from the header before any pixel memory is asked for.
    QSize size = reader.size();
    size.setHeight(std::abs(size.height()));  // a negative height only means rows stored top-down
    if (size.width() <= 0 || size.height() <= 0 || (int64_t)size.width() * size.height() > PICTURE_MAX_PIXELS)
        return nullptr;
    QImageReader::setAllocationLimit(PICTURE_ALLOCATION_MB);
    // The reader fills a ready image of its size and format in place. Cleared first, whatever a cut
    // or damaged file leaves out comes out as 0 (black) instead of stale memory.
    QImage image(size, reader.imageFormat());
    image.fill(0);
    if (!reader.read(&image) || image.isNull()) return nullptr;
    // GDI ignores a bitmap's alpha byte: keep the colour bytes as they are and make the pixels opaque.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = row(&image, y);
        for (int x = 0; x < image.width(); ++x) line[x] |= 0xFF000000u;
    }
    image.reinterpretAsFormat(QImage::Format_RGB32);
    return new PlatPicture{image};
}

void plat_picture_size(PlatPicture* picture, int* width, int* height) {
    if (width) *width = picture ? picture->image.width() : 0;
    if (height) *height = picture ? picture->image.height() : 0;
}

void plat_delete_picture(PlatPicture* picture) { delete picture; }

namespace {

// Along one axis, the source pixel that destination pixel `index` of `size` shows, drawn from
// `source_size` pixels. Enlarging takes the source pixel under the destination pixel's centre (a
// centre exactly on the border between two takes the first), as GDI does in its default mode.
// Shrinking keeps the first (left or top) of the source pixels that fall on one destination pixel, as
// Windows documents for that mode; Wine instead combines them with AND.
int64_t stretched_index(int64_t index, int64_t size, int64_t source_size) {
    if (size < source_size) return index * source_size / size;
    return ((2 * index + 1) * source_size - 1) / (2 * size);
}

}  // namespace

void plat_stretch_picture(PlatSurface* dest, int x, int y, int width, int height, PlatPicture* picture,
                          int source_x, int source_y, int source_width, int source_height) {
    if (!drawable(dest) || !picture || picture->image.isNull() || width <= 0 || height <= 0 ||
        source_width <= 0 || source_height <= 0)
        return;
    const QImage& from = picture->image;
    int64_t i_begin = -(int64_t)x, i_end = (int64_t)dest->image->width() - x;
    int64_t j_begin = -(int64_t)y, j_end = (int64_t)dest->image->height() - y;
    clip_range(&i_begin, &i_end, width);
    clip_range(&j_begin, &j_end, height);
    for (int64_t j = j_begin; j < j_end; ++j) {
        int64_t sy = source_y + stretched_index(j, height, source_height);
        if (sy < 0 || sy >= from.height()) continue;
        const QRgb* source_row = reinterpret_cast<const QRgb*>(from.constScanLine((int)sy));
        QRgb* to = row(dest->image, (int)(y + j));
        for (int64_t i = i_begin; i < i_end; ++i) {
            int64_t sx = source_x + stretched_index(i, width, source_width);
            if (sx >= 0 && sx < from.width()) to[x + i] = source_row[sx];
        }
    }
}
