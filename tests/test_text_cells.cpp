// Text drawn from kept character cells must be the very pixels that drawing every cell afresh gives:
// in any colours, at any place (partly off the surface too), and after the store of kept cells fills up.
// A character's mask (white on black) is two-level and equally bold at every cell height: items are
// composed from it with bitwise raster operations, where a grey pixel becomes a wrong colour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/linux/linux_draw.h"

namespace {

struct TextCase {
    const char* name;
    std::string text;  // Shift-JIS
    int x, y, cell_height, byte_width;
    Colour ink, back;
};

std::vector<uint32_t> draw_text(const TextCase& c, int width, int height) {
    PlatSurface* surface = plat_create_surface(nullptr, width, height);
    plat_text_out(surface, c.x, c.y, c.text.data(), int(c.text.size()), c.cell_height, c.byte_width, c.ink,
                  c.back);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.push_back(headless_pixel(surface, x, y));
    plat_delete_surface(surface);
    return pixels;
}

// Twenty distinct kanji (0x889F onwards), each cell far larger than any item's.
std::string many_kanji() {
    std::string text;
    for (int i = 0; i < 20; ++i) text += std::string{'\x88', char(0x9F + i)};
    return text;
}

class TextCells : public ::testing::Test {
   protected:
    void SetUp() override { headless_reset(); }
    void TearDown() override {
        linux_keep_glyph_cells(true);
        linux_glyph_store_limit(0);
    }
};

TEST_F(TextCells, KeptCellsGiveThePixelsOfAFreshDrawing) {
    const Colour white = make_colour(255, 255, 255), black = 0, red = make_colour(255, 0, 0);
    const Colour blue = make_colour(0, 0, 255), grey = make_colour(120, 130, 140);
    const std::string idiom = "\x88\xea\x90\xce\x93\xf1\x92\xb9\x81\x40\x81\x40";  // 一石二鳥　　
    const std::string kana = "\x82\xa0\x82\xa2 a\x82\xf0";                         // あい aを
    const TextCase cases[] = {
        {"mask of an idiom", idiom, 0, 0, 76, 38, white, black},
        {"the idiom in red", idiom, 0, 0, 76, 38, red, black},
        {"kana as a mask", kana, 3, 2, 40, 9, white, black},
        {"the kana squeezed, in blue on grey", kana, 3, 2, 40, 9, blue, grey},
        {"widened, in grey on red", kana, 0, 0, 30, 31, grey, red},
        {"hanging off the top left", idiom, -50, -20, 76, 38, red, blue},
        {"hanging off the bottom right", kana, 300, 90, 60, 30, white, black},
        {"small cells", kana, 1, 1, 12, 6, red, white},
    };
    linux_keep_glyph_cells(false);
    std::vector<std::vector<uint32_t>> fresh;
    for (const TextCase& c : cases) fresh.push_back(draw_text(c, 400, 120));
    linux_keep_glyph_cells(true);
    for (int round = 0; round < 2; ++round)  // the second round finds every cell already kept
        for (size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(draw_text(cases[i], 400, 120), fresh[i]) << cases[i].name << ", round " << round;
}

TEST_F(TextCells, AFullStoreStartsAgainWithoutLosingATextHalfDrawn) {
    const TextCase big = {"twenty large kanji", many_kanji(), 0, 0, 600, 300, make_colour(255, 255, 255), 0};
    linux_glyph_store_limit(16 * 1024);  // a few of these cells
    linux_keep_glyph_cells(false);
    std::vector<uint32_t> fresh = draw_text(big, 12000, 600);
    linux_keep_glyph_cells(true);
    EXPECT_EQ(draw_text(big, 12000, 600), fresh) << "the store filled up while the text was drawn";
    EXPECT_EQ(draw_text(big, 12000, 600), fresh) << "the store was emptied before the next text";
}

TEST_F(TextCells, AnAbsurdCellFillsWhatLiesOnTheSurfaceAndNothingMore) {
    const Colour red = make_colour(255, 0, 0);
    PlatSurface* surface = plat_create_surface(nullptr, 40, 30);
    plat_text_out(surface, 2, 3, "\x82\xa0", 2, 1 << 30, 1 << 29, make_colour(255, 255, 255), red);
    int wrong = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) wrong += headless_pixel(surface, x, y) != (x >= 2 && y >= 3 ? red : 0);
    EXPECT_EQ(wrong, 0);
    plat_delete_surface(surface);
}

struct Ink {
    int grey = 0;  // pixels neither black nor white
    double share = 0;
};

// One character in white on black in a cell of the given height, as text items ask for it: a byte
// half as wide as the cell is high.
Ink ink_of(const std::string& character, int cell_height) {
    int byte_width = cell_height / 2, width = byte_width * int(character.size());
    TextCase c{"mask", character, 0, 0, cell_height, byte_width, make_colour(255, 255, 255), 0};
    Ink ink;
    int white = 0;
    for (uint32_t pixel : draw_text(c, width, cell_height)) {
        white += pixel == 0xFFFFFF;
        ink.grey += pixel != 0xFFFFFF && pixel != 0;
    }
    ink.share = double(white) / (width * cell_height);
    return ink;
}

TEST_F(TextCells, MasksAreTwoLevelAndEquallyBoldAtEveryCellHeight) {
    const struct {
        const char* name;
        std::string bytes;
    } characters[] = {{"hiragana a", "\x82\xa0"},
                      {"dense kanji utsu", "\x9f\x54"},
                      {"full-width space", "\x81\x40"},
                      {"letter A", "A"}};
    const int heights[] = {16, 24, 40, 54, 64, 66, 68, 76, 108, 160, 216, 300};
    for (const auto& character : characters) {
        double reference = ink_of(character.bytes, 40).share;
        for (int height : heights) {
            Ink ink = ink_of(character.bytes, height);
            EXPECT_EQ(ink.grey, 0) << character.name << " at " << height << " px";
            EXPECT_NEAR(ink.share, reference, 0.15 * reference)
                << character.name << " at " << height << " px, ink share at 40 px " << reference;
        }
    }
}

}  // namespace
