// The map's fold-out settings menu on the bottom bar: its build from the
// stored switches, the gear's fold-out and fold-back with the busy guard and
// the pop-up guard, the backdrop, the two switches and quit to the title.
#include "support/MapIdleFixture.h"

#include "app/StartScene.h"

#include <ostream>

namespace {

using engine::Vec2;
using engine::ui::Button;

// Drives the map's settings menu with real taps and checks where its parts stand, which pictures
// they show, what is stored and what is played. expectFolded and expectOpen describe the two
// resting states, and the tests move between them by tapping the gear or the backdrop and then
// waiting out the animation. The stored switches, the audio journal and the static flags of
// LevelScene and AudioUtils outlive a single tap, so a test sets or clears them just before the
// step it measures. Switches that the build reads must be stored before rebuild() makes the map
// again.
const Vec2 kPlace(80, 200);

class MapSettingTest : public MapIdleTest {
protected:
    static std::string frameOf(Button* b) { return b->getNormalRenderer()->getPictureName(); }

    // Finds the gear by its picture among the bottom bar's buttons, and gives nullptr when none
    // shows it. The build test checks for null before using the result.
    Button* gear() const
    {
        for (Button* b : childrenOf<Button>(map->bottomBar)) {
            if (frameOf(b) == "game/game_pause.png") {
                return b;
            }
        }
        return nullptr;
    }
    void tapGear() { tap(gear()); }
    // Touches a fixed screen point instead of a node, so the mask gets the tap only if it is what
    // takes touches there. Press and release each get their own frame.
    void tapBackdrop()
    {
        const Vec2 p(600, 700);
        director()->queueTouchBegan(1, p);
        step();
        director()->queueTouchEnded(1, p);
        step();
    }

    // The tolerances leave room for rounding at the end of an animation. Scale is compared on x
    // alone.
    void expectAt(Button* b, Vec2 p, float scale, const char* what) const
    {
        EXPECT_NEAR(b->getPosition().x, p.x, 0.05) << what;
        EXPECT_NEAR(b->getPosition().y, p.y, 0.05) << what;
        EXPECT_NEAR(b->getScaleX(), scale, 1e-3) << what;
    }
    // Folded means stacked under the gear at half size, with neither the mask nor the three
    // buttons taking touches. settingBusy is left out, so tests that care about the guard check it
    // themselves.
    void expectFolded() const
    {
        expectAt(map->musicButton, kPlace, 0.5f, "music");
        expectAt(map->soundButton, kPlace, 0.5f, "sound");
        expectAt(map->quitButton, kPlace, 0.5f, "quit");
        EXPECT_FALSE(map->settingMask->isVisible());
        EXPECT_FALSE(map->settingMask->isTouchEnabled());
        EXPECT_FALSE(map->musicButton->isTouchEnabled());
        EXPECT_FALSE(map->soundButton->isTouchEnabled());
        EXPECT_FALSE(map->quitButton->isTouchEnabled());
        EXPECT_FALSE(map->settingOpen);
    }
    // Open is a fan around the gear: right, diagonal and up. The diagonal (115, 115) is about 163
    // long, close to the 160 of the other two. The busy guard must be released as well, so call
    // this after the full fold-out.
    void expectOpen() const
    {
        expectAt(map->musicButton, kPlace + Vec2(160, 0), 0.8f, "music");
        expectAt(map->soundButton, kPlace + Vec2(115, 115), 0.8f, "sound");
        expectAt(map->quitButton, kPlace + Vec2(0, 160), 0.8f, "quit");
        EXPECT_TRUE(map->settingMask->isVisible());
        EXPECT_TRUE(map->settingMask->isTouchEnabled());
        EXPECT_TRUE(map->musicButton->isTouchEnabled());
        EXPECT_TRUE(map->soundButton->isTouchEnabled());
        EXPECT_TRUE(map->quitButton->isTouchEnabled());
        EXPECT_TRUE(map->settingOpen);
        EXPECT_FALSE(map->settingBusy);
    }
    // Needs a folded menu, since the same tap on an open one folds it back.
    void openMenu()
    {
        tapGear();
        wait(0.5);
        expectOpen();
    }
    // Entries come in the order of the calls, as in "effect music/click.mp3", "stop" and "music
    // music/level_bg.mp3 loop".
    std::vector<std::string> audio() const { return engine::AudioEngine::getInstance()->journal(); }
    static void clearAudio() { engine::AudioEngine::getInstance()->clearJournal(); }
};

// One pair of stored switches. The name becomes part of the test's name, where GoogleTest takes
// only letters, digits and underscores, and must be unique.
struct StoredCase {
    const char* name;
    bool music, sound;
};

// GoogleTest finds this by argument lookup and prints the name instead of the raw bytes.
void PrintTo(const StoredCase& c, std::ostream* os)
{
    *os << c.name;
}

// A separate class, so that the tests that take no parameter run once and not once per stored
// pair.
class MapSettingBuildTest : public MapSettingTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(MapSettingBuildTest, SitsFoldedUnderTheGearOnTheBottomBarShowingTheStoredSwitches)
{
    const StoredCase& c = GetParam();
    engine::PlayerStore::getInstance().setBoolForKey("music", c.music);
    engine::PlayerStore::getInstance().setBoolForKey("sound", c.sound);
    rebuild();
    EXPECT_EQ(map->musicOn, c.music);
    EXPECT_EQ(map->soundOn, c.sound);
    EXPECT_EQ(frameOf(map->musicButton), c.music ? "game/btn_music.png" : "game/btn_music_x.png");
    EXPECT_EQ(frameOf(map->soundButton), c.sound ? "game/btn_sound.png" : "game/btn_sound_x.png");
    EXPECT_EQ(frameOf(map->quitButton), "game/btn_quit.png");
    // The casts give the list one element type. The null check here also covers the uses of gear()
    // after the loop.
    for (engine::Node* n : {static_cast<engine::Node*>(map->musicButton), static_cast<engine::Node*>(map->soundButton),
                            static_cast<engine::Node*>(map->quitButton), static_cast<engine::Node*>(gear())}) {
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->getParent(), map->bottomBar);
        EXPECT_EQ(n->getLocalZOrder(), 210);
    }
    EXPECT_EQ(gear()->getPosition(), kPlace);
    EXPECT_NEAR(gear()->getScale(), 0.8f, 1e-6);
    expectFolded();
    EXPECT_EQ(map->settingMask->getParent(), map->bottomBar);
    // One below the buttons' 210, so the mask covers the bar's lower children but not the menu or
    // the gear.
    EXPECT_EQ(map->settingMask->getLocalZOrder(), 209);
    EXPECT_EQ(map->settingMask->getPosition(), Vec2(0, 0));
    const engine::Size vis = director()->getVisibleSize();
    // Twice the visible size each way: a view of 720 by 1280 would need 1440 by 2560.
    EXPECT_EQ(map->settingMask->getContentSize(), engine::Size(vis.width * 2, vis.height * 2));
    EXPECT_EQ(map->settingMask->getBackGroundColorOpacity(), 200);
}

