/*
 * Builds the scene of a running level: init picks the carnival or the normal board by g_sceneType,
 * adds it at z 2 and then builds the coin bar, or schedules a way out when no board can be made. A
 * 0.05 s timer moves the shown coin count towards the wallet, and the bar's button asks a remote
 * switch whose answer returns through switchWork and ends in the shop or the notice. g_sceneType
 * and, for a normal level, LevelScene::curLevel must be set before createScene, because init
 * already reads them.
 */
#include "level/GameScene.h"

#include "app/AudioUtils.h"
#include "app/CoinCounter.h"
#include "app/JumpScene.h"
#include "app/MyUtils.h"
#include "app/PropSystem.h"
#include "app/SDKUtil.h"
#include "app/TargetUtils.h"
#include "board/GameKernel.h"
#include "carnival/Carnival.h"
#include "carnival/CarnivalGame.h"
#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "map/LevelScene.h"
#include "map/PoorLayer.h"
#include "map/ShopLayer.h"
#include "map/ShopPlacement.h"
#include "platform/Clock.h"
#include "platform/Log.h"

#include <cstdlib>
#include <string>

GameScene* GameScene::myGameScene = nullptr;
// It outlives the scene, so a retry from the lose pop-up gets the same kind of board without
// setting it again.
int GameScene::g_sceneType = 0;
bool GameScene::propBuyVideo = false;

engine::Scene* GameScene::createScene()
{
    engine::Scene* scene = engine::Scene::create();
    // When the layer fails the scene is still returned, only empty, so callers can pass the result
    // straight on.
    if (GameScene* layer = GameScene::create()) {
        scene->addChild(layer);
    }
    return scene;
}

bool GameScene::init()
{
    if (!engine::Layer::init()) {
        return false;
    }
    // The one seeding of the run: every level plays a fresh sequence.
    srand48(static_cast<long>(platform::Clock::now()));
    LevelScene::myLevelScene = nullptr;
    myGameScene = this;

    if (g_sceneType == 1) {
        CarnivalGame* board = CarnivalGame::create();
        if (!board) {
            platform::log("GameScene: carnival mission %d could not start, the run ends; back to the hub",
                          Carnival::g_curLevel);
            // Both run flags fall before the hub is created, so the hub starts with the run
            // already ended.
            Carnival::m_isPlay = false;
            Carnival::m_playNext = false;
            leaveForHub();
            // Still true: a failed init would leave the scene without a layer, and the exit just
            // scheduled needs this layer to run on.
            return true;
        }
        addChild(board, 2, "CarnivalGame");
        initUi();
        return true;
    }
    // The last level itself still loads: with 100 levels, 100 goes on and 101 turns back.
    if (LevelScene::curLevel > TargetUtils::kLevelCount) {
        // Every level is done ("maxlevel" past the last): no level to load.
        platform::log("GameScene: level %d could not start: it is past the last level (%d), all levels are done; "
                      "back to the map",
                      LevelScene::curLevel, TargetUtils::kLevelCount);
        leaveForMap();
        return true;
    }
    GameKernel* board = GameKernel::create();
    if (!board) {
        platform::log("GameScene: level %d could not start, back to the map", LevelScene::curLevel);
        leaveForMap();
        return true;
    }
    addChild(board, 2, "GameKernel");
    initUi();
    return true;
}

