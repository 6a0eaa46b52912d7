// linux_wave.h: the tap sound's file: a short RIFF WAVE file of PCM or floating-point samples, read
// into 16-bit samples, as the Windows sound service plays it.
// LIMITATIONS: no compressed formats (a FLAC, MP3 or ADPCM file is refused, whatever its name); at
// most WAVE_SAMPLES_MAX samples are read, the rest of a longer file is left out.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// 30 seconds of 48 kHz stereo: a tap is a few hundredths of a second, and a file that claims hours
// of eight channels must not take hundreds of megabytes.
constexpr size_t WAVE_SAMPLES_MAX = size_t(48000) * 2 * 30;

struct LinuxWave {
    std::vector<int16_t> samples;  // interleaved
    int channels = 0;
    int rate = 0;  // frames a second
};

// Reads the file at a native path. False, with wave untouched, when it is not such a file or holds
// no whole frame.
bool linux_read_wave(const std::string& path, LinuxWave* wave);
