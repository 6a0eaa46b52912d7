// qt_sound.cpp: sounds played on a worker thread: read from a short wave file (linux_wave.h), written
// to ALSA's default device. A tick only hands over the name, so it never waits for a file or a device.
// ALSA is loaded with the first sound: most never turn the tap on, and loaded at start it would only
// cost memory (a third of a megabyte) and start-up time.
// LIMITATIONS: 16-bit samples at the file's own rate and channels (ALSA converts where the device
// needs it); only PCM and floating-point wave files, as Windows plays them, and only their first
// WAVE_SAMPLES_MAX samples; read files are kept by name for the program's life, so a file changed on
// disk while the program runs sounds as it was; a newer sound cuts the one playing.
#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/linux/linux_files.h"
#include "platform/linux/linux_text.h"
#include "platform/linux/linux_wave.h"
#include "platform/qt/qt_backend.h"

namespace {

constexpr unsigned LATENCY_US = 50000;                // short, so that a new sound cuts the old one at once
constexpr int CHUNK_MS = 10;                          // how often a playing sound looks for a newer one
constexpr auto IDLE_CLOSE = std::chrono::seconds(2);  // the device is let go when nothing plays
constexpr auto EXIT_WAIT = std::chrono::seconds(1);
constexpr size_t CACHED_SOUNDS = 8;

using Sound = LinuxWave;

// ALSA prints its complaints (no card, no server) to the terminal; a missing device is silent here.
void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}

// The ALSA functions played through, from the library loaded at the first sound.
struct Alsa {
    decltype(&snd_lib_error_set_handler) lib_error_set_handler;
    decltype(&snd_pcm_open) pcm_open;
    decltype(&snd_pcm_set_params) pcm_set_params;
    decltype(&snd_pcm_drain) pcm_drain;
    decltype(&snd_pcm_close) pcm_close;
    decltype(&snd_pcm_drop) pcm_drop;
    decltype(&snd_pcm_prepare) pcm_prepare;
    decltype(&snd_pcm_writei) pcm_writei;
    decltype(&snd_pcm_recover) pcm_recover;
};

// Null when the library or one of its functions is missing: then nothing sounds, as without a device.
const Alsa* load_alsa() {
    void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    static Alsa alsa;
    bool found = true;
    auto find = [&](auto* function, const char* name) {
        *function = reinterpret_cast<std::remove_pointer_t<decltype(function)>>(dlsym(library, name));
        found = found && *function;
    };
    find(&alsa.lib_error_set_handler, "snd_lib_error_set_handler");
    find(&alsa.pcm_open, "snd_pcm_open");
    find(&alsa.pcm_set_params, "snd_pcm_set_params");
    find(&alsa.pcm_drain, "snd_pcm_drain");
    find(&alsa.pcm_close, "snd_pcm_close");
    find(&alsa.pcm_drop, "snd_pcm_drop");
    find(&alsa.pcm_prepare, "snd_pcm_prepare");
    find(&alsa.pcm_writei, "snd_pcm_writei");
    find(&alsa.pcm_recover, "snd_pcm_recover");
    if (!found) return nullptr;
    alsa.lib_error_set_handler(quiet_alsa);
    return &alsa;
}