INSTANTIATE_TEST_SUITE_P(Stored, MapSettingBuildTest,
                         ::testing::Values(StoredCase{"BothOn", true, true}, StoredCase{"MusicOff", false, true},
                                           StoredCase{"SoundOff", true, false}, StoredCase{"BothOff", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// settingOpen flips at the tap itself, while settingBusy covers the animation that follows. A tap
// at 0.25 s therefore changes nothing, and at 0.5 s the menu is open and takes taps again.
TEST_F(MapSettingTest, GearFoldsOutInHalfASecondIgnoringTapsUntilThenAndFoldsBackInFourTenths)
{
    clearAudio();
    tapGear();
    EXPECT_TRUE(map->settingOpen);
    EXPECT_TRUE(map->settingBusy);
    EXPECT_TRUE(map->settingMask->isVisible());
    EXPECT_EQ(audio(), std::vector<std::string>({"effect music/click.mp3"})) << "the gear's press feedback";

    wait(0.25);
    tapGear(); // still busy: ignored
    EXPECT_TRUE(map->settingOpen);
    wait(0.25);
    expectOpen();

    tapGear();
    EXPECT_FALSE(map->settingOpen);
    EXPECT_TRUE(map->settingBusy);
    wait(0.4);
    EXPECT_FALSE(map->settingBusy);
    expectFolded();

    // A second opening shows that folding back left the positions and the guard ready for reuse.
    openMenu();
}

TEST_F(MapSettingTest, GearDoesNothingWhileAMapPopupIsUp)
{
    LevelScene::popLayer = true;
    tapGear();
    // Longer than the half second of a fold-out, so a menu that had started to open would be seen
    // open here.
    wait(0.6);
    EXPECT_FALSE(map->settingOpen);
    EXPECT_FALSE(map->settingBusy);
    expectFolded();
    // With the flag lowered the same tap works, so it was the flag that held the gear.
    LevelScene::popLayer = false;
    openMenu();
}

TEST_F(MapSettingTest, BackdropTapIsIgnoredWhileFoldingOutAndFoldsBackAfter)
{
    tapGear();
    wait(0.1);
    tapBackdrop();
    EXPECT_TRUE(map->settingOpen);
    // With the 0.1 s before it this passes the half second, so the ignored tap has neither stopped
    // nor reversed the fold-out.
    wait(0.5);
    expectOpen();
    clearAudio();
    tapBackdrop();
    EXPECT_FALSE(map->settingOpen);
    EXPECT_TRUE(map->settingBusy);
    wait(0.4);
    EXPECT_FALSE(map->settingBusy);
    expectFolded();
    EXPECT_TRUE(audio().empty()) << "the backdrop makes no sound";
}

TEST_F(MapSettingTest, MusicSwitchStoredOffTurnsOnAndRestartsTheMapLoop)
{
    engine::PlayerStore::getInstance().setBoolForKey("music", false);
    // The running flag is separate from the stored value, so both are set to off before the
    // rebuild.
    AudioUtils::music = false;
    rebuild();
    openMenu();
    clearAudio();
    tap(map->musicButton);
    EXPECT_TRUE(map->musicOn);
    EXPECT_TRUE(AudioUtils::music);
    // The default is the opposite of the expected value, so a key that was never written fails the
    // check.
    EXPECT_TRUE(engine::PlayerStore::getInstance().getBoolForKey("music", false));
    EXPECT_EQ(frameOf(map->musicButton), "game/btn_music.png");
    // The order matters: the click, then the stop, then the loop started afresh. Switching off
    // ends after the stop.
    EXPECT_EQ(audio(), std::vector<std::string>({"effect music/click.mp3", "stop", "music music/level_bg.mp3 loop"}));

    clearAudio();
    tap(map->musicButton);
    EXPECT_FALSE(map->musicOn);
    EXPECT_FALSE(AudioUtils::music);
    EXPECT_FALSE(engine::PlayerStore::getInstance().getBoolForKey("music", true));
    EXPECT_EQ(frameOf(map->musicButton), "game/btn_music_x.png");
    EXPECT_EQ(audio(), std::vector<std::string>({"effect music/click.mp3", "stop"}));
    // The flag is static and would stay off for the tests that follow.
    AudioUtils::music = true;
}

// The click follows the switch as it stood before the tap: still on when turning off, so it
// sounds, and still off when turning on, so it is silent.
TEST_F(MapSettingTest, SoundSwitchClicksWhenTurnedOffAndIsSilentWhenTurnedOn)
{
    openMenu();
    clearAudio();
    tap(map->soundButton);
    EXPECT_FALSE(map->soundOn);
    EXPECT_FALSE(AudioUtils::sound);
    EXPECT_FALSE(engine::PlayerStore::getInstance().getBoolForKey("sound", true));
    EXPECT_EQ(frameOf(map->soundButton), "game/btn_sound_x.png");
    EXPECT_EQ(audio(), std::vector<std::string>({"effect music/click.mp3"}));

    clearAudio();
    tap(map->soundButton);
    EXPECT_TRUE(AudioUtils::sound);
    EXPECT_TRUE(engine::PlayerStore::getInstance().getBoolForKey("sound", false));
    EXPECT_EQ(frameOf(map->soundButton), "game/btn_sound.png");
    EXPECT_TRUE(audio().empty());
}

TEST_F(MapSettingTest, QuitLeavesForTheTitleAtOnceAndForgetsThePendingPiece)
{
    LevelScene::playNext = true;
    openMenu();
    clearAudio();
    // Counted before the tap, so calls made earlier do not matter and only an increase would fail.
    const size_t cover = calls("GameOut").size();
    tap(map->quitButton);
    step();
    EXPECT_FALSE(LevelScene::playNext);
    EXPECT_EQ(audio().front(), "effect music/click.mp3");
    engine::Scene* running = director()->getRunningScene();
    ASSERT_NE(running, nullptr);
    EXPECT_FALSE(childrenOf<StartScene>(running).empty()) << "the title, with no transition cover";
    EXPECT_EQ(LevelScene::myLevelScene, nullptr);
    EXPECT_EQ(calls("GameOut").size(), cover) << "the map's quit does not end the app";
}

// The folded quit button lies exactly under the gear at the same z order. If it took touches, a
// tap meant for the gear could leave for the title, which the last check rules out.
TEST_F(MapSettingTest, FoldedButtonsTakeNoTouchesSoTheGearGetsThem)
{
    EXPECT_FALSE(map->quitButton->isTakingTouches());
    tapGear();
    EXPECT_TRUE(map->settingOpen);
    EXPECT_EQ(childrenOf<StartScene>(director()->getRunningScene()).size(), 0u);
}

} // namespace
