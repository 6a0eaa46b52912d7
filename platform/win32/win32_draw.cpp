// win32_draw.cpp: drawing on GDI. Every pen, brush, font and helper context is created for one
// operation and released before it returns, so the program never holds GDI objects between calls.
// A PlatSurface* is the HDC itself (a memory surface keeps its bitmap selected until deletion);
// a PlatPicture* is the HBITMAP loaded from the file.
// LIMITATIONS: one paint at a time (the paint record is kept here between begin and end).
#include "platform/win32/win32_draw.h"

#include <windows.h>

#include "platform/platform.h"
#include "platform/sjis.h"
#include "platform/win32/win32_text.h"

namespace {

HDC as_dc(PlatSurface* surface) { return reinterpret_cast<HDC>(surface); }
PlatSurface* as_surface(HDC dc) { return reinterpret_cast<PlatSurface*>(dc); }
HBITMAP as_bitmap(PlatPicture* picture) { return reinterpret_cast<HBITMAP>(picture); }

PAINTSTRUCT current_paint;

constexpr int FONT_WEIGHT_BOLD = 700;
constexpr int FONT_PITCH_AND_FAMILY = FIXED_PITCH | FF_MODERN;  // 49
constexpr int TEXT_PIECE = 256;                                 // bytes written by one call

// "ＭＳ ゴシック", then other Gothic faces with full-width Japanese characters. A system without it
// (Windows without its Japanese fonts, Wine outside a Japanese locale, which substitutes it only
// there) would give a font whose double-byte characters take one byte's width: every character
// squeezed into half its cells.
constexpr const wchar_t* FONT_FACES[] = {L"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF",
                                         L"MS Gothic",
                                         L"IPAGothic",
                                         L"Noto Sans Mono CJK JP",
                                         L"VL Gothic",
                                         L"TakaoGothic"};

HFONT create_font(int cell_height, int width, const wchar_t* face) {
    return CreateFontW(cell_height, width, 0, 0, FONT_WEIGHT_BOLD, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, FONT_PITCH_AND_FAMILY,
                       face);
}

// Whether the font the system gives for `face` draws a double-byte character at least half as wide
// again as a single-byte one (a Japanese font draws it twice as wide).
bool full_width_face(HDC dc, const wchar_t* face) {
    HFONT font = create_font(32, 15, face);  // a cell 32 high and 15 a byte, as text items take
    HGDIOBJ old = SelectObject(dc, font);
    SIZE single = {}, both = {};
    const bool measured =
        GetTextExtentPoint32W(dc, L"A", 1, &single) && GetTextExtentPoint32W(dc, L"\u6F22", 1, &both);
    SelectObject(dc, old);
    DeleteObject(font);
    return measured && 2 * both.cx >= 3 * single.cx;
}

// The first of FONT_FACES that draws Japanese full width, asked once; the first when none does.
const wchar_t* text_font_face() {
    static const wchar_t* chosen = nullptr;
    if (chosen) return chosen;
    chosen = FONT_FACES[0];
    HDC dc = GetDC(nullptr);
    for (const wchar_t* face : FONT_FACES)
        if (full_width_face(dc, face)) {
            chosen = face;
            break;
        }
    ReleaseDC(nullptr, dc);
    return chosen;
}

}  // namespace

HFONT win32_text_font(int cell_height, int width) {
    return create_font(cell_height, width, text_font_face());
}

PlatSurface* plat_get_window_surface(PlatWindow* window) {
    return as_surface(GetDC(reinterpret_cast<HWND>(window)));
}

void plat_release_window_surface(PlatWindow* window, PlatSurface* surface) {
    ReleaseDC(reinterpret_cast<HWND>(window), as_dc(surface));
}

PlatSurface* plat_begin_paint(PlatWindow* window) {
    return as_surface(BeginPaint(reinterpret_cast<HWND>(window), &current_paint));
}

void plat_end_paint(PlatWindow* window, PlatSurface*) {
    EndPaint(reinterpret_cast<HWND>(window), &current_paint);
}

PlatSurface* plat_create_surface(PlatSurface* compatible, int width, int height) {
    // Without a context to match, match the screen.
    HDC reference = compatible ? as_dc(compatible) : GetDC(nullptr);
    HDC dc = CreateCompatibleDC(reference);
    HBITMAP bitmap = CreateCompatibleBitmap(reference, width, height);
    if (!compatible) ReleaseDC(nullptr, reference);
    if (!dc || !bitmap) {
        if (dc) DeleteDC(dc);
        if (bitmap) DeleteObject(bitmap);
        return nullptr;
    }
    SelectObject(dc, bitmap);
    // A new compatible bitmap's contents are undefined; the program relies on black.
    PatBlt(dc, 0, 0, width, height, BLACKNESS);
    return as_surface(dc);
}

void plat_delete_surface(PlatSurface* surface) {
    if (!surface) return;
    HGDIOBJ bitmap = GetCurrentObject(as_dc(surface), OBJ_BITMAP);
    DeleteDC(as_dc(surface));  // deselects the bitmap, which can then go
    DeleteObject(bitmap);
}

void plat_fill_rect(PlatSurface* surface, int left, int top, int right, int bottom, Colour colour) {
    RECT rect = {left, top, right, bottom};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(as_dc(surface), &rect, brush);
    DeleteObject(brush);
}

