// test_draw.cpp: drawing with GDI's results: raster operations on the colour bytes, excluded right and
// bottom edges and line end points, nearest-pixel stretching, text cells, and safe picture loading.
#include <malloc.h>

#include <QImage>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>

#include "platform/linux/linux_draw.h"
#include "tests/fixture.h"

namespace {

// A bitmap file whose pixels (0x00BBGGRR) are given top row first.
std::string make_bmp(int width, int height, const std::vector<uint32_t>& pixels) {
    return bmp_file(width, height, [&](int x, int y) { return pixels[size_t(y) * width + x]; });
}

class DrawTest : public ::testing::Test {
   protected:
    TempDir folder;
    std::vector<PlatSurface*> surfaces;
    std::vector<PlatPicture*> pictures;

    void SetUp() override { headless_reset(); }
    void TearDown() override {
        for (PlatSurface* s : surfaces) plat_delete_surface(s);
        for (PlatPicture* p : pictures) plat_delete_picture(p);
        EXPECT_EQ(headless_live_surfaces(), 0);
    }
    PlatSurface* surface(int width, int height) {
        surfaces.push_back(plat_create_surface(nullptr, width, height));
        return surfaces.back();
    }
    PlatPicture* load(const std::string& name, const std::string& bytes) {
        write_file(folder / name, bytes);
        PlatPicture* picture = plat_load_picture((folder / name).c_str());
        if (picture) pictures.push_back(picture);
        return picture;
    }
    // Every pixel of a surface (0x00BBGGRR), row by row.
    static std::vector<uint32_t> pixels_of(PlatSurface* s, int width, int height) {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) pixels.push_back(headless_pixel(s, x, y));
        return pixels;
    }
    // What the picture in file `name` shows stretched, loaded afresh: drawn from the whole picture.
    std::vector<uint32_t> stretched_afresh(const std::string& name, int width, int height, int source_x,
                                           int source_y, int source_width, int source_height) {
        PlatPicture* whole = plat_load_picture((folder / name).c_str());
        EXPECT_NE(whole, nullptr) << name;
        if (!whole) return {};
        pictures.push_back(whole);
        PlatSurface* s = surface(width, height);
        plat_stretch_picture(s, 0, 0, width, height, whole, source_x, source_y, source_width, source_height);
        return pixels_of(s, width, height);
    }
    // The set of painted pixels (not equal to background) as "x,y" texts, for exact comparisons.
    static std::set<std::pair<int, int>> painted(PlatSurface* s, int width, int height,
                                                 Colour background = 0) {
        std::set<std::pair<int, int>> result;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (headless_pixel(s, x, y) != background) result.insert({x, y});
        return result;
    }
};

TEST_F(DrawTest, NewSurfaceIsBlack) {
    PlatSurface* s = surface(7, 5);
    EXPECT_EQ(painted(s, 7, 5).size(), 0u);
    EXPECT_EQ(headless_pixel(s, 7, 0), 0xFFFFFFFFu);  // outside
    EXPECT_EQ(headless_live_surfaces(), 1);
}

TEST_F(DrawTest, RasterOperationsWorkOnTheColourBytes) {
    const struct {
        uint32_t rop;
        Colour expected;
    } cases[] = {
        {ROP_SRCCOPY, 0x00DCBA98},
        {ROP_SRCAND, 0x00888888},
        {ROP_SRCINVERT, 0x00777777},
        {ROP_DSTINVERT, 0x00543210},
    };
    for (const auto& c : cases) {
        PlatSurface* source = surface(1, 1);
        PlatSurface* dest = surface(1, 1);
        plat_set_pixel(source, 0, 0, 0xFEDCBA98);
        plat_set_pixel(dest, 0, 0, 0x89ABCDEF);
        plat_blit(dest, 0, 0, 1, 1, source, 0, 0, c.rop);
        EXPECT_EQ(headless_pixel(dest, 0, 0), c.expected) << std::hex << c.rop;
        // Applied again, the XOR kinds give the destination back: the unused byte must not drift.
        if (c.rop == ROP_SRCINVERT || c.rop == ROP_DSTINVERT) {
            plat_blit(dest, 0, 0, 1, 1, source, 0, 0, c.rop);
            EXPECT_EQ(headless_pixel(dest, 0, 0), 0x00ABCDEFu) << std::hex << c.rop;
        }
    }
}

