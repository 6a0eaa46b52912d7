// linux_draw_text.cpp: text drawn in GDI's character cells on QImage for both Linux backends: every
// byte takes exactly the byte width, the cell is filled with the background, and drawn cells are kept.
// LIMITATIONS: glyphs are close to GDI, not identical.
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/linux/linux_draw.h"
#include "platform/linux/linux_text.h"
#include "platform/sjis.h"

namespace {

using Canvas = LinuxCanvas;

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

// [SECTION] glyph cells

// A character drawn in its cell, kept as how much of each pixel its glyph covers. A text item draws
// its text twice at the same place, first in white on black (which gives the cover itself), then in
// its colour on black; the second drawing, and any later one of that character at that place and cell
// size, is worked out from the cover with the raster engine's own blend of a solid colour (colour x
// cover + background x (255 - cover), each byte rounded as Qt rounds it). Drawing the glyph outlines
// squeezed to the cell is what costs. Cells are kept by place too: the outlines' rounding depends a
// little on where on the surface they lie, and a kept cell must give the very pixels drawing gives.
struct GlyphRun {
    uint16_t begin, end;   // columns of the run of covered pixels
    uint32_t cover_index;  // where the run's cover values start in GlyphCell::cover
};

struct GlyphCell {
    bool usable = false;              // false: the white drawing was not grey; the cell is always drawn
    std::vector<uint32_t> row_begin;  // index in runs of each row's first run; one entry more than rows
    std::vector<GlyphRun> runs;
    std::vector<uint8_t> cover;  // 1..255 for each pixel of the runs, in order
};

struct GlyphPlace {
    int32_t left, top, width, height;
    uint32_t code;  // the character's Shift-JIS bytes
    bool operator==(const GlyphPlace& other) const {
        return left == other.left && top == other.top && width == other.width && height == other.height &&
               code == other.code;
    }
};

struct GlyphPlaceHash {
    size_t operator()(const GlyphPlace& p) const {
        uint64_t a = (uint64_t)(uint32_t)p.left << 32 | (uint32_t)p.top;
        uint64_t b = (uint64_t)(uint32_t)p.width << 40 | (uint64_t)(uint32_t)p.height << 20 | p.code;
        return std::hash<uint64_t>()(a * 0x9E3779B97F4A7C15ull ^ b);
    }
};

constexpr size_t GLYPH_CACHE_MAX_BYTES = size_t(2) << 20;  // then the next text starts with none kept
constexpr Colour GLYPH_WHITE = 0xFFFFFF, GLYPH_BLACK = 0;

// Never destroyed, as the font: nothing here may be torn down after the application object.
std::unordered_map<GlyphPlace, GlyphCell, GlyphPlaceHash>& glyph_cache() {
    static auto& cache = *new std::unordered_map<GlyphPlace, GlyphCell, GlyphPlaceHash>;
    return cache;
}
size_t glyph_cache_bytes = 0;
bool keep_glyph_cells = true;

// Cell sizes at which the blend below was compared with drawing in other colours, and found the same
// (true) or not (false): the raster engine takes other paths for small glyphs.
std::unordered_map<uint64_t, bool>& blend_checked() {
    static auto& checked = *new std::unordered_map<uint64_t, bool>;
    return checked;
}
uint64_t cell_size_key(int64_t width, int64_t height) { return (uint64_t)width << 32 | (uint32_t)height; }

// Qt's multiplication of the four bytes of a pixel by a / 255, rounded as its raster engine rounds it.
QRgb byte_mul(QRgb x, uint32_t a) {
    uint64_t t = ((uint64_t)x | (uint64_t)x << 24) & 0x00ff00ff00ff00ffull;
    t *= a;
    t = (t + ((t >> 8) & 0x00ff00ff00ff00ffull) + 0x0080008000800080ull) >> 8;
    t &= 0x00ff00ff00ff00ffull;
    return QRgb(t | t >> 24);
}

QRgb blend(QRgb text, QRgb back, uint32_t cover) {
    return cover == 255 ? text : byte_mul(text, cover) + byte_mul(back, 255 - cover);
}

// The cover of a cell just drawn in white on black; not usable when a pixel is not grey.
GlyphCell cover_of(const Canvas& canvas, const GlyphPlace& place) {
    GlyphCell cell;
    cell.usable = true;
    for (int64_t y = place.top; y < place.top + place.height; ++y) {
        cell.row_begin.push_back(uint32_t(cell.runs.size()));
        const QRgb* line = canvas.row(y) + place.left;
        for (int x = 0; x < place.width;) {
            uint32_t grey = line[x] & 0xFF;
            cell.usable = cell.usable && (line[x] & 0xFFFFFF) == grey * 0x010101u;
            if (grey == 0) {
                ++x;
                continue;
            }
            GlyphRun run{uint16_t(x), 0, uint32_t(cell.cover.size())};
            for (; x < place.width && (line[x] & 0xFF) != 0; ++x) cell.cover.push_back(uint8_t(line[x]));
            run.end = uint16_t(x);
            cell.runs.push_back(run);
        }
    }
    cell.row_begin.push_back(uint32_t(cell.runs.size()));
    return cell;
}

// Paints a kept cell in the colours: the background over the cell, then the blend over its runs.
void paint_glyph_cell(const Canvas& canvas, const GlyphCell& cell, const GlyphPlace& place, QRgb text,
                      QRgb back) {
    for (int64_t row = 0; row < place.height; ++row) {
        QRgb* line = canvas.row(place.top + row) + place.left;
        std::fill(line, line + place.width, back);
        for (uint32_t k = cell.row_begin[size_t(row)]; k < cell.row_begin[size_t(row) + 1]; ++k) {
            const GlyphRun& run = cell.runs[k];
            for (int x = run.begin; x < run.end; ++x)
                line[x] = blend(text, back, cell.cover[run.cover_index + size_t(x - run.begin)]);
        }
    }
}

bool same_as_kept(const Canvas& canvas, const GlyphCell& cell, const GlyphPlace& place, QRgb text,
                  QRgb back) {
    QImage worked_out(place.width, place.height, QImage::Format_RGB32);
    Canvas scratch(&worked_out);
    paint_glyph_cell(scratch, cell, GlyphPlace{0, 0, place.width, place.height, place.code}, text, back);
    for (int64_t row = 0; row < place.height; ++row)
        if (!std::equal(scratch.row(row), scratch.row(row) + place.width,
                        canvas.row(place.top + row) + place.left))
            return false;
    return true;
}

// The characters of one text with their cells, and whether every one can come from what is kept.
struct TextCells {
    struct Cell {
        GlyphPlace place;
        bool inside;            // the whole cell lies on the surface
        bool blank;             // a space or control byte: background only
        const GlyphCell* kept;  // null when nothing usable is kept for this place
    };
    std::vector<Cell> cells;
    bool all_kept = true;
};

TextCells text_cells(const QImage& image, int x, int y, const char* text, int length, int cell_height,
                     int byte_width) {
    TextCells result;
    auto& cache = glyph_cache();
    int64_t cell_x = x;
    for (int i = 0; i < length && cell_x < image.width();) {
        int bytes = is_lead_byte((unsigned char)text[i]) && i + 1 < length ? 2 : 1;
        int64_t cell_width = (int64_t)bytes * byte_width;
        if (cell_x + cell_width > 0) {
            TextCells::Cell cell{};
            cell.inside = cell_x >= 0 && y >= 0 && cell_x + cell_width <= image.width() &&
                          (int64_t)y + cell_height <= image.height() && cell_width <= UINT16_MAX;
            cell.blank = (unsigned char)text[i] <= ' ';
            uint32_t code = bytes == 2 ? (unsigned char)text[i] << 8 | (unsigned char)text[i + 1]
                                       : (unsigned char)text[i];
            if (cell.inside)
                cell.place = GlyphPlace{int32_t(cell_x), y, int32_t(cell_width), cell_height, code};
            if (cell.inside && !cell.blank) {
                auto found = cache.find(cell.place);
                if (found != cache.end() && found->second.usable) cell.kept = &found->second;
            }
            result.all_kept = result.all_kept && cell.inside && (cell.blank || cell.kept);
            result.cells.push_back(cell);
        }
        cell_x += cell_width;
        i += bytes;
    }
    return result;
}

bool blend_known_good(const TextCells& text) {
    for (const TextCells::Cell& cell : text.cells) {
        if (cell.blank) continue;
        auto found = blend_checked().find(cell_size_key(cell.place.width, cell.place.height));
        if (found == blend_checked().end() || !found->second) return false;
    }
    return true;
}

// Draws the text from kept cells when it can; false when it must be drawn.
bool text_from_kept_cells(PlatSurface* surface, const TextCells& text, Colour text_colour, Colour back) {
    bool plain = text_colour == GLYPH_WHITE && back == GLYPH_BLACK;
    if (!keep_glyph_cells || !text.all_kept || !(plain || blend_known_good(text))) return false;
    Canvas canvas(surface->image);
    for (const TextCells::Cell& cell : text.cells) {
        if (cell.blank)
            plat_fill_rect(surface, cell.place.left, cell.place.top, cell.place.left + cell.place.width,
                           cell.place.top + cell.place.height, back);
        else
            paint_glyph_cell(canvas, *cell.kept, cell.place, linux_rgb(text_colour), linux_rgb(back));
    }
    return true;
}

// After a text was drawn: keeps the cover of its cells drawn in white on black, or, when every cell
// was kept already, notes whether the blend gave what drawing in these colours gave.
void learn_from_drawn_text(PlatSurface* surface, const TextCells& text, Colour text_colour, Colour back) {
    if (!keep_glyph_cells) return;
    Canvas canvas(surface->image);
    if (text_colour == GLYPH_WHITE && back == GLYPH_BLACK) {
        for (const TextCells::Cell& cell : text.cells) {
            if (!cell.inside || cell.blank || cell.kept) continue;
            GlyphCell kept = cover_of(canvas, cell.place);
            glyph_cache_bytes += kept.row_begin.size() * sizeof(uint32_t) +
                                 kept.runs.size() * sizeof(GlyphRun) + kept.cover.size() +
                                 sizeof(GlyphPlace) + sizeof(GlyphCell);
            glyph_cache().insert_or_assign(cell.place, std::move(kept));
        }
        return;
    }
    if (!text.all_kept) return;
    for (const TextCells::Cell& cell : text.cells) {
        if (cell.blank) continue;
        uint64_t size = cell_size_key(cell.place.width, cell.place.height);
        bool same = same_as_kept(canvas, *cell.kept, cell.place, linux_rgb(text_colour), linux_rgb(back));
        auto found = blend_checked().find(size);
        blend_checked()[size] = same && (found == blend_checked().end() || found->second);
    }
}

}  // namespace

