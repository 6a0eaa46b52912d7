// linux_draw_text.cpp: text drawn in GDI's character cells on QImage for both Linux backends: every
// byte takes exactly the byte width, the cell is filled with the background and the glyph drawn over
// it in the text colour from a mask that is strictly two-level. Text items are composed from such a
// mask with bitwise raster operations, where a grey pixel would become a wrong colour.
// A mask is the font's outline squeezed or widened to the cell, emboldened by a 24th of the pixel
// size (as the system emboldens a font that has no bold face) and rasterised by FreeType without
// smoothing: equally bold at every cell height. Masks are kept per character and cell size.
// LIMITATIONS: glyphs are close to GDI's, not identical (another font, another rasteriser). A
// character the font lacks is left out (no fallback to other fonts). Without any font, and for a cell
// of more than GLYPH_MASK_MAX_PIXELS, only the cell is filled.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <unistd.h>

#include <QString>
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/linux/linux_draw.h"
#include "platform/linux/linux_files.h"
#include "platform/linux/linux_text.h"
#include "platform/sjis.h"

namespace {

using Canvas = LinuxCanvas;

// [SECTION] the font

// The system's own Gothic where it is installed (ＭＳ ゴシック, in UTF-8), else IPA Gothic, else
// whichever font fontconfig finds best for Japanese.
const char* const FONT_FAMILIES[] = {
    "\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF",
    "\xEF\xBC\xAD\xEF\xBC\xB3\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF", "MS Gothic", "IPAGothic"};

struct TextFont {
    FT_Library library = nullptr;
    FT_Face face = nullptr;  // null: no font; cells are filled only
    int cell_height = -1;    // the cell height the face is sized for
    int ascent = 0;          // pixels from the top of the cell to the baseline
    FT_Pos embolden = 0;     // 26.6 pixels added to the width and height of every outline
};

// The file of the font for text; false when fontconfig finds none at all. Asked of a configuration of
// its own, let go once the file is known: fontconfig's parsed configuration and font lists take
// hundreds of kilobytes, and drawing text needs no more of them.
bool find_font_file(std::string* file, int* index) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return false;
    FcPattern* pattern = FcPatternCreate();
    for (const char* family : FONT_FAMILIES)
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcChar8* path = nullptr;
    bool found = match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
    if (found) {
        *file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch) *index = 0;
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return found;
}

// FreeType's reader of the font file. FreeType would map the whole file, and every glyph read
// through a mapping brings the pages around it into memory too (64 KB a glyph): a few hundred
// characters of a 6 MB Japanese font kept megabytes resident. Read this way, only the tables
// FreeType keeps (the character map, the metrics) and the glyph being drawn take memory.
unsigned long read_font(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    if (count == 0) return offset > stream->size ? 1 : 0;  // a seek: 0 means it is possible
    ssize_t got = pread(int(stream->descriptor.value), buffer, count, off_t(offset));
    return got > 0 ? (unsigned long)got : 0;
}

// The face read from the file through read_font; false when it cannot be opened as a font.
bool open_face(TextFont& font, const std::string& file, int index) {
    int fd = linux_open_native_regular(file);
    if (fd < 0) return false;
    FT_Stream stream = new FT_StreamRec{};
    stream->size = (unsigned long)lseek(fd, 0, SEEK_END);
    stream->descriptor.value = fd;
    stream->read = read_font;
    FT_Open_Args args = {};
    args.flags = FT_OPEN_STREAM;
    args.stream = stream;
    if (FT_Open_Face(font.library, &args, index, &font.face) == 0) return true;
    font.face = nullptr;
    delete stream;
    close(fd);
    return false;
}

// Opened at the first text and never closed, as nothing here may be torn down at exit.
TextFont& text_font() {
    static TextFont& font = *new TextFont;
    static bool opened = false;
    if (!opened) {
        opened = true;
        std::string file;
        int index = 0;
        if (find_font_file(&file, &index) && FT_Init_FreeType(&font.library) == 0)
            open_face(font, file, index);
    }
    return font;
}

// Sizes the face so that its ascent plus descent fills the cell height.
void size_font(TextFont& font, int cell_height) {
    if (font.cell_height == cell_height) return;
    font.cell_height = cell_height;
    FT_Set_Pixel_Sizes(font.face, 0, FT_UInt(cell_height));
    FT_Pos natural = font.face->size->metrics.ascender - font.face->size->metrics.descender;
    if (natural > (FT_Pos)cell_height * 64)
        FT_Set_Pixel_Sizes(font.face, 0,
                           FT_UInt(std::max<FT_Pos>(1, (FT_Pos)cell_height * cell_height * 64 / natural)));
    font.ascent = int((font.face->size->metrics.ascender + 32) >> 6);
    font.embolden = (FT_Pos)font.face->size->metrics.y_ppem * 64 / 24;
}

// [SECTION] glyph masks

// The ink of a glyph in its cell, row by row: the row's number of runs of ink, then for each run
// the columns from the end of the one before (or the cell's left) and its length. Each number takes
// a byte below 255, else 255 and two bytes: an idiom's glyph at 4K takes about a kilobyte, a quarter
// of a bitmap of its cell. Empty when the glyph could not be drawn.
struct GlyphMask {
    std::vector<uint8_t> rows;
};

