// Items of the item exercise: placement, the random draws in their order, text composed over the
// background, erasing, and the cases of empty, overlong and unknown content.
#include <algorithm>

#include "app/random.h"
#include "content/content.h"
#include "test_engine_support.h"

namespace {

using Items = EngineFixture;

// Tests that set iro=6 expect this colour at the item's centre and on the cross.
const Colour PURPLE = make_colour(255, 0, 255);
const std::string SPACES = "\x81\x40\x81\x40";  // the two full-width spaces after a note or segment

// Puts one segment into the sentence store, as the generator and splitter leave it.
void set_single_segment(const std::string& segment) {
    // Clearing the whole buffer first leaves a NUL after the copied bytes, so the segment ends
    // where it was given. An empty segment leaves an empty sentence.
    std::fill(std::begin(app.sentence), std::end(app.sentence), '\0');
    std::copy(segment.begin(), segment.end(), app.sentence);
    // There is one segment, starting at offset 0, and it is the current one.
    app.segments[0] = 0;
    app.segment_count = 1;
    app.segment_index = 0;
}

// A note is a word-list line starting with '{'. The multi-note list in the seed test uses the same
// form, with CR LF between the lines.
void set_single_note(const std::string& note) { parse_word_list(("{" + note).c_str()); }

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// Shows the next item at once, whatever the display time.
void show_next_item_now() {
    // Setting the age past timeend makes the next tick replace the item whatever display time was
    // drawn.
    app.item_age = app.timeend + 1;
    engine_tick();
}

bool same_rect(const ItemRect& a, const ItemRect& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}
// HitRect uses right and bottom edges where ItemRect uses width and height, so each type gets its
// own comparison.
bool same_rect(const HitRect& a, const HitRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(Items, FourPointsAreNeverTheSameTwiceAndTheFirstIsNeverPointZero) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        // Twelve different clock values feed start_with, and the first item drawn from each must
        // not be at point 0.
        headless.time_seconds = seed * 7919;
        start_with("mozi=0\nmode=0\ntimerand=0\ntimeend=1\n");
        headless_run_ticks(1);
        ASSERT_EQ(app.item_count, 1);
        EXPECT_NE(app.point_index, 0) << "seed " << headless.time_seconds;
    }
    // Four hundred further items give about a hundred visits to each point. The bound of 80 allows
    // for chance.
    int last = app.point_index, visits[4] = {};
    for (int i = 0; i < 400; ++i) {
        show_next_item_now();
        ASSERT_NE(app.point_index, last) << "item " << i;
        // previous_point_index holds the point just left, which is the one the next choice must
        // avoid.
        ASSERT_EQ(app.previous_point_index, last);
        last = app.point_index;
        ++visits[last];
    }
    for (int visited : visits) EXPECT_GT(visited, 80) << "each point about a quarter of the time";
    int cx = app.client_width / 2, cy = app.client_height / 2;
    // Each point lies a third of the half-size in from a corner, clockwise from the top left. For
    // an 800 by 600 client: (133, 100), (667, 100), (667, 500), (133, 500).
    Point expected[4] = {{cx / 3, cy / 3},
                         {app.client_width - cx / 3, cy / 3},
                         {app.client_width - cx / 3, app.client_height - cy / 3},
                         {cx / 3, app.client_height - cy / 3}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(app.four_points[i].x, expected[i].x) << "point " << i;
        EXPECT_EQ(app.four_points[i].y, expected[i].y) << "point " << i;
    }
}

TEST_F(Items, EachKindLiesOnItsPointWithItsTarget) {
    struct Case {
        int mozi, s;
        const char* segment;
        int width, height;  // the box; the circle's is around its centre
        int hit_half;       // cross: the target reaches this far from the centre
    } cases[] = {
        {0, 20, "", 40, 40, 0},    {1, 20, "", 40, 40, 0}, {2, 20, "", 160, 40, 0},
        {3, 21, "abc", 63, 42, 0}, {1, 21, "", 42, 42, 0}, {4, 20, "", 0, 0, 3},
    };
    for (const Case& c : cases) {
        start_with("mozi=5\nmode=0\ntimerand=0\ntimeend=1\n");
        app.mozi = c.mozi;
        app.item_size = c.s;
        set_single_segment(c.segment);
        set_single_note(cp932("一期一会"));
        show_next_item_now();
        Point p = app.four_points[app.point_index];
        // For a cross, the item rectangle's corner is the point itself, and the target extends 3
        // pixels each way.
        if (c.mozi == 4) {
            EXPECT_EQ(app.item_rect.left, p.x);
            EXPECT_EQ(app.item_rect.top, p.y);
            EXPECT_TRUE(same_rect(app.hit_rect, HitRect{p.x - 3, p.y - 3, p.x + 3, p.y + 3}));
            continue;
        }
        // Centred with truncated halves.
        ItemRect box{p.x - c.width / 2, p.y - c.height / 2, c.width, c.height};
        EXPECT_TRUE(same_rect(app.item_rect, box))
            << "kind " << c.mozi << " at " << app.item_rect.left << ", " << app.item_rect.top << " size "
            << app.item_rect.width;
        // The target is exactly the box.
        HitRect hit{box.left, box.top, box.left + box.width, box.top + box.height};
        EXPECT_TRUE(same_rect(app.hit_rect, hit)) << "kind " << c.mozi;
    }
}

