/*
 * Opens the first-start screen and the sound services inside a test app, then checks what they
 * leave behind: stored settings, the current string tables, static instances and the audio's list
 * of plays. Settings, localization, resource roots and the service texts are reached through
 * static calls, so one test could affect the next unless they are put back. Each test therefore
 * writes its settings first, opens the screen next and steps the app before looking. The sound
 * tests also generate their own one-second clips, which lets them predict when a player becomes
 * idle.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "client/foundation/BackgroundMusic.h"
#include "client/foundation/Initialization.h"
#include "client/foundation/ObjectPool.h"
#include "client/foundation/PrefKeys.h"
#include "client/foundation/SoundManager.h"
#include "client/localization/Localization.h"
#include "engine/core/Resources.h"
#include "engine/services/ServiceText.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/media/AudioSource.h"
#include "tests/client/foundation/ClientTestEnv.h"

namespace {

using orvanel::PrefKeys::language_code;
using orvanel::PrefKeys::music_enabled;
using orvanel::PrefKeys::sound_enabled;
using orvanel::testing::DataFolder;

// ---- first start ----

struct FirstStart : ::testing::Test {
    DataFolder data;
    void SetUp() override { CGLocalization::Localization::Reset(); }
    // Runs after the test body, so an app declared there is already gone when the tables and the
    // service language are put back for the next test.
    void TearDown() override {
        CGLocalization::Localization::Reset();
        engine::ServiceText::setLanguage(engine::ServiceText::Language::English);
    }
};

// With nothing stored the system language decides, and "de" ends up as English. A stored code wins
// over the system in both directions, as the last two rows show.
TEST_F(FirstStart, StoresSwitchesAndLanguageAndSwitchesTheStringTables) {
    struct Case {
        const char* system;
        const char* stored;  // nullptr: first start
        const char* code;
        const char* tables;
    };
    const Case cases[] = {
        {"fr", nullptr, "fr", "French"},
        {"de", nullptr, "en", "English"},
        {"fr", "en", "en", "English"},  // the player's choice stays
        {"en", "fr", "fr", "French"},
    };
    for (const Case& c : cases) {
        // The previous row's run stored a language code and both switches. Left in place, they
        // would look like the player's choice and the checks for 1 would prove nothing.
        engine::Settings::deleteAll();
        CGLocalization::Localization::Reset();
        engine::Device::setSystemLanguage(std::string(c.system));
        if (c.stored) engine::Settings::setString(language_code, c.stored);
        {
            // The inner block ends this app before the next row clears the settings and tables.
            engine::testing::TestApp app;
            app.openScreen<orvanel::Initialization>("PlayerInfoScene");
            app.step(2);
            EXPECT_EQ(engine::Settings::getInt(sound_enabled), 1) << c.system;
            EXPECT_EQ(engine::Settings::getInt(music_enabled), 1) << c.system;
            EXPECT_EQ(engine::Settings::getString(language_code), c.code) << c.system;
            auto* tables = CGLocalization::Localization::Instance();
            ASSERT_NE(tables, nullptr);
            EXPECT_EQ(tables->currentLanguageName(), c.tables) << c.system << " " << (c.stored ? c.stored : "-");
            // The stand-ins' dialogs were told the same language.
            EXPECT_EQ(engine::ServiceText::french(), std::string(c.code) == "fr") << c.system;
        }
    }
}

// A stored 0 must be told apart from a missing switch. Treating both alike would write 1 here, as
// on a first start.
TEST_F(FirstStart, KeepsSwitchesThePlayerTurnedOff) {
    engine::Settings::setInt(sound_enabled, 0);
    engine::Settings::setInt(music_enabled, 0);
    engine::testing::TestApp app;
    app.openScreen<orvanel::Initialization>();
    app.step(2);
    EXPECT_EQ(engine::Settings::getInt(sound_enabled), 0);
    EXPECT_EQ(engine::Settings::getInt(music_enabled), 0);
}

TEST_F(FirstStart, SwitchingTheTablesNotifiesListeners) {
    // Tables last left in English, a French system and no language chosen yet.
    engine::Settings::setString(orvanel::PrefKeys::current_language_name, "English");
    engine::Device::setSystemLanguage(std::string("fr"));
    engine::testing::TestApp app;
    auto* tables = CGLocalization::Localization::Instance();
    ASSERT_NE(tables, nullptr);
    int notified = 0;
    // The listener has to be added before the screen opens, because the switch from English to
    // French happens while the screen starts. Exactly one call is expected for that one switch.
    tables->onChangeLanguage.AddListener([&] { ++notified; });
    app.openScreen<orvanel::Initialization>();
    app.step(2);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(tables->currentLanguageName(), "French");
}

TEST_F(FirstStart, TheStandInsAreToldAgainWhenTheLanguageChanges) {
    engine::Device::setSystemLanguage(std::string("en"));
    engine::testing::TestApp app;
    app.openScreen<orvanel::Initialization>();
    app.step(2);
    EXPECT_FALSE(engine::ServiceText::french());
    auto* tables = CGLocalization::Localization::Instance();
    ASSERT_NE(tables, nullptr);
    // Only the tables are changed here; the service texts must follow by themselves. Going to
    // French and back shows that the link lasts beyond the first change.
    tables->ChangeLanguage("French");
    EXPECT_TRUE(engine::ServiceText::french());
    tables->ChangeLanguage("English");
    EXPECT_FALSE(engine::ServiceText::french());
}

// ---- sound ----

// One second of silence as a WAV file (8 kHz, mono, 16 bits).
void writeSilence(const std::filesystem::path& file) {
    // 8000 samples of 2 bytes give 16000 bytes of data, which is one second.
    const std::uint32_t rate = 8000, bytes = rate * 2;
    std::ofstream out(file, std::ios::binary);
    // WAV numbers are little-endian, so the lowest byte goes first: 8000 is 0x1F40 and is written
    // as 40 1F 00 00.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](std::uint16_t v) {
        out.put(static_cast<char>(v & 0xFF));
        out.put(static_cast<char>(v >> 8));
    };
    out.write("RIFF", 4);
    // This size counts what follows it: 4 bytes for WAVE, 24 for the format chunk, 8 for the data
    // header, then the samples. Here that is 36 + 16000 = 16036.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (std::uint32_t i = 0; i < bytes; ++i) out.put('\0');
}

// Sound clips of one second in a resources folder of the test's own.
struct SoundRoot {
    explicit SoundRoot(const std::filesystem::path& data) {
        const auto dir = data / "resources" / "sounds";
        std::filesystem::create_directories(dir);
        for (const char* name : {"Correct", "Incorrect", "Music"}) writeSilence(dir / (std::string(name) + ".wav"));
        engine::Resources::setRoots({data / "resources"});
    }
    // The roots are set through a static call, so they must be put back before another test loads
    // resources.
    ~SoundRoot() { engine::Resources::resetRoots(); }
};

struct Sound : ::testing::Test {
    // The order of these members matters. The root needs the folder's path, the clips exist before
    // the app starts, and the audio is fetched once the app is there. Destruction runs the other
    // way round.
    DataFolder data;
    SoundRoot root{data.path()};
    engine::testing::TestApp app;
    engine::Audio& audio = engine::UiSystem::get().audio();

    // Both switches are stored before the screen opens, since the music looks at its switch when
    // it starts. The clip list and the music component are added before the first step.
    orvanel::SoundManager& startServices(int sound, int music) {
        engine::Settings::setInt(sound_enabled, sound);
        engine::Settings::setInt(music_enabled, music);
        auto& manager = app.openScreen<orvanel::SoundManager>("Services");
        manager.Sounds = {"Correct", "Incorrect"};
        manager.node().addComponent<orvanel::BackgroundMusic>();
        app.step(1);
        return manager;
    }
    int playsOf(std::string_view clip) const {
        int n = 0;
        for (const auto& p : audio.plays()) n += p.clip == clip;
        return n;
    }
    // Gives the first play of the music, or null. The pointer leads into the audio's own list, so
    // read it before more sounds are played or the list is cleared.
    const engine::PlayRecord* musicPlay() const {
        for (const auto& p : audio.plays())
            if (p.clip == "Music") return &p;
        return nullptr;
    }
};

TEST_F(Sound, OnlyExactlyOnePlaysEffects) {
    auto& manager = startServices(1, 1);
    for (const int value : {1, 0, 2, -1}) {
        engine::Settings::setInt(sound_enabled, value);
        // Also drops the music's play from startup, so each value is counted from an empty list.
        audio.clearPlays();
        manager.PlaySound("Correct", false);
        EXPECT_EQ(playsOf("Correct"), value == 1 ? 1 : 0) << "sound_enabled " << value;
    }
}

TEST_F(Sound, EffectsOffLeaveTheMusicPlaying) {
    startServices(0, 1);
    orvanel::SoundManager::Instance->PlaySound("Incorrect", false);
    EXPECT_EQ(playsOf("Incorrect"), 0);
    const auto* music = musicPlay();
    ASSERT_NE(music, nullptr);
    EXPECT_FALSE(music->options.muted);
    EXPECT_TRUE(music->options.loop);
}

// The rule differs from that of effects: a value of 2 silences effects but leaves the music
// audible. Each value needs a fresh app, because the switch is tested at the start of the music.
TEST(Music, OnlyExactlyZeroMutesItAtStart) {
    DataFolder data;
    SoundRoot root{data.path()};
    for (const int value : {0, 1, 2}) {
        engine::testing::TestApp run;
        engine::Settings::setInt(music_enabled, value);
        run.openScreen<orvanel::BackgroundMusic>("Services");
        run.step(1);
        const auto& plays = engine::UiSystem::get().audio().plays();
        // One play is expected even for 0: the music starts muted rather than not at all.
        ASSERT_EQ(plays.size(), 1u);
        EXPECT_EQ(plays[0].clip, "Music");
        EXPECT_EQ(plays[0].options.muted, value == 0) << "music_enabled " << value;
    }
}

TEST_F(Sound, SwitchesAreStoredAndReachTheMusic) {
    auto& manager = startServices(1, 1);
    auto* source = orvanel::BackgroundMusic::instance->audioSource;
    ASSERT_NE(source, nullptr);

    manager.SetMusicEnabled(false);
    EXPECT_EQ(engine::Settings::getInt(music_enabled), 0);
    EXPECT_TRUE(source->mute());
    manager.ToggleMusic();
    EXPECT_EQ(engine::Settings::getInt(music_enabled), 1);
    EXPECT_FALSE(source->mute());
    manager.ToggleMusic();
    EXPECT_TRUE(source->mute());
    manager.SetMusicEnabled(true);
    EXPECT_FALSE(source->mute());

    manager.SetSoundEnabled(false);
    EXPECT_EQ(engine::Settings::getInt(sound_enabled), 0);
    manager.ToggleSound();
    EXPECT_EQ(engine::Settings::getInt(sound_enabled), 1);
    // Toggling behaves as 1 minus the stored value, so 5 becomes -4. As only exactly 1 plays
    // effects, both values mean off.
    engine::Settings::setInt(sound_enabled, 5);
    manager.ToggleSound();
    EXPECT_EQ(engine::Settings::getInt(sound_enabled), -4);
}

TEST_F(Sound, NamesAndClips) {
    auto& manager = startServices(1, 1);
    EXPECT_EQ(manager.nameToSound.size(), 2u);
    manager.PlaySound("NoSuchClip", false);
    manager.PlaySound(engine::AudioClipPtr{}, false);
    EXPECT_EQ(musicPlay(), &audio.plays().back());  // nothing after the music

    auto music = audio.clip("Music");
    // Once added, the clip can be played by name, making two plays with the one from startup.
    // After removal the same name plays nothing and the count stays at 2.
    manager.AddSounds({music});
    manager.PlaySound("Music", true);
    EXPECT_EQ(playsOf("Music"), 2);
    EXPECT_TRUE(audio.plays().back().options.loop);
    manager.RemoveSounds({music});
    manager.PlaySound("Music", false);
    EXPECT_EQ(playsOf("Music"), 2);
}

TEST_F(Sound, PlayersComeBackToThePoolWhenTheirClipEnds) {
    auto& manager = startServices(1, 1);
    ASSERT_NE(manager.soundPool, nullptr);
    manager.PlaySound("Correct", false);
    manager.PlaySound("Incorrect", false);  // the first is still playing: a second player
    manager.PlaySound("Correct", true);     // looping: stays out
    // The list holds idle players only, and all three are out at this point.
    EXPECT_TRUE(manager.soundPool->instances.empty());
    // 1.5 seconds is past the end of both one-second clips, so two players return while the
    // looping one stays out.
    app.advance(1.5);
    EXPECT_EQ(manager.soundPool->instances.size(), 2u);
    manager.PlaySound("Incorrect", false);  // reuses an idle one
    EXPECT_EQ(manager.soundPool->instances.size(), 1u);
    // Still three children: the last effect took an idle player instead of creating a fourth.
    EXPECT_EQ(manager.soundPool->node().childCount(), 3u);
}

TEST_F(Sound, ASecondManagerOrMusicDestroysItself) {
    auto& manager = startServices(1, 1);
    auto* music = orvanel::BackgroundMusic::instance;
    // Checked at once: the next screen or the end of the frame frees them.
    EXPECT_TRUE(app.openScreen<orvanel::SoundManager>("HomeScene").isDuplicate());
    EXPECT_TRUE(app.openScreen<orvanel::BackgroundMusic>("GameScene").isDuplicate());
    app.step(1);
    // The duplicates must neither replace the static instances nor start the music a second time.
    EXPECT_EQ(orvanel::SoundManager::Instance, &manager);
    EXPECT_EQ(orvanel::BackgroundMusic::instance, music);
    EXPECT_EQ(playsOf("Music"), 1);
}

}  // namespace