TEST_F(DrawTest, BlitIsClippedToBothSurfaces) {
    PlatSurface* source = surface(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) plat_set_pixel(source, x, y, make_colour(x + 1, y + 1, 9));
    PlatSurface* dest = surface(6, 6);
    plat_blit(dest, -2, -2, 4, 4, source, 0, 0, ROP_SRCCOPY);  // hangs off the top-left
    plat_blit(dest, 4, 4, 10, 10, source, 2, 2, ROP_SRCCOPY);  // hangs off the bottom-right
    plat_blit(dest, 3, 0, 3, 1, source, -1, 0, ROP_SRCCOPY);   // source rectangle starts outside
    EXPECT_EQ(headless_pixel(dest, 0, 0), make_colour(3, 3, 9));
    EXPECT_EQ(headless_pixel(dest, 1, 1), make_colour(4, 4, 9));
    EXPECT_EQ(headless_pixel(dest, 5, 5), make_colour(4, 4, 9));
    EXPECT_EQ(headless_pixel(dest, 3, 0), 0u);  // no source pixel there: left alone
    EXPECT_EQ(headless_pixel(dest, 4, 0), make_colour(1, 1, 9));
    EXPECT_EQ(painted(dest, 6, 6).size(), 4u + 4u + 2u);
}

TEST_F(DrawTest, BlitWithinOneSurfaceReadsThePixelsAsTheyWere) {
    PlatSurface* s = surface(5, 1);
    for (int x = 0; x < 5; ++x) plat_set_pixel(s, x, 0, make_colour(x + 1, 0, 0));
    plat_blit(s, 1, 0, 4, 1, s, 0, 0, ROP_SRCCOPY);  // shift right by one
    for (int x = 1; x < 5; ++x) EXPECT_EQ(headless_pixel(s, x, 0), make_colour(x, 0, 0)) << x;
}

TEST_F(DrawTest, FillRectExcludesRightAndBottom) {
    const struct {
        int left, top, right, bottom;
        size_t count;
    } cases[] = {
        {2, 3, 5, 6, 9}, {0, 0, 1, 1, 1},   {4, 4, 4, 8, 0},
        {5, 5, 2, 2, 0}, {-5, -5, 2, 1, 2}, {8, 8, 100, 100, 4},
    };
    for (const auto& c : cases) {
        PlatSurface* s = surface(10, 10);
        plat_fill_rect(s, c.left, c.top, c.right, c.bottom, 0xFFFFFF);
        auto pixels = painted(s, 10, 10);
        EXPECT_EQ(pixels.size(), c.count) << c.left << "," << c.top << "," << c.right << "," << c.bottom;
        for (auto [x, y] : pixels) EXPECT_TRUE(x >= c.left && x < c.right && y >= c.top && y < c.bottom);
    }
}

TEST_F(DrawTest, ThinLinesLeaveTheEndPointUnpainted) {
    using Pixels = std::set<std::pair<int, int>>;
    const struct {
        const char* what;
        std::vector<int> points;
        Pixels expected;
    } cases[] = {
        {"one step", {0, 0, 1, 0}, {{0, 0}}},
        {"no length", {3, 3, 3, 3}, {}},
        {"right", {1, 5, 6, 5}, {{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}},
        {"left", {6, 5, 1, 5}, {{6, 5}, {5, 5}, {4, 5}, {3, 5}, {2, 5}}},
        {"down", {2, 1, 2, 4}, {{2, 1}, {2, 2}, {2, 3}}},
        {"up", {2, 4, 2, 1}, {{2, 4}, {2, 3}, {2, 2}}},
        {"diagonal", {0, 0, 4, 4}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {"corner", {0, 0, 3, 0, 3, 3}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}}},
        {"off the surface",
         {-1000000000, 2, 1000000000, 2},
         {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}}},
    };
    for (const auto& c : cases) {
        PlatSurface* s = surface(8, 8);
        plat_polyline(s, c.points.data(), (int)c.points.size() / 2, 0x00FF00, 1);
        EXPECT_EQ(painted(s, 8, 8), c.expected) << c.what;
    }
}

TEST_F(DrawTest, ShallowLineStepsOncePerMinorUnit) {
    PlatSurface* s = surface(12, 4);
    int points[] = {0, 0, 10, 2};
    plat_polyline(s, points, 2, 0xFFFFFF, 1);
    auto pixels = painted(s, 12, 4);
    EXPECT_EQ(pixels.size(), 10u);  // one per column, the end column left out
    for (int x = 0; x < 10; ++x) {
        int rows = 0;
        for (int y = 0; y < 4; ++y) rows += pixels.count({x, y});
        EXPECT_EQ(rows, 1) << x;
    }
    EXPECT_TRUE(pixels.count({0, 0}) && pixels.count({9, 2}));
}

TEST_F(DrawTest, WidePenHasRoundCaps) {
    PlatSurface* s = surface(40, 30);
    int points[] = {10, 15, 30, 15};
    plat_polyline(s, points, 2, 0xFFFFFF, 7);
    auto pixels = painted(s, 40, 30);
    EXPECT_TRUE(pixels.count({20, 12}) && pixels.count({20, 18}));  // the full width along the line
    EXPECT_TRUE(pixels.count({8, 15}) && pixels.count({32, 15}));   // caps reach beyond both ends
    EXPECT_FALSE(pixels.count({7, 12}) || pixels.count({33, 18}));  // but they are round, not square
    for (auto [x, y] : pixels) EXPECT_TRUE(x >= 6 && x <= 34 && y >= 11 && y <= 19) << x << "," << y;
}

