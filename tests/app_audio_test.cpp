/*
 * Runs the AudioUtils play functions and checks them through the audio engine's journal, a list of
 * text entries such as "stop" or "effect music/click.mp3", so no sound has to be heard. The
 * switches, the landing gate, the scene type and the game mode are static state that the tests
 * share, so the fixture resets them around each test. A test sets that state, makes its calls and
 * reads the journal or the engine's current track. Where earlier calls would spoil an exact
 * comparison, it clears the journal first.
 */
#include "app/AudioUtils.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "level/GameScene.h"
#include "map/LevelScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Director::getInstance()->reset();
        engine::AudioEngine::getInstance()->reset();
        AudioUtils::music = true;
        AudioUtils::sound = true;
        AudioUtils::isBuzy = false;
        // Scene type 0 with mode 0 selects music/game_bg.mp3, which the "game" row of the music
        // test relies on.
        GameScene::g_sceneType = 0;
        LevelScene::gameMode = 0;
    }
    void TearDown() override
    {
        // Static values outlive the fixture object, so the same reset runs again for whatever test
        // follows in this process.
        SetUp();
    }
    // Returns a reference, not a copy: a later play call or clearJournal() can change what an
    // earlier result shows.
    static const Journal& journal() { return engine::AudioEngine::getInstance()->journal(); }
};

struct MusicCase {
    const char* name;
    std::function<void()> play;
    const char* track; // as the journal writes it
};

TEST_F(AudioTest, MusicStopsFirstAndPlaysOnlyWithTheSwitchOn)
{
    const std::vector<MusicCase> cases = {
        {"level", AudioUtils::playLevelMusic, "music music/level_bg.mp3 loop"},
        {"game", AudioUtils::playGameMusic, "music music/game_bg.mp3 loop"},
        {"win", AudioUtils::playWinMusic, "music music/win_bg.mp3 once"},
        {"lose", AudioUtils::playLoseMusic, "music music/lose_bg.mp3 once"},
        {"bonus", AudioUtils::playBonusMusic, "music music/GameWin_Bg.mp3 loop"},
    };
    for (const MusicCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::AudioEngine::getInstance()->clearJournal();
        AudioUtils::music = true;
        c.play();
        // The whole journal is compared, so an extra entry or a track started before the stop
        // fails too.
        EXPECT_EQ(journal(), (Journal{"stop", c.track}));

        engine::AudioEngine::getInstance()->clearJournal();
        AudioUtils::music = false;
        c.play();
        // The stop is still expected with the switch off: it silences the track that the first
        // half of this round left playing.
        EXPECT_EQ(journal(), (Journal{"stop"}));
        EXPECT_FALSE(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying());
    }
}

TEST_F(AudioTest, TurningMusicOnStartsNothingByItself)
{
    AudioUtils::music = false;
    AudioUtils::playGameMusic();
    engine::AudioEngine::getInstance()->clearJournal();
    AudioUtils::music = true;
    EXPECT_TRUE(journal().empty());
    AudioUtils::playGameMusic();
    EXPECT_TRUE(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying());
}

TEST_F(AudioTest, GameMusicFollowsTheBoardKind)
{
    struct Case {
        int sceneType;
        int gameMode;
        const char* file;
    };
    // Scene type 1 gives the same file for modes 0 and 2. Under type 0, modes 1 to 3 share
    // game_bg2, while -1 and 4 check that values just outside that range fall back to game_bg.
    const Case cases[] = {
        {0, 0, "music/game_bg.mp3"},  {0, 1, "music/game_bg2.mp3"}, {0, 2, "music/game_bg2.mp3"},
        {0, 3, "music/game_bg2.mp3"}, {0, 4, "music/game_bg.mp3"},  {0, -1, "music/game_bg.mp3"},
        {1, 0, "music/bg_jnh.mp3"},   {1, 2, "music/bg_jnh.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sceneType) + "/" + std::to_string(c.gameMode));
        GameScene::g_sceneType = c.sceneType;
        LevelScene::gameMode = c.gameMode;
        AudioUtils::playGameMusic();
        EXPECT_EQ(engine::AudioEngine::getInstance()->getBackgroundMusic(), c.file);
    }
}

TEST_F(AudioTest, EffectsPlayOnceOnlyWithTheSwitchOn)
{
    struct Case {
        const char* name;
        std::function<void()> play;
        const char* entry;
    };
    const std::vector<Case> cases = {
        {"click", AudioUtils::playClickSound, "effect music/click.mp3"},
        // Every kind of clear plays the same file.
        {"clear 1", [] { AudioUtils::playClearSound(1); }, "effect music/clear02.mp3"},
        {"clear 5", [] { AudioUtils::playClearSound(5); }, "effect music/clear02.mp3"},
        {"clear -3", [] { AudioUtils::playClearSound(-3); }, "effect music/clear02.mp3"},
        {"file", [] { AudioUtils::playSound("music/get_prop.mp3"); }, "effect music/get_prop.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::AudioEngine::getInstance()->clearJournal();
        AudioUtils::sound = true;
        c.play();
        EXPECT_EQ(journal(), (Journal{c.entry}));

        engine::AudioEngine::getInstance()->clearJournal();
        AudioUtils::sound = false;
        c.play();
        // Unlike music, a muted effect leaves no entry at all, not even a stop.
        EXPECT_TRUE(journal().empty());
    }
}

TEST_F(AudioTest, SwingPicksOneOfFourFiles)
{
    srand48(7);
    std::set<std::string> seen;
    // If the four files are equally likely, 200 draws miss one of them with a chance below 1e-24.
    for (int i = 0; i < 200; ++i) {
        AudioUtils::playSwingSound();
    }
    for (const std::string& e : journal()) {
        seen.insert(e);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"effect music/swing1.mp3", "effect music/swing2.mp3",
                                           "effect music/swing3.mp3", "effect music/swing4.mp3"}));
}