TEST_F(Items, CircleIsCentredOnItsPointAndNothingElseChanges) {
    start_with("mozi=0\nmode=0\ntimerand=0\ntimeend=1\niro=6\n");
    Snapshot back = snapshot_back_buffer();
    for (int i = 0; i < 3; ++i) {
        show_next_item_now();
        Point p = app.four_points[app.point_index];
        Snapshot window = snapshot_window();
        EXPECT_EQ(window.at(p.x, p.y), PURPLE);
        // This finds the bounding box of every pixel that differs from the background.
        int left = window.width, right = -1, top = window.height, bottom = -1;
        for (int y = 0; y < window.height; ++y)
            for (int x = 0; x < window.width; ++x)
                if (window.at(x, y) != back.at(x, y)) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        int s = app.item_size;
        // The change must stay inside the 2s square from p - s to p + s - 1, and its middle must
        // lie within a pixel of p.
        EXPECT_GE(left, p.x - s);
        EXPECT_LE(right, p.x + s - 1);
        EXPECT_GE(top, p.y - s);
        EXPECT_LE(bottom, p.y + s - 1);
        EXPECT_NEAR((left + right + 1) / 2.0, p.x, 1.0) << "item " << i;
        EXPECT_NEAR((top + bottom + 1) / 2.0, p.y, 1.0) << "item " << i;
        // changed_outside counts pixels that differ from the background outside the item. The
        // previous circle must therefore have been erased.
        EXPECT_EQ(changed_outside(window, back, app.item_rect), 0) << "the previous circle is erased";
    }
}

TEST_F(Items, CrossFillsTwoRowsAndTwoColumnsAndItsEraseRestoresTheBackground) {
    start_with("mozi=4\nmode=1\ntimerand=0\ntimeend=1\niro=6\n");
    Snapshot back = snapshot_back_buffer();
    for (int i = 0; i < 4; ++i) {
        show_next_item_now();
        int x = app.item_rect.left, y = app.item_rect.top;
        EXPECT_TRUE(same_rect(app.hit_rect, HitRect{x - 3, y - 3, x + 3, y + 3}));
        Snapshot window = snapshot_window();
        int wrong = 0;
        for (int py = 0; py < window.height; ++py)
            for (int px = 0; px < window.width; ++px) {
                // The cross is two pixel rows and two pixel columns across the whole window,
                // starting at the item's point. Every other pixel must equal the background, which
                // also proves the previous cross was erased.
                bool on_cross = py == y || py == y + 1 || px == x || px == x + 1;
                wrong += window.at(px, py) != (on_cross ? PURPLE : back.at(px, py));
            }
        EXPECT_EQ(wrong, 0) << "cross " << i << " at " << x << ", " << y;
    }
}

TEST_F(Items, TextIsDrawnInEachColourOverTheBackgroundWithNoBox) {
    start_with("mozi=2\nmode=1\ntimerand=0\ntimeend=1\niroset=0\n");
    const std::string note = cp932("森林浴場");
    set_single_note(note);
    Snapshot back = snapshot_back_buffer();
    int s = app.item_size;
    // The four characters plus the spaces make 12 bytes at s per byte, 12s in all. In the 8s box
    // only the note shows.
    Snapshot glyphs = render_glyphs(note + SPACES, 8 * s, 2 * s, s);
    for (int iro = 0; iro < 8; ++iro) {
        app.iro = iro;
        show_next_item_now();
        Snapshot window = snapshot_window();
        ASSERT_EQ(app.item_rect.width, 8 * s);
        TextItemCheck check = check_text_item(window, back, app.item_rect, glyphs, app.colour_table[iro]);
        // Requiring more than 100 glyph pixels rules out passing because nothing was drawn.
        EXPECT_GT(check.glyph_pixels, 100) << "colour " << iro;
        EXPECT_EQ(check.wrong, 0) << "colour " << iro << ", first at " << check.first_wrong;
        EXPECT_EQ(changed_outside(window, back, app.item_rect), 0)
            << "colour " << iro << ": previous item erased";
    }
    // The surfaces used to compose an item are released once it is shown.
    EXPECT_EQ(headless_live_surfaces(), 1) << "only the back buffer outlives an item";
}