// Wide pens paint what GDI paints (recorded from Wine's GDI): each segment on its own, a round dot on
// both end points and a band between them, so an empty segment leaves a dot and a corner two dots.
TEST_F(DrawTest, WidePenPaintsGdisShapes) {
    const struct {
        const char* what;
        int width;
        std::vector<int> points;
        std::vector<std::string> rows;  // from the top; rows below the last are empty
    } cases[] = {
        {"empty segment", 4, {4, 4, 4, 4}, {"", "", "...##", "..####", "..####", "...##"}},
        {"diagonal",
         4,
         {3, 3, 11, 11},
         {"", "..##", ".#####", ".######", "..######", "...######", "....######", ".....######",
          "......######", ".......######", "........#####", ".........####", "..........##"}},
        {"odd width, shallow",
         3,
         {2, 4, 13, 9},
         {"", "", "", "..####", ".#######", ".#########", "....########", "......########", "........######",
          "..........#####", ".............#"}},
        {"corner",
         4,
         {2, 13, 7, 3, 13, 13},
         {"", "......##", ".....#####", ".....######", "....#######", "....########", "...#########",
          "...##########", "..#####.######", "..#####.######", ".#####...######", ".#####....#####",
          "#####.....#####", "#####......####", ".##.........##"}},
    };
    for (const auto& c : cases) {
        PlatSurface* s = surface(16, 16);
        plat_polyline(s, c.points.data(), (int)c.points.size() / 2, 0x00FF00, c.width);
        std::set<std::pair<int, int>> expected;
        for (int y = 0; y < (int)c.rows.size(); ++y)
            for (int x = 0; x < (int)c.rows[y].size(); ++x)
                if (c.rows[y][x] == '#') expected.insert({x, y});
        EXPECT_EQ(painted(s, 16, 16), expected) << c.what;
    }
    // End points far off the surface paint the same band as near ones along the same line.
    PlatSurface* near = surface(16, 16);
    PlatSurface* far = surface(16, 16);
    int near_points[] = {-20, -10, 40, 20}, far_points[] = {-2000000000, -1000000000, 2000000000, 1000000000};
    plat_polyline(near, near_points, 2, 0x00FF00, 5);
    plat_polyline(far, far_points, 2, 0x00FF00, 5);
    EXPECT_EQ(painted(far, 16, 16), painted(near, 16, 16));
    EXPECT_FALSE(painted(far, 16, 16).empty());
}

TEST_F(DrawTest, EllipseFillsItsBoxWithoutRightAndBottom) {
    const struct {
        int left, top, right, bottom;
    } cases[] = {{2, 2, 12, 8}, {0, 0, 1, 1}, {3, 1, 5, 19}, {1, 9, 19, 11}, {4, 4, 15, 15}};
    for (const auto& c : cases) {
        PlatSurface* s = surface(20, 20);
        plat_ellipse(s, c.left, c.top, c.right, c.bottom, 0x0000FF);
        auto pixels = painted(s, 20, 20);
        int min_x = 99, max_x = -1, min_y = 99, max_y = -1;
        for (auto [x, y] : pixels) {
            min_x = std::min(min_x, x), max_x = std::max(max_x, x);
            min_y = std::min(min_y, y), max_y = std::max(max_y, y);
            // symmetric about the box's centre
            EXPECT_TRUE(pixels.count({c.left + c.right - 1 - x, y}) &&
                        pixels.count({x, c.top + c.bottom - 1 - y}));
        }
        EXPECT_EQ(min_x, c.left);
        EXPECT_EQ(max_x, c.right - 1);
        EXPECT_EQ(min_y, c.top);
        EXPECT_EQ(max_y, c.bottom - 1);
        // every row and column of the box is painted, with no gaps: the outline holds it together
        for (int y = c.top; y < c.bottom; ++y) {
            int first = 99, last = -1, count = 0;
            for (int x = 0; x < 20; ++x)
                if (pixels.count({x, y})) first = std::min(first, x), last = std::max(last, x), ++count;
            EXPECT_EQ(count, last - first + 1) << "row " << y;
        }
        if (c.right - c.left > 2 && c.bottom - c.top > 2) {
            EXPECT_FALSE(pixels.count({c.left, c.top}));
        }
    }
    PlatSurface* s = surface(5, 5);
    plat_ellipse(s, 2, 2, 2, 4, 0x0000FF);  // no width: nothing
    EXPECT_EQ(painted(s, 5, 5).size(), 0u);
}