void put_number(std::vector<uint8_t>* out, int64_t number) {
    if (number < 255) return out->push_back(uint8_t(number));
    out->insert(out->end(), {255, uint8_t(number & 0xFF), uint8_t(number >> 8)});
}

int64_t take_number(const uint8_t** in) {
    int64_t number = *(*in)++;
    if (number < 255) return number;
    number = (*in)[0] | (*in)[1] << 8;
    *in += 2;
    return number;
}

struct GlyphKey {
    uint32_t code;  // the character's Shift-JIS bytes
    int64_t width;
    int32_t height;
    bool operator==(const GlyphKey& other) const {
        return code == other.code && width == other.width && height == other.height;
    }
};

struct GlyphKeyHash {
    size_t operator()(const GlyphKey& k) const {
        return std::hash<uint64_t>()(((uint64_t)k.width << 40 ^ (uint64_t)(uint32_t)k.height << 20 ^ k.code) *
                                     0x9E3779B97F4A7C15ull);
    }
};

constexpr int64_t GLYPH_MASK_MAX_PIXELS = int64_t(1) << 26;  // a mask's bits take at most 8 MB
constexpr int64_t GLYPH_MASK_MAX_SIDE = 32768;  // as a surface's; FreeType's rasteriser counts in 32 bits
static_assert(GLYPH_MASK_MAX_SIDE <= UINT16_MAX, "a mask's numbers take at most two bytes");
// Then the next text starts with none kept. About 300 of an idiom's glyphs at 4K: every text item
// draws its text twice (a mask and the colour), and across items, with over a thousand characters in
// the idioms, a larger store saves little time (0.2 % of a core at 4K for twice the size).
constexpr size_t GLYPH_CACHE_MAX_BYTES = size_t(1) << 18;

// Never destroyed, as the font.
std::unordered_map<GlyphKey, GlyphMask, GlyphKeyHash>& glyph_cache() {
    static auto& cache = *new std::unordered_map<GlyphKey, GlyphMask, GlyphKeyHash>;
    return cache;
}
size_t glyph_cache_bytes = 0;
bool keep_glyph_cells = true;
size_t glyph_store_limit = GLYPH_CACHE_MAX_BYTES;

char32_t code_point(const char* bytes, int count) {
    std::u32string text = QString::fromUtf8(cp932_to_utf8(bytes, size_t(count))).toStdU32String();
    return text.empty() ? 0 : text[0];
}