// Only a regular file: opening a pipe or a device could block the worker for good.
bool regular_file(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A name without a folder is looked for beside the program first, then in the current folder, as
// Windows looks for a sound file: the tap sounds however and from wherever the program was started.
// Empty when there is no such file.
std::string sound_path(const std::string& path) {
    if (path.find('/') == std::string::npos) {
        const std::string program = linux_executable_path();
        const std::string beside = program.substr(0, program.rfind('/') + 1) + path;
        if (!program.empty() && regular_file(beside)) return beside;
    }
    return regular_file(path) ? path : std::string();
}

class Player {
   public:
    void play(const char* file) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
        if (!started_) {
            started_ = true;
            std::thread(&Player::run, this).detach();
        }
        request_ = file;
        has_request_ = true;
        wake_.notify_one();
    }

    // Waits a moment for the worker; a device that hangs must not keep the program from ending.
    void stop() {
        std::unique_lock<std::mutex> lock(mutex_);
        stopping_ = true;
        wake_.notify_one();
        if (started_) wake_.wait_for(lock, EXIT_WAIT, [this] { return finished_; });
    }

   private:
    void run() {
        alsa_ = load_alsa();
        for (;;) {
            std::string name;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                const bool woken =
                    wake_.wait_for(lock, IDLE_CLOSE, [this] { return has_request_ || stopping_; });
                if (stopping_) break;
                if (!woken) {
                    lock.unlock();
                    close_device();
                    continue;
                }
                name = request_;
                has_request_ = false;
            }
            const Sound* sound = decoded(name);
            if (sound && open_device(sound->channels, sound->rate)) write_sound(*sound);
        }
        close_device();
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
        wake_.notify_all();
    }

    bool interrupted() {
        std::lock_guard<std::mutex> lock(mutex_);
        return has_request_ || stopping_;
    }

    const Sound* decoded(const std::string& name) {
        auto cached = cache_.find(name);
        if (cached != cache_.end()) return cached->second.get();
        const std::string path = sound_path(native_path(name.c_str()));
        if (path.empty()) return nullptr;
        auto sound = std::make_unique<Sound>();
        if (!linux_read_wave(path, sound.get())) return nullptr;
        if (cache_.size() >= CACHED_SOUNDS) cache_.clear();
        return (cache_[name] = std::move(sound)).get();
    }

    bool open_device(int channels, int rate) {
        if (pcm_ && channels == channels_ && rate == rate_) return true;
        close_device();
        if (!alsa_ || alsa_->pcm_open(&pcm_, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) {
            pcm_ = nullptr;
            return false;
        }
        if (alsa_->pcm_set_params(pcm_, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, unsigned(channels),
                                  unsigned(rate), 1, LATENCY_US) < 0) {
            close_device();
            return false;
        }
        channels_ = channels;
        rate_ = rate;
        return true;
    }

    void close_device() {
        if (!pcm_) return;
        alsa_->pcm_drain(pcm_);
        alsa_->pcm_close(pcm_);
        pcm_ = nullptr;
    }

    void write_sound(const Sound& sound) {
        alsa_->pcm_drop(pcm_);  // what still sounds of the previous one stops here
        alsa_->pcm_prepare(pcm_);
        const int16_t* next = sound.samples.data();
        snd_pcm_uframes_t left = sound.samples.size() / sound.channels;
        const snd_pcm_uframes_t chunk = std::max(1, sound.rate * CHUNK_MS / 1000);
        while (left > 0 && !interrupted()) {
            snd_pcm_sframes_t written = alsa_->pcm_writei(pcm_, next, std::min(left, chunk));
            if (written < 0) {
                if (alsa_->pcm_recover(pcm_, int(written), 1) < 0) {
                    close_device();
                    return;
                }
                continue;
            }
            next += written * sound.channels;
            left -= snd_pcm_uframes_t(written);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::string request_;  // the newest sound asked for
    bool has_request_ = false;
    bool stopping_ = false;
    bool started_ = false;
    bool finished_ = false;

    // The worker's own.
    std::map<std::string, std::unique_ptr<Sound>> cache_;
    const Alsa* alsa_ = nullptr;
    snd_pcm_t* pcm_ = nullptr;
    int channels_ = 0;
    int rate_ = 0;
};

// Never destroyed: a worker still busy with a hanging device at exit must not find it gone.
Player& player() {
    static Player* the_player = new Player;
    return *the_player;
}

}  // namespace

void plat_play_sound(const char* file) {
    if (file && *file) player().play(file);
}

void qt_sound_shutdown() { player().stop(); }