TEST_F(DrawTest, StretchTakesTheNearestSourcePixel) {
    std::vector<uint32_t> colours = {0x000001, 0x000002, 0x000003, 0x000004, 0x000005, 0x000006};
    PlatPicture* picture = load("p.bmp", make_bmp(3, 2, colours));
    ASSERT_NE(picture, nullptr);
    int width, height;
    plat_picture_size(picture, &width, &height);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);

    // Enlarged, a pixel shows the source pixel under its centre; the centre of row 2 lies on the
    // border between the two source rows and shows the first.
    PlatSurface* s = surface(7, 5);
    plat_stretch_picture(s, 0, 0, 7, 5, picture, 0, 0, 3, 2);
    const int source_column[7] = {0, 0, 1, 1, 1, 2, 2}, source_row[5] = {0, 0, 0, 1, 1};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(headless_pixel(s, x, y), colours[source_row[y] * 3 + source_column[x]])
                << x << "," << y;

    PlatSurface* one = surface(3, 3);
    plat_stretch_picture(one, 1, 1, 1, 1, picture, 0, 0, 3, 2);  // shrinking to one pixel: top-left
    EXPECT_EQ(headless_pixel(one, 1, 1), 0x000001u);
    EXPECT_EQ(painted(one, 3, 3).size(), 1u);

    PlatSurface* part = surface(4, 2);
    plat_stretch_picture(part, -2, 0, 6, 2, picture, 1, 1, 2, 1);  // a source part, hanging off the left
    EXPECT_EQ(headless_pixel(part, 0, 0), 0x000005u);
    EXPECT_EQ(headless_pixel(part, 1, 1), 0x000006u);
    EXPECT_EQ(headless_pixel(part, 3, 1), 0x000006u);
}

TEST_F(DrawTest, PictureLoadingRefusesWhatIsNoSoundBitmap) {
    std::string bmp = make_bmp(100, 100, std::vector<uint32_t>(100 * 100, 0x123456));
    std::string huge = make_bmp(1, 1, {0});
    for (int at : {18, 22}) huge[at] = (char)0x60, huge[at + 1] = (char)0xEA;  // 60000 x 60000
    std::string negative = bmp;
    negative[21] = (char)0xFF, negative[20] = (char)0xFF, negative[19] = (char)0xFF,
    negative[18] = (char)0x9C;
    // width and height written into a bitmap's header
    auto claim = [](std::string file, uint32_t width, uint32_t height) {
        for (int i = 0; i < 4; ++i) file[18 + i] = char(width >> 8 * i), file[22 + i] = char(height >> 8 * i);
        return file;
    };
    // An 8-bit run-length file: each row one run of 100 pixels of colour 1, then the end of the picture.
    std::string rle = make_bmp(100, 100, std::vector<uint32_t>(100 * 100, 0)).substr(0, 54);
    rle[28] = 8, rle[30] = 1, rle[10] = char(54 + 8), rle[46] = 2;
    rle += std::string("\0\0\0\0\xFF\xFF\xFF\0", 8);
    for (int y = 0; y < 100; ++y) rle += std::string("\x64\x01\0\0", 4);
    rle += std::string("\0\x01", 2);
    rle[34] = char(100 * 4 + 2), rle[35] = char((100 * 4 + 2) >> 8);  // the size of the run data
    PlatPicture* runs = load("runs.bmp", rle);                        // the file itself is a good picture
    ASSERT_NE(runs, nullptr);
    PlatSurface* shown = surface(100, 100);
    plat_stretch_picture(shown, 0, 0, 100, 100, runs, 0, 0, 100, 100);
    EXPECT_EQ(headless_pixel(shown, 50, 50), 0xFFFFFFu);
    QImage png(4, 4, QImage::Format_RGB32);
    png.fill(Qt::red);
    png.save(QString::fromStdString(folder / "real.png"), "PNG");

    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"text", "not a picture\r\n"},
        {"empty", ""},
        {"huge header", huge},
        // More pixels than a 4K screen from a file far too small to hold them: refused before they
        // are made, so such a file cannot take hundreds of megabytes.
        {"5000 x 5000 claimed by a header", claim(bmp.substr(0, 54), 5000, 5000)},
        {"7000 x 5000 claimed by a small RLE file", claim(rle, 7000, 5000)},
        {"negative width", negative},
        {"header only", bmp.substr(0, 54)},
        {"cut in the middle", bmp.substr(0, 54 + 3 * 100 * 40)},
        {"png named bmp", read_whole_file(folder / "real.png")},
    };
    for (const auto& c : cases) {
        auto start = std::chrono::steady_clock::now();
        PlatPicture* picture = load("bad.bmp", c.bytes);
        // Whatever a damaged file gives, it has the header's size and can be drawn.
        if (picture) {
            int width, height;
            plat_picture_size(picture, &width, &height);
            EXPECT_TRUE(width == 100 && height == 100) << c.what;
            plat_stretch_picture(surface(10, 10), 0, 0, 10, 10, picture, 0, 0, width, height);
        }
        EXPECT_TRUE(picture == nullptr || std::string(c.what) == "cut in the middle") << c.what;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.what;
    }
    EXPECT_EQ(plat_load_picture((folder / "missing.bmp").c_str()), nullptr);
    EXPECT_EQ(plat_load_picture(folder.path.c_str()), nullptr);
    EXPECT_EQ(plat_load_picture(""), nullptr);
    EXPECT_EQ(plat_load_picture(nullptr), nullptr);
}

