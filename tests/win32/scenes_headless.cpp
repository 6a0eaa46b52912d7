// scenes_headless.cpp: the Linux side of the scene comparison. Draws every scene through the headless
// backend and holds each against the picture the Win32 backend drew under Wine, by the scene's rule.
// Use: mirabo_scenes_headless <folder of the Windows pictures> <folder for this side's pictures>
// Writes <name>.ppm (this side) and <name>.diff.ppm (differences in magenta) for every scene that
// differs, and prints precisely where. Exit 0 all agree, 1 some differ, 77 no Windows pictures
// (1 under MIRABO_REQUIRE_ALL=1).
// LIMITATIONS: the text rule checks the box, the colours and the amount of ink, not glyph shapes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/headless/headless.h"
#include "tests/win32/scenes.h"

namespace {

intptr_t scene_window_procedure(PlatWindow* window, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
    return plat_default_window_proc(window, msg, wparam, lparam);
}

std::string scratch;

uint32_t at(const SceneImage& image, int x, int y) { return image.pixels[size_t(y) * image.width + x]; }
uint32_t at(const std::vector<uint32_t>& pixels, int x, int y) { return pixels[size_t(y) * SCENE_WIDTH + x]; }

// True when a neighbour of (x, y) has another colour: the pixel lies on an edge of a shape.
bool on_edge(const std::vector<uint32_t>& pixels, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= SCENE_WIDTH || ny >= SCENE_HEIGHT) continue;
            if (at(pixels, nx, ny) != at(pixels, x, y)) return true;
        }
    return false;
}

bool inside(const SceneImage& image, int x, int y) {
    return x >= image.box[0] && x < image.box[2] && y >= image.box[1] && y < image.box[3];
}

std::string colour_text(uint32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c & 255, c >> 8 & 255, c >> 16 & 255);
    return text;
}

struct Difference {
    int count = 0, off_edge = 0, left = SCENE_WIDTH, top = SCENE_HEIGHT, right = -1, bottom = -1;
    int windows_only = 0, headless_only = 0;  // drawn on one side where the other shows black
    std::vector<std::string> samples;
    void add(int x, int y, uint32_t windows, uint32_t headless, bool edge) {
        ++count;
        if (!edge) ++off_edge;
        if (headless == 0) ++windows_only;
        if (windows == 0) ++headless_only;
        left = std::min(left, x), top = std::min(top, y), right = std::max(right, x),
        bottom = std::max(bottom, y);
        if (samples.size() < 12)
            samples.push_back("(" + std::to_string(x) + "," + std::to_string(y) + ") windows " +
                              colour_text(windows) + " headless " + colour_text(headless) +
                              (edge ? "" : " [not on an edge]"));
    }
};

// Holds one scene against the Windows picture; prints the verdict and returns true when it passes.
bool compare(const SceneImage& mine, const std::vector<uint32_t>& windows) {
    Difference difference;
    int glyph_windows = 0, glyph_mine = 0, other_colours = 0;
    for (int y = 0; y < SCENE_HEIGHT; ++y)
        for (int x = 0; x < SCENE_WIDTH; ++x) {
            uint32_t w = at(windows, x, y), h = at(mine, x, y);
            if (mine.rule == SceneRule::text_box && inside(mine, x, y)) {
                // Inside the box only colours count, glyph shapes differ between fonts: every pixel
                // is the cell colour or the ink, as both programs draw glyphs unsmoothed.
                glyph_windows += w == mine.ink;
                glyph_mine += h == mine.ink;
                other_colours += (w != mine.cell && w != mine.ink) + (h != mine.cell && h != mine.ink);
                continue;
            }
            if (w != h) difference.add(x, y, w, h, on_edge(windows, x, y) || on_edge(mine.pixels, x, y));
        }
    bool pass = false;
    std::string verdict;
    switch (mine.rule) {
        case SceneRule::exact:
            pass = difference.count == 0;
            verdict = "pixel for pixel";
            break;
        case SceneRule::edges:
            pass = difference.off_edge == 0 && difference.count <= mine.tolerance;
            verdict = "at most " + std::to_string(mine.tolerance) + " edge pixels differ";
            break;
        case SceneRule::text_box:
            // Equally bold: this side's ink within a fifth of the other's (the same font under Wine
            // gives 5 to 10 % less, at every size).
            pass = difference.count == 0 && other_colours == 0 && glyph_windows > 0 &&
                   5 * glyph_mine >= 4 * glyph_windows && 4 * glyph_mine <= 5 * glyph_windows;
            verdict = "same box, glyphs in " + colour_text(mine.ink) + " on " + colour_text(mine.cell) +
                      "; glyph pixels windows " + std::to_string(glyph_windows) + ", headless " +
                      std::to_string(glyph_mine) + ", pixels of other colours in the box " +
                      std::to_string(other_colours);
            break;
    }
    std::printf("%-14s %s: %s, %d pixels differ", mine.name.c_str(), pass ? "match" : "DIFFER",
                verdict.c_str(), difference.count);
    if (difference.count)
        std::printf(
            " (%d off edges; drawn only by windows %d, only by headless %d) within x %d..%d, y %d..%d",
            difference.off_edge, difference.windows_only, difference.headless_only, difference.left,
            difference.right, difference.top, difference.bottom);
    std::printf("\n");
    if (!pass)
        for (const std::string& sample : difference.samples) std::printf("    %s\n", sample.c_str());
    return pass;
}

