// scenes.h: fixed, seeded drawings made through the real core and one platform backend, so that
// the Win32 backend (under Wine) and the headless backend can be compared pixel by pixel.
// LIMITATIONS: one window of a fixed client size; scenes draw only what the program itself draws.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

constexpr int SCENE_WIDTH = 960;  // client area of the scene window
constexpr int SCENE_HEIGHT = 720;

// How the two backends' pictures of a scene must agree.
enum class SceneRule {
    exact,     // every pixel
    edges,     // differing pixels only on colour edges, at most `tolerance` of them
    text_box,  // same box; inside it every pixel is the cell colour or the item colour, ink alike
};

struct SceneImage {
    std::string name;
    SceneRule rule;
    int tolerance;  // edges: the most differing pixels allowed
    Colour ink;     // text_box: the item colour
    Colour cell;    // text_box: the colour of the character cells (black: the window shows through)
    int box[4];     // text_box: left, top, right, bottom (right and bottom excluded)
    int width, height;
    std::vector<uint32_t> pixels;  // 0x00BBGGRR, row by row
};

// [SECTION] given by each backend's side of the harness
// Opens the one window with a client area of SCENE_WIDTH x SCENE_HEIGHT and shows it.
PlatWindow* scene_open_window();
// Reads the window's client area, row by row.
void scene_read_window(PlatWindow* window, std::vector<uint32_t>& pixels);
// A writable folder for the bitmap file the picture scene loads (a native path with its separator).
std::string scene_scratch_folder();

// [SECTION] shared
// Draws every scene in turn on the window and returns their pictures.
std::vector<SceneImage> draw_scenes(PlatWindow* window);

// Binary PPM (P6) files, so that either side can read the other's pictures.
bool write_ppm(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels);
bool read_ppm(const std::string& path, int* width, int* height, std::vector<uint32_t>& pixels);
