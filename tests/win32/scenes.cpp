// scenes.cpp: the scenes both backends draw: core exercises from a fixed random seed, and the few
// drawing operations whose exact results the program depends on.
// LIMITATIONS: the window is never repainted between scenes; each scene starts on a black window.
#include "tests/win32/scenes.h"

#include <cstdio>
#include <fstream>
#include <string>

#include "app/app_state.h"
#include "app/random.h"
#include "content/content.h"
#include "engine/engine.h"
#include "maze/maze.h"
#include "tests/test_files.h"

namespace {

constexpr uint32_t SCENE_SEED = 20240607;

PlatWindow* scene_window = nullptr;
std::vector<SceneImage>* scene_output = nullptr;

void clear_window() {
    PlatSurface* surface = plat_get_window_surface(scene_window);
    plat_fill_rect(surface, 0, 0, SCENE_WIDTH, SCENE_HEIGHT, make_colour(0, 0, 0));
    plat_release_window_surface(scene_window, surface);
}

// The state start-up leaves behind, for a black background and the scene window's size.
void prepare_app() {
    reset_app_state();
    app.main_window = scene_window;
    app.client_width = SCENE_WIDTH;
    app.client_height = SCENE_HEIGHT;
    app.centre_x = SCENE_WIDTH / 2;
    app.centre_y = SCENE_HEIGHT / 2;
    app.base_size = SCENE_WIDTH / 50;
    app.item_size = app.base_size;
    const Colour colours[8] = {make_colour(0, 0, 0),     make_colour(255, 0, 0),    make_colour(255, 255, 0),
                               make_colour(0, 255, 0),   make_colour(0, 255, 255),  make_colour(0, 0, 255),
                               make_colour(255, 0, 255), make_colour(255, 255, 255)};
    for (int i = 0; i < 8; ++i) app.colour_table[i] = colours[i];
    app.maze_cols = app.maze_rows = 10;
    app.mozidai = 1;
    app.timeend = 20;
    PlatSurface* window_surface = plat_get_window_surface(scene_window);
    app.back_dc = plat_create_surface(window_surface, SCENE_WIDTH, SCENE_HEIGHT);
    plat_release_window_surface(scene_window, window_surface);
    clear_window();
    seed_random(SCENE_SEED);
}

void release_app() {
    plat_delete_surface(app.back_dc);
    app.back_dc = nullptr;
}

SceneImage& capture(const char* name, SceneRule rule, int tolerance = 0) {
    SceneImage image{name, rule, tolerance, 0, 0, {0, 0, 0, 0}, SCENE_WIDTH, SCENE_HEIGHT, {}};
    scene_read_window(scene_window, image.pixels);
    scene_output->push_back(image);
    return scene_output->back();
}

// The text item just shown, judged inside its box by colours only.
void capture_text_item(const char* name) {
    SceneImage& image = capture(name, SceneRule::text_box);
    image.ink = app.colour_table[app.iro];
    image.box[0] = app.item_rect.left;
    image.box[1] = app.item_rect.top;
    image.box[2] = app.item_rect.left + app.item_rect.width;
    image.box[3] = app.item_rect.top + app.item_rect.height;
}

// [SECTION] core exercises

void scene_mazes() {
    const int sizes[2] = {10, 20};
    for (int size : sizes) {
        prepare_app();
        app.maze_mode = 1;
        app.maze_cols = app.maze_rows = size;
        init_maze();
        generate_maze();
        clear_window_black();
        draw_maze();
        capture(size == 10 ? "maze_10" : "maze_20", SceneRule::exact);
        release_app();
    }
}

void scene_cross() {
    prepare_app();
    app.mozi = 4;
    app.iro = 3;
    show_new_item();
    capture("cross", SceneRule::exact);
    release_app();
}

// A circle at each of the four points, in the order the seeded choice visits them.
void scene_circles() {
    prepare_app();
    app.mozi = 0;
    app.iro = 1;
    bool seen[4] = {};
    for (int item = 0; item < 64; ++item) {
        show_new_item();
        int point = app.point_index & 3;
        if (seen[point]) continue;
        seen[point] = true;
        char name[32];
        std::snprintf(name, sizeof name, "circle_point%d", point);
        capture(name, SceneRule::edges, 12);
    }
    release_app();
}

void scene_star_field() {
    prepare_app();
    app.star_mode = 1;
    draw_star_field();
    capture("star_field", SceneRule::exact);
    release_app();
}

void scene_spiral() {
    prepare_app();
    app.spiral_state = 1;
    app.spiral_angle = 0.5f;
    draw_spiral();
    capture("spiral", SceneRule::exact);
    release_app();
}

void scene_hiragana() {
    prepare_app();
    app.mozi = 1;
    app.iro = 2;
    app.item_size = 2 * app.base_size;  // the large size, for glyphs worth comparing
    show_new_item();
    capture_text_item("hiragana");
    release_app();
}

// An idiom in red at the item sizes of wider windows (a 50th of the client width, twice that at the
// large size): the cells there are far higher than on this window. Only the item size is that of the
// wider window; the window itself keeps its size, so that both programs can show it whole.
void scene_wide_window_idioms() {
    const int client_widths[2] = {1920, 2560};
    for (int client_width : client_widths)
        for (int large = 0; large < 2; ++large) {
            prepare_app();
            app.mozi = 2;
            app.mode = 1;  // a random place inside the window, for the large item to fit
            app.iro = 1;
            app.base_size = client_width / 50;
            app.item_size = (large + 1) * app.base_size;
            const char idiom[] = "\x9f\x54\x91\x93\x94\xc9\x96\xce";  // 鬱蒼繁茂: dense strokes
            parse_word_list((std::string("{") + idiom).c_str());
            show_new_item();
            char name[32];
            std::snprintf(name, sizeof name, "idiom_%d_%s", client_width, large ? "large" : "normal");
            capture_text_item(name);
            release_app();
        }
}

// [SECTION] drawing operations

// Stripes of distinct colours, so that every bit of the raster operations shows.
void fill_pattern(PlatSurface* surface, int left, int top, int width, int height, int phase) {
    for (int i = 0; i < 8; ++i) {
        int value = (i * 37 + phase * 91) & 255;
        Colour colour = make_colour(value, 255 - value, (value * 5) & 255);
        plat_fill_rect(surface, left + i * width / 8, top, left + (i + 1) * width / 8, top + height, colour);
    }
}

void scene_raster_operations() {
    prepare_app();
    const uint32_t rops[4] = {ROP_SRCCOPY, ROP_SRCAND, ROP_SRCINVERT, ROP_DSTINVERT};
    PlatSurface* window_surface = plat_get_window_surface(scene_window);
    PlatSurface* source = plat_create_surface(window_surface, 160, 90);
    // Horizontal stripes over vertical ones: each source pixel differs from the one beneath it.
    for (int row = 0; row < 3; ++row) {
        Colour colour = make_colour(0xFE - row * 40, 0xDC + row * 10, 0x98 - row * 30);
        plat_fill_rect(source, 0, row * 30, 160, row * 30 + 30, colour);
    }
    for (int i = 0; i < 4; ++i) {
        int x = 40 + i * 200;
        fill_pattern(window_surface, x, 100, 160, 90, i);
        plat_blit(window_surface, x, 100, 160, 90, source, 0, 0, rops[i]);
    }
    plat_delete_surface(source);
    plat_release_window_surface(scene_window, window_surface);
    capture("op_raster", SceneRule::exact);
    release_app();
}

// Wide solid pens as the spiral uses them (4 pixels): straight runs, a corner, a very short and an
// empty segment; then other widths.
void scene_wide_lines() {
    prepare_app();
    const int runs[][4] = {{20, 40, 80, 40},   {100, 20, 100, 80}, {120, 20, 180, 80},
                           {200, 30, 280, 47}, {300, 60, 302, 59}, {320, 40, 320, 40}};
    PlatSurface* window_surface = plat_get_window_surface(scene_window);
    for (const auto& run : runs) plat_polyline(window_surface, run, 2, make_colour(0, 255, 0), 4);
    const int corner[] = {340, 20, 380, 80, 420, 20, 430, 25};
    plat_polyline(window_surface, corner, 4, make_colour(0, 255, 0), 4);
    // Other widths, odd and even, slanted every way, one segment empty and one leaving the window.
    const int other_widths[][5] = {{2, 460, 30, 520, 75},    {3, 560, 75, 500, 30},  {7, 540, 90, 600, 130},
                                   {7, 680, 130, 620, 95},   {9, 700, 40, 701, 90},  {16, 760, 120, 820, 30},
                                   {25, 100, 140, 100, 140}, {5, 900, 60, 1000, 20}, {11, 40, 200, -30, 150}};
    for (const auto& run : other_widths)
        plat_polyline(window_surface, run + 1, 2, make_colour(255, 255, 255), run[0]);
    plat_release_window_surface(scene_window, window_surface);
    capture("op_wide_lines", SceneRule::exact);
    release_app();
}

// A 24-bit bitmap file of 5 x 3 pixels, each its own colour.
bool write_small_bitmap(const std::string& path) {
    std::string file = bmp_file(
        5, 3, [](int x, int y) { return make_colour((x * 60) ^ (y * 85), 100 * y + 30, 40 * x + 20); });
    std::ofstream out(path, std::ios::binary);
    out << file;
    return bool(out);
}

struct StretchCall {
    int x, y, width, height, source_x, source_y, source_width, source_height;
};

// One scene of the small picture stretched by each call in turn.
void stretch_scene(const char* name, SceneRule rule, int tolerance, const StretchCall* calls, int count) {
    prepare_app();
    std::string path = scene_scratch_folder() + "scene_picture.bmp";
    if (!write_small_bitmap(path)) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    PlatPicture* picture = plat_load_picture(path.c_str());
    if (picture) {
        PlatSurface* window_surface = plat_get_window_surface(scene_window);
        for (const StretchCall* c = calls; c < calls + count; ++c)
            plat_stretch_picture(window_surface, c->x, c->y, c->width, c->height, picture, c->source_x,
                                 c->source_y, c->source_width, c->source_height);
        plat_release_window_surface(scene_window, window_surface);
        plat_delete_picture(picture);
    }
    capture(name, rule, tolerance);
    release_app();
}

// Enlarged by uneven factors, shown at its own size, one part of it enlarged, and a part whose pixel
// centres fall on borders between source pixels (4 to 6 across, 2 to 3 down): pixel for pixel.
// Shrunk, every pixel may differ: for the default mode Windows documents that the first of the source
// pixels falling on one destination pixel is kept, as the Linux backends do, while Wine combines them
// all with AND.
void scene_stretch() {
    const StretchCall enlarged[] = {{20, 20, 333, 101, 0, 0, 5, 3},
                                    {400, 20, 5, 3, 0, 0, 5, 3},
                                    {460, 20, 97, 200, 1, 1, 3, 2},
                                    {600, 20, 6, 3, 0, 0, 4, 2}};
    stretch_scene("op_stretch", SceneRule::exact, 0, enlarged, 4);
    const StretchCall shrunk[] = {{420, 20, 3, 2, 0, 0, 5, 3}, {440, 20, 1, 1, 0, 0, 5, 3}};
    stretch_scene("op_shrink", SceneRule::edges, 3 * 2 + 1 * 1, shrunk, 2);
}

// "Aa" then "漢字" (code page 932) in opaque cells: 6 bytes of 15 pixels, 32 pixels high.
void scene_text_cells() {
    prepare_app();
    const char text[] = "Aa\x8a\xbf\x8e\x9a";
    const int x = 100, y = 300, byte_width = 15, cell_height = 32;
    PlatSurface* window_surface = plat_get_window_surface(scene_window);
    plat_text_out(window_surface, x, y, text, 6, cell_height, byte_width, make_colour(255, 255, 0),
                  make_colour(0, 0, 128));
    plat_release_window_surface(scene_window, window_surface);
    SceneImage& image = capture("op_text_cells", SceneRule::text_box);
    image.ink = make_colour(255, 255, 0);
    image.cell = make_colour(0, 0, 128);
    image.box[0] = x;
    image.box[1] = y;
    image.box[2] = x + 6 * byte_width;
    image.box[3] = y + cell_height;
    release_app();
}

}  // namespace