// Rows a cut file does not hold come out black, not as whatever the memory held before.
TEST_F(DrawTest, CutPictureShowsBlackWhereDataIsMissing) {
    const struct {
        const char* what;
        int bits;
    } cases[] = {{"24-bit", 24}, {"8-bit", 8}, {"1-bit", 1}};
    for (const auto& c : cases) {
        std::string bmp = make_bmp(40, 40, std::vector<uint32_t>(40 * 40, 0xFFFFFF));
        if (c.bits != 24) {  // same picture with a palette of black and white, all pixels white (index 1)
            int row_bytes = ((40 * c.bits + 31) / 32) * 4;
            std::string header = bmp.substr(0, 54);
            header[28] = (char)c.bits;
            header[10] = (char)(54 + 8);
            std::string palette("\0\0\0\0\xFF\xFF\xFF\0", 8);
            std::string row(row_bytes, '\0');
            for (int x = 0; x < 40; ++x) {
                if (c.bits == 8) row[x] = 1;
                if (c.bits == 1) row[x / 8] = (char)(row[x / 8] | 0x80 >> (x % 8));
            }
            bmp = header + palette;
            for (int y = 0; y < 40; ++y) bmp += row;
            bmp[46] = 2;  // two colours used
        }
        size_t data_start = c.bits == 24 ? 54 : 62;
        std::string cut =
            bmp.substr(0, data_start + (bmp.size() - data_start) / 2);  // the top half is missing
        mallopt(M_PERTURB, 0x5A);                                       // fresh memory full of a pattern
        PlatPicture* picture = load("cut.bmp", cut);
        mallopt(M_PERTURB, 0);
        ASSERT_NE(picture, nullptr) << c.what;
        PlatSurface* s = surface(40, 40);
        plat_stretch_picture(s, 0, 0, 40, 40, picture, 0, 0, 40, 40);
        EXPECT_EQ(headless_pixel(s, 5, 39), 0xFFFFFFu) << c.what;  // bottom rows come first in the file
        EXPECT_EQ(headless_pixel(s, 5, 0), 0u) << c.what;
    }
}

TEST_F(DrawTest, TopDownPictureKeepsItsRowOrder) {
    std::string bmp = make_bmp(1, 2, {0x0000FF, 0xFF0000});  // red above blue, stored bottom-up
    std::swap_ranges(bmp.begin() + 54, bmp.begin() + 58, bmp.begin() + 58);
    for (int i = 22; i < 26; ++i) bmp[i] = (char)0xFF;
    bmp[22] = (char)0xFE;  // height -2: the same rows, stored top-down
    PlatPicture* picture = load("top_down.bmp", bmp);
    ASSERT_NE(picture, nullptr);
    PlatSurface* s = surface(1, 2);
    plat_stretch_picture(s, 0, 0, 1, 2, picture, 0, 0, 1, 2);
    EXPECT_EQ(headless_pixel(s, 0, 0), 0x0000FFu);
    EXPECT_EQ(headless_pixel(s, 0, 1), 0xFF0000u);
}

TEST_F(DrawTest, PictureNameInShiftJisIsFound) {
    write_file(folder / "奥行き.bmp", make_bmp(2, 1, {0x0000FF, 0x00FF00}));
    std::string core = with_backslashes(folder.path.string()) + "\\\x89\x9C\x8D\x73\x82\xAB.bmp";
    PlatPicture* picture = plat_load_picture(core.c_str());
    ASSERT_NE(picture, nullptr);
    pictures.push_back(picture);
    PlatSurface* s = surface(2, 1);
    plat_stretch_picture(s, 0, 0, 2, 1, picture, 0, 0, 2, 1);
    EXPECT_EQ(headless_pixel(s, 0, 0), 0x0000FFu);  // red stays red: no channel swap
    EXPECT_EQ(headless_pixel(s, 1, 0), 0x00FF00u);
}

// The bytes of an 8-bit bitmap file with a palette of 256 colours; index_at(x, y) picks each pixel's.
std::string palette_bmp(int width, int height, const std::function<int(int, int)>& index_at) {
    std::string file = bmp_file(width, height, [](int, int) { return 0u; }).substr(0, 54);
    file[10] = char((54 + 1024) & 0xFF), file[11] = char((54 + 1024) >> 8);  // where the pixels start
    file[28] = 8, file[46] = 0, file[47] = 1;                                // 8 bits, 256 colours
    for (int i = 0; i < 256; ++i) file += {char(i), char(255 - i), char(i * 37), '\0'};
    const int row_bytes = (width + 3) & ~3;
    for (int y = height - 1; y >= 0; --y) {
        std::string row(size_t(row_bytes), '\0');
        for (int x = 0; x < width; ++x) row[size_t(x)] = char(index_at(x, y));
        file += row;
    }
    return file;
}