void plat_ellipse(PlatSurface* surface, int left, int top, int right, int bottom, Colour colour) {
    HDC dc = as_dc(surface);
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ old_pen = SelectObject(dc, pen);
    HGDIOBJ old_brush = SelectObject(dc, brush);
    Ellipse(dc, left, top, right, bottom);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    DeleteObject(brush);
    DeleteObject(pen);
}

void plat_set_pixel(PlatSurface* surface, int x, int y, Colour colour) {
    SetPixelV(as_dc(surface), x, y, colour);
}

void plat_polyline(PlatSurface* surface, const int* xy_pairs, int points, Colour colour, int pen_width) {
    if (points <= 0) return;
    HDC dc = as_dc(surface);
    HPEN pen = CreatePen(PS_SOLID, pen_width, colour);
    HGDIOBJ old_pen = SelectObject(dc, pen);
    MoveToEx(dc, xy_pairs[0], xy_pairs[1], nullptr);
    for (int i = 1; i < points; ++i) LineTo(dc, xy_pairs[2 * i], xy_pairs[2 * i + 1]);
    SelectObject(dc, old_pen);
    DeleteObject(pen);
}

void plat_blit(PlatSurface* dest, int x, int y, int width, int height, PlatSurface* source, int source_x,
               int source_y, uint32_t rop) {
    BitBlt(as_dc(dest), x, y, width, height, as_dc(source), source_x, source_y, rop);
}

namespace {
// One character (one byte, or a lead byte and its partner) in UTF-16; a byte sequence without a
// spelling draws nothing in its cell.
int character_units(const char* character, int bytes, wchar_t* out) {
    int units = MultiByteToWideChar(932, 0, character, bytes, out, 2);
    return units > 0 ? units : 0;
}
}  // namespace

void plat_text_out(PlatSurface* surface, int x, int y, const char* text, int length, int cell_height,
                   int byte_width, Colour text_colour, Colour back) {
    if (length <= 0) return;
    HDC dc = as_dc(surface);
    // The bold simulation widens every glyph by one pixel, so width - 1 gives glyphs of byte_width.
    // Smoothed glyphs would leave grey edge pixels, which the item's mask composition turns into
    // off-colour specks: the mask must be two-level.
    HFONT font = win32_text_font(cell_height, byte_width - 1);
    COLORREF old_text = SetTextColor(dc, text_colour);
    COLORREF old_back = SetBkColor(dc, back);
    HGDIOBJ old_font = SelectObject(dc, font);
    // Every advance is given, as the font's own double-byte advance can be a pixel short of two bytes:
    // each character's first UTF-16 unit advances by its bytes' cells (a double-byte character two),
    // any further unit by none. The cells are filled with back and the glyphs kept inside them. Long
    // texts go in pieces of whole characters.
    wchar_t units[TEXT_PIECE + 2];
    int advance[TEXT_PIECE + 2];
    int64_t cell_x = x;
    for (int start = 0; start < length;) {
        int count = 0, used = 0, piece_width = 0;
        while (start + used < length && count < TEXT_PIECE) {
            const char* character = text + start + used;
            int bytes = is_lead_byte((unsigned char)*character) && start + used + 1 < length ? 2 : 1;
            int got = character_units(character, bytes, units + count);
            for (int i = 0; i < got; ++i) advance[count + i] = i == 0 ? bytes * byte_width : 0;
            if (got == 0) {  // an empty cell still takes its place
                units[count] = L' ';
                advance[count] = bytes * byte_width;
                got = 1;
            }
            count += got;
            used += bytes;
            piece_width += bytes * byte_width;
        }
        RECT cells = {(LONG)cell_x, y, (LONG)(cell_x + piece_width), y + cell_height};
        ExtTextOutW(dc, (int)cell_x, y, ETO_OPAQUE | ETO_CLIPPED, &cells, units, (UINT)count, advance);
        cell_x += piece_width;
        start += used;
    }
    SelectObject(dc, old_font);
    SetBkColor(dc, old_back);
    SetTextColor(dc, old_text);
    DeleteObject(font);
}

PlatPicture* plat_load_picture(const char* path) {
    HANDLE image = LoadImageW(nullptr, wide_path(path).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    return reinterpret_cast<PlatPicture*>(image);
}

void plat_picture_size(PlatPicture* picture, int* width, int* height) {
    BITMAP info = {};
    GetObjectA(as_bitmap(picture), sizeof info, &info);
    *width = info.bmWidth;
    *height = info.bmHeight;
}

void plat_delete_picture(PlatPicture* picture) {
    if (picture) DeleteObject(as_bitmap(picture));
}

void plat_stretch_picture(PlatSurface* dest, int x, int y, int width, int height, PlatPicture* picture,
                          int source_x, int source_y, int source_width, int source_height) {
    HDC picture_dc = CreateCompatibleDC(as_dc(dest));
    HGDIOBJ old_bitmap = SelectObject(picture_dc, as_bitmap(picture));
    StretchBlt(as_dc(dest), x, y, width, height, picture_dc, source_x, source_y, source_width, source_height,
               SRCCOPY);
    SelectObject(picture_dc, old_bitmap);
    DeleteDC(picture_dc);
}
