// timing.cpp: how long a new item stays on screen, by the display-time mode.
// LIMITATIONS: an unknown mode keeps the display time as it is.
#include "app/app_state.h"
#include "app/random.h"
#include "engine/engine.h"

namespace {

// Mode 1: the four display times, equally likely.
constexpr int RANDOM_TIMES[4] = {32, 4, 2, 1};

// Mode 2: sixteen equally likely slots, 1, 2, 4 and 9 of them for 32, 4, 2 and 1 ticks, so that short
// times come more often than long ones.
constexpr int WEIGHTED_TIMES[16] = {32, 4, 4, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1};

// Mode 3: an item the user never reaches still moves on after about four minutes.
constexpr int FOLLOW_TIMEOUT = 10000;

}  // namespace

void choose_display_time() {
    switch (app.timerand) {
        case 1:
            app.timeend = RANDOM_TIMES[next_random() % 4];
            break;
        case 2:
            app.timeend = WEIGHTED_TIMES[next_random() % 16];
            break;
        case 3:
            app.timeend = FOLLOW_TIMEOUT;
            break;
        default:
            break;
    }
}
