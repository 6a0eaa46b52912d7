// The moving points, the spiral, fitted text, clearing the window and the background picture, read
// back from the pixels.
#include <cmath>
#include <filesystem>
#include <map>

#include "app/random.h"
#include "platform/linux/linux_draw.h"
#include "test_engine_support.h"

namespace {

using Drawing = EngineFixture;

const Colour BLACK = make_colour(0, 0, 0);
const Colour YELLOW = make_colour(255, 255, 0);
const Colour GREEN = make_colour(0, 255, 0);

// Each of the two steps checks the whole window, not just the points, so any stray pixel the star
// field touches would be counted as wrong.
TEST_F(Drawing, OneStepOfThePointsLightsExactlyTheNewPlaces) {
    start_with("mozi=5\n");
    for (int step = 0; step < 2; ++step) {
        Snapshot before = snapshot_window();
        Point old_places[STAR_COUNT];
        std::copy(std::begin(app.star_points), std::end(app.star_points), old_places);
        // The state is saved before drawing so the replay below draws exactly the same numbers the
        // star field used.
        uint32_t seed = random_state();
        draw_star_field();
        // Where each point goes, from the same draws; then what each touched pixel must show, in order:
        // a later point's erase may blacken what an earlier one has just lit.
        seed_random(seed);
        // A std::map keeps only the last value written for a pixel. That lets it follow the
        // drawing order without tracking earlier writes.
        std::map<std::pair<int, int>, Colour> expected;
        for (int i = 0; i < STAR_COUNT; ++i) {
            expected[{old_places[i].x, old_places[i].y}] = BLACK;
            // Each point takes its x before its y. Swapping the two draws here would make every
            // assertion on the new places fail.
            int x = next_random() % app.client_width;
            int y = next_random() % app.client_height;
            ASSERT_EQ(app.star_points[i].x, x) << "point " << i;
            ASSERT_EQ(app.star_points[i].y, y) << "point " << i;
            expected[{x, y}] = YELLOW;
        }
        Snapshot after = snapshot_window();
        // wrong counts pixels that differ from what is expected; pixels no point touched must
        // still equal the snapshot taken before the step. yellow counts pixels that are lit where
        // lighting was expected.
        int wrong = 0, yellow = 0;
        for (int y = 0; y < after.height; ++y)
            for (int x = 0; x < after.width; ++x) {
                auto touched = expected.find({x, y});
                Colour want = touched == expected.end() ? before.at(x, y) : touched->second;
                wrong += after.at(x, y) != want;
                yellow += after.at(x, y) == YELLOW && want == YELLOW;
            }
        EXPECT_EQ(wrong, 0) << "step " << step;
        // The bound is 90 percent, not STAR_COUNT, because points that share a pixel, or are
        // blackened by a later erase, give fewer lit pixels than there are points.
        EXPECT_GT(yellow, STAR_COUNT * 9 / 10) << "step " << step;
        if (step == 0) {
            // Every old place is (0, 0) here, so the key is already in the map. It is black unless
            // a new point landed on (0, 0), in which case it is yellow.
            EXPECT_EQ(after.at(0, 0), (expected[{0, 0}])) << "every point started at (0, 0)";
        }
    }
}

TEST_F(Drawing, SpiralStartsBelowOrAboveTheCentreByItsWinding) {
    struct Case {
        int variant;
        int green_dy;  // a quarter turn from the centre lies at R/4 below (+) or above (-)
    } cases[] = {{1, +1}, {2, -1}, {3, +1}, {4, -1}};
    for (const Case& c : cases) {
        start_with("mozi=5\n");
        app.spiral_state = c.variant;
        draw_spiral();
        int cx = app.client_width / 2, cy = app.client_height / 2;
        // This is R/4 with R = ((w/2 + w)/10)/2. For w = 1000: 1500/10 = 150, 150/2 = 75, and 75/4
        // = 18 pixels from the centre.
        int quarter = ((app.client_width / 2 + app.client_width) / 10) / 2 / 4;
        Snapshot window = snapshot_window();
        EXPECT_EQ(window.at(cx, cy + c.green_dy * quarter), GREEN) << "variant " << c.variant;
        EXPECT_EQ(window.at(cx, cy - c.green_dy * quarter), BLACK) << "variant " << c.variant;
        int other = 0;
        // Any pixel that is neither green nor black means the frame left background showing or
        // drew in some other colour.
        for (uint32_t pixel : window.pixels) other += pixel != GREEN && pixel != BLACK;
        EXPECT_EQ(other, 0) << "the frame covers the whole client area, background included";
        // After draw_spiral returns, exactly one surface is still live.
        EXPECT_EQ(headless_live_surfaces(), 1) << "the frame's surface is gone again";
    }
}

TEST_F(Drawing, SpiralTurnsSpacingFollowTheClientWidth) {
    struct Case {
        int width, spacing;
    } cases[] = {{1000, 75}, {1024, 76}, {800, 60}};
    for (const Case& c : cases) {
        // This is set before start_with, so the run starts with the work area under test.
        headless.work_area_width = c.width;
        start_with("mozi=5\n");
        app.spiral_state = 1;
        draw_spiral();
        // With no turn yet, each winding crosses the line to the right of the centre at a multiple of R.
        int cx = app.client_width / 2, cy = app.client_height / 2;
        // The fourth crossing to the right is checked, so an error in the spacing is multiplied by
        // four.
        int x = cx + 4 * c.spacing;
        EXPECT_EQ(headless_window_pixel(x, cy), GREEN) << "width " << c.width;
        // The pixels 4 to each side are black. This pins the line's position to within a few
        // pixels and shows it is narrower than 4 pixels to either side.
        EXPECT_EQ(headless_window_pixel(x - 4, cy), BLACK) << "width " << c.width;
        EXPECT_EQ(headless_window_pixel(x + 4, cy), BLACK) << "width " << c.width;
    }
}

TEST_F(Drawing, SpiralAngleAfterFortyFramesIsAboutOneTurn) {
    struct Case {
        int variant;
        float angle;
    } cases[] = {{1, 6.28313f}, {2, 6.28313f}, {3, -6.28313f}, {4, -6.28313f}};
    for (const Case& c : cases) {
        start_with("mozi=5\n");
        app.spiral_state = c.variant;
        for (int frame = 0; frame < 40; ++frame) draw_spiral();
        EXPECT_NEAR(app.spiral_angle, c.angle, 5e-6) << "variant " << c.variant;
    }
}

TEST_F(Drawing, FittedTextGivesEachByteTheSameShareOfTheBox) {
    start_with("mozi=5\n");
    struct Case {
        std::string text;
        uint32_t box_width;
        // The byte width is box_width divided by the text's byte count. For example, 24/2 = 12,
        // 120/10 = 12 for five double-byte characters, 120/12 = 10, and 100/3 = 33 after
        // truncation.
        int byte_width;
    } cases[] = {
        {"AB", 24, 12},
        {cp932("ミラボ練習"), 120, 12},
        {"0123456789ab", 120, 10},
        {cp932("あ") + "x", 100, 33},
    };
    PlatSurface* window = plat_get_window_surface(app.main_window);
    for (const Case& c : cases) {
        PlatSurface* surface = plat_create_surface(window, 200, 30);
        // A return value of 1 means text was drawn; the empty text below returns 0.
        EXPECT_EQ(draw_fitted_text(surface, 0, 0, c.box_width, 30, c.text.c_str(), YELLOW, BLACK), 1);
        Snapshot drawn = snapshot_surface(surface, 200, 30);
        plat_delete_surface(surface);
        Snapshot expected = render_glyphs(c.text, 200, 30, c.byte_width);
        // Rendering one pixel narrower must give different glyphs. Otherwise matching shapes would
        // not prove that the byte width was used.
        Snapshot narrower = render_glyphs(c.text, 200, 30, c.byte_width - 1);
        ASSERT_NE(expected.pixels, narrower.pixels) << "the width shows in the glyphs";
        int wrong = 0;
        for (size_t i = 0; i < drawn.pixels.size(); ++i)
            wrong += (drawn.pixels[i] == YELLOW) != (expected.pixels[i] == 0xFFFFFF);
        EXPECT_EQ(wrong, 0) << c.text.size() << " bytes in " << c.box_width;
    }
    PlatSurface* surface = plat_create_surface(window, 20, 20);
    // The surface is filled yellow first, so any drawing by the empty call would show as a change
    // at (5, 5).
    plat_fill_rect(surface, 0, 0, 20, 20, YELLOW);
    EXPECT_EQ(draw_fitted_text(surface, 0, 0, 100, 20, "", BLACK, BLACK), 0);
    EXPECT_EQ(headless_pixel(surface, 5, 5), YELLOW) << "an empty text draws nothing";
    plat_delete_surface(surface);
    // This releases the window surface obtained before the loop.
    plat_release_window_surface(app.main_window, window);
}

TEST_F(Drawing, ClearingTheWindowLeavesTheBackBufferForTheNextRepaint) {
    start_with("mozi=5\n");
    Snapshot back = snapshot_back_buffer();
    // The window turns black while the back buffer keeps its contents. A paint message then copies
    // the back buffer to the window again.
    clear_window_black();
    Snapshot window = snapshot_window();
    for (uint32_t pixel : window.pixels) ASSERT_EQ(pixel, BLACK);
    EXPECT_EQ(snapshot_back_buffer().pixels, back.pixels);
    headless_send(MSG_PAINT, 0, 0);
    EXPECT_EQ(snapshot_window().pixels, back.pixels);
}

TEST_F(Drawing, PictureFillsTheClientAreaStretchedInBothDirections) {
    const Colour cells[2][3] = {
        {make_colour(200, 30, 30), make_colour(30, 200, 30), make_colour(30, 30, 200)},
        {make_colour(200, 200, 30), make_colour(30, 200, 200), make_colour(200, 30, 200)}};
    std::string path = files / "small.bmp";
    // The 3 by 2 picture has six distinct colours, so each cell can be told apart after
    // stretching.
    write_bmp(path, 3, 2, [&](int x, int y) { return cells[y][x]; });
    start_with("mozi=5\n");
    plat_delete_picture(app.background_bitmap);
    app.background_bitmap = plat_load_picture(path.c_str());
    ASSERT_NE(app.background_bitmap, nullptr);
    paint_background();
    EXPECT_EQ(app.background_width, 3);
    EXPECT_EQ(app.background_height, 2);
    Snapshot back = snapshot_back_buffer();
    int w = app.client_width, h = app.client_height, wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Nearest pixel: a pixel on a cell border may take either neighbour.
            int cx = x * 3 / w, cy = y * 2 / h;
            // These are the cells of the next and previous pixels, clamped to the grid. With w =
            // 600, x = 199 gives cell 0 itself and cell 1 for x + 1, so either colour is accepted
            // there.
            int cx2 = std::min(2, (x + 1) * 3 / w), cy2 = std::min(1, (y + 1) * 2 / h);
            int cx0 = std::max(0, (x - 1) * 3 / w), cy0 = std::max(0, (y - 1) * 2 / h);
            uint32_t pixel = back.at(x, y);
            bool fits = false;
            for (int gy : {cy0, cy, cy2})
                for (int gx : {cx0, cx, cx2}) fits |= pixel == cells[gy][gx];
            wrong += !fits;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(back.at(0, 0), cells[0][0]);
    EXPECT_EQ(back.at(w - 1, h - 1), cells[1][2]);
    // (w/2, h/4) lies in the middle column of the top row, and (w/6, 3h/4) lies in the left column
    // of the bottom row. Both are far from any border.
    EXPECT_EQ(back.at(w / 2, h / 4), cells[0][1]);
    EXPECT_EQ(back.at(w / 6, 3 * h / 4), cells[1][0]);
    EXPECT_EQ(snapshot_window().pixels, back.pixels) << "the back buffer is shown on the window";
}

// A picture larger than the client area keeps only what the back buffer shows of it (the same pixels
// as the whole picture gives), and paints them again after its file has gone.
TEST_F(Drawing, LargePictureKeepsTheClientAreaAndRepaintsWithoutItsFile) {
    start_with("mozi=5\n");
    const int width = app.client_width, height = app.client_height;
    // The picture is larger in both directions, so it is scaled down rather than up.
    const int picture_width = width + 7, picture_height = height + 5;
    std::string path = files / "large.bmp";
    write_bmp(path, picture_width, picture_height, patterned);
    PlatPicture* whole = plat_load_picture(path.c_str());
    ASSERT_NE(whole, nullptr);
    // A reference surface is built by stretching the whole picture to the client size. Its pixels
    // are what the painted background must match.
    PlatSurface* reference = plat_create_surface(nullptr, width, height);
    plat_stretch_picture(reference, 0, 0, width, height, whole, 0, 0, picture_width, picture_height);
    const Snapshot expected = snapshot_surface(reference, width, height);
    plat_delete_surface(reference);
    plat_delete_picture(whole);

    plat_delete_picture(app.background_bitmap);
    app.background_bitmap = plat_load_picture(path.c_str());
    ASSERT_NE(app.background_bitmap, nullptr);
    paint_background();
    EXPECT_EQ(app.background_width, picture_width);
    EXPECT_EQ(app.background_height, picture_height);
    // After paint_background, the loaded picture holds only a client-sized block of pixels. The
    // product is widened to int64_t before multiplying.
    EXPECT_EQ(linux_picture_held_pixels(app.background_bitmap), int64_t(width) * height);
    EXPECT_EQ(snapshot_back_buffer().pixels, expected.pixels);
    EXPECT_EQ(snapshot_window().pixels, expected.pixels);

    // The file is deleted and the window blackened, so the second paint can only use the pixels
    // the picture already holds.
    std::filesystem::remove(path);
    clear_window_black();
    paint_background();
    EXPECT_EQ(snapshot_back_buffer().pixels, expected.pixels) << "painted again without the file";
    EXPECT_EQ(snapshot_window().pixels, expected.pixels) << "painted again without the file";
}

TEST_F(Drawing, PictureThatDoesNotLoadLeavesTheBackBufferAsItWas) {
    struct Case {
        const char* name;
        std::string bytes;  // empty: no file at all
    } cases[] = {
        {"missing.bmp", ""},
        {"text.bmp", "this is not a picture\r\n"},
        {"truncated.bmp", std::string("BM\x36\x00\x00\x00", 6)},
    };
    for (const Case& c : cases) {
        start_with("mozi=5\n");
        std::string path = files / c.name;
        // The missing case writes no file, so the path does not exist.
        if (!c.bytes.empty()) write_file(path, c.bytes);
        Snapshot back = snapshot_back_buffer();
        Snapshot window = snapshot_window();
        // The old picture is deleted before loading, so after a failed load app.background_bitmap
        // is null. paint_background must then leave both the back buffer and the window unchanged.
        plat_delete_picture(app.background_bitmap);
        app.background_bitmap = plat_load_picture(path.c_str());
        EXPECT_EQ(app.background_bitmap, nullptr) << c.name;
        paint_background();
        EXPECT_EQ(snapshot_back_buffer().pixels, back.pixels) << c.name;
        EXPECT_EQ(snapshot_window().pixels, window.pixels) << c.name;
    }
}

}  // namespace
