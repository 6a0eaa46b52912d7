// item.cpp: the next item of the item exercise: its point, colour, content and place, the erasing of
// the previous item, the drawing straight onto the window, and the record of where it lies.
// LIMITATIONS: idiom notes and sentence segments are cut to 123 bytes at a character boundary; an
// empty word list shows an idiom item with no characters (previous item erased, sound, count).
#include <cstring>
#include <iterator>

#include "app/app_state.h"
#include "app/random.h"
#include "content/content.h"
#include "engine/engine.h"

namespace {

constexpr const char* TAP_SOUND = "tap.wav";
constexpr const char* TWO_SPACES = "\x81\x40\x81\x40";  // two full-width spaces, "　　"
constexpr int SPACES_BYTES = 4;
constexpr int TEXT_ITEM_BYTES = 128;  // a note or segment with its two spaces and the NUL
constexpr Colour BLACK = make_colour(0, 0, 0);
constexpr Colour WHITE = make_colour(255, 255, 255);
constexpr int CROSS_ERASE = 3;  // rows and columns copied back over a previous cross, whose lines are 2 thick
constexpr int CROSS_TARGET = 3;  // the cross's target reaches this far on each side of its centre

struct Box {
    int x, y, width, height;
};

void play_tap() {
    if (app.oto == 1) plat_play_sound(TAP_SOUND);
}

// Near one sixth and five sixths of the width and of the height, clockwise from the upper left.
void compute_four_points() {
    int near_x = app.centre_x / 3, near_y = app.centre_y / 3;
    app.four_points[0] = {near_x, near_y};
    app.four_points[1] = {app.client_width - near_x, near_y};
    app.four_points[2] = {app.client_width - near_x, app.client_height - near_y};
    app.four_points[3] = {near_x, app.client_height - near_y};
}

// Every item moves to another of the four points, also in random placement, so that the random
// sequence is the same whichever placement is set.
void choose_next_point() {
    app.previous_point_index = app.point_index;
    do {
        app.point_index = next_random() % 4;
    } while (app.point_index == app.previous_point_index);
}

Point current_point() { return app.four_points[app.point_index]; }

int place_box_left(int width) {
    return app.mode == 0 ? current_point().x - width / 2 : random_below(app.client_width - width);
}

int place_box_top(int height) {
    return app.mode == 0 ? current_point().y - height / 2 : random_below(app.client_height - height);
}

Box place_box(int width, int height) {
    Box box{};
    box.x = place_box_left(width);  // x is drawn before y
    box.y = place_box_top(height);
    box.width = width;
    box.height = height;
    return box;
}

Point place_centre(int s) {
    if (app.mode == 0) return current_point();
    Point centre{};
    centre.x = random_below(app.client_width - 2 * s) + s;
    centre.y = random_below(app.client_height - 2 * s) + s;
    return centre;
}

void erase_previous_item(PlatSurface* window) {
    const ItemRect& r = app.item_rect;
    plat_blit(window, r.left, r.top, r.width, r.height, app.back_dc, r.left, r.top, ROP_SRCCOPY);
}

void record_box(const Box& box) {
    app.item_rect = {box.x, box.y, box.width, box.height};
    app.hit_rect = {box.x, box.y, box.x + box.width, box.y + box.height};
}

// Draws the text over the background in the item colour with no box around the glyphs: a mask cuts
// the glyphs out of the background, and the coloured glyphs on black are XORed into the holes.
// Black start-up surfaces make the parts without glyphs show the plain background.
void show_text_item(PlatSurface* window, const char* text, const Box& box, int draw_width) {
    erase_previous_item(window);
    if (box.width <= 0 || box.height <= 0) return;  // nothing can show in an empty box
    PlatSurface* colour = plat_create_surface(window, box.width, box.height);
    PlatSurface* mask = plat_create_surface(window, box.width, box.height);
    app.work_dc = colour;
    draw_fitted_text(mask, 0, 0, uint32_t(draw_width), box.height, text, WHITE, BLACK);
    plat_blit(mask, 0, 0, box.width, box.height, nullptr, 0, 0, ROP_DSTINVERT);
    plat_blit(mask, 0, 0, box.width, box.height, app.back_dc, box.x, box.y, ROP_SRCAND);
    draw_fitted_text(colour, 0, 0, uint32_t(draw_width), box.height, text, item_colour(), BLACK);
    plat_blit(colour, 0, 0, box.width, box.height, mask, 0, 0, ROP_SRCINVERT);
    plat_blit(window, box.x, box.y, box.width, box.height, colour, 0, 0, ROP_SRCCOPY);
    plat_delete_surface(mask);
    plat_delete_surface(colour);
    app.work_dc = nullptr;
}

// The note or segment and two full-width spaces; a longer text is cut at a character boundary so
// that the spaces always follow it and the whole stays within the buffer.
void with_two_spaces(char* out, const char* text) {
    copy_text(out, TEXT_ITEM_BYTES - SPACES_BYTES, text);
    std::strcat(out, TWO_SPACES);
}

void show_circle(PlatSurface* window, int s) {
    play_tap();
    Point c = place_centre(s);
    erase_previous_item(window);
    plat_ellipse(window, c.x - s, c.y - s, c.x + s, c.y + s, item_colour());
    app.item_rect = {c.x - s, c.y - s, 2 * s, 2 * s};
    app.hit_rect = {c.x - s, c.y - s, c.x + s, c.y + s};
}

void show_hiragana(PlatSurface* window, int s) {
    play_tap();
    // Shift-JIS 0x82A0 to 0x82F0: the hiragana from "あ" to "を" in code order, small and voiced forms too.
    char text[3] = {'\x82', char(0xA0 + next_random() % 81), '\0'};
    Box box = place_box(2 * s, 2 * s);
    show_text_item(window, text, box, box.width);
    record_box(box);
}

const char* random_note() {
    int count = app.word_count < WORD_MAX ? app.word_count : WORD_MAX;
    if (count <= 0) return "";  // nothing to choose from: an item without characters
    return word_note(next_random() % count);
}

void show_idiom(PlatSurface* window, int s) {
    play_tap();
    char text[TEXT_ITEM_BYTES];
    with_two_spaces(text, random_note());
    Box box = place_box(8 * s, 2 * s);
    // The spaces fall outside the box: a four-character note gets s pixels a byte across 8s.
    show_text_item(window, text, box, box.width + 4 * s);
    record_box(box);
}

const char* next_segment() {
    if (app.segment_index >= app.segment_count) {
        generate_sentence();
        split_sentence();
        app.segment_index = 0;
    }
    int index = app.segment_index++;
    if (index >= app.segment_count || index >= SEGMENT_MAX) return "";  // the grammar gave no segment
    int offset = app.segments[index];
    return offset >= 0 && offset < TEXT_BYTES ? app.sentence + offset : "";
}

void show_segment(PlatSurface* window, int s) {
    play_tap();
    char text[TEXT_ITEM_BYTES];
    with_two_spaces(text, next_segment());
    int n = int(std::strlen(text)) - SPACES_BYTES;
    int width = (2 * s * n) / 2, height = 2 * s;
    int draw_width = width + 4 * s;
    Box box{};
    if (width >= app.client_width && n > 0) {
        // Too wide: fit the segment to the client width, k pixels for every byte.
        int k = app.client_width / n;
        draw_width = k * (n + 4);
        box = {0, place_box_top(height), app.client_width, height};
    } else {
        box = place_box(width, height);
    }
    show_text_item(window, text, box, draw_width);
    record_box(box);
}

void show_cross(PlatSurface* window, int s) {
    play_tap();
    Point c = place_centre(s);
    const ItemRect& last = app.item_rect;
    plat_blit(window, 0, last.top, app.client_width, CROSS_ERASE, app.back_dc, 0, last.top, ROP_SRCCOPY);
    plat_blit(window, last.left, 0, CROSS_ERASE, app.client_height, app.back_dc, last.left, 0, ROP_SRCCOPY);
    plat_fill_rect(window, 0, c.y, app.client_width, c.y + 2, item_colour());
    plat_fill_rect(window, c.x, 0, c.x + 2, app.client_height, item_colour());
    // The cross erases by its strips; width and height 0 keep a later item's erase from copying a
    // stale rectangle of some earlier item.
    app.item_rect = {c.x, c.y, 0, 0};
    app.hit_rect = {c.x - CROSS_TARGET, c.y - CROSS_TARGET, c.x + CROSS_TARGET, c.y + CROSS_TARGET};
}

// Indexed by mozi.
void (*const SHOW_KIND[])(PlatSurface* window, int s) = {show_circle, show_hiragana, show_idiom, show_segment,
                                                         show_cross};

}  // namespace

Colour item_colour() { return app.iro >= 0 && app.iro < 8 ? app.colour_table[app.iro] : app.colour_table[0]; }

void show_new_item() {
    choose_next_point();
    compute_four_points();
    if (app.iroset == 1) app.iro = next_random() % 8;
    // An unknown kind shows, erases and counts nothing; the item on screen stays.
    if (app.mozi < 0 || app.mozi >= int(std::size(SHOW_KIND))) return;
    PlatSurface* window = plat_get_window_surface(app.main_window);
    SHOW_KIND[app.mozi](window, app.item_size);
    ++app.item_count;
    set_running_title();
    plat_release_window_surface(app.main_window, window);
}
