#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A sound loaded by name ("Button" -> resource "sounds/Button.wav" or .ogg).
class AudioClip {
public:
    struct Data;
    AudioClip(std::string name, double seconds, std::unique_ptr<Data> data);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    double seconds() const { return seconds_; }
    Data& data() const { return *data_; }

private:
    std::string name_;
    double seconds_;
    std::unique_ptr<Data> data_;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

struct PlayOptions {
    float volume = 1.f;  // 0..1
    float pitch = 1.f;   // playback rate; the clip is resampled, so it also changes the length
    bool loop = false;
    bool muted = false;  // plays (and counts) without being heard
};

// One recorded play, so that headless tests can ask what was heard.
struct PlayRecord {
    std::string clip;
    PlayOptions options;
    double at = 0.0;  // the audio clock when it started
};

// Sound output with SDL2_mixer and a pool of players. In silent mode (headless) nothing is
// opened for real output; plays are recorded and players come back to the pool when their clip
// would have ended by the audio clock. SDL2_mixer is loaded at run time, in the background; plays
// asked for before it has loaded are heard from the update that finds it ready (and never when it
// cannot be loaded: the game then plays silent, the error logged).
class Audio {
public:
    enum class Mode { Device, Silent };
    // `soundDirs` are searched in order for "<Name>.wav|.ogg|.flac|.mp3".
    Audio(Mode mode, std::vector<std::string> soundDirs, int players = 16);
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    Mode mode() const { return mode_; }
    bool deviceOpen() const;

    // Found once and cached; nullptr (and a warning) when there is no such clip. A WAV's length
    // comes from its header; samples are decoded on the first play through a device.
    AudioClipPtr clip(std::string_view name);

    // Starts the clip on a free player; -1 when the clip is null or every player is busy.
    int play(const AudioClipPtr& clip, const PlayOptions& options);
    void stop(int player);
    void setVolume(int player, float volume);
    void setMuted(int player, bool muted);
    bool playing(int player) const;
    int freePlayers() const;
    int playerCount() const;

    // Advances the audio clock (seconds, unscaled) and returns finished players to the pool.
    void update(double now);
    double now() const { return now_; }

    const std::vector<PlayRecord>& plays() const { return plays_; }
    bool played(std::string_view clip) const;
    void clearPlays() { plays_.clear(); }

    struct Impl;

private:
    void open();     // waits for the mixer's library
    bool tryOpen();  // opens once the library has loaded; never waits
    void startOnDevice(int player);
    Mode mode_;
    double now_ = 0.0;
    std::vector<PlayRecord> plays_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
