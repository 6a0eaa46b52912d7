// random.cpp: the one process-wide pseudo-random generator.
#include "app/random.h"

namespace {
uint32_t state = 1;
}

void seed_random(uint32_t seed) { state = seed; }

int next_random() {
    state = state * 214013u + 2531011u;
    return int((state >> 16) & 0x7FFF);
}

uint32_t random_state() { return state; }