std::vector<SceneImage> draw_scenes(PlatWindow* window) {
    std::vector<SceneImage> images;
    scene_window = window;
    scene_output = &images;
    scene_mazes();
    scene_cross();
    scene_circles();
    scene_star_field();
    scene_spiral();
    scene_hiragana();
    scene_wide_window_idioms();
    scene_raster_operations();
    scene_wide_lines();
    scene_stretch();
    scene_text_cells();
    scene_output = nullptr;
    return images;
}

bool write_ppm(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (uint32_t pixel : pixels) {
        const char rgb[3] = {char(pixel & 255), char(pixel >> 8 & 255), char(pixel >> 16 & 255)};
        out.write(rgb, 3);
    }
    return bool(out);
}

bool read_ppm(const std::string& path, int* width, int* height, std::vector<uint32_t>& pixels) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    if (!(in >> magic >> *width >> *height >> maximum) || magic != "P6" || maximum != 255) return false;
    if (*width <= 0 || *height <= 0 || *width > 10000 || *height > 10000) return false;
    in.get();  // the one white-space byte before the pixels
    pixels.assign(size_t(*width) * size_t(*height), 0);
    for (uint32_t& pixel : pixels) {
        unsigned char rgb[3];
        if (!in.read(reinterpret_cast<char*>(rgb), 3)) return false;
        pixel = make_colour(rgb[0], rgb[1], rgb[2]);
    }
    return true;
}
