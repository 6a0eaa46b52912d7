// The tap sound's file: which files are played and what samples come out of them.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "platform/linux/linux_wave.h"
#include "test_files.h"

namespace {

// Encodes the low `bytes` bytes of v little-endian and drops any higher bytes: le(0x0102, 2) gives
// 0x02 then 0x01, and le(0xFFFF, 2) gives two 0xFF bytes.
std::string le(uint64_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += char(v >> (8 * i));
    return s;
}

// Builds a RIFF chunk as id, four-byte size, then body. The size is the body's true length unless
// a non-negative `claimed` replaces it, so a case can state a false size. An odd body gets one
// zero pad byte that the size does not count.
std::string chunk(const std::string& id, const std::string& body, int64_t claimed = -1) {
    std::string padded = body.size() % 2 ? body + '\0' : body;
    return id + le(claimed < 0 ? body.size() : uint64_t(claimed), 4) + padded;
}

// Builds the PCM format body: tag, channels, rate, byte rate, block align and bits. Block is bytes
// per frame, so 2 channels of 16 bits give 4, and 44100 Hz then gives a byte rate of 176400. With
// 12 bits mono the integer division makes block 1.
std::string fmt(int tag, int channels, int rate, int bits) {
    int block = channels * bits / 8;
    return le(tag, 2) + le(channels, 2) + le(rate, 4) + le(uint64_t(rate) * block, 4) + le(block, 2) +
           le(bits, 2);
}

// The extensible form: the real format in the first two bytes of the sub-format GUID.
std::string fmt_extensible(int sub_tag, int channels, int rate, int bits) {
    // The extension size 22 counts the valid-bits field (2 bytes), the channel mask (4) and a
    // 16-byte GUID, made of the two-byte sub tag plus the 14 fixed bytes.
    return fmt(0xFFFE, channels, rate, bits) + le(22, 2) + le(bits, 2) + le(0, 4) + le(sub_tag, 2) +
           std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
}

// The RIFF size counts "WAVE" and every chunk, but not the 8 bytes of "RIFF" and the size field
// itself.
std::string riff(const std::string& chunks) { return "RIFF" + le(4 + chunks.size(), 4) + "WAVE" + chunks; }

// Writes the float's own bit pattern as four little-endian bytes, the form that format tag 3 data
// takes.
std::string f32(float v) {
    uint32_t raw;
    std::memcpy(&raw, &v, 4);
    return le(raw, 4);
}

// One file and what reading it must give; channels, rate and samples are checked only when read is
// true.
struct WaveCase {
    const char* name;
    std::string file;
    bool read;
    int channels, rate;
    std::vector<int16_t> samples;
};

}  // namespace

