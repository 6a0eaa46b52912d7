// scenes_win32.cpp: the Windows side of the scene comparison. Draws every scene through the Win32
// backend and saves the window's pixels as <name>.ppm, then the list of names as scenes.txt.
// Use (under Wine): mirabo_scenes.exe <output folder>, or mirabo_scenes.exe --font <file> for only the
// description of the text font (font.txt).
// LIMITATIONS: reads back the window through its device context, so the window must stay on screen.
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/win32/win32_draw.h"
#include "platform/win32/win32_text.h"
#include "tests/win32/scenes.h"

namespace {
intptr_t scene_window_procedure(PlatWindow* window, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
    return plat_default_window_proc(window, msg, wparam, lparam);
}
}  // namespace

PlatWindow* scene_open_window() {
    plat_register_class("mirabo scenes", scene_window_procedure);
    RECT frame = {0, 0, SCENE_WIDTH, SCENE_HEIGHT};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    PlatWindow* window = plat_create_window("mirabo scenes", "mirabo scenes", 0, 0, frame.right - frame.left,
                                            frame.bottom - frame.top);
    plat_show_window(window, SW_SHOWNORMAL);
    plat_update_window(window);
    // Let the first paint and its background erase happen before anything is drawn.
    PlatMessage message;
    while (plat_peek_message(&message)) plat_dispatch_message(&message);
    return window;
}

void scene_read_window(PlatWindow* window, std::vector<uint32_t>& pixels) {
    HWND hwnd = reinterpret_cast<HWND>(window);
    HDC window_dc = GetDC(hwnd);
    HDC copy_dc = CreateCompatibleDC(window_dc);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = SCENE_WIDTH;
    info.bmiHeader.biHeight = -SCENE_HEIGHT;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP copy = CreateDIBSection(window_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(copy_dc, copy);
    BitBlt(copy_dc, 0, 0, SCENE_WIDTH, SCENE_HEIGHT, window_dc, 0, 0, SRCCOPY);
    GdiFlush();
    const uint32_t* bgrx = static_cast<const uint32_t*>(bits);
    pixels.assign(size_t(SCENE_WIDTH) * SCENE_HEIGHT, 0);
    for (size_t i = 0; i < pixels.size(); ++i) {
        uint32_t p = bgrx[i];  // 0x00RRGGBB in memory order B, G, R
        pixels[i] = (p >> 16 & 255) | (p & 0xFF00) | (p & 255) << 16;
    }
    SelectObject(copy_dc, old);
    DeleteObject(copy);
    DeleteDC(copy_dc);
    ReleaseDC(hwnd, window_dc);
}

std::string scene_scratch_folder() {
    char folder[MAX_PATH + 1] = {};
    GetTempPathA(MAX_PATH, folder);
    return folder;
}

// Which font the system gives for the program's text font request, for the comparison's report and
// for the check that Japanese is drawn full width whatever the system's code page.
void describe_font(const std::string& path) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return;
    HDC dc = GetDC(nullptr);
    const int cell_height = 32, byte_width = 15;  // as the text scene draws
    HFONT font = win32_text_font(cell_height, byte_width - 1);
    HGDIOBJ old = SelectObject(dc, font);
    wchar_t wide_face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, wide_face);
    char face[2 * LF_FACESIZE] = {};
    sjis_text(wide_face, face, sizeof face);
    TEXTMETRICW metric = {};
    GetTextMetricsW(dc, &metric);
    SIZE single = {}, both = {};
    GetTextExtentPoint32W(dc, L"A", 1, &single);
    GetTextExtentPoint32W(dc, L"\u6F22", 1, &both);  // 漢
    std::fprintf(out, "asked: cell height %d, width %d, bold, Shift-JIS, fixed pitch, not smoothed\n",
                 cell_height, byte_width - 1);
    std::fprintf(out, "face: %s\nheight %ld, average width %ld, widest %ld, overhang %ld, weight %ld\n", face,
                 metric.tmHeight, metric.tmAveCharWidth, metric.tmMaxCharWidth, metric.tmOverhang,
                 metric.tmWeight);
    std::fprintf(out, "advance of \"A\": %ld; of one double-byte character: %ld\n", single.cx, both.cx);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    std::fclose(out);
}

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--font") {  // the font's description alone
        describe_font(argv[2]);
        return 0;
    }
    if (argc < 2) {
        std::fprintf(stderr, "use: mirabo_scenes <output folder> | --font <file>\n");
        return 2;
    }
    std::string folder = std::string(argv[1]) + "\\";
    PlatWindow* window = scene_open_window();
    std::vector<SceneImage> images = draw_scenes(window);
    std::string list;
    for (const SceneImage& image : images) {
        if (!write_ppm(folder + image.name + ".ppm", image.width, image.height, image.pixels)) {
            std::fprintf(stderr, "cannot write %s\n", (folder + image.name + ".ppm").c_str());
            return 1;
        }
        list += image.name + "\n";
    }
    describe_font(folder + "font.txt");
    FILE* index = std::fopen((folder + "scenes.txt").c_str(), "wb");
    if (!index) return 1;
    std::fputs(list.c_str(), index);
    std::fclose(index);
    plat_destroy_window(window);
    return 0;
}