// A picture keeps only the pixels its last stretch showed, so a picture larger than the window costs
// the window's size; whatever is stretched later (another size, another part) shows what the whole
// picture shows, on a surface with pixels, one that has none yet and a copy from one that has none.
TEST_F(DrawTest, StretchedPictureKeepsWhatItShowsAndShowsWhatTheWholeOneDoes) {
    constexpr int W = 61, H = 47;  // no destination below divides these evenly
    const struct {
        const char* what;
        std::string bytes;
    } files[] = {
        {"24-bit", bmp_file(W, H, [](int x, int y) { return uint32_t(0x400000 | (y + 1) << 8 | (x + 1)); })},
        {"8-bit palette", palette_bmp(W, H, [](int x, int y) { return (x * 7 + y * 13) % 256; })},
    };
    const struct {
        const char* what;
        int width, height, source_x, source_y, source_width, source_height;
        int64_t held;  // pixels the picture keeps after
    } stretches[] = {
        {"a window larger than the picture, first", 100, 90, 0, 0, W, H, W * H},
        {"fewer columns", 23, 60, 0, 0, W, H, 23 * H},
        {"fewer rows", 80, 19, 0, 0, W, H, W * 19},
        {"fewer of both", 23, 19, 0, 0, W, H, 23 * 19},
        {"the same again", 23, 19, 0, 0, W, H, 23 * 19},
        {"a larger window", 30, 25, 0, 0, W, H, 30 * 25},
        {"a smaller window", 15, 10, 0, 0, W, H, 15 * 10},
        {"a window larger than the picture", 100, 90, 0, 0, W, H, W * H},  // a small picture never grows
        {"shrunk again", 15, 10, 0, 0, W, H, 15 * 10},
        {"a part shrunk", 17, 13, 5, 7, 40, 30, 17 * 13},
        {"a part enlarged", 50, 40, 5, 7, 40, 30, 40 * 30},
        {"a part reaching past the picture", 30, 20, 40, 30, 40, 30, W * H},
        {"one pixel", 1, 1, 0, 0, W, H, 1},
    };
    for (const auto& f : files) {
        PlatPicture* picture = load("kept.bmp", f.bytes);
        ASSERT_NE(picture, nullptr) << f.what;
        for (const auto& c : stretches) {
            const std::string what = std::string(f.what) + ", " + c.what;
            const std::vector<uint32_t> expected = stretched_afresh(
                "kept.bmp", c.width, c.height, c.source_x, c.source_y, c.source_width, c.source_height);
            PlatSurface* pending = surface(c.width, c.height);  // no pixels yet: the picture stands for them
            plat_stretch_picture(pending, 0, 0, c.width, c.height, picture, c.source_x, c.source_y,
                                 c.source_width, c.source_height);
            PlatSurface* copy = surface(c.width, c.height);
            headless_pixel(copy, 0, 0);
            plat_blit(copy, 0, 0, c.width, c.height, pending, 0, 0, ROP_SRCCOPY);
            PlatSurface* drawn = surface(c.width, c.height);
            headless_pixel(drawn, 0, 0);
            plat_stretch_picture(drawn, 0, 0, c.width, c.height, picture, c.source_x, c.source_y,
                                 c.source_width, c.source_height);
            EXPECT_EQ(pixels_of(copy, c.width, c.height), expected) << what << ", copied";
            EXPECT_EQ(pixels_of(pending, c.width, c.height), expected) << what << ", put off";
            EXPECT_EQ(pixels_of(drawn, c.width, c.height), expected) << what << ", drawn";
            EXPECT_EQ(linux_picture_held_pixels(picture), c.held) << what;
            int width = 0, height = 0;
            plat_picture_size(picture, &width, &height);
            EXPECT_TRUE(width == W && height == H) << what << ": the file's size, whatever is kept";
        }
    }
}