// On wide screens and at the large size the cells are far higher than on a small window; the glyphs
// must stay two-level there too, or their edges come out in colours that are neither.
TEST_F(Items, TextOnWideScreensShowsOnlyTheBackgroundAndTheItemColour) {
    const struct {
        int width, height, mozidai;
    } cases[] = {{1024, 768, 1}, {1024, 768, 2}, {2560, 1440, 1}, {2560, 1440, 2}};
    const std::string note = cp932("鬱蒼繁茂");  // dense strokes
    for (const auto& c : cases) {
        headless.work_area_width = c.width;
        headless.work_area_height = c.height;
        start_with("mozi=2\nmode=1\ntimerand=0\ntimeend=1\niro=1\nmozidai=" + std::to_string(c.mozidai) +
                   "\n");
        set_single_note(note);
        show_next_item_now();
        const ItemRect& box = app.item_rect;
        Colour colour = app.colour_table[1];
        int ink = 0, other = 0;
        for (int y = box.top; y < box.top + box.height; ++y)
            for (int x = box.left; x < box.left + box.width; ++x) {
                uint32_t shown = headless_window_pixel(x, y);
                ink += shown == colour;
                // Each pixel is compared with the back buffer at the same place, not with a
                // snapshot, so the background under the box counts as correct.
                other += shown != colour && shown != headless_pixel(app.back_dc, x, y);
            }
        std::string where = std::to_string(c.width) + " wide, size " + std::to_string(c.mozidai);
        EXPECT_EQ(box.height, 2 * app.item_size) << where;
        // At least an eighth of the box must be ink; thin or missing strokes would fall below
        // that.
        EXPECT_GT(ink, box.width * box.height / 8) << where << ": the glyphs are drawn, and bold";
        EXPECT_EQ(other, 0) << where << ": pixels neither background nor item colour";
    }
}

TEST_F(Items, LongSegmentIsFittedToTheClientWidth) {
    headless.work_area_width = 800;
    headless.work_area_height = 600;
    start_with("mozi=3\nmode=1\ntimerand=0\ntimeend=1\niro=1\n");
    app.item_size = 20;
    const std::string segment = cp932("あいうえおかきくけこさしすせそたちつてとなにぬねの");
    // Twenty-five double-byte characters make 50 bytes.
    ASSERT_EQ(segment.size(), 50u);
    set_single_segment(segment);
    Snapshot back = snapshot_back_buffer();
    show_next_item_now();
    // The box is cut to the client width and starts at the left edge; the height is 2 x 20.
    EXPECT_EQ(app.item_rect.left, 0);
    EXPECT_EQ(app.item_rect.width, 800);
    EXPECT_EQ(app.item_rect.height, 40);
    // Draw width 16 x 54 = 864: 16 pixels a byte; the spaces fall beyond the box.
    Snapshot glyphs = render_glyphs(segment + SPACES, 800, 40, 16);
    Snapshot window = snapshot_window();
    TextItemCheck check = check_text_item(window, back, app.item_rect, glyphs, app.colour_table[1]);
    EXPECT_GT(check.glyph_pixels, 500);
    EXPECT_EQ(check.wrong, 0) << "first at " << check.first_wrong;
    bool last_character_shown = false;
    for (int y = 0; y < 40; ++y)
        for (int x = 768; x < 800; ++x) last_character_shown |= glyphs.at(x, y) == 0xFFFFFF;
    EXPECT_TRUE(last_character_shown) << "the 25th character fills the last 32 pixels";
}

