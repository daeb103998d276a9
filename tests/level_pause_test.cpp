// The pause menu: its input gate, the fan-out and fold-back, the shade, the
// music and sound switches with their keys and the sound journal, and quitting
// to the map or the carnival hub.
#include "support/BoardHarness.h"

#include "carnival/Carnival.h"
#include "engine/audio/AudioEngine.h"
#include "engine/store/PlayerStore.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "level/GameScene.h"
#include "map/LevelScene.h"

#include <algorithm>

namespace {

// A test board with the real pause controls. The using lines make members of GameKernel public, so
// that tests can read the buttons and set levelEnded directly.
class DisplayKernel : public TestKernel {
public:
    static DisplayKernel* create(int c, int r, const BoardSetup& s)
    {
        return engine::createWithInit<DisplayKernel>(c, r, s);
    }
    // Calls GameKernel's version by name, which skips whatever the test base class does here and
    // builds the real buttons and shade.
    void initUi() override { GameKernel::initUi(); }
    using GameKernel::levelEnded;
    using GameKernel::musicButton;
    using GameKernel::pauseAnchor;
    using GameKernel::quitButton;
    using GameKernel::soundButton;
};

// Frames in one second, used to turn times into step counts. The casts round down, so 0.55 s is 26
// frames, two more than the 24 of a 0.5 s move.
constexpr int kFps = 48;

class LevelPause : public BoardTest {
protected:
    void TearDown() override
    {
        // These are statics and would carry a quit or a loss into the next test.
        LevelScene::gameExit = false;
        LevelScene::gameLose = false;
        GameScene::g_sceneType = 0;
        BoardTest::TearDown();
    }
    // A level board after its opening step (input on, pause button in).
    DisplayKernel* makeOpened()
    {
        // Returns null after reporting a failure if the board cannot be made, so callers assert
        // the result first.
        auto* k = DisplayKernel::create(3, 3, BoardSetup{});
        if (!k) {
            ADD_FAILURE() << "the board did not start";
            return nullptr;
        }
        scene->addChild(k, 2, "GameKernel");
        kernel = k;
        // No row or column holds three equal pieces, so the layout starts no cascade that would
        // keep input off.
        k->layout({"1 2 3", "2 3 1", "1 3 2"});
        // Switched off first, so that finding it on after 168 frames shows that the opening step
        // itself gave input.
        k->canTouch = false;
        step(static_cast<int>(3.5 * kFps));
        EXPECT_TRUE(k->canTouch);
        return k;
    }
    // The same on a fresh scene in place of the running one: each case of a
    // table starts clean.
    DisplayKernel* makeOpenedOnNewScene()
    {
        // The fixture's scene pointer is changed along with the running scene, because
        // makeOpened() adds the board to it. The step lets the director make the change before the
        // board arrives.
        scene = engine::Scene::create();
        director()->replaceScene(scene);
        step();
        return makeOpened();
    }
    void tap(engine::Node* node)
    {
        // A node's position is in its parent's space, while touches are queued in world points.
        tap(node->getParent()->convertToWorldSpace(node->getPosition()));
    }
    // Press and release go into separate frames, so each tap moves the clock on by two frames. The
    // frame counts in the tests below include them.
    void tap(const engine::Vec2& p)
    {
        director()->queueTouchBegan(0, p);
        step();
        director()->queueTouchEnded(0, p);
        step();
    }
    static int journalCount(const std::string& line)
    {
        // Counts whole lines that are equal, so a line for the same file with another ending is
        // not included.
        const auto& j = engine::AudioEngine::getInstance()->journal();
        return static_cast<int>(std::count(j.begin(), j.end(), line));
    }
    static std::string picture(engine::ui::Button* b) { return b->getNormalRenderer()->getPictureName(); }
};

// Before the first press the three buttons lie on one point, hidden and shrunk, at order -2
// beneath the pause button at -1.
TEST_F(LevelPause, SetUpHidesTheColumnAtItsAnchor)
{
    DisplayKernel* k = makeOpened();
    ASSERT_TRUE(k);
    const engine::Size w = k->winSize;
    EXPECT_EQ(k->pauseAnchor, k->getActualPoint(engine::Vec2(0.875f * w.width, 0.125f * w.height + 35)));
    for (engine::ui::Button* b : {k->musicButton, k->soundButton, k->quitButton}) {
        ASSERT_TRUE(b);
        EXPECT_FALSE(b->isVisible());
        EXPECT_FALSE(b->isTouchEnabled());
        EXPECT_EQ(b->getPosition(), k->pauseAnchor);
        EXPECT_FLOAT_EQ(b->getScaleX(), 0.5f);
        EXPECT_EQ(b->getLocalZOrder(), -2);
    }
    EXPECT_EQ(picture(k->musicButton), "game/btn_music.png");
    EXPECT_EQ(picture(k->soundButton), "game/btn_sound.png");
    EXPECT_EQ(k->pauseButton->getLocalZOrder(), -1);
    EXPECT_FLOAT_EQ(k->pauseButton->getScaleX(), 0.8f);
    ASSERT_TRUE(k->pausePanel);
    EXPECT_FALSE(k->pausePanel->isVisible());
    EXPECT_EQ(k->pausePanel->getLocalZOrder(), 20);
    // Twice the window in both directions, so the shade reaches well past the screen's size.
    EXPECT_EQ(k->pausePanel->getContentSize(), engine::Size(2 * w.width, 2 * w.height));
    EXPECT_EQ(k->pausePanel->getBackGroundColorOpacity(), 200);
}

TEST_F(LevelPause, SwitchesStoredOffShowCrossedButtons)
{
    // Stored before the board is made, because the buttons take their pictures from these keys
    // during set-up.
    engine::PlayerStore::getInstance().setBoolForKey("music", false);
    engine::PlayerStore::getInstance().setBoolForKey("sound", false);
    DisplayKernel* k = makeOpened();
    ASSERT_TRUE(k);
    EXPECT_FALSE(k->musicOn);
    EXPECT_FALSE(k->soundOn);
    EXPECT_EQ(picture(k->musicButton), "game/btn_music_x.png");
    EXPECT_EQ(picture(k->soundButton), "game/btn_sound_x.png");
}

TEST_F(LevelPause, PauseDoesNothingWhileInputIsOff)
{
    DisplayKernel* k = makeOpened();
    ASSERT_TRUE(k);
    k->canTouch = false; // a cascade is running
    tap(k->pauseButton);
    // A full second is twice the length of the fan-out, so a menu that opened late would be seen.
    step(kFps);
    EXPECT_FALSE(k->pauseOpen);
    EXPECT_FALSE(k->pausePanel->isVisible());
    EXPECT_FALSE(k->musicButton->isVisible());
}

TEST_F(LevelPause, FanOutTakesHalfASecondAndASecondPressWaits)
{
    DisplayKernel* k = makeOpened();
    ASSERT_TRUE(k);
    const engine::Vec2 p = k->pauseAnchor;
    tap(k->pauseButton);
    EXPECT_TRUE(k->pauseOpen);
    EXPECT_FALSE(k->canTouch);
    EXPECT_TRUE(k->pausePanel->isVisible());
    EXPECT_TRUE(k->pausePanel->isTouchEnabled());
    for (engine::ui::Button* b : {k->musicButton, k->soundButton, k->quitButton}) {
        EXPECT_TRUE(b->isVisible());
        EXPECT_TRUE(b->isTouchEnabled());
        // The shade is at 20, so the column at 21 and the pause button at 22 are drawn above it
        // and can still be pressed.
        EXPECT_EQ(b->getLocalZOrder(), 21);
    }
    EXPECT_EQ(k->pauseButton->getLocalZOrder(), 22);
    // Pressed again during the fan-out: ignored.
    tap(k->pauseButton);
    EXPECT_TRUE(k->pauseOpen);
    step(static_cast<int>(0.3 * kFps));
    EXPECT_FALSE(k->canTouch);
    // The fan-out needs 24 frames. The second tap used 2 and the step before this one 14, which
    // leaves it unfinished at 16; these 9 bring it to 25. Without the second tap's frames the sum
    // would be 23, too few.
    step(static_cast<int>(0.2 * kFps));
    EXPECT_TRUE(k->canTouch);
    struct {
        engine::ui::Button* b;
        // The buttons end on a quarter circle around the anchor: 160 to the left, 160 up, and 115
        // each way between them, which is about 163 from the centre.
        engine::Vec2 at;
    } column[] = {{k->musicButton, {p.x - 160, p.y}}, {k->soundButton, {p.x - 115, p.y + 115}},
                  {k->quitButton, {p.x, p.y + 160}}};
    for (auto& c : column) {
        EXPECT_NEAR(c.b->getPositionX(), c.at.x, 0.01);
        EXPECT_NEAR(c.b->getPositionY(), c.at.y, 0.01);
        EXPECT_FLOAT_EQ(c.b->getScaleX(), 0.8f);
    }
}

// Touch is taken from the buttons at once, but their order and size return only when the fold has
// ended, so the two groups of checks stand on either side of the wait.
TEST_F(LevelPause, ClosingFoldsBackAndRestoresTheOrder)
{
    DisplayKernel* k = makeOpened();
    ASSERT_TRUE(k);
    tap(k->pauseButton);
    step(kFps);
    tap(k->pauseButton);
    EXPECT_FALSE(k->pauseOpen);
    EXPECT_FALSE(k->canTouch);
    EXPECT_FALSE(k->pausePanel->isVisible());
    EXPECT_FALSE(k->pausePanel->isTouchEnabled());
    for (engine::ui::Button* b : {k->musicButton, k->soundButton, k->quitButton}) {
        EXPECT_TRUE(b->isVisible()); // they stay, folded under the pause button
        EXPECT_FALSE(b->isTouchEnabled());
    }
    step(static_cast<int>(0.55 * kFps));
    EXPECT_TRUE(k->canTouch);
    for (engine::ui::Button* b : {k->musicButton, k->soundButton, k->quitButton}) {
        EXPECT_NEAR(b->getPositionX(), k->pauseAnchor.x, 0.01);
        EXPECT_NEAR(b->getPositionY(), k->pauseAnchor.y, 0.01);
        EXPECT_FLOAT_EQ(b->getScaleX(), 0.5f);
        EXPECT_EQ(b->getLocalZOrder(), -2);
    }
    EXPECT_EQ(k->pauseButton->getLocalZOrder(), -1);
}

TEST_F(LevelPause, ShadeTouchClosesTheMenuAndKeepsTheTouchFromTheBoard)
{
    DisplayKernel* k = makeOpened();
    ASSERT_TRUE(k);
    tap(k->pauseButton);
    step(kFps);
    // Aims at a board cell on purpose: the shade must take the touch, so the menu closes and no
    // piece is selected.
    tap(k->screenPoint(1, 1));
    EXPECT_FALSE(k->pauseOpen);
    EXPECT_FALSE(k->pausePanel->isVisible());
    EXPECT_FALSE(k->pieceSelected);
    step(static_cast<int>(0.55 * kFps));
    EXPECT_TRUE(k->canTouch);
    // Closed by the shade the column keeps its raised order.
    EXPECT_EQ(k->musicButton->getLocalZOrder(), 21);
    EXPECT_EQ(k->pauseButton->getLocalZOrder(), 22);
    // Only the order differs from a close by the pause button; the column still folds back to its
    // anchor.
    EXPECT_NEAR(k->quitButton->getPositionY(), k->pauseAnchor.y, 0.01);
}

// Each way the column moves holds the input gate for its 0.5 s; its end gives
// input back only to a board that was waiting for it and started nothing
// meanwhile (here: work of the board begun during the fold, or the level
// decided).
TEST_F(LevelPause, FoldsHoldInputAndGiveItBackOnlyToAWaitingBoard)
{
    enum Way { OPEN, CLOSE_BY_PAUSE, CLOSE_BY_SHADE };
    enum Meanwhile { NOTHING, BOARD_WORK, LEVEL_DECIDED };
    // Input is expected back only in the rows where nothing happened meanwhile, whichever way the
    // column moved.
    struct Case {
        Way way;
        Meanwhile meanwhile;
        bool inputAfter;
    } cases[] = {
        {OPEN, NOTHING, true},           {OPEN, BOARD_WORK, false},
        {OPEN, LEVEL_DECIDED, false},    {CLOSE_BY_PAUSE, NOTHING, true},
        {CLOSE_BY_PAUSE, BOARD_WORK, false}, {CLOSE_BY_SHADE, NOTHING, true},
        {CLOSE_BY_SHADE, BOARD_WORK, false}, {CLOSE_BY_SHADE, LEVEL_DECIDED, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "way " << c.way << ", meanwhile " << c.meanwhile);
        DisplayKernel* k = makeOpenedOnNewScene();
        ASSERT_TRUE(k);
        tap(k->pauseButton);
        // For OPEN the checks run during the fan-out itself. The other ways first let it finish,
        // since a press during it is ignored, and then start the fold.
        if (c.way != OPEN) {
            step(kFps);
            ASSERT_TRUE(k->canTouch);
            if (c.way == CLOSE_BY_PAUSE) {
                tap(k->pauseButton);
            } else {
                tap(k->screenPoint(1, 1));
            }
            ASSERT_FALSE(k->pauseOpen);
        }
        EXPECT_FALSE(k->canTouch) << "the gate is held while the column moves";
        // A drag on the board meanwhile starts nothing.
        engine::Vec2 from = k->screenPoint(0, 0);
        // Drags the piece of cell (0, 0) 40 to the right. That cell is in the last line of the
        // layout, so a swap would turn "1 3 2" into "3 1 2".
        director()->queueTouchBegan(0, from);
        step();
        director()->queueTouchMoved(0, engine::Vec2(from.x + 40, from.y));
        step();
        director()->queueTouchEnded(0, engine::Vec2(from.x + 40, from.y));
        step();
        EXPECT_EQ(k->describe()[2], "1 3 2") << "no swap while the column moves";
        if (c.meanwhile == BOARD_WORK) {
            // Stands for work of the board that claims input during the move. When the move ends
            // it must not hand back input that now belongs to that work.
            k->takeInput();
        } else if (c.meanwhile == LEVEL_DECIDED) {
            k->levelEnded = true;
        }
        step(static_cast<int>(0.55 * kFps));
        EXPECT_EQ(k->canTouch, c.inputAfter);
        // The next round replaces the scene that owns this board, so the fixture must not keep a
        // pointer to it.
        kernel = nullptr;
    }
}

TEST_F(LevelPause, MusicAndSoundSwitchesKeysAndJournal)
{
    DisplayKernel* k = makeOpened();
    ASSERT_TRUE(k);
    // Starts the tune first, so that switching music off has something to stop.
    AudioUtils::playGameMusic();
    tap(k->pauseButton);
    step(kFps);
    auto* audio = engine::AudioEngine::getInstance();
    engine::PlayerStore& store = engine::PlayerStore::getInstance();

    // Emptied before each press, so that each count below belongs to one press alone.
    audio->clearJournal();
    tap(k->musicButton);
    EXPECT_FALSE(k->musicOn);
    EXPECT_FALSE(AudioUtils::music);
    // The default passed is the opposite of the expected value, so a key that was never written
    // fails the check.
    EXPECT_FALSE(store.getBoolForKey("music", true));
    EXPECT_EQ(picture(k->musicButton), "game/btn_music_x.png");
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(journalCount("effect music/click.mp3"), 1);
    EXPECT_EQ(journalCount("music music/game_bg.mp3 loop"), 0);

    audio->clearJournal();
    tap(k->musicButton);
    EXPECT_TRUE(k->musicOn);
    EXPECT_TRUE(store.getBoolForKey("music", false));
    EXPECT_EQ(picture(k->musicButton), "game/btn_music.png");
    EXPECT_EQ(journalCount("music music/game_bg.mp3 loop"), 1);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());

