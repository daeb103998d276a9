// The title's fold-out settings menu: its build from the stored switches, the
// gear's fold-out and fold-back with the busy guard, the backdrop, the two
// switches and quit.
#include "support/AppStartFixture.h"

#include "engine/scene/Sprite.h"

namespace {

using engine::Vec2;
using engine::ui::Button;
using engine::ui::Widget;

// Centre point that tapGear taps and that expectFolded wants the three buttons stacked on. The
// open places in expectOpen are offsets from it, so the music button at (160, 0) ends at (240,
// 180).
const Vec2 kPlace(80, 180);

// Fixture for the menu tests. showTitle fills title, so it has to run before the expect helpers
// and openMenu, which read the scene through that pointer.
class SettingsMenuTest : public AppStartTest {
protected:
    void SetUp() override
    {
        AppStartTest::SetUp();
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("plist/game.plist");
    }

    // Builds the title, steps once so it can be looked up as the current screen, then empties the
    // audio journal. The clearing comes last so that audio() in a test holds just what that test
    // caused. Stored switches have to be written before this call, because the scene shows them as
    // soon as it is built.
    StartScene* showTitle()
    {
        director()->runWithScene(StartScene::createScene());
        step();
        title = screen<StartScene>();
        EXPECT_NE(title, nullptr);
        engine::AudioEngine::getInstance()->clearJournal();
        return title;
    }

    static std::string frameOf(Button* b) { return b->getNormalRenderer()->getPictureName(); }

    void tapGear() { tap(kPlace); }
    // The point lies well clear of the gear and of the open buttons, the highest of which sits at
    // y 340, so the tap can land on nothing but the backdrop in this menu.
    void tapBackdrop() { tap(Vec2(500, 900)); }

    // Compares with small tolerances because the places and scales are reached by animation. The
    // text in what names the button in a failure message, since the same check runs for three of
    // them.
    static void expectAt(Button* b, Vec2 p, float scale, const char* what)
    {
        EXPECT_NEAR(b->getPosition().x, p.x, 0.05) << what;
        EXPECT_NEAR(b->getPosition().y, p.y, 0.05) << what;
        EXPECT_NEAR(b->getScaleX(), scale, 1e-3) << what;
    }

    // The resting scale is a parameter because it depends on how the menu got home: 0.5 when
    // freshly built or folded by gear or backdrop, 0.6 after a fold started by the quit button.
    void expectFolded(float scale)
    {
        expectAt(title->musicButton, kPlace, scale, "music");
        expectAt(title->soundButton, kPlace, scale, "sound");
        expectAt(title->quitButton, kPlace, scale, "quit");
        EXPECT_FALSE(title->settingMask->isVisible());
        EXPECT_FALSE(title->settingMask->isTouchEnabled());
        EXPECT_FALSE(title->musicButton->isTouchEnabled());
        EXPECT_FALSE(title->soundButton->isTouchEnabled());
        EXPECT_FALSE(title->quitButton->isTouchEnabled());
    }

    // The buttons fan out on a quarter circle around the gear: two at distance 160, and the
    // diagonal one at (115, 115), which is about 162.6 away. settingBusy has to be false here, so
    // calling this before the fold-out has ended fails.
    void expectOpen()
    {
        expectAt(title->musicButton, kPlace + Vec2(160, 0), 0.8f, "music");
        expectAt(title->soundButton, kPlace + Vec2(115, 115), 0.8f, "sound");
        expectAt(title->quitButton, kPlace + Vec2(0, 160), 0.8f, "quit");
        EXPECT_TRUE(title->settingMask->isVisible());
        EXPECT_TRUE(title->settingMask->isTouchEnabled());
        EXPECT_TRUE(title->musicButton->isTouchEnabled());
        EXPECT_TRUE(title->settingOpen);
        EXPECT_FALSE(title->settingBusy);
    }

    // Waits out the half-second fold-out, because a gear or backdrop tap made while settingBusy is
    // set would be ignored and the calling test would go wrong later on.
    void openMenu()
    {
        tapGear();
        stepSeconds(0.5);
        expectOpen();
    }