TEST_F(Items, OverlongTextIsCutAtACharacterBoundary) {
    struct Case {
        std::string segment;
        int shown_bytes;
    } cases[] = {
        {"ab" + repeated(cp932("あ"), 70), 122},  // byte 123 would be the first half of a character
        {"a" + repeated(cp932("あ"), 70), 123},
        {std::string(123, 'x'), 123},
        {std::string(200, 'x'), 123},
    };
    for (const Case& c : cases) {
        start_with("mozi=3\nmode=1\ntimerand=0\ntimeend=1\niro=3\n");
        // At s = 8, the box width 8 x shown bytes gives the cut length directly.
        app.item_size = 8;
        set_single_segment(c.segment);
        Snapshot back = snapshot_back_buffer();
        show_next_item_now();
        ASSERT_EQ(app.item_rect.width, 8 * c.shown_bytes) << c.segment.size() << " bytes";
        std::string shown = c.segment.substr(0, c.shown_bytes) + SPACES;
        Snapshot glyphs = render_glyphs(shown, app.item_rect.width, 16, 8);
        TextItemCheck check =
            check_text_item(snapshot_window(), back, app.item_rect, glyphs, app.colour_table[3]);
        EXPECT_EQ(check.wrong, 0) << c.segment.size() << " bytes, first at " << check.first_wrong;
    }
    // A note longer than the buffer still shows, cut, in its 8s box.
    start_with("mozi=2\nmode=1\ntimerand=0\ntimeend=1\n");
    // The note's box stays 8s wide however long the note is, and the item is still counted.
    set_single_note(std::string(250, 'y'));
    int count = app.item_count;
    show_next_item_now();
    EXPECT_EQ(app.item_count, count + 1);
    EXPECT_EQ(app.item_rect.width, 8 * app.item_size);
}

TEST_F(Items, EmptyContentErasesCountsAndSoundsButShowsNothing) {
    struct Case {
        int mozi;
        const char* content;
    } cases[] = {{3, "empty segment"}, {2, "empty word list"}};
    for (const Case& c : cases) {
        start_with("mozi=0\nmode=1\ntimerand=0\ntimeend=1\niro=7\noto=1\n");
        Snapshot back = snapshot_back_buffer();
        show_next_item_now();  // a circle to be erased
        // An ItemRect of zero size excludes nothing, so this compares the whole window with the
        // background. The circle must have changed it.
        ASSERT_GT(changed_outside(snapshot_window(), back, ItemRect{0, 0, 0, 0}), 0);
        app.mozi = c.mozi;
        // Both kinds are given empty content: the segment is blank and the word list has no
        // entries.
        set_single_segment("");
        app.word_count = 0;
        int count = app.item_count;
        size_t sounds = headless_sounds().size();
        show_next_item_now();
        // The circle is erased and nothing new appears. The item is still counted, and oto=1 plays
        // exactly one sound.
        EXPECT_EQ(changed_outside(snapshot_window(), back, ItemRect{0, 0, 0, 0}), 0) << c.content;
        EXPECT_EQ(app.item_count, count + 1) << c.content;
        ASSERT_EQ(headless_sounds().size(), sounds + 1) << c.content;
        EXPECT_EQ(headless_sounds().back(), "tap.wav");
    }
}

TEST_F(Items, ColourIndexOutsideTheTableDrawsInTheFirstColour) {
    for (int iro : {8, 9, -1, 1000000}) {
        start_with("mozi=0\nmode=0\ntimerand=0\ntimeend=1\niroset=0\niro=" + std::to_string(iro) + "\n");
        // The configured value is kept as given, so the drawing itself has to handle the
        // out-of-range index.
        ASSERT_EQ(app.iro, iro);
        show_next_item_now();
        Point p = app.four_points[app.point_index];
        EXPECT_EQ(headless_window_pixel(p.x, p.y), app.colour_table[0]) << "iro " << iro;
    }
}

TEST_F(Items, UnknownKindShowsErasesAndCountsNothing) {
    start_with("mozi=0\nmode=1\ntimerand=0\ntimeend=1\noto=1\n");
    show_next_item_now();
    Snapshot before = snapshot_window();
    std::string title = headless_title();
    int count = app.item_count;
    size_t sounds = headless_sounds().size();
    // Kind 5 is outside the kinds drawn above. The window, count, title and sounds must all stay
    // as they were.
    app.mozi = 5;
    show_next_item_now();
    EXPECT_EQ(snapshot_window().pixels, before.pixels);
    EXPECT_EQ(app.item_count, count);
    EXPECT_EQ(headless_title(), title);
    EXPECT_EQ(headless_sounds().size(), sounds);
}

// The random draws of one item, in their order, for a generator seeded as given.
struct Draws {
    int timeend, point, iro, content, x, y;
};

// This replays one item's draws in order: display time, point, colour, content (drawn only when
// there are choices), then x and y within the span, shifted by offset. Any change in this order
// breaks the seed test below.
Draws replay_draws(uint32_t seed, int previous_point, int content_choices, int span_x, int span_y,
                   int offset) {
    const int times[4] = {32, 4, 2, 1};
    seed_random(seed);
    Draws d{};
    d.timeend = times[next_random() % 4];
    // Each rejected repeat of the previous point uses up one more draw, so the draws after it
    // shift too.
    do d.point = next_random() % 4;
    while (d.point == previous_point);
    d.iro = next_random() % 8;
    d.content = content_choices ? next_random() % content_choices : 0;
    d.x = next_random() % span_x + offset;
    d.y = next_random() % span_y + offset;
    return d;
}