// A picture of few colours is kept as indices into its colours, one byte a pixel, one and a half or
// two: every pixel still shows its own colour, on either side of 256, 4096 and 65536 colours, twice
// enlarged, drawn, put off and copied.
TEST_F(DrawTest, PictureShowsItsExactColoursHoweverFewItHas) {
    // 256 colours, each telling where in a 16 x 16 block it lies.
    auto block = [](int x, int y) { return uint32_t(0x804020 ^ (x % 16) << 16 ^ (y % 16) << 4); };
    auto distinct = [](int x, int y) { return uint32_t(y << 12 | x); };  // a colour for every pixel
    // n colours in turn along the rows of a picture `width` wide.
    auto in_turn = [](int n, int width) {
        return [=](int x, int y) { return uint32_t(0x100000 + (y * width + x) % n); };
    };
    // The same with a 257th or a 65537th colour in the last pixel alone.
    const struct {
        const char* what;
        int width, height;
        std::function<uint32_t(int, int)> at;
    } cases[] = {
        {"one colour", 61, 47, [](int, int) { return 0x123456u; }},
        {"two colours in runs", 61, 47, [](int x, int) { return x < 30 ? 0x0000FFu : 0xFF0000u; }},
        {"256 colours", 61, 47, block},
        {"257 colours", 61, 47, [&](int x, int y) { return x == 60 && y == 46 ? 0xFFFFFFu : block(x, y); }},
        {"4096 colours, an odd width", 63, 66, in_turn(4096, 63)},
        {"4097 colours", 63, 66, in_turn(4097, 63)},
        {"65536 colours", 256, 256, distinct},
        {"65537 colours", 257, 256,
         [&](int x, int y) { return x < 256    ? distinct(x, y)
                                    : y == 255 ? 0xFFFFFFu
                                               : distinct(0, y); }},
    };
    for (const auto& c : cases) {
        const int width = 2 * c.width, height = 2 * c.height;
        PlatPicture* picture = load("few.bmp", bmp_file(c.width, c.height, c.at));
        ASSERT_NE(picture, nullptr) << c.what;
        PlatSurface* pending = surface(width, height);
        plat_stretch_picture(pending, 0, 0, width, height, picture, 0, 0, c.width, c.height);
        PlatSurface* copy = surface(width, height);
        headless_pixel(copy, 0, 0);
        plat_blit(copy, 0, 0, width, height, pending, 0, 0, ROP_SRCCOPY);
        // Three columns from an odd picture column on, as a cross's erase copies a strip.
        PlatSurface* strip = surface(width, height);
        headless_pixel(strip, 0, 0);
        plat_blit(strip, 7, 0, 3, height, pending, 7, 0, ROP_SRCCOPY);
        PlatSurface* drawn = surface(width, height);
        headless_pixel(drawn, 0, 0);
        plat_stretch_picture(drawn, 0, 0, width, height, picture, 0, 0, c.width, c.height);
        std::vector<uint32_t> expected;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) expected.push_back(c.at(x / 2, y / 2));
        EXPECT_EQ(pixels_of(copy, width, height), expected) << c.what << ", copied";
        EXPECT_EQ(pixels_of(pending, width, height), expected) << c.what << ", put off";
        EXPECT_EQ(pixels_of(drawn, width, height), expected) << c.what << ", drawn";
        std::vector<uint32_t> strip_pixels, strip_expected;
        for (int y = 0; y < height; ++y)
            for (int x = 7; x < 10; ++x)
                strip_pixels.push_back(headless_pixel(strip, x, y)),
                    strip_expected.push_back(c.at(x / 2, y / 2));
        EXPECT_EQ(strip_pixels, strip_expected) << c.what << ", a strip";
    }
}

// A picture whose file has gone or changed since it was loaded shows the picture it loaded: exactly
// at the size it keeps, and at any other the nearest kept pixel before each one shown.
TEST_F(DrawTest, PictureWithoutItsFileShowsWhatItKept) {
    constexpr int W = 61, H = 47, KEPT_W = 23, KEPT_H = 19, NEW_W = 30, NEW_H = 25;
    // Each pixel's colour tells where in the picture it comes from.
    auto at = [](int x, int y) { return uint32_t(0x400000 | (y + 1) << 8 | (x + 1)); };
    const std::string bytes = bmp_file(W, H, at);
    const struct {
        const char* what;
        std::function<void(const std::string&)> change;
    } cases[] = {
        {"removed", [](const std::string& path) { std::filesystem::remove(path); }},
        {"replaced by another picture of its size",
         [](const std::string& path) {
             write_file(path + ".new",
                        bmp_file(W, H, [](int x, int y) { return uint32_t(0x800000 | y << 8 | x); }));
             std::filesystem::rename(path + ".new", path);
         }},
        {"replaced by text", [](const std::string& path) { write_file(path, "not a picture any more"); }},
    };
    for (const auto& c : cases) {
        PlatPicture* picture = load("gone.bmp", bytes);
        ASSERT_NE(picture, nullptr) << c.what;
        const std::vector<uint32_t> kept = stretched_afresh("gone.bmp", KEPT_W, KEPT_H, 0, 0, W, H);
        const std::vector<uint32_t> exact = stretched_afresh("gone.bmp", NEW_W, NEW_H, 0, 0, W, H);
        plat_stretch_picture(surface(KEPT_W, KEPT_H), 0, 0, KEPT_W, KEPT_H, picture, 0, 0, W, H);
        c.change(folder / "gone.bmp");

        PlatSurface* pending = surface(NEW_W, NEW_H);
        plat_stretch_picture(pending, 0, 0, NEW_W, NEW_H, picture, 0, 0, W, H);
        PlatSurface* drawn = surface(NEW_W, NEW_H);
        headless_pixel(drawn, 0, 0);
        plat_stretch_picture(drawn, 0, 0, NEW_W, NEW_H, picture, 0, 0, W, H);
        const std::vector<uint32_t> shown = pixels_of(drawn, NEW_W, NEW_H);
        EXPECT_EQ(pixels_of(pending, NEW_W, NEW_H), shown) << c.what;
        const std::set<uint32_t> kept_set(kept.begin(), kept.end());
        // Kept pixels lie at most ceil(61 / 23) = 3 columns and ceil(47 / 19) = 3 rows apart.
        for (size_t i = 0; i < shown.size(); ++i) {
            const int dx = int(exact[i] & 0xFF) - int(shown[i] & 0xFF),
                      dy = int(exact[i] >> 8 & 0xFF) - int(shown[i] >> 8 & 0xFF);
            EXPECT_TRUE(kept_set.count(shown[i]) && dx >= 0 && dx < 3 && dy >= 0 && dy < 3)
                << c.what << ": pixel " << i << " shows " << std::hex << shown[i] << " for " << exact[i];
        }
        EXPECT_EQ(linux_picture_held_pixels(picture), KEPT_W * KEPT_H) << c.what;

        PlatSurface* again = surface(KEPT_W, KEPT_H);
        plat_stretch_picture(again, 0, 0, KEPT_W, KEPT_H, picture, 0, 0, W, H);
        EXPECT_EQ(pixels_of(again, KEPT_W, KEPT_H), kept) << c.what << ": the size it was kept for";
    }
}