    StartScene* title = nullptr;
};

// One pair of stored switch values; name becomes the suffix of the generated test name.
struct StoredCase {
    const char* name;
    bool music, sound;
};

class SettingsBuildTest : public SettingsMenuTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(SettingsBuildTest, ShowsTheStoredSwitchesFoldedUnderTheGear)
{
    const StoredCase& c = GetParam();
    engine::PlayerStore::getInstance().setBoolForKey("music", c.music);
    engine::PlayerStore::getInstance().setBoolForKey("sound", c.sound);
    showTitle();
    EXPECT_EQ(title->musicOn, c.music);
    EXPECT_EQ(title->soundOn, c.sound);
    // The picture ending in _x stands for a switch that is off, so each button's frame has to
    // agree with its stored value.
    EXPECT_EQ(frameOf(title->musicButton), c.music ? "game/btn_music.png" : "game/btn_music_x.png");
    EXPECT_EQ(frameOf(title->soundButton), c.sound ? "game/btn_sound.png" : "game/btn_sound_x.png");
    EXPECT_EQ(frameOf(title->quitButton), "game/btn_quit.png");
    expectFolded(0.5f);
    EXPECT_EQ(title->musicButton->getLocalZOrder(), 210);
    // One below the buttons' 210, which keeps the backdrop beneath them so they can be seen and
    // tapped while it is shown.
    EXPECT_EQ(title->settingMask->getLocalZOrder(), 209);
    EXPECT_EQ(title->settingMask->getContentSize(), director()->getVisibleSize());
    EXPECT_EQ(title->settingMask->getBackGroundColorOpacity(), 200);
    EXPECT_FALSE(title->settingOpen);
}

// The four cases are the full set of combinations of two switches, so a mix-up between the music
// and sound keys shows in the two cases where they differ.
INSTANTIATE_TEST_SUITE_P(Stored, SettingsBuildTest,
                         ::testing::Values(StoredCase{"BothOn", true, true}, StoredCase{"MusicOff", false, true},
                                           StoredCase{"SoundOff", true, false}, StoredCase{"BothOff", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsMenuTest, GearFoldsOutInHalfASecondIgnoringTapsUntilThenAndFoldsBackInFourTenths)
{
    showTitle();
    tapGear();
    // settingOpen flips at the tap itself, while settingBusy marks the motion and clears when it
    // ends. The two are therefore both true during the fold-out.
    EXPECT_TRUE(title->settingOpen);
    EXPECT_TRUE(title->settingBusy);
    EXPECT_TRUE(title->settingMask->isVisible());

    stepSeconds(0.25);
    tapGear(); // still busy: ignored
    // Had the second tap been taken, it would have started the fold-back and made this false. The
    // two waits of 0.25 s then add up to the half second.
    EXPECT_TRUE(title->settingOpen);
    stepSeconds(0.25);
    expectOpen();

    tapGear();
    EXPECT_FALSE(title->settingOpen);
    EXPECT_TRUE(title->settingBusy);
    // The backdrop goes at the start of the fold-back, not when the buttons arrive.
    EXPECT_FALSE(title->settingMask->isVisible());
    stepSeconds(0.4);
    EXPECT_FALSE(title->settingBusy);
    expectFolded(0.5f);
    EXPECT_TRUE(audio().empty()) << "the gear has no feedback and no sound";
}

TEST_F(SettingsMenuTest, BackdropTapIsIgnoredWhileFoldingOutAndFoldsBackAfter)
{
    showTitle();
    tapGear();
    stepSeconds(0.1);
    tapBackdrop();
    EXPECT_TRUE(title->settingOpen);
    // With the 0.1 s before the ignored tap this makes 0.6 s, past the end of the fold-out, so
    // expectOpen also shows that the tap did not disturb the motion.
    stepSeconds(0.5);
    expectOpen();
    tapBackdrop();
    EXPECT_FALSE(title->settingOpen);
    EXPECT_TRUE(title->settingBusy);
    stepSeconds(0.4);
    expectFolded(0.5f);
    EXPECT_FALSE(title->settingBusy);
    EXPECT_NE(screen<StartScene>(), nullptr) << "the backdrop swallowed the taps";
}

// Both flags stay false, so the tap neither opened the menu nor began a motion that would end
// later.
TEST_F(SettingsMenuTest, GearDoesNothingOncePlayWasTapped)
{
    showTitle();
    tap(title->playButton->getPosition());
    tapGear();
    EXPECT_FALSE(title->settingOpen);
    EXPECT_FALSE(title->settingBusy);
}

TEST_F(SettingsMenuTest, MusicSwitchStoredOffTurnsOnAndRestartsTheLevelLoop)
{
    engine::PlayerStore::getInstance().setBoolForKey("music", false);
    // The live flag in AudioUtils is separate from the stored key, so both are set to off to start
    // from a consistent state.
    AudioUtils::music = false;
    showTitle();
    openMenu();
    tap(title->musicButton->getPosition());
    EXPECT_TRUE(title->musicOn);
    EXPECT_TRUE(AudioUtils::music);
    // The default passed in is the opposite of the expected value, here and in the later reads, so
    // a key that was never written fails the check instead of passing by its default.
    EXPECT_TRUE(engine::PlayerStore::getInstance().getBoolForKey("music", false));
    EXPECT_EQ(frameOf(title->musicButton), "game/btn_music.png");
    // Order matters in the journal: the click, then a stop, then the loop. Switching off below
    // gives the same list without the loop.
    EXPECT_EQ(audio(), std::vector<std::string>({"effect music/click.mp3", "stop", "music music/level_bg.mp3 loop"}));

    engine::AudioEngine::getInstance()->clearJournal();
    tap(title->musicButton->getPosition());
    EXPECT_FALSE(AudioUtils::music);
    EXPECT_FALSE(engine::PlayerStore::getInstance().getBoolForKey("music", true));
    EXPECT_EQ(frameOf(title->musicButton), "game/btn_music_x.png");
    EXPECT_EQ(audio(), std::vector<std::string>({"effect music/click.mp3", "stop"}));
}

// The click follows the sound setting as it was before the tap: on before switching off, so it is
// heard; off before switching on, so the journal stays empty.
TEST_F(SettingsMenuTest, SoundSwitchClicksWhenTurnedOffAndIsSilentWhenTurnedOn)
{
    showTitle();
    openMenu();
    tap(title->soundButton->getPosition());
    EXPECT_FALSE(title->soundOn);
    EXPECT_FALSE(AudioUtils::sound);
    EXPECT_FALSE(engine::PlayerStore::getInstance().getBoolForKey("sound", true));
    EXPECT_EQ(frameOf(title->soundButton), "game/btn_sound_x.png");
    EXPECT_EQ(audio(), std::vector<std::string>({"effect music/click.mp3"}));

    engine::AudioEngine::getInstance()->clearJournal();
    tap(title->soundButton->getPosition());
    EXPECT_TRUE(AudioUtils::sound);
    EXPECT_TRUE(engine::PlayerStore::getInstance().getBoolForKey("sound", false));
    EXPECT_EQ(frameOf(title->soundButton), "game/btn_sound.png");
    EXPECT_TRUE(audio().empty());
}

TEST_F(SettingsMenuTest, QuitWithTheMenuOpenFoldsHomeAndAsksTheQuitFlowAtOnce)
{
    showTitle();
    openMenu();
    tap(title->quitButton->getPosition());
    EXPECT_EQ(countJava("GameOut"), 1) << "asked at once, not after the fold";
    EXPECT_FALSE(title->settingOpen);
    EXPECT_TRUE(title->settingBusy);
    EXPECT_FALSE(title->settingMask->isVisible());
    EXPECT_EQ(audio(), std::vector<std::string>({"effect music/click.mp3"}));
    stepSeconds(0.5);
    EXPECT_FALSE(title->settingBusy);
    // This way home ends at 0.6 instead of the 0.5 of a gear fold. openMenu below then shows that
    // a fold-out from that scale still reaches the normal open state.
    expectFolded(0.6f);

    // The quit flow let the game go on: the menu works as before.
    openMenu();
}

TEST_F(SettingsMenuTest, QuitDuringTheFoldOutOnlyAsksTheQuitFlowAndTheFoldEndsInPlace)
{
    showTitle();
    tapGear();
    // At 0.43 s of the 0.5 s fold-out the menu is still busy, yet the quit button already takes
    // touches. The two ASSERTs hold that premise; if the timing changes, the test stops here and
    // does not go on to check something else.
    stepSeconds(0.43); // the quit button is out, springing back
    ASSERT_TRUE(title->settingBusy);
    ASSERT_TRUE(title->quitButton->isTakingTouches());
    tap(title->quitButton->getPosition());
    EXPECT_EQ(countJava("GameOut"), 1);
    EXPECT_EQ(audio(), std::vector<std::string>({"effect music/click.mp3"}));
    stepSeconds(0.3);
    // 0.73 s after the gear tap the menu is fully open, so quitting mid-motion neither reversed
    // nor froze the fold-out.
    expectOpen();

    // The quit flow let the game go on: the gear still folds the menu back home.
    tapGear();
    stepSeconds(0.4);
    expectFolded(0.5f);
}

TEST_F(SettingsMenuTest, QuitWithTheMenuClosedOnlyAsksTheQuitFlow)
{
    showTitle();
    // The handler is called directly because a folded button takes no touches, so a tap at its
    // place would go to the gear.
    title->onQuitTouched(title->quitButton, Widget::TouchEventType::BEGAN);
    EXPECT_EQ(countJava("GameOut"), 0) << "acts on release only";
    title->onQuitTouched(title->quitButton, Widget::TouchEventType::ENDED);
    EXPECT_EQ(countJava("GameOut"), 1);
    EXPECT_FALSE(title->settingBusy);
    // Lets time pass so that a fold started by mistake would have moved the buttons or changed
    // their scale.
    step(30);
    expectFolded(0.5f);
}

// The folded quit button lies exactly where the gear is tapped. No quit request together with an
// open menu shows that the tap went through to the gear.
TEST_F(SettingsMenuTest, FoldedButtonsTakeNoTouchesSoTheGearGetsThem)
{
    showTitle();
    EXPECT_FALSE(title->quitButton->isTakingTouches());
    tapGear();
    EXPECT_EQ(countJava("GameOut"), 0);
    EXPECT_TRUE(title->settingOpen);
}

} // namespace
