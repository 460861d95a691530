#include "engine/ui/media/Audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <unordered_map>

#include "engine/platform/Log.h"
#include "engine/ui/src/MixerLibrary.h"

namespace engine {

namespace {

// SDL2_mixer once the shared mixer has opened (main thread only). Every chunk, stream and
// channel call below happens only after that.
const mixer::Api* mix = nullptr;

}  // namespace

struct AudioClip::Data {
    std::string path;
    Mix_Chunk* chunk = nullptr;  // decoded on the first play through an open device
    bool decodeFailed = false;
    Mix_Music* music = nullptr;  // long clips play as the mixer's stream, decoded as they play
    struct Pitched {
        std::vector<Uint8> samples;
        Mix_Chunk* chunk = nullptr;
    };
    std::map<int, Pitched> pitched;  // by pitch in hundredths
    ~Data() {
        for (auto& [k, p] : pitched) mix->FreeChunk(p.chunk);
        if (chunk) mix->FreeChunk(chunk);
        if (music) mix->FreeMusic(music);
    }
};

AudioClip::AudioClip(std::string name, double seconds, std::unique_ptr<Data> data)
    : name_(std::move(name)), seconds_(seconds), data_(std::move(data)) {}
// Defined here because unique_ptr needs the complete Data type to delete it.
AudioClip::~AudioClip() = default;

struct Audio::Impl {
    std::vector<std::string> dirs;
    bool opened = false;
    bool mixer = false;
    int frequency = 44100;
    Uint16 format = AUDIO_S16SYS;
    int channels = 2;
    std::unordered_map<std::string, AudioClipPtr> clips;
    struct Player {
        AudioClipPtr clip;  // held while it plays, so the chunk outlives the channel
        double endsAt = 0.0;
        bool loop = false;
        bool busy = false;
        float volume = 1.f;
        float pitch = 1.f;
        bool muted = false;
    };
    std::vector<Player> players;
    int streamPlayer = -1;  // the player whose clip plays as the stream

    void applyVolume(int i) {
        if (!mixer) return;
        const Player& p = players[i];
        const int volume = p.muted ? 0 : static_cast<int>(std::lround(std::clamp(p.volume, 0.f, 1.f) * MIX_MAX_VOLUME));
        if (i == streamPlayer) mix->VolumeMusic(volume);
        else mix->Volume(i, volume);
    }

    // Clips this long (music) are streamed from their file rather than decoded whole: no
    // start-up decode, and no copy of every sample in memory.
    static constexpr double kStreamSeconds = 8.0;

    // Starts the clip as the stream; false when it must play as a decoded chunk.
    bool playStreamed(int index, AudioClip& clip, float pitch, bool loop) {
        auto& d = clip.data();
        if (clip.seconds() < kStreamSeconds || pitch != 1.f || streamPlayer >= 0 || d.decodeFailed) return false;
        if (!d.music) d.music = mix->LoadMUS(d.path.c_str());
        if (!d.music) return false;
        streamPlayer = index;
        applyVolume(index);
        if (mix->PlayMusic(d.music, loop ? -1 : 1) != 0) {
            streamPlayer = -1;
            return false;
        }
        return true;
    }

    // The clip's samples in the device's format; null when they cannot be decoded.
    Mix_Chunk* decoded(AudioClip& clip) {
        auto& d = clip.data();
        if (d.chunk || d.decodeFailed || !mixer) return d.chunk;
        d.chunk = mix->LoadWAV(d.path.c_str());
        if (!d.chunk) {
            d.decodeFailed = true;
            Log::warning("sound {}: {}", d.path, Mix_GetError());
        }
        return d.chunk;
    }