    audio->clearJournal();
    tap(k->soundButton);
    EXPECT_FALSE(k->soundOn);
    EXPECT_FALSE(AudioUtils::sound);
    EXPECT_FALSE(store.getBoolForKey("sound", true));
    EXPECT_EQ(picture(k->soundButton), "game/btn_sound_x.png");
    EXPECT_TRUE(audio->isBackgroundMusicPlaying()); // the tune plays on
    EXPECT_EQ(journalCount("effect music/click.mp3"), 1); // played before the switch went off

    audio->clearJournal();
    tap(k->soundButton); // its click is muted: sound was off when pressed
    EXPECT_TRUE(k->soundOn);
    EXPECT_TRUE(store.getBoolForKey("sound", false));
    EXPECT_EQ(journalCount("effect music/click.mp3"), 0);
    EXPECT_EQ(picture(k->soundButton), "game/btn_sound.png");
}

TEST_F(LevelPause, QuitFoldsThenLeavesForTheMapOrTheCarnival)
{
    struct Case {
        int sceneType;
        bool lose;
        bool carnival;
    } cases[] = {{0, true, false}, {1, false, true}};
    // Scene type 0 leaves for the map and counts as a lost level; type 1 leaves for the carnival
    // hub with gameLose still down.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sceneType);
        LevelScene::gameExit = false;
        LevelScene::gameLose = false;
        GameScene::g_sceneType = c.sceneType;
        DisplayKernel* k = makeOpenedOnNewScene();
        ASSERT_TRUE(k);
        tap(k->pauseButton);
        step(kFps);
        tap(k->quitButton);
        EXPECT_FALSE(k->canTouch);
        // The exit waits for the fold's 24 frames: after 21 the flag is still down, and the next 4
        // carry it past the end.
        step(static_cast<int>(0.45 * kFps));
        EXPECT_FALSE(LevelScene::gameExit);
        step(static_cast<int>(0.1 * kFps));
        EXPECT_TRUE(LevelScene::gameExit);
        EXPECT_EQ(LevelScene::gameLose, c.lose);
        EXPECT_TRUE(k->pausePanel->isVisible()); // the shade stays up
        for (engine::ui::Button* b : {k->musicButton, k->soundButton, k->quitButton}) {
            // Quitting folds the buttons to 0.6, unlike the 0.5 of an ordinary close.
            EXPECT_FLOAT_EQ(b->getScaleX(), 0.6f);
        }
        step(kFps);
        engine::Scene* now = director()->getRunningScene();
        ASSERT_TRUE(now);
        // Stops here if the old scene is still running, because the checks below would then look
        // at the board's own children.
        ASSERT_NE(now, scene);
        ASSERT_FALSE(now->getChildren().empty());
        engine::Node* root = now->getChildren().front();
        EXPECT_EQ(dynamic_cast<Carnival*>(root) != nullptr, c.carnival);
        EXPECT_EQ(dynamic_cast<LevelScene*>(root) != nullptr, !c.carnival);
        kernel = nullptr;
    }
}

} // namespace
