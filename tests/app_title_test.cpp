// The title screen: its layout on narrow and wide screens, Play into the map
// behind the cover, and the back key before and after Play.
#include "support/AppStartFixture.h"

#include "engine/scene/Sprite.h"

namespace {

class TitleTest : public AppStartTest {
protected:
    void SetUp() override
    {
        AppStartTest::SetUp();
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("plist/game.plist");
    }

    // Returns the scene without storing it, so each test keeps its own pointer. Anything the
    // layout depends on, such as the view size, has to be set before this call.
    StartScene* showTitle()
    {
        director()->runWithScene(StartScene::createScene());
        step();
        StartScene* t = screen<StartScene>();
        EXPECT_NE(t, nullptr);
        return t;
    }

    // Searches direct children only and returns the first sprite showing the picture, or null when
    // there is none. Children that are not sprites are skipped by the cast.
    static engine::Sprite* sprite(engine::Node* parent, const std::string& picture)
    {
        for (engine::Node* n : parent->getChildren()) {
            auto* s = dynamic_cast<engine::Sprite*>(n);
            if (s && s->getPictureName() == picture) {
                return s;
            }
        }
        return nullptr;
    }
};

// The design height is 1280 in these cases, so the visible width is frameW * 1280 / frameH: 900 x
// 1800 gives 640, and 1536 x 2048 gives 960.
struct WidthCase {
    const char* name;
    float frameW, frameH;
    float width;      // visible design width
    float homeScale;  // background
    float logoScale;
};

class TitleWidthTest : public TitleTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(TitleWidthTest, LaysOutTheLogoPlayButtonAndMenuForTheVisibleWidth)
{
    const WidthCase& c = GetParam();
    useView(c.frameW, c.frameH);
    LevelScene* map = LevelScene::create();
    // Holds a reference so the map stays alive for the whole test, even when the title lets go of
    // it.
    engine::RefPtr<LevelScene> keep(map);
    LevelScene::myLevelScene = map;

    StartScene* title = showTitle();
    ASSERT_NE(title, nullptr);
    // A map left over in the static pointer from an earlier visit must be cleared once the title
    // is shown.
    EXPECT_EQ(LevelScene::myLevelScene, nullptr);
    EXPECT_FALSE(title->settingOpen);
    EXPECT_FALSE(title->settingBusy);

    engine::Sprite* home = sprite(title, "home.png");
    engine::Sprite* logo = sprite(title, "logo.png");
    ASSERT_NE(home, nullptr);
    ASSERT_NE(logo, nullptr);
    EXPECT_NEAR(home->getPosition().x, c.width / 2, 0.01);
    EXPECT_NEAR(home->getScaleX(), c.homeScale, 1e-4);
    EXPECT_NEAR(logo->getScaleX(), c.logoScale, 1e-4);
    EXPECT_NEAR(logo->getPosition().x, c.width / 2 + 5, 0.01);
    // The tolerance is the full swing of the bob plus rounding, because the logo may be anywhere
    // in its motion at this moment.
    EXPECT_NEAR(logo->getPosition().y, 950, 10.01) << "bobbing 10 points around 950";

