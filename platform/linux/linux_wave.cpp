// linux_wave.cpp: reading the tap sound's RIFF WAVE file (see linux_wave.h).
#include "platform/linux/linux_wave.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr uint16_t FORMAT_PCM = 1;
constexpr uint16_t FORMAT_FLOAT = 3;
constexpr uint16_t FORMAT_EXTENSIBLE = 0xFFFE;
// read_format refuses a format with more channels than this, or with a rate outside these bounds.
constexpr int CHANNELS_MAX = 8;
constexpr int RATE_MIN = 1000;
constexpr int RATE_MAX = 384000;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Little-endian; the top byte is widened first so shifting it by 24 cannot overflow int. Bytes 44
// AC 00 00 give 44100.
uint32_t u32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t u16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

struct Format {
    uint16_t tag = 0;  // PCM or float, once an extensible format is resolved
    int channels = 0;
    int rate = 0;
    int bits = 0;
};

bool read_format(std::FILE* f, uint32_t size, Format* format) {
    unsigned char b[40] = {};
    // At most 40 bytes are read and the zeroed buffer fills the rest; the caller's seek to the
    // next chunk skips a longer chunk's remainder.
    if (size < 16 || std::fread(b, 1, std::min<size_t>(size, sizeof b), f) < 16) return false;
    format->tag = u16(b);
    format->channels = u16(b + 2);
    format->rate = int(u32(b + 4));
    format->bits = u16(b + 14);
    // The extensible form names the real format in the first two bytes of its sub-format GUID.
    if (format->tag == FORMAT_EXTENSIBLE) format->tag = size >= 40 ? u16(b + 24) : 0;
    // An extensible chunk under 40 bytes resolves to tag 0, which neither branch accepts.
    bool known_bits =
        format->tag == FORMAT_PCM
            ? (format->bits == 8 || format->bits == 16 || format->bits == 24 || format->bits == 32)
            : format->tag == FORMAT_FLOAT && (format->bits == 32 || format->bits == 64);
    return known_bits && format->channels >= 1 && format->channels <= CHANNELS_MAX &&
           format->rate >= RATE_MIN && format->rate <= RATE_MAX;
}

int16_t clamp16(double v) { return int16_t(std::clamp(v, -32768.0, 32767.0)); }

// One sample of `bytes` bytes, little-endian, as a 16-bit one.
int16_t sample16(const unsigned char* p, const Format& format) {
    if (format.tag == FORMAT_FLOAT) {
        double v;
        if (format.bits == 32) {
            float f;
            uint32_t raw = u32(p);
            std::memcpy(&f, &raw, 4);
            v = f;
        } else {
            uint64_t raw = u32(p) | uint64_t(u32(p + 4)) << 32;
            std::memcpy(&v, &raw, 8);
        }
        // Full scale maps 1.0 to 32768, clamped to 32767, and -1.0 to -32768.
        return v != v ? 0 : clamp16(v * 32768.0);  // NaN is silence
    }
    switch (format.bits) {
        case 8:
            // Unsigned 8-bit: 0 becomes -32768, 128 becomes 0, 255 becomes 32512.
            return int16_t((p[0] - 128) * 256);  // 8-bit samples are unsigned
        case 16:
            return int16_t(u16(p));
        default:  // 24 and 32 bits: the top 16
            // Offset bits/8 - 2 is byte 1 for 24-bit and byte 2 for 32-bit, the two most
            // significant bytes.
            return int16_t(u16(p + format.bits / 8 - 2));
    }
}

}  // namespace

bool linux_read_wave(const std::string& path, LinuxWave* wave) {
    File f(std::fopen(path.c_str(), "rb"));
    unsigned char header[12];
    if (!f || std::fread(header, 1, 12, f.get()) != 12 || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0)
        return false;
    Format format;
    bool have_format = false;
    unsigned char chunk[8];
    while (std::fread(chunk, 1, 8, f.get()) == 8) {
        uint32_t size = u32(chunk + 4);
        // This is taken right after the 8-byte chunk header, before the body is read; the next
        // header after a 17-byte chunk lies 18 bytes on.
        long next = std::ftell(f.get()) + long(size) + long(size & 1);  // chunks are padded to even sizes
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (!read_format(f.get(), size, &format)) return false;
            have_format = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!have_format) return false;
            const size_t frame_bytes = size_t(format.channels) * (format.bits / 8);
            // A size beyond the end of the file (a cut file, or one written by a stream) reads what is there.
            const long here = std::ftell(f.get());
            std::fseek(f.get(), 0, SEEK_END);
            const long end = std::ftell(f.get());
            // The position goes back so the sample bytes are read from the start of the data
            // chunk's body.
            std::fseek(f.get(), here, SEEK_SET);
            const size_t present = std::min<size_t>(size, size_t(std::max(0L, end - here)));
            // A trailing partial frame is dropped, and the frames are capped so the sample count
            // never exceeds WAVE_SAMPLES_MAX.
            size_t frames = std::min<size_t>(present / frame_bytes, WAVE_SAMPLES_MAX / format.channels);
            std::vector<unsigned char> bytes(frames * frame_bytes);
            frames = std::fread(bytes.data(), 1, bytes.size(), f.get()) / frame_bytes;
            if (frames == 0) return false;
            // The result is built aside and moved into *wave only when complete, so every failure
            // leaves *wave untouched.
            LinuxWave read;
            read.channels = format.channels;
            read.rate = format.rate;
            read.samples.resize(frames * format.channels);
            // Samples are interleaved, so sample i starts i sample-sizes into the bytes, whatever
            // its channel.
            for (size_t i = 0; i < read.samples.size(); ++i)
                read.samples[i] = sample16(bytes.data() + i * (format.bits / 8), format);
            *wave = std::move(read);
            return true;
        }
        // Any other chunk, and the rest of a fmt chunk, is skipped; a failed seek ends the read.
        if (std::fseek(f.get(), next, SEEK_SET) != 0) return false;
    }
    // Running out of chunks before a data chunk, or a cut chunk header, fails.
    return false;
}