TEST_F(AudioTest, InitPreloadsTheTracksAndEffects)
{
    AudioUtils::init();
    // The comparison covers order as well, so a preload added to init() needs its entry at the
    // same place here.
    const Journal expected = {
        "preload music/game_bg.mp3",    "preload music/level_bg.mp3",   "preload music/win_bg.mp3",
        "preload music/lose_bg.mp3",    "preload music/clear.mp3",      "preload music/bomb.mp3",
        "preload music/ice.mp3",        "preload music/tool_2.mp3",     "preload music/build.mp3",
        "preload music/hengshu.mp3",    "preload music/tuzi_tiao.mp3",  "preload music/shengcheng.mp3",
        "preload music/task_1.mp3",     "preload music/changeFailed.mp3",
    };
    EXPECT_EQ(journal(), expected);
    // Preloading plays nothing.
    EXPECT_FALSE(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying());
}

TEST_F(AudioTest, LandingGateIsClearedWhenTheSceneGoes)
{
    AudioUtils::init();
    auto* director = engine::Director::getInstance();
    director->runWithScene(engine::Scene::create());
    director->stepFrame();

    // A piece sets the gate; while its scene runs, the gate stays until the piece clears it.
    AudioUtils::isBuzy = true;
    director->stepFrames(3);
    EXPECT_TRUE(AudioUtils::isBuzy);

    // The scene is torn down before the piece could clear it.
    director->replaceScene(engine::Scene::create());
    // The gate has to be open after these two frames; the test does not say which of them clears
    // it.
    director->stepFrame();
    director->stepFrame();
    EXPECT_FALSE(AudioUtils::isBuzy);

    // The new scene's pieces use the gate as before.
    AudioUtils::isBuzy = true;
    // Three frames with the gate still set show that clearing belongs to the scene change and not
    // to every frame.
    director->stepFrames(3);
    EXPECT_TRUE(AudioUtils::isBuzy);
}

// A game that never clears the journal must not grow it without end: the
// latest calls stay, in order, and the total counts every one.
TEST_F(AudioTest, JournalKeepsTheLatestCallsInOrderAndCountsThemAll)
{
    auto* audio = engine::AudioEngine::getInstance();
    const size_t keep = engine::AudioEngine::kJournalKeep;
    // The counts straddle the upper limit of 2 * keep entries: exactly at it, one past it and well
    // beyond it.
    for (size_t calls : {size_t{10}, 2 * keep, 2 * keep + 1, 5 * keep + 3}) {
        audio->clearJournal();
        for (size_t i = 0; i < calls; ++i) {
            audio->playEffect("e" + std::to_string(i));
        }
        const Journal& j = journal();
        EXPECT_EQ(audio->journalTotal(), calls);
        EXPECT_GE(j.size(), std::min(calls, keep)) << calls << " calls";
        EXPECT_LE(j.size(), 2 * keep) << calls << " calls";
        for (size_t i = 0; i < j.size(); ++i) {
            // The survivors must be the newest calls without gaps. With 503 calls and 150 entries
            // left, entry 0 is e353 and entry 149 is e502.
            ASSERT_EQ(j[i], "effect e" + std::to_string(calls - j.size() + i)) << calls << " calls, entry " << i;
        }
    }
    audio->clearJournal();
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(audio->journalTotal(), 0u);
}

} // namespace