void GameScene::initUi()
{
    JumpScene::enterUi(this);

    coinPanel = engine::Sprite::create("level/dinglan.png");
    if (!coinPanel) {
        platform::log("GameScene: no coin bar picture, the bar is left out");
        // The empty sprite stands in as parent and as the source of the size, so the code below
        // needs no null checks for the panel.
        coinPanel = engine::Sprite::create();
    }
    addChild(coinPanel, 0);
    coinPanel->setPosition(150, 1050);
    coinPanel->setScale(0.8f);
    const engine::Size panel = coinPanel->getContentSize();

    if (engine::Sprite* diamond = engine::Sprite::create("level/zuanshi.png")) {
        diamond->setPosition(0, panel.height / 2);
        coinPanel->addChild(diamond);
    }

    addButton = engine::ui::Button::create("level/add.png");
    coinPanel->addChild(addButton, 2, "add");
    addButton->setPosition(panel.width, panel.height / 2 - 2);
    // Touches are off at the start, so the listener below stays silent until something turns them
    // on.
    addButton->setTouchEnabled(false);
    addButton->addTouchEventListener([this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        MyUtils::TouchCallBack(sender, type);
        if (type == engine::ui::Widget::TouchEventType::ENDED) {
            // Counted before the question goes out, so an answer that comes back within the call
            // is accepted too. Two quick taps make 2: the first answer opens a layer, and the
            // second is used up but openCoinShop turns it away.
            ++payQuestions;
            SDKUtil::isOpen(this, &GameScene::switchWork, "pay_estimate");
        }
    });

    // Starting at the wallet's value keeps the counter from running up from 0 on entry.
    shownCoins = PropSystem::getInstance()->coin;
    coinLabel = engine::ui::Text::create(std::to_string(shownCoins), "fonts/jianti.TTF", 30);
    coinLabel->setTextColor(engine::Color4B(255, 255, 255, 255));
    coinLabel->enableOutline(engine::Color4B(134, 37, 47, 255), 2);
    coinLabel->setPosition(110, panel.height / 2 + 2);
    coinPanel->addChild(coinLabel, 10);

    AudioUtils::playGameMusic();
    schedule(&GameScene::updataCoin, 0.05f);
}

void GameScene::onEnter()
{
    engine::Layer::onEnter();
}

GameScene::~GameScene()
{
    propBuyVideo = false;
    // No pop-up may attach to a freed layer.
    if (myGameScene == this) {
        myGameScene = nullptr;
    }
}

// False for another switch's name, for an answer nobody asked for and when no layer was added. A
// value of 1 opens the shop, and every other value the notice.
bool GameScene::switchWork(const std::string& name, int value)
{
    if (name != "pay_estimate") {
        return false;
    }
    if (payQuestions <= 0) {
        platform::log("GameScene: a pay_estimate answer the coin bar did not ask for is ignored");
        return false;
    }
    --payQuestions;
    return openCoinShop(value == 1);
}

bool GameScene::openCoinShop(bool shop)
{
    if (getChildByTag(ShopPlacement::kLevelTag)) {
        platform::log("GameScene: a coin shop or notice is already up, the %s is not opened",
                      shop ? "coin shop" : "notice");
        return false;
    }
    // The cast gives both branches one pointer type; the conditional cannot join two different
    // layer classes by itself.
    engine::Node* layer = shop ? static_cast<engine::Node*>(ShopLayer::create()) : PoorLayer::create();
    if (!layer) {
        platform::log("GameScene: the %s could not be made", shop ? "coin shop" : "notice");
        return false;
    }
    return ShopPlacement::add(layer, ShopPlacement::kZ, "GameScene");
}

void GameScene::updataCoin(float)
{
    const int s = coinCounterStep(shownCoins, PropSystem::getInstance()->coin);
    // The text is set only when the number moved, so a tick with nothing to count leaves the label
    // alone.
    if (s != shownCoins) {
        shownCoins = s;
        if (coinLabel) {
            coinLabel->setString(std::to_string(s));
        }
    }
}

void GameScene::menuStartCallback()
{
    // The map scene is made inside the callback, not when the button is pressed, so it reads the
    // map's state as it stands then.
    JumpScene::leaveUi(engine::CallFunc::create(
        [] { engine::Director::getInstance()->replaceScene(LevelScene::createScene()); }));
}

// Called from init, so it waits in an action like leaveForMap. Its lambdas capture nothing and do
// not depend on this layer.
void GameScene::leaveForHub()
{
    runAction(engine::CallFunc::create([] {
        JumpScene::leaveUi(engine::CallFunc::create(
            [] { engine::Director::getInstance()->replaceScene(Carnival::createScene()); }));
    }));
}

void GameScene::leaveForMap()
{
    // Actions wait until the layer is in the running scene, so the cover
    // closes over this scene and not over the one being replaced.
    runAction(engine::CallFunc::create([this] { menuStartCallback(); }));
}
