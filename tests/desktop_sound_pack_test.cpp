// The sound pack as the window hears it: every file decodes through SDL_mixer
// (the window's back end) on its dummy driver, tracks are seamless loops of
// 15 to 30 s, effects are short, nothing reaches full scale and every sound
// of a kind is as loud as the others. Then the host itself, in an offscreen
// window with SDL's disk audio driver, plays a level's music and effects
// without a sound error and writes a mix that is not silence.
#include <gtest/gtest.h>

#include "support/HostRun.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The pack's own rate: an MP3 frame there holds 576 samples.
constexpr int kRate = 22050;
constexpr size_t kFrame = 576;
// Loudness of an effect: its loudest 50 ms.
constexpr size_t kLoudnessWindow = kRate / 20;
// How far a sound's loudness may stray from the middle of its kind, in dB.
constexpr double kLoudnessSpreadDb = 2.0;
// Short of full scale: a peak here has clipped or is about to.
constexpr double kClipLevel = 0.98;

const std::set<std::string> kTracks = {"level_bg", "game_bg", "game_bg2", "bg_jnh", "win_bg", "lose_bg", "GameWin_Bg"};
// Effects that may last longer than a second: the wheel turns for as long as its sound.
const std::map<std::string, double> kLongEffects = {{"spin", 3.0}};

struct Decoded {
    std::string name;
    std::vector<double> x; // mono, full scale 1
};

double rms(const std::vector<double>& x, size_t from, size_t n)
{
    double s = 0;
    for (size_t i = from; i < from + n; ++i) {
        s += x[i] * x[i];
    }
    return std::sqrt(s / static_cast<double>(n));
}

double loudestWindow(const std::vector<double>& x)
{
    const size_t w = std::min(kLoudnessWindow, x.size());
    double best = 0;
    for (size_t i = 0; i + w <= x.size(); i += w / 4) {
        best = std::max(best, rms(x, i, w));
    }
    return best;
}

double db(double v) { return 20 * std::log10(v); }

class SoundPackDecoded : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        Mix_Init(MIX_INIT_MP3);
        ASSERT_EQ(Mix_OpenAudio(kRate, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
        int rate = 0, channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&rate, &format, &channels);
        ASSERT_EQ(rate, kRate);
        ASSERT_EQ(channels, 1);
        for (const auto& e : fs::directory_iterator(fs::path(PRALINOR_SOURCE_DIR) / "assets/music")) {
            Mix_Chunk* c = Mix_LoadWAV(e.path().c_str());
            Decoded d{e.path().stem().string(), {}};
            if (c) {
                const auto* s = reinterpret_cast<const int16_t*>(c->abuf);
                for (size_t i = 0; i < c->alen / sizeof(int16_t); ++i) {
                    d.x.push_back(s[i] / 32768.0);
                }
                Mix_FreeChunk(c);
            } else {
                ADD_FAILURE() << e.path() << ": " << Mix_GetError();
            }
            sounds().push_back(std::move(d));
        }
        std::sort(sounds().begin(), sounds().end(), [](const Decoded& a, const Decoded& b) { return a.name < b.name; });
    }
    static void TearDownTestSuite()
    {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    static std::vector<Decoded>& sounds()
    {
        static std::vector<Decoded> all;
        return all;
    }
    static bool isTrack(const Decoded& d) { return kTracks.count(d.name) > 0; }
    static double seconds(const Decoded& d) { return static_cast<double>(d.x.size()) / kRate; }
};