    ASSERT_NE(title->playButton, nullptr);
    EXPECT_NEAR(title->playButton->getPosition().x, c.width / 2, 0.01);
    EXPECT_FLOAT_EQ(title->playButton->getPosition().y, 300);
    EXPECT_TRUE(title->playButton->isTouchEnabled());
    // The pulse: up to 1.0 in a second, back to 0.9 in the next.
    stepSeconds(1.0);
    // The scale is read at the turning points of the pulse, with a tolerance for the animation
    // moving in steps.
    EXPECT_NEAR(title->playButton->getScaleX(), 1.0, 0.01);
    stepSeconds(1.0);
    EXPECT_NEAR(title->playButton->getScaleX(), 0.9, 0.01);
    EXPECT_TRUE(title->hasEventListeners()) << "the back key listener";
}

// Against the base width of 720, the narrow screen shrinks just the logo (640 / 720, about 0.89)
// and the wide one enlarges just the background (960 / 720, about 1.33), which leaves no uncovered
// edge.
INSTANTIATE_TEST_SUITE_P(Widths, TitleWidthTest,
                         ::testing::Values(WidthCase{"Phone", 1080, 1920, 720, 1, 1},
                                           WidthCase{"Narrow", 900, 1800, 640, 1, 640.0f / 720},
                                           WidthCase{"Wide", 1536, 2048, 960, 960.0f / 720, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TitleTest, PlayTurnsItselfOffAndGoesToTheMapBehindTheCover)
{
    StartScene* title = showTitle();
    tap(title->playButton->getPosition());
    EXPECT_FALSE(title->playButton->isTouchEnabled());
    EXPECT_TRUE(audioHas("effect music/click.mp3")) << "the lighter press feedback clicks on release";
    // Right after the tap the cover and the title are both there: the scene changes later, behind
    // the cover.
    EXPECT_NE(coverOnRunningScene(), nullptr) << "the cover closes over the title";
    EXPECT_NE(screen<StartScene>(), nullptr);

    // A second tap while the cover closes does nothing more.
    tap(engine::Vec2(360, 300));
    // Bounded at 48 steps, so a change of scene that never comes fails here and does not hang.
    ASSERT_TRUE(stepUntil([] { return screen<LevelScene>() != nullptr; }, 48));
    EXPECT_EQ(screen<StartScene>(), nullptr);
    EXPECT_EQ(director()->getRunningScene()->getChildrenCount(), 1u);
}

// popupLeft is read only when popup is true; in the other rows its value has no effect.
struct BackCase {
    const char* name;
    bool playTapped;
    bool popup;      // a child tagged 10009 is open
    engine::KeyCode key;
    int gameOuts;
    bool popupLeft;
};

class TitleBackTest : public TitleTest, public ::testing::WithParamInterface<BackCase> {};

TEST_P(TitleBackTest, BackKeyClosesThePopupOrEndsTheAppUntilPlayIsTapped)
{
    const BackCase& c = GetParam();
    StartScene* title = showTitle();
    // The reference keeps the node alive after the title removes it, and the check below looks it
    // up by tag instead of through this pointer.
    engine::RefPtr<engine::Node> popup;
    if (c.popup) {
        // A plain node will do, because the back key finds what to close by its tag.
        popup = engine::Node::create();
        title->addChild(popup.get(), 500, StartScene::kBackClosesTag);
    }
    if (c.playTapped) {
        tap(title->playButton->getPosition());
    }
    // Press and release are both queued before the single step, like one short key press; a
    // handler acting on both would show up as a wrong gameOuts count.
    director()->queueKey(c.key, true);
    director()->queueKey(c.key, false);
    step();
    EXPECT_EQ(platform::JavaSide::gameOutRequests(), c.gameOuts);
    EXPECT_EQ(countJava("GameOut"), c.gameOuts);
    if (c.popup) {
        EXPECT_EQ(title->getChildByTag(StartScene::kBackClosesTag) != nullptr, c.popupLeft);
    }
}

// The rows give the order of precedence: a tapped Play blocks the key altogether, then an open
// pop-up takes it, and only with neither does the app end. The last row has a pop-up open, so a
// handler that ignored the key code would be caught closing it.
INSTANTIATE_TEST_SUITE_P(
    Keys, TitleBackTest,
    ::testing::Values(BackCase{"BackEndsTheApp", false, false, engine::KeyCode::KEY_BACK, 1, false},
                      BackCase{"BackClosesThePopupFirst", false, true, engine::KeyCode::KEY_BACK, 0, false},
                      BackCase{"BackAfterPlayDoesNothing", true, false, engine::KeyCode::KEY_BACK, 0, false},
                      BackCase{"BackAfterPlayKeepsThePopup", true, true, engine::KeyCode::KEY_BACK, 0, true},
                      BackCase{"OtherKeysDoNothing", false, true, engine::KeyCode::KEY_PAUSE, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