void linux_keep_glyph_cells(bool keep) {
    keep_glyph_cells = keep;
    glyph_cache().clear();
    blend_checked().clear();
    glyph_cache_bytes = 0;
}

// [SECTION] text

void plat_text_out(PlatSurface* surface, int x, int y, const char* text, int length, int cell_height,
                   int byte_width, Colour text_colour, Colour back) {
    if (!linux_drawable(surface) || !text || length <= 0 || cell_height <= 0) return;
    if (byte_width <= 0) byte_width = std::max(1, cell_height / 2);
    // Fonts need the application object; without one only the cells are filled.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        int64_t right = std::min<int64_t>((int64_t)x + (int64_t)length * byte_width, INT32_MAX);
        plat_fill_rect(surface, x, y, (int)right, (int)std::min<int64_t>((int64_t)y + cell_height, INT32_MAX),
                       back);
        return;
    }
    // Emptied only here, before any cell of this text is looked up: the text holds on to its entries.
    if (glyph_cache_bytes > GLYPH_CACHE_MAX_BYTES) glyph_cache().clear(), glyph_cache_bytes = 0;
    TextCells cells = text_cells(*surface->image, x, y, text, length, cell_height, byte_width);
    int64_t right = std::min<int64_t>((int64_t)x + (int64_t)length * byte_width, INT32_MAX);
    if (text_from_kept_cells(surface, cells, text_colour, back)) {
        linux_note_drawn(surface, x, y, right, (int64_t)y + cell_height);
        return;
    }
    {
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
    learn_from_drawn_text(surface, cells, text_colour, back);
    linux_note_drawn(surface, x, y, right, (int64_t)y + cell_height);
}