// Every character takes exactly its cells: one byte width per byte, filled with the back colour, the
// glyph squeezed inside, nothing outside.
TEST_F(DrawTest, TextKeepsToItsCells) {
    const Colour outside = make_colour(200, 0, 0), back = make_colour(0, 0, 255),
                 ink = make_colour(255, 255, 255);
    const struct {
        const char* what;
        std::string text;
        int byte_width, cell_height, cells_width;
    } cases[] = {
        {"double-byte", "\x82\xA0", 10, 20, 20},                 // あ
        {"wide glyph squeezed", "\x81\x9B\x81\x9B", 4, 24, 16},  // ○○
        {"single bytes", "AB", 7, 14, 14},
        {"mixed", "A\x8E\x9A", 9, 18, 27},  // A字
        {"lone lead byte at the end", "A\x82", 6, 12, 12},
        {"unassigned code", "\x85\x40", 6, 12, 12},
        {"space and control", " \t", 6, 12, 12},
        // Runs of 255 columns and more are kept in more bytes: a bar and a dense kanji in large cells.
        {"a bar 600 wide", "\x88\xEA", 300, 600, 600},          // 一
        {"a dense kanji 600 wide", "\x9F\x54", 300, 600, 600},  // 鬱
    };
    for (const auto& c : cases) {
        const int width = c.cells_width + 60, height = c.cell_height + 20;
        PlatSurface* s = surface(width, height);
        plat_fill_rect(s, 0, 0, width, height, outside);
        plat_text_out(s, 5, 3, c.text.data(), (int)c.text.size(), c.cell_height, c.byte_width, ink, back);
        int ink_pixels = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                bool in_cells = x >= 5 && x < 5 + c.cells_width && y >= 3 && y < 3 + c.cell_height;
                Colour pixel = headless_pixel(s, x, y);
                if (in_cells) {
                    EXPECT_TRUE(pixel == back || pixel == ink) << c.what << " at " << x << "," << y;
                } else {
                    EXPECT_EQ(pixel, outside) << c.what << " at " << x << "," << y;
                }
                ink_pixels += pixel == ink;
            }
        bool visible = c.what[0] != 'l' && c.what[0] != 'u' && c.what[0] != 's';
        if (visible) {
            EXPECT_GT(ink_pixels, c.cell_height) << c.what;
        }
        if (c.what[0] == 's' && c.what[1] == 'p') {
            EXPECT_EQ(ink_pixels, 0) << c.what;
        }
    }
}

TEST_F(DrawTest, DrawingOnNothingIsHarmless) {
    PlatSurface* empty = surface(0, 0);
    PlatSurface* absurd = surface(100000, 100000);
    int points[] = {0, 0, 5, 5};
    for (PlatSurface* s : {empty, absurd, (PlatSurface*)nullptr}) {
        plat_fill_rect(s, 0, 0, 5, 5, 1);
        plat_set_pixel(s, 0, 0, 1);
        plat_ellipse(s, 0, 0, 5, 5, 1);
        plat_polyline(s, points, 2, 1, 3);
        plat_blit(s, 0, 0, 5, 5, s, 0, 0, ROP_SRCCOPY);
        plat_text_out(s, 0, 0, "ab", 2, 10, 5, 1, 2);
        plat_stretch_picture(s, 0, 0, 5, 5, nullptr, 0, 0, 1, 1);
        EXPECT_EQ(headless_pixel(s, 0, 0), 0xFFFFFFFFu);
    }
    plat_delete_surface(nullptr);
    plat_delete_picture(nullptr);
}

}  // namespace