    // Resampled copy of the clip at the given rate, made once per pitch step.
    Mix_Chunk* pitched(AudioClip& clip, float pitch) {
        auto& d = clip.data();
        const int key = static_cast<int>(std::lround(pitch * 100.f));
        if (key == 100 || key <= 0) return d.chunk;
        auto it = d.pitched.find(key);
        if (it != d.pitched.end()) return it->second.chunk;
        SDL_AudioCVT cvt;
        const int from = std::max(1000, frequency * key / 100);
        if (SDL_BuildAudioCVT(&cvt, format, static_cast<Uint8>(channels), from, format, static_cast<Uint8>(channels),
                              frequency) < 0)
            return d.chunk;
        AudioClip::Data::Pitched p;
        p.samples.resize(static_cast<std::size_t>(d.chunk->alen) * std::max(1, cvt.len_mult));
        std::copy(d.chunk->abuf, d.chunk->abuf + d.chunk->alen, p.samples.begin());
        cvt.buf = p.samples.data();
        cvt.len = static_cast<int>(d.chunk->alen);
        if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return d.chunk;
        p.samples.resize(static_cast<std::size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
        p.chunk = mix->QuickLoad_RAW(p.samples.data(), static_cast<Uint32>(p.samples.size()));
        if (!p.chunk) return d.chunk;
        Mix_Chunk* c = p.chunk;
        d.pitched.emplace(key, std::move(p));
        return c;
    }
};

Audio::Audio(Mode mode, std::vector<std::string> soundDirs, int players)
    : mode_(mode), impl_(std::make_unique<Impl>()) {
    impl_->dirs = std::move(soundDirs);
    impl_->players.resize(static_cast<std::size_t>(std::max(1, players)));
    // A device will want the mixer: its library begins to load now, in the background. A silent
    // run loads it only for a clip whose length no header tells.
    if (mode_ == Mode::Device) mixer::Library::get();
}

namespace {

// The length of a PCM WAV file from its header, without decoding it; nullopt for anything else.
std::optional<double> wavSeconds(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    auto u32 = [](const unsigned char* p) {
        return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
               static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    };
    unsigned char riff[12];
    if (!in.read(reinterpret_cast<char*>(riff), 12) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return std::nullopt;
    std::uint32_t byteRate = 0;
    bool pcm = false;
    for (int chunks = 0; chunks < 64; ++chunks) {
        unsigned char head[8];
        if (!in.read(reinterpret_cast<char*>(head), 8)) return std::nullopt;
        const std::uint32_t size = u32(head + 4);
        if (std::memcmp(head, "fmt ", 4) == 0) {
            unsigned char fmt[16];
            if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) return std::nullopt;
            const unsigned format = fmt[0] | fmt[1] << 8;
            pcm = format == 1 || format == 3;  // integer or float samples: length = bytes / rate
            byteRate = u32(fmt + 8);
            in.seekg(static_cast<std::streamoff>(size - 16 + (size & 1)), std::ios::cur);
        } else if (std::memcmp(head, "data", 4) == 0) {
            if (!pcm || byteRate == 0) return std::nullopt;
            return static_cast<double>(size) / byteRate;
        } else {
            in.seekg(static_cast<std::streamoff>(size + (size & 1)), std::ios::cur);
        }
    }
    return std::nullopt;
}

}  // namespace

namespace {

// The process's one mixer, opened when first needed and then kept for the life of the process:
// closing SDL's audio makes its thread drain two buffers (about 46 ms) first, which every exit
// would wait for; the end of the process stops the thread instead.
struct SharedMixer {
    bool tried = false;
    bool ok = false;
    bool dummy = false;  // opened on SDL's dummy driver for a silent run
    int frequency = 44100;
    Uint16 format = AUDIO_S16SYS;
    int channels = 2;
};

SharedMixer& sharedMixer() {
    static SharedMixer m;
    return m;
}

const SharedMixer& openSharedMixer(bool silent) {
    SharedMixer& m = sharedMixer();
    if (m.ok && m.dummy && !silent) {
        // A device wanted after a silent run opened the dummy one: open the real one.
        mix->CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        m = {};
    }
    if (m.tried) return m;
    m.tried = true;
    if (!mix) {
        const auto library = mixer::Library::get();
        mix = library->wait();
        if (!mix) {
            Log::error("audio: {}; the game plays without sound", library->error());
            return m;
        }
    }
    // A silent run's mixer only decodes (through SDL's dummy driver) the clips whose length no
    // header tells; nothing is ever started on it.
    if (silent && !SDL_WasInit(SDL_INIT_AUDIO)) {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        m.dummy = true;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        mix->Init(MIX_INIT_OGG);
        m.ok = mix->OpenAudio(m.frequency, m.format, m.channels, 1024) == 0;
        if (m.ok) mix->QuerySpec(&m.frequency, &m.format, &m.channels);
        else SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (!m.ok) Log::warning("audio: no output ({}); sounds are recorded only", SDL_GetError());
    return m;
}

}  // namespace

bool Audio::tryOpen() {
    if (impl_->opened) return true;
    if (!mixer::Library::get()->finished()) return false;
    open();
    return true;
}

// Opened on the first play (or for the length of a clip that only a decoder knows), so that apps
// and tests that never play a sound never open a device, and silent runs never start SDL's audio.
void Audio::open() {
    if (impl_->opened) return;
    impl_->opened = true;
    const SharedMixer& m = openSharedMixer(mode_ == Mode::Silent);
    impl_->mixer = m.ok;
    if (!impl_->mixer) return;
    impl_->frequency = m.frequency;
    impl_->format = m.format;
    impl_->channels = m.channels;
    mix->AllocateChannels(std::max(mix->AllocateChannels(-1), static_cast<int>(impl_->players.size())));
}

Audio::~Audio() {
    // Stopped before the clips go; the mixer itself stays open (see SharedMixer).
    if (impl_->mixer) {
        mix->HaltChannel(-1);
        mix->HaltMusic();
    }
    impl_->players.clear();
    impl_->clips.clear();
}

bool Audio::deviceOpen() const { return impl_->mixer && mode_ == Mode::Device; }

AudioClipPtr Audio::clip(std::string_view name) {
    const std::string key(name);
    auto it = impl_->clips.find(key);
    if (it != impl_->clips.end()) return it->second;
    // "Button" and "sounds/Button" both name the clip.
    std::string base = key;
    if (base.rfind("sounds/", 0) == 0) base = base.substr(7);
    AudioClipPtr found;
    std::error_code ec;
    for (const auto& dir : impl_->dirs) {
        for (const char* ext : {".wav", ".ogg", ".flac", ".mp3"}) {
            const auto path = std::filesystem::path(dir) / (base + ext);
            if (!std::filesystem::exists(path, ec)) continue;
            auto data = std::make_unique<AudioClip::Data>();
            data->path = path.string();
            // A WAV's header gives its length; the samples wait for the first play on a device.
            std::optional<double> seconds = wavSeconds(path);
            if (!seconds) {
                open();
                if (impl_->mixer) {
                    data->chunk = mix->LoadWAV(data->path.c_str());
                    if (!data->chunk) {
                        Log::warning("sound {}: {}", data->path, Mix_GetError());
                        continue;
                    }
                    const int frameBytes = impl_->channels * (SDL_AUDIO_BITSIZE(impl_->format) / 8);
                    seconds = static_cast<double>(data->chunk->alen) / (frameBytes * impl_->frequency);
                } else {
                    seconds = 1.0;  // unknown length without a decoder; a second is a fair guess
                }
            }
            found = std::make_shared<AudioClip>(base, *seconds, std::move(data));
            break;
        }
        if (found) break;
    }
    if (!found) Log::warning("sound {} not found", key);
    else impl_->clips.emplace(key, found);
    return found;
}

int Audio::play(const AudioClipPtr& clip, const PlayOptions& options) {
    if (!clip) return -1;
    int index = -1;
    for (std::size_t i = 0; i < impl_->players.size(); ++i) {
        if (!impl_->players[i].busy) {
            index = static_cast<int>(i);
            break;
        }
    }
    if (index < 0) {
        Log::warning("sound {}: every player is busy", clip->name());
        return -1;
    }
    plays_.push_back({clip->name(), options, now_});
    auto& p = impl_->players[index];
    const float pitch = options.pitch > 0.f ? options.pitch : 1.f;
    p.clip = clip;
    p.busy = true;
    p.loop = options.loop;
    p.endsAt = now_ + clip->seconds() / pitch;
    p.volume = options.volume;
    p.pitch = pitch;
    p.muted = options.muted;
    // Until the mixer has loaded the play is recorded and timed by the clock; it is heard from
    // the update that finds the mixer ready.
    if (mode_ == Mode::Device && tryOpen()) startOnDevice(index);
    return index;
}

void Audio::startOnDevice(int index) {
    auto& p = impl_->players[index];
    if (!deviceOpen() || !p.clip) return;
    if (!impl_->playStreamed(index, *p.clip, p.pitch, p.loop) && impl_->decoded(*p.clip)) {
        impl_->applyVolume(index);
        mix->PlayChannel(index, impl_->pitched(*p.clip, p.pitch), p.loop ? -1 : 0);
    }
}

void Audio::stop(int player) {
    if (player < 0 || player >= playerCount()) return;
    auto& p = impl_->players[player];
    if (player == impl_->streamPlayer) {
        mix->HaltMusic();
        impl_->streamPlayer = -1;
    } else if (deviceOpen()) {
        mix->HaltChannel(player);
    }
    p = {};
}

void Audio::setVolume(int player, float volume) {
    if (player < 0 || player >= playerCount()) return;
    impl_->players[player].volume = volume;
    impl_->applyVolume(player);
}

void Audio::setMuted(int player, bool muted) {
    if (player < 0 || player >= playerCount()) return;
    impl_->players[player].muted = muted;
    impl_->applyVolume(player);
}

bool Audio::playing(int player) const {
    if (player < 0 || player >= playerCount()) return false;
    return impl_->players[player].busy;
}

int Audio::freePlayers() const {
    return static_cast<int>(
        std::count_if(impl_->players.begin(), impl_->players.end(), [](const auto& p) { return !p.busy; }));
}

int Audio::playerCount() const { return static_cast<int>(impl_->players.size()); }

void Audio::update(double now) {
    now_ = now;
    if (mode_ == Mode::Device && !impl_->opened && tryOpen()) {
        // The mixer has just loaded: what was asked for meanwhile and has not ended starts now.
        for (std::size_t i = 0; i < impl_->players.size(); ++i) {
            const auto& p = impl_->players[i];
            if (p.busy && (p.loop || now_ < p.endsAt)) startOnDevice(static_cast<int>(i));
        }
    }
    for (std::size_t i = 0; i < impl_->players.size(); ++i) {
        auto& p = impl_->players[i];
        if (!p.busy || p.loop) continue;
        const bool streamed = static_cast<int>(i) == impl_->streamPlayer;
        const bool done = streamed       ? mix->PlayingMusic() == 0
                          : deviceOpen() ? mix->Playing(static_cast<int>(i)) == 0
                                         : now_ >= p.endsAt;
        if (done) {
            if (streamed) impl_->streamPlayer = -1;
            p = {};
        }
    }
}

// Matches the stored clip name, which has no leading "sounds/": ask for "Button", not
// "sounds/Button".
bool Audio::played(std::string_view clip) const {
    return std::any_of(plays_.begin(), plays_.end(), [&](const PlayRecord& r) { return r.clip == clip; });
}

}  // namespace engine
