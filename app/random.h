// random.h: the one process-wide pseudo-random generator.
// A 32-bit linear congruential generator: state = state * 214013 + 2531011 (mod 2^32);
// each draw yields bits 16..30 of the new state, 0..32767. Every random choice uses it.
#pragma once
#include <cstdint>

void seed_random(uint32_t seed);
int next_random();  // 0..32767
uint32_t random_state();