// This side's picture with every differing pixel in magenta over a dimmed copy.
std::vector<uint32_t> difference_picture(const SceneImage& mine, const std::vector<uint32_t>& windows) {
    std::vector<uint32_t> out(mine.pixels.size());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = mine.pixels[i] == windows[i] ? (mine.pixels[i] >> 2) & 0x3F3F3F : make_colour(255, 0, 255);
    return out;
}

}  // namespace

PlatWindow* scene_open_window() {
    headless_reset(HeadlessConfig());
    plat_register_class("mirabo scenes", scene_window_procedure);
    PlatWindow* window =
        plat_create_window("mirabo scenes", "mirabo scenes", 0, 0, SCENE_WIDTH, SCENE_HEIGHT);
    plat_show_window(window, 1);
    return window;
}

void scene_read_window(PlatWindow*, std::vector<uint32_t>& pixels) {
    pixels.assign(size_t(SCENE_WIDTH) * SCENE_HEIGHT, 0);
    for (int y = 0; y < SCENE_HEIGHT; ++y)
        for (int x = 0; x < SCENE_WIDTH; ++x)
            pixels[size_t(y) * SCENE_WIDTH + x] = headless_window_pixel(x, y);
}

std::string scene_scratch_folder() { return scratch; }

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "use: mirabo_scenes_headless <windows pictures> <output folder>\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // the report survives an exit that skips the flush
    std::string windows_folder = argv[1], output = argv[2];
    if (!std::filesystem::exists(windows_folder + "/scenes.txt")) {
        // Skipped by hand; under MIRABO_REQUIRE_ALL=1 (CI) a comparison that did not run fails.
        const char* require_all = std::getenv("MIRABO_REQUIRE_ALL");
        bool required = require_all && std::string(require_all) == "1";
        std::printf("%s: no pictures from the Windows program in %s (the Wine test did not run)\n",
                    required ? "FAIL" : "SKIP", windows_folder.c_str());
        return required ? 1 : 77;
    }
    std::filesystem::create_directories(output);
    scratch = output + "/";
    std::vector<SceneImage> images = draw_scenes(scene_open_window());
    int failed = 0;
    for (const SceneImage& mine : images) {
        int width = 0, height = 0;
        std::vector<uint32_t> windows;
        if (!read_ppm(windows_folder + "/" + mine.name + ".ppm", &width, &height, windows) ||
            width != SCENE_WIDTH || height != SCENE_HEIGHT) {
            std::printf("%-14s MISSING: no %dx%d picture from the Windows program\n", mine.name.c_str(),
                        SCENE_WIDTH, SCENE_HEIGHT);
            ++failed;
            continue;
        }
        bool pass = compare(mine, windows);
        write_ppm(output + "/" + mine.name + ".ppm", SCENE_WIDTH, SCENE_HEIGHT, mine.pixels);
        if (!pass) {
            write_ppm(output + "/" + mine.name + ".diff.ppm", SCENE_WIDTH, SCENE_HEIGHT,
                      difference_picture(mine, windows));
            ++failed;
        }
    }
    std::printf("%d of %zu scenes differ; pictures in %s\n", failed, images.size(), output.c_str());
    return failed ? 1 : 0;
}