// Rasterises the glyph outline into a one-bit image of the cell. False when there is none to draw.
bool rasterise(const char* bytes, int count, int64_t width, int height, std::vector<unsigned char>* bits,
               int* pitch) {
    TextFont& font = text_font();
    if (!font.face || width > GLYPH_MASK_MAX_SIDE || height > GLYPH_MASK_MAX_SIDE ||
        width * height > GLYPH_MASK_MAX_PIXELS)
        return false;
    size_font(font, height);
    FT_UInt index = FT_Get_Char_Index(font.face, code_point(bytes, count));
    if (index == 0 || FT_Load_Glyph(font.face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) != 0 ||
        font.face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    FT_Outline* outline = &font.face->glyph->outline;
    // The glyph's advance fills the cell whatever its own width, before it is emboldened, so that
    // strokes come out equally thick in squeezed and widened cells.
    FT_Pos advance = std::max<FT_Pos>(1, font.face->glyph->advance.x);
    FT_Matrix squeeze = {FT_Fixed(width * 64 * 65536 / advance), 0, 0, 0x10000};
    FT_Outline_Transform(outline, &squeeze);
    FT_Outline_EmboldenXY(outline, font.embolden, font.embolden);
    // Emboldening grows the outline to both sides; it is moved so that it grows to the right, as a
    // simulated bold adds to the right of each glyph. The baseline lies `ascent` below the top.
    FT_Outline_Translate(outline, font.embolden / 2, (FT_Pos)(height - font.ascent) * 64);
    *pitch = int((width + 7) / 8);
    bits->assign(size_t(*pitch) * size_t(height), 0);
    FT_Bitmap bitmap = {};
    bitmap.rows = unsigned(height);
    bitmap.width = unsigned(width);
    bitmap.pitch = *pitch;
    bitmap.buffer = bits->data();
    bitmap.num_grays = 2;
    bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
    return FT_Outline_Get_Bitmap(font.library, outline, &bitmap) == 0;
}

GlyphMask render_mask(const char* bytes, int count, int64_t width, int height) {
    GlyphMask mask;
    std::vector<unsigned char> bits;
    int pitch = 0;
    if (!rasterise(bytes, count, width, height, &bits, &pitch)) return mask;
    std::vector<std::pair<int64_t, int64_t>> runs;  // of one row: begin and end
    for (int y = 0; y < height; ++y) {
        const unsigned char* line = bits.data() + size_t(y) * size_t(pitch);
        auto ink = [line](int64_t x) { return line[x >> 3] >> (7 - (x & 7)) & 1; };
        runs.clear();
        for (int64_t x = 0; x < width;) {
            if (!ink(x)) {
                ++x;
                continue;
            }
            const int64_t begin = x;
            while (x < width && ink(x)) ++x;
            runs.push_back({begin, x});
        }
        put_number(&mask.rows, int64_t(runs.size()));
        int64_t end = 0;
        for (const auto& [begin, run_end] : runs) {
            put_number(&mask.rows, begin - end);
            put_number(&mask.rows, run_end - begin);
            end = run_end;
        }
    }
    // Masks are kept: without the spare room a growing vector leaves (up to as much again).
    mask.rows.shrink_to_fit();
    return mask;
}

// The mask of a character in a cell of this size: the kept one, or drawn now (and kept).
const GlyphMask& glyph_mask(const char* bytes, int count, int64_t width, int height) {
    if (!keep_glyph_cells) {
        static GlyphMask& fresh = *new GlyphMask;
        fresh = render_mask(bytes, count, width, height);
        return fresh;
    }
    uint32_t code =
        count == 2 ? (unsigned char)bytes[0] << 8 | (unsigned char)bytes[1] : (unsigned char)bytes[0];
    GlyphKey key{code, width, height};
    auto found = glyph_cache().find(key);
    if (found != glyph_cache().end()) return found->second;
    GlyphMask mask = render_mask(bytes, count, width, height);
    glyph_cache_bytes += mask.rows.size() + sizeof(GlyphKey) + sizeof(GlyphMask);
    return glyph_cache().emplace(key, std::move(mask)).first->second;
}

// Fills the clipped span [begin, end) of a row.
void fill_clipped(const Canvas& canvas, int64_t y, int64_t begin, int64_t end, QRgb rgb) {
    begin = std::max<int64_t>(begin, 0);
    end = std::min<int64_t>(end, canvas.width);
    if (begin < end) std::fill(canvas.row(y) + begin, canvas.row(y) + end, rgb);
}

// Reads one row of a mask's ink and, when `paint`, fills its runs on row y of the canvas from `left`.
void ink_row(const uint8_t** ink, const Canvas& canvas, int64_t y, int64_t left, QRgb text, bool paint) {
    int64_t x = left;
    for (int64_t runs = take_number(ink); runs > 0; --runs) {
        x += take_number(ink);
        const int64_t length = take_number(ink);
        if (paint) fill_clipped(canvas, y, x, x + length, text);
        x += length;
    }
}

// The cell filled with back, then the mask's ink (if any) in text; only what lies on the canvas.
void paint_cell(const Canvas& canvas, const GlyphMask* mask, int64_t left, int64_t top, int64_t width,
                int height, QRgb text, QRgb back) {
    int64_t first = std::max<int64_t>(0, -top), last = std::min<int64_t>(height, canvas.height - top);
    const uint8_t* ink = mask && !mask->rows.empty() ? mask->rows.data() : nullptr;
    for (int64_t row = 0; ink && row < first; ++row) ink_row(&ink, canvas, 0, 0, text, false);
    for (int64_t row = first; row < last; ++row) {
        fill_clipped(canvas, top + row, left, left + width, back);
        if (ink) ink_row(&ink, canvas, top + row, left, text, true);
    }
}

}  // namespace

void linux_glyph_store_limit(size_t bytes) { glyph_store_limit = bytes ? bytes : GLYPH_CACHE_MAX_BYTES; }

void linux_keep_glyph_cells(bool keep) {
    keep_glyph_cells = keep;
    glyph_cache().clear();
    glyph_cache_bytes = 0;
}

// [SECTION] text

void plat_text_out(PlatSurface* surface, int x, int y, const char* text, int length, int cell_height,
                   int byte_width, Colour text_colour, Colour back) {
    if (!linux_drawable(surface) || !text || length <= 0 || cell_height <= 0) return;
    if (byte_width <= 0) byte_width = std::max(1, cell_height / 2);
    if (glyph_cache_bytes > glyph_store_limit) glyph_cache().clear(), glyph_cache_bytes = 0;
    Canvas canvas(surface->image);
    int64_t cell_x = x;
    for (int i = 0; i < length && cell_x < canvas.width;) {
        int bytes = is_lead_byte((unsigned char)text[i]) && i + 1 < length ? 2 : 1;
        int64_t cell_width = (int64_t)bytes * byte_width;
        if (cell_x + cell_width > 0) {
            bool blank = (unsigned char)text[i] <= ' ';
            const GlyphMask* mask = blank ? nullptr : &glyph_mask(text + i, bytes, cell_width, cell_height);
            paint_cell(canvas, mask, cell_x, y, cell_width, cell_height, linux_rgb(text_colour),
                       linux_rgb(back));
        }
        cell_x += cell_width;
        i += bytes;
    }
    int64_t right = std::min<int64_t>((int64_t)x + (int64_t)length * byte_width, INT32_MAX);
    linux_note_drawn(surface, x, y, right, (int64_t)y + cell_height);
}