TEST_F(SoundPackDecoded, TracksAreSeamlessLoopsOfFifteenToThirtySeconds)
{
    int tracks = 0;
    for (const Decoded& d : sounds()) {
        if (!isTrack(d) || d.x.empty()) {
            continue;
        }
        ++tracks;
        EXPECT_GE(seconds(d), 15.0) << d.name;
        EXPECT_LE(seconds(d), 30.0) << d.name;
        // Whole MP3 frames, with the encoder's delay and padding taken off: the loop has no gap.
        EXPECT_EQ(d.x.size() % kFrame, 0u) << d.name << ": " << d.x.size() << " samples";
        // No click where the end runs into the start: that step is no bigger than the track's own steps.
        double largestStep = 0;
        for (size_t i = 1; i < d.x.size(); ++i) {
            largestStep = std::max(largestStep, std::abs(d.x[i] - d.x[i - 1]));
        }
        EXPECT_LE(std::abs(d.x.front() - d.x.back()), largestStep) << d.name;
    }
    EXPECT_EQ(tracks, static_cast<int>(kTracks.size()));
}

TEST_F(SoundPackDecoded, EffectsAreShort)
{
    for (const Decoded& d : sounds()) {
        if (isTrack(d)) {
            continue;
        }
        auto it = kLongEffects.find(d.name);
        EXPECT_GT(seconds(d), 0.03) << d.name;
        EXPECT_LT(seconds(d), it == kLongEffects.end() ? 1.0 : it->second) << d.name;
    }
}

TEST_F(SoundPackDecoded, NothingClipsAndEachKindIsEquallyLoud)
{
    std::vector<std::pair<std::string, double>> effects, tracks;
    for (const Decoded& d : sounds()) {
        if (d.x.empty()) {
            continue;
        }
        double peak = 0;
        for (double v : d.x) {
            peak = std::max(peak, std::abs(v));
        }
        EXPECT_LT(peak, kClipLevel) << d.name;
        if (isTrack(d)) {
            tracks.emplace_back(d.name, db(rms(d.x, 0, d.x.size())));
        } else {
            effects.emplace_back(d.name, db(loudestWindow(d.x)));
        }
    }
    for (auto* kind : {&effects, &tracks}) {
        ASSERT_FALSE(kind->empty());
        std::vector<double> levels;
        for (const auto& [name, l] : *kind) {
            levels.push_back(l);
        }
        std::nth_element(levels.begin(), levels.begin() + levels.size() / 2, levels.end());
        const double middle = levels[levels.size() / 2];
        for (const auto& [name, l] : *kind) {
            EXPECT_NEAR(l, middle, kLoudnessSpreadDb) << name;
        }
    }
}

// The host in an offscreen window (no display named) with the disk audio
// driver: the loading scene preloads the effects, level 1 starts its music and
// plays its first effects through
// SDL_mixer; the log has the driver line and no other sound line, and the
// mix written to disk is not silence.
TEST(SoundPackWindow, AnOffscreenWindowPlaysALevelsSound)
{
    HostRun host("desktop_sound_pack_test");
    const std::string mix = host.path("mix.raw");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", mix.c_str(), 1);
    std::string out;
    const int rc = HostRun::exec({"--assets", PRALINOR_SOURCE_DIR "/assets", "--store", host.path("store.db"), "--clock",
                                  pauseplay::kClock, "--level", "1", "--screenshot", host.path("shot.png") + "@8",
                                  "--log", host.path("log.txt")},
                                 &out);
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_EQ(rc, 0) << out;
    EXPECT_FALSE(HostRun::sanitizerReport(out)) << out;
    const std::string log = host.read("log.txt");
    EXPECT_NE(log.find("sound: SDL_mixer on the disk audio driver"), std::string::npos) << log;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("sound:") != std::string::npos) {
            EXPECT_NE(line.find("SDL_mixer on the disk audio driver"), std::string::npos) << line;
        }
    }
    const std::string raw = host.read("mix.raw");
    ASSERT_GT(raw.size(), 1000u);
    size_t loud = 0;
    for (size_t i = 0; i + 1 < raw.size(); i += 2) {
        const int16_t s = static_cast<int16_t>(static_cast<uint8_t>(raw[i]) | (static_cast<uint8_t>(raw[i + 1]) << 8));
        loud += std::abs(s) > 1000;
    }
    EXPECT_GT(loud, raw.size() / 2 / 100) << "the mix is (almost) silent";
}

} // namespace