TEST(Wave, FilesAndTheirSamples) {
    // Four 16-bit samples, 0x0102, -1, -32768 and 32767. The half-frame case keeps 6 of these
    // bytes: one whole stereo frame plus half of the next.
    const std::string pcm16 = le(0x0102, 2) + le(0xFFFF, 2) + le(0x8000, 2) + le(0x7FFF, 2);
    // Worked expectations: an 8-bit sample s becomes (s - 128) * 256, so 0xFF gives 127 * 256 =
    // 32512. The 24-bit case drops the low byte 0x99, leaving 0x1234. Float 0.5 gives 16384, and
    // -2.0 is clipped to -32768.
    const WaveCase cases[] = {
        {"16-bit stereo",
         riff(chunk("fmt ", fmt(1, 2, 44100, 16)) + chunk("data", pcm16)),
         true,
         2,
         44100,
         {0x0102, -1, -32768, 32767}},
        {"8-bit samples are unsigned",
         riff(chunk("fmt ", fmt(1, 1, 8000, 8)) + chunk("data", std::string("\x80\x00\xFF", 3))),
         true,
         1,
         8000,
         {0, -32768, 32512}},
        {"24-bit keeps the top 16 bits",
         riff(chunk("fmt ", fmt(1, 1, 48000, 24)) + chunk("data", "\x99\x34\x12")),
         true,
         1,
         48000,
         {0x1234}},
        {"32-bit float, clipped",
         riff(chunk("fmt ", fmt(3, 1, 22050, 32)) + chunk("data", f32(0.5f) + f32(-2.0f))),
         true,
         1,
         22050,
         {16384, -32768}},
        {"extensible PCM",
         riff(chunk("fmt ", fmt_extensible(1, 1, 16000, 16)) + chunk("data", le(7, 2))),
         true,
         1,
         16000,
         {7}},
        {"other chunks first, odd-sized and padded",
         riff(chunk("LIST", "abc") + chunk("fmt ", fmt(1, 1, 8000, 16)) + chunk("fact", le(1, 4)) +
              chunk("data", le(5, 2))),
         true,
         1,
         8000,
         {5}},
        {"a data size beyond the file reads what is there",
         riff(chunk("fmt ", fmt(1, 1, 8000, 16)) + chunk("data", le(9, 2) + le(8, 2), 0xFFFFFFF0)),
         true,
         1,
         8000,
         {9, 8}},
        {"a half frame at the end is left out",
         riff(chunk("fmt ", fmt(1, 2, 8000, 16)) + chunk("data", pcm16.substr(0, 6))),
         true,
         2,
         8000,
         {0x0102, -1}},
        // Windows plays none of these as a wave sound, whatever the file is called.
        {"FLAC named .wav", "fLaC" + std::string(200, '\x01'), false, 0, 0, {}},
        {"ADPCM", riff(chunk("fmt ", fmt(2, 1, 8000, 4)) + chunk("data", "\x11\x22")), false, 0, 0, {}},
        {"extensible but compressed",
         riff(chunk("fmt ", fmt_extensible(0x55, 1, 8000, 16)) + chunk("data", le(1, 2))),
         false,
         0,
         0,
         {}},
        {"data before its format",
         riff(chunk("data", le(1, 2)) + chunk("fmt ", fmt(1, 1, 8000, 16))),
         false,
         0,
         0,
         {}},
        {"no samples", riff(chunk("fmt ", fmt(1, 1, 8000, 16)) + chunk("data", "")), false, 0, 0, {}},
        {"no channels", riff(chunk("fmt ", fmt(1, 0, 8000, 16)) + chunk("data", le(1, 2))), false, 0, 0, {}},
        {"nine channels",
         riff(chunk("fmt ", fmt(1, 9, 8000, 16)) + chunk("data", std::string(18, '\0'))),
         false,
         0,
         0,
         {}},
        {"rate out of range",
         riff(chunk("fmt ", fmt(1, 1, 999999, 16)) + chunk("data", le(1, 2))),
         false,
         0,
         0,
         {}},
        {"12-bit samples",
         riff(chunk("fmt ", fmt(1, 1, 8000, 12)) + chunk("data", le(1, 2))),
         false,
         0,
         0,
         {}},
        {"cut inside the header", riff(chunk("fmt ", fmt(1, 1, 8000, 16))).substr(0, 20), false, 0, 0, {}},
        {"empty file", "", false, 0, 0, {}},
    };
    TempDir dir;
    for (const WaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case overwrites the same file. The temporary stream closes at the end of the
        // statement, so the bytes are on disk before the read.
        std::ofstream(dir / "tap.wav", std::ios::binary) << c.file;
        LinuxWave wave;
        // -1 marks the struct as untouched, so a refused file can be shown to leave it unchanged.
        wave.channels = -1;
        ASSERT_EQ(linux_read_wave(dir / "tap.wav", &wave), c.read);
        if (!c.read) {
            EXPECT_EQ(wave.channels, -1) << "a refused file leaves the sound as it was";
            continue;
        }
        EXPECT_EQ(wave.channels, c.channels);
        EXPECT_EQ(wave.rate, c.rate);
        EXPECT_EQ(wave.samples, c.samples);
    }
}

// A file that claims far more than a tap: only the first samples are read, so memory stays small
// whatever the header says.
TEST(Wave, LongFileIsReadOnlyToItsBound) {
    TempDir dir;
    const int channels = 8;
    // This is 1000 frames past the bound, so the data holds more samples than the reader may keep.
    const size_t frames = WAVE_SAMPLES_MAX / channels + 1000;
    std::string data(frames * channels * 2, '\0');
    // Since the data is little-endian, this low byte with zeros after it makes the first sample
    // read 42.
    data[0] = 0x2A;
    std::ofstream(dir / "long.wav", std::ios::binary)
        << riff(chunk("fmt ", fmt(1, channels, 384000, 16)) + chunk("data", data));
    LinuxWave wave;
    ASSERT_TRUE(linux_read_wave(dir / "long.wav", &wave));
    // The expected count is the bound rounded down to whole frames of 8 samples.
    EXPECT_EQ(wave.samples.size(), WAVE_SAMPLES_MAX / channels * channels);
    EXPECT_EQ(wave.samples[0], 0x2A);
}

TEST(Wave, ShippedTapIsPlayed) {
    LinuxWave wave;
    // Besides being read, the shipped file must hold a whole number of frames.
    ASSERT_TRUE(linux_read_wave(MIRABO_SOURCE_DIR "/data/tap.wav", &wave));
    EXPECT_GT(wave.samples.size(), 0u);
    EXPECT_EQ(wave.samples.size() % size_t(wave.channels), 0u);
}