TEST_F(Items, AFixedSeedGivesTheSameItemsFromDrawsInAFixedOrder) {
    struct Case {
        int mozi;
        int content_choices;  // draws for the content: 81 hiragana, 3 notes, none
    } cases[] = {{0, 0}, {1, 81}, {2, 3}, {4, 0}};
    for (const Case& c : cases) {
        // timerand and iroset make the display time and the colour random, so every draw in
        // replay_draws is taken.
        start_with("mode=1\ntimerand=1\niroset=1\n");
        app.mozi = c.mozi;
        const std::string notes[3] = {cp932("一期一会"), cp932("温故知新"), cp932("花鳥風月")};
        parse_word_list(("{" + notes[0] + "\r\n{" + notes[1] + "\r\n{" + notes[2]).c_str());
        int s = app.item_size;
        // The span leaves room for the item: 8s wide for notes, 2s for the other kinds, and 2s
        // high for all.
        int width = c.mozi == 2 ? 8 * s : 2 * s;
        bool centred = c.mozi == 0 || c.mozi == 4;
        for (uint32_t seed : {1u, 4242u, 99999u}) {
            int previous = app.point_index;
            Draws d = replay_draws(seed, previous, c.content_choices, app.client_width - width,
                                   app.client_height - 2 * s, centred ? s : 0);
            // The state after the replay is kept. The engine, seeded the same way, must end in the
            // same state, proving it made no extra or missing draws.
            uint32_t state_after = random_state();
            seed_random(seed);
            Snapshot back = snapshot_back_buffer();
            show_next_item_now();
            EXPECT_EQ(random_state(), state_after) << "kind " << c.mozi << ": no other draws";
            EXPECT_EQ(app.timeend, d.timeend);
            EXPECT_EQ(app.point_index, d.point);
            EXPECT_EQ(app.iro, d.iro);
            // A circle's box starts s above and to the left of its drawn centre. A cross's
            // rectangle starts at the drawn point, and the other kinds start at the drawn corner.
            int left = centred ? d.x - (c.mozi == 0 ? s : 0) : d.x;
            int top = centred ? d.y - (c.mozi == 0 ? s : 0) : d.y;
            EXPECT_EQ(app.item_rect.left, left) << "kind " << c.mozi << ", seed " << seed;
            EXPECT_EQ(app.item_rect.top, top) << "kind " << c.mozi << ", seed " << seed;
            if (c.mozi == 1 || c.mozi == 2) {
                std::string text =
                    c.mozi == 1 ? std::string{'\x82', char(0xA0 + d.content)} : notes[d.content] + SPACES;
                // For a note, 12s is shared among its 12 bytes, giving s per byte. The single
                // character of kind 1 uses s per byte.
                int byte_width = c.mozi == 1 ? s : 12 * s / int(text.size());
                Snapshot glyphs = render_glyphs(text, width, 2 * s, byte_width);
                TextItemCheck check =
                    check_text_item(snapshot_window(), back, app.item_rect, glyphs, app.colour_table[d.iro]);
                EXPECT_EQ(check.wrong, 0) << "kind " << c.mozi << ", seed " << seed << ": the drawn content";
            }
        }
    }
}

TEST_F(Items, ClientAreaSmallerThanTheItemStillGetsAPlace) {
    struct Case {
        int mozi, left, top;
    } cases[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 30, 30}};
    headless.work_area_width = 60;
    headless.work_area_height = 40;
    for (const Case& c : cases) {
        start_with("mode=1\ntimerand=0\ntimeend=1\n");
        app.mozi = c.mozi;
        // At s = 30, both spans are zero or negative in the 60 by 40 client.
        app.item_size = 30;  // the circle spans the whole width: no room to choose from
        set_single_segment("ab");
        set_single_note(cp932("一期一会"));
        show_next_item_now();
        EXPECT_EQ(app.item_count, 1) << "kind " << c.mozi;
        // The expected places are the offset with nothing added: 0 for the box kinds and the
        // circle's box, and s = 30 for the cross's point.
        EXPECT_EQ(app.item_rect.left, c.left) << "kind " << c.mozi;
        EXPECT_EQ(app.item_rect.top, c.top) << "kind " << c.mozi;
    }
}

}  // namespace
