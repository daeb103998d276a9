// The item shop: both forms' panels, the single purchase, the tool pack with
// its prize show, the free-coins video, the coin bar and the short-of-coins
// answers.
//
// Every grant is written and saved the moment it is decided; the shows after
// it only display what the wallet already holds, so leaving the level during
// a show loses nothing. A purchase, the pack or the close ends the offer once:
// from then on none of its buttons or answers acts.
#include "map/PropLayer.h"

#include "app/AudioUtils.h"
#include "app/CoinCounter.h"
#include "app/LifeSystem.h"
#include "app/MyUtils.h"
#include "app/PropSystem.h"
#include "app/SDKUtil.h"
#include "engine/actions/Actions.h"
#include "engine/animation/Armature.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Director.h"
#include "engine/scene/NotificationCenter.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "level/GameScene.h"
#include "map/LayoutNodes.h"
#include "map/LevelScene.h"
#include "map/PoorLayer.h"
#include "map/ShopLayer.h"
#include "map/ShopPlacement.h"
#include "platform/Log.h"

#include <cstdio>

using engine::ui::TextureResType;
using engine::ui::Widget;

namespace {

constexpr const char* kWho = "PropLayer";

// The pre-level form lifts the map's coin panel above itself.
constexpr int kRaisedPanelZ = 1000;

// The coin bar and the video button stand at the top of the screen.
const engine::Vec2 kCoinBarPosition(150, 1050);
constexpr float kCoinBarScale = 0.8f;
constexpr int kCoinBarZ = 100;
constexpr float kCoinTick = 0.05f;
constexpr float kVideoInset = 150;
constexpr float kVideoY = 1050;
constexpr int kVideoZ = 100;
constexpr int kVideoGlowZ = 99;
constexpr float kGlowTurn = 4;
// Scripts and dumps find the video button by this name.
constexpr const char* kVideoButtonName = "btnFreeCoins";

// Without its pack side the single offer stands alone in the middle of "BG".
constexpr float kCentredItemX = 330;

// The shows: curtain, burst and prize on top of the panel.
constexpr int kCurtainZ = 20;
constexpr int kPrizeZ = 21;
constexpr int kPackCurtainOpacity = 100;
constexpr float kPackCurtainHold = 4.5f;
// Equal to the run of a prize that is not the last: 0.2 + 0.2 + 0.9, then a 0.2 fade, makes 1.5.
// One prize is gone as the next appears; a longer prize show needs a longer gap.
constexpr float kPrizeStepGap = 1.5f;
constexpr int kPrizeSteps = 3;
constexpr int kVideoCurtainOpacity = 100;
constexpr float kVideoCurtainHold = 2.1f;
constexpr float kCurtainFade = 0.2f;
constexpr const char* kBurst = "jiangpingzhanshi02";
constexpr const char* kVideoPrize = "daily/day1-liwu.png";

// Per tool type: its pack's prize frames in show order.
const std::array<std::array<const char*, 3>, 3> kPackPrizes = {{
    {"prop/good_5.png", "prop/good_1.png", "prop/good_4.png"},
    {"prop/good_6.png", "prop/good_2.png", "prop/good_4.png"},
    {"prop/good_7.png", "prop/good_3.png", "prop/good_4.png"},
}};

// Types 1 and 2 replace the art the layout carries for the hammer. The
// button shows the price it charges.
struct ToolArt {
    const char* title;
    const char* price;
    const char* pack;
    const char* off;
    const char* packButton;
};
// Starts at type 1, so it is indexed with offerType - 1; type 0 has no entry. The booster prices
// below have an entry for type 0 and take offerType directly.
const std::array<ToolArt, 2> kToolArt = {{
    {"prop/titleIn2.png", "prop/35.png", "prop/libao2.png", "prop/off2.png", "prop/btnLibao2.png"},
    {"prop/titleIn3.png", "prop/50.png", "prop/libao3.png", "prop/off3.png", "prop/btnLibao3.png"},
}};
const std::array<const char*, 3> kBoosterPriceArt = {"prop/15.png", "prop/25.png", "prop/35.png"};

// The names under which purchases are reported through UMSaveProps, indexed by item type.
const char* const kToolIds[3] = {"tool1", "tool2", "tool3"};
const char* const kBoosterIds[3] = {"outTool1", "outTool2", "outTool3"};

std::string numbered(const char* pattern, int n)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, n);
    return text;
}

engine::Vec2 screenCentre()
{
    const engine::Size s = engine::Director::getInstance()->getVisibleSize();
    return {s.width / 2, s.height / 2};
}

int toolCount(PropSystem* w, int type)
{
    // Anything but 0 or 1 reads the third counter, here and in the three helpers like it. Callers
    // pass a type that checkedType or getReward has already limited to 0..2.
    return type == 0 ? w->tool1 : type == 1 ? w->tool2 : w->tool3;
}

void addTool(PropSystem* w, int type, int n)
{
    if (type == 0) {
        w->addTool1(n);
    } else if (type == 1) {
        w->addTool2(n);
    } else {
        w->addTool3(n);
    }
}

int boosterCount(PropSystem* w, int type)
{
    return type == 0 ? w->outTool1 : type == 1 ? w->outTool2 : w->outTool3;
}

void addBooster(PropSystem* w, int type, int n)
{
    if (type == 0) {
        w->addOutTool1(n);
    } else if (type == 1) {
        w->addOutTool2(n);
    } else {
        w->addOutTool3(n);
    }
}

void showFrame(engine::Node* node, const char* frame)
{
    // A null node or one that is no sprite is skipped, so a layout with a node missing still
    // opens.
    if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) {
        sprite->setSpriteFrame(frame);
    }
}

void showButtonFrame(engine::ui::Button* button, const char* frame)
{
    if (button) {
        // The same frame serves the normal and the pressed state, and there is no disabled
        // picture. PLIST means the names are sprite frames from a loaded sheet, not files.
        button->loadTextures(frame, frame, "", TextureResType::PLIST);
    }
}

int checkedType(int type)
{
    // The result is used as an array index throughout this class, so a type such as 3 or -1 is
    // turned into 0 here, once, before it is stored in offerType.
    if (type < 0 || type > 2) {
        platform::log("PropLayer: no item type %d, offering type 0", type);
        return 0;
    }
    return type;
}

// The free coins: credited, reported and saved the moment the result arrives.
void grantFreeCoins()
{
    PropSystem* wallet = PropSystem::getInstance();
    wallet->coin += PropLayer::kVideoCoins;
    // Reports the new total and not the amount added, so it has to follow the credit.
    SDKUtil::UMSaveProps("coin", wallet->coin, "reward", "");
    wallet->SaveData();
}

// An offer that goes before its video's result hands the result over to this
// stand-in, so whoever watched the video is still paid, once. It lives until
// the next "VideoCallBack": when another video was asked meanwhile, ours can
// no longer be told apart and it pays nothing.
class LateFreeCoins : public engine::Ref {
public:
    static void await()
    {
        if (!s_waiting) {
            // The object is in no scene, so the reference that comes with new is what keeps it
            // alive until arrived() releases it.
            s_waiting = new LateFreeCoins();
        }
    }

private:
    LateFreeCoins()
    {
        engine::NotificationCenter::getInstance()->addObserver(this, [this](engine::Ref*) { arrived(); },
                                                               "VideoCallBack");
    }
    void arrived()
    {
        // The next result of any kind ends the wait, but coins are paid only if it is of this
        // offer's video type.
        if (SDKUtil::getInstance()->videoType == SDKUtil::videoGameProp) {
            platform::log("PropLayer: free-coins video result after its offer closed, paid");
            grantFreeCoins();
        }
        engine::NotificationCenter::getInstance()->removeAllObservers(this);
        s_waiting = nullptr;
        release();
    }

    static LateFreeCoins* s_waiting;
};

LateFreeCoins* LateFreeCoins::s_waiting = nullptr;

} // namespace

PropLayer::~PropLayer()
{
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    if (m_videoAsked) {
        LateFreeCoins::await();
    }
}

bool PropLayer::init()
{
    if (!BaseLayer::init()) {
        return false;
    }
    buyCallback = nullptr;
    offerType = 0;
    // Listening starts before any video can be asked for. Results of other videos also arrive here
    // and are filtered out in videoResult.
    engine::NotificationCenter::getInstance()->addObserver(this, &PropLayer::videoResult, "VideoCallBack");
    return true;
}

// ---------------------------------------------------------------- in-level form

void PropLayer::setTools(int type)
{
    // A layer is filled once, by either form of setTools. Filling it again would add a second set
    // of panels and listeners.
    if (filled()) {
        return;
    }
    offerType = checkedType(type);
    initTop();
    schedule(&PropLayer::updataCoin, kCoinTick);

    root = engine::CSLoader::createNode(kToolLayout);
    if (!root) {
        platform::log("PropLayer: cannot load %s, the offer opens empty", kToolLayout);
        // With an empty root the lookups below find nothing, so the buttons stay null and their
        // listeners are skipped. initClose then falls back to closing on the shade, so the offer
        // can still be left.
        root = engine::Node::create();
    }
    addChild(root);
    root->setPosition(screenCentre());
    MyUtils::popLayer(root);

    auto* bg = layoutNode<engine::Node>(root, "BG", kWho, kToolLayout, "BG");
    closeButton = layoutNode<engine::ui::Button>(bg, "btnClose", kWho, kToolLayout, "BG/btnClose");
    itemPanel = layoutNode<engine::Node>(bg, "bgLeft", kWho, kToolLayout, "BG/bgLeft");
    auto* item = layoutNode<engine::Sprite>(itemPanel, "item", kWho, kToolLayout, "BG/bgLeft/item");
    buyButton = layoutNode<engine::ui::Button>(itemPanel, "btnItem", kWho, kToolLayout, "BG/bgLeft/btnItem");
    auto* title = layoutNode<engine::Sprite>(itemPanel, "title", kWho, kToolLayout, "BG/bgLeft/title");
    packPanel = layoutNode<engine::Node>(bg, "bgRight", kWho, kToolLayout, "BG/bgRight");
    packButton = layoutNode<engine::ui::Button>(packPanel, "btnLibao", kWho, kToolLayout, "BG/bgRight/btnLibao");
    auto* off = layoutNode<engine::Sprite>(packButton, "off", kWho, kToolLayout, "BG/bgRight/btnLibao/off");

    if (item) {
        // Frame numbers start at 1 while types start at 0, so type 0 shows prop/in1.png.
        item->setSpriteFrame(numbered("prop/in%d.png", offerType + 1));
    }
    if (offerType > 0) {
        const ToolArt& art = kToolArt[static_cast<size_t>(offerType - 1)];
        showFrame(title, art.title);
        showButtonFrame(buyButton, art.price);
        showFrame(packPanel, art.pack);
        showFrame(off, art.off);
        showButtonFrame(packButton, art.packButton);
    }

    if (buyButton) {
        buyButton->addTouchEventListener([this](engine::Ref* sender, Widget::TouchEventType t) {
            TouchCallBack(sender, t);
            if (t == Widget::TouchEventType::ENDED) {
                buyOne();
            }
        });
    }
    if (packButton) {
        // The m_done check comes before getReward so that a tap after the offer has ended does
        // nothing. The index carries the type as kPackIndexBase + offerType, and getReward
        // subtracts the base again.
        packButton->addTouchEventListener([this](engine::Ref* sender, Widget::TouchEventType t) {
            TouchCallBack(sender, t);
            if (t == Widget::TouchEventType::ENDED && !m_done) {
                getReward(kPackIndexBase + offerType);
            }
        });
    }
    initClose();

    // Asked after the panels are looked up, since the answer may hide the pack side and move the
    // item panel.
    askPayEstimate(kOpening);
    // propBuyVideo is raised when the free-coins video is started, and while it is up new offers
    // do not ask for the video again.
    if (!GameScene::propBuyVideo && SDKUtil::isIncludeAd()) {
        // Set before the question, because switchWork ignores an incentive_ad answer that arrives
        // while this is false.
        m_adAsked = true;
        SDKUtil::isOpen(this, &PropLayer::switchWork, "incentive_ad");
    }
}

void PropLayer::initTop()
{
    coinBar = engine::Sprite::create("level/dinglan.png");
    if (!coinBar) {
        platform::log("PropLayer: no coin bar picture level/dinglan.png");
        coinBar = engine::Sprite::create();
    }
    addChild(coinBar, kCoinBarZ);
    coinBar->setPosition(kCoinBarPosition);
    coinBar->setScale(kCoinBarScale);
    const engine::Size panel = coinBar->getContentSize();

    if (engine::Sprite* diamond = engine::Sprite::create("level/zuanshi.png")) {
        diamond->setPosition(0, panel.height / 2);
        coinBar->addChild(diamond);
    }

    addButton = engine::ui::Button::create("level/add.png");
    coinBar->addChild(addButton, 2, "add");
    addButton->setPosition(panel.width, panel.height / 2 - 2);
    // The "+" goes the same way as a purchase without enough coins: the answer opens the coin shop
    // or the short-of-coins notice.
    addButton->addTouchEventListener([this](engine::Ref* sender, Widget::TouchEventType t) {
        TouchCallBack(sender, t);
        if (t == Widget::TouchEventType::ENDED && !m_done) {
            askPayEstimate(kShortOfCoins);
        }
    });

    shownCoins = PropSystem::getInstance()->coin;
    coinLabel = engine::ui::Text::create(std::to_string(shownCoins), "fonts/jianti.TTF", 30);
    coinLabel->setTextColor(engine::Color4B(255, 255, 255, 255));
    coinLabel->enableOutline(engine::Color4B(134, 37, 47, 255), 2);
    coinLabel->setPosition(110, panel.height / 2);
    coinBar->addChild(coinLabel, 10);
}

void PropLayer::updataCoin(float)
{
    // Moves the shown number toward the wallet a step per tick, so the label rolls while the
    // wallet already holds the final value.
    const int s = coinCounterStep(shownCoins, PropSystem::getInstance()->coin);
    if (s != shownCoins) {
        shownCoins = s;
        if (coinLabel) {
            coinLabel->setString(std::to_string(s));
        }
    }
}

// ---------------------------------------------------------------- pre-level form

void PropLayer::setTools(int type, std::function<void(int)> bought)
{
    if (filled()) {
        return;
    }
    // From here on price() and buyOne() use the booster tables and counters in place of the tool
    // ones.
    m_boosterForm = true;
    offerType = checkedType(type);
    if (LevelScene::myLevelScene && LevelScene::myLevelScene->coinPanel) {
        m_raisedPanel = LevelScene::myLevelScene->coinPanel;
        // The old z-order is remembered so onExit can put the panel back. Without that the map's
        // coin panel would stay above the map's other layers after the offer has gone.
        m_panelZ = m_raisedPanel->getLocalZOrder();
        m_raisedPanel->setLocalZOrder(kRaisedPanelZ);
    }

    root = engine::CSLoader::createNode(kBoosterLayout);
    if (!root) {
        platform::log("PropLayer: cannot load %s, the offer opens empty", kBoosterLayout);
        root = engine::Node::create();
    }
    addChild(root);
    root->setPosition(screenCentre());
    MyUtils::popLayer(root);

    auto* bg = layoutNode<engine::Node>(root, "BG", kWho, kBoosterLayout, "BG");
    closeButton = layoutNode<engine::ui::Button>(bg, "btnClose", kWho, kBoosterLayout, "BG/btnClose");
    buyCallback = std::move(bought);
    if (auto* item = layoutNode<engine::Sprite>(bg, "item", kWho, kBoosterLayout, "BG/item")) {
        item->setSpriteFrame(numbered("prop/out%d.png", offerType + 1));
    }
    if (auto* title = layoutNode<engine::Sprite>(bg, "title", kWho, kBoosterLayout, "BG/title")) {
        title->setSpriteFrame(numbered("prop/titleOut%d.png", offerType + 1));
    }
    buyButton = layoutNode<engine::ui::Button>(bg, "btnBuy", kWho, kBoosterLayout, "BG/btnBuy");
    // Unlike the tool form, which keeps the layout's art for type 0, this replaces the price
    // picture for all three types.
    showButtonFrame(buyButton, kBoosterPriceArt[static_cast<size_t>(offerType)]);

    if (buyButton) {
        buyButton->addTouchEventListener([this](engine::Ref* sender, Widget::TouchEventType t) {
            TouchCallBack(sender, t);
            if (t == Widget::TouchEventType::ENDED) {
                buyOne();
            }
        });
    }
    initClose();
}

void PropLayer::initClose()
{
    // Both forms leave at once: no pop-out, no flag, no queue.
    auto leave = [this] {
        if (!m_done) {
            finish();
            removeFromParent();
        }
    };
    if (!closeButton) {
        // Without a close button a touch on the shade does the same job, through the same leave
        // function.
        closeOnShade(this, root, kWho, leave);
        return;
    }
    closeButton->addTouchEventListener([this, leave](engine::Ref* sender, Widget::TouchEventType t) {
        TouchCallBack(sender, t);
        if (t == Widget::TouchEventType::ENDED) {
            leave();
        }
    });
}

// ---------------------------------------------------------------- buying

bool PropLayer::filled() const
{
    // root is set by both forms, to an empty node at worst, so a non-null root means the layer has
    // been filled.
    if (root) {
        platform::log("PropLayer: already filled with item type %d, a second setTools is ignored", offerType);
    }
    return root != nullptr;
}

int PropLayer::price() const
{
    const auto& prices = m_boosterForm ? kBoosterPrices : kToolPrices;
    return prices[static_cast<size_t>(offerType)];
}

void PropLayer::askPayEstimate(int what)
{
    // The reason is stored before the call because switchWork reads it, and the answer may come
    // inside isOpen. There is one slot, so a new question replaces the reason of an earlier one.
    pendingSwitch = what;
    SDKUtil::isOpen(this, &PropLayer::switchWork, "pay_estimate");
}

// Sells one item for coins. If the wallet is short, it asks pay_estimate and leaves the offer
// open; otherwise it ends the offer, moves the coins and the item, reports both totals, saves,
// tells the caller and removes the layer.
void PropLayer::buyOne()
{
    if (m_done) {
        return;
    }
    PropSystem* wallet = PropSystem::getInstance();
    const int cost = price();
    // Having exactly the price is enough: 35 coins buy an item that costs 35 and leave 0.
    if (wallet->coin < cost) {
        askPayEstimate(kShortOfCoins);
        return;
    }
    // Ends the offer before anything is charged, so a second tap cannot buy again while the layer
    // is still on its way out.
    finish();
    wallet->coin -= cost;
    if (m_boosterForm) {
        addBooster(wallet, offerType, 1);
        SDKUtil::UMSaveProps("coin", wallet->coin, "other", "");
        SDKUtil::UMSaveProps(kBoosterIds[offerType], boosterCount(wallet, offerType), "other", "");
    } else {
        addTool(wallet, offerType, 1);
        SDKUtil::UMSaveProps("coin", wallet->coin, "other", "");
        SDKUtil::UMSaveProps(kToolIds[offerType], toolCount(wallet, offerType), "other", "");
    }
    wallet->SaveData();
    // Called after the save, so the caller finds the purchase already in the wallet. Only the
    // pre-level form sets a callback.
    if (buyCallback) {
        buyCallback(offerType);
    }
    // Last, because the removal can destroy this object and no member may be touched afterwards.
    removeFromParent();
}

void PropLayer::finish()
{
    // Clearing the two question marks makes switchWork ignore answers that are still to come.
    // m_videoAsked is left alone on purpose: a video already started is still owed its coins after
    // the offer ends.
    m_done = true;
    pendingSwitch = kNothing;
    m_adAsked = false;
}

// Receives the answers to both questions and acts on those this layer is waiting for. The return
// value is true only for a switch that was asked about and answered 1.
bool PropLayer::switchWork(const std::string& name, int value)
{
    if (name == "pay_estimate") {
        const int what = pendingSwitch;
        if (what == kNothing) {
            platform::log("PropLayer: pay_estimate %d not asked for, ignored", value);
            return false;
        }
        // Cleared before acting, so one question leads to one action even if the answer is
        // delivered twice.
        pendingSwitch = kNothing;
        // An answer of 1 to the opening question changes nothing, as the layout already shows the
        // pack. Any other value hides the pack side and centres the single item, while a player
        // short of coins gets the notice instead of the shop.
        if (value == 1) {
            if (what == kShortOfCoins) {
                showShop();
            }
        } else if (what == kShortOfCoins) {
            if (PoorLayer* poor = PoorLayer::create()) {
                ShopPlacement::add(poor, ShopPlacement::kAboveAskerZ, kWho);
            }
        } else if (what == kOpening) {
            if (packPanel) {
                packPanel->setVisible(false);
            }
            if (itemPanel) {
                itemPanel->setPositionX(kCentredItemX);
            }
        }
        return value == 1;
    }
    if (name == "incentive_ad") {
        if (!m_adAsked) {
            platform::log("PropLayer: incentive_ad %d not asked for, ignored", value);
            return false;
        }
        m_adAsked = false;
        // Two conditions: the switch must be on and a video must be ready at this moment. If none
        // is ready the button is not offered, and this layer does not ask again.
        if (value == 1 && SDKUtil::hasVideo(SDKUtil::videoGameProp)) {
            hasVideo(1);
        }
        return value == 1;
    }
    return false;
}

void PropLayer::showShop()
{
    ShopLayer* shop = ShopLayer::create();
    if (!shop) {
        return;
    }
    shop->frontLayer(this);
    // The offer is hidden only once the shop has really been placed. If the place is refused, it
    // stays visible and usable.
    if (ShopPlacement::add(shop, ShopPlacement::kAboveAskerZ, kWho)) {
        setVisible(false);
    }
}

// ---------------------------------------------------------------- tool pack

void PropLayer::addCurtain(int opacity, float hold)
{
    auto* curtain = engine::ui::Layout::create();
    curtain->setContentSize(engine::Director::getInstance()->getVisibleSize());
    curtain->setBackGroundColorType(engine::ui::Layout::BackGroundColorType::SOLID);
    curtain->setBackGroundColor(engine::Color3B::BLACK);
    curtain->setBackGroundColorOpacity(static_cast<uint8_t>(opacity));
    // Touch is enabled so the black panel takes the taps meant for whatever lies under it during a
    // show.
    curtain->setTouchEnabled(true);
    curtain->setName("prop_curtain");
    addChild(curtain, kCurtainZ);
    // Holds, fades and removes itself, so the caller need not keep a pointer to it.
    curtain->runAction(engine::Sequence::create(engine::DelayTime::create(hold), engine::FadeOut::create(kCurtainFade),
                                                engine::RemoveSelf::create()));
}

// Hands out a tool pack: picks the prize pictures, ends the offer, then grants and saves
// everything before the first prize is shown. Valid indexes run from kPackIndexBase to
// kPackIndexBase + 2; others are logged and give nothing.
void PropLayer::getReward(int index)
{
    const int type = index - kPackIndexBase;
    if (type < 0 || type > 2 || m_done) {
        if (type < 0 || type > 2) {
            platform::log("PropLayer: no tool pack %d", index);
        }
        return;
    }
    for (size_t i = 0; i < prizeIcons.size(); ++i) {
        prizeIcons[i] = kPackPrizes[static_cast<size_t>(type)][i];
    }
    finish();
    // rewarding is shared with the map, so m_holdsRewarding records that this layer raised it.
    // onExit relies on that to lower the flag only when it is this layer's to lower.
    LevelScene::rewarding = true;
    m_holdsRewarding = true;
    if (root) {
        // Just the panel is hidden. The layer itself has to stay visible because the curtain,
        // bursts and prizes are its children.
        root->setVisible(false);
    }
    addCurtain(kPackCurtainOpacity, kPackCurtainHold);

    LifeSystem::getInstance()->setTwoHour(kPackLifeSeconds);
    PropSystem* wallet = PropSystem::getInstance();
    addTool(wallet, type, kPackTools);
    wallet->coin += kPackCoins[static_cast<size_t>(type)];
    wallet->SaveData();
    SDKUtil::UMSaveProps(kToolIds[type], toolCount(wallet, type), "recharge", "");
    SDKUtil::UMSaveProps("coin", wallet->coin, "recharge", "");

    for (int step = 0; step < kPrizeSteps; ++step) {
        // The steps start at 0, 1.5 and 3.0 seconds. They run as actions of this layer and not as
        // outside timers, so they end with it and cannot call showPrize on a layer that is gone.
        runAction(engine::Sequence::create(engine::DelayTime::create(kPrizeStepGap * step),
                                           engine::CallFunc::create([this, step] { showPrize(step); })));
    }
}

void PropLayer::showPrize(int step)
{
    AudioUtils::playSound("music/get_prop.mp3");
    const engine::Vec2 centre = screenCentre();
    // The burst is decoration: if its animation cannot be created, the prize is still shown and
    // the show still ends on time.
    if (auto* burst = engine::Armature::create(kBurst)) {
        burst->setPosition(centre);
        addChild(burst, kCurtainZ);
        burst->getAnimation()->playWithIndex(0);
        burst->setScale(0.2f);
        burst->setOpacity(255);
        burst->runAction(engine::Sequence::create(engine::ScaleTo::create(0.3f, 1.0f), engine::DelayTime::create(0.8f),
                                                  engine::FadeOut::create(0.3f), engine::RemoveSelf::create()));
    }

    engine::Sprite* prize = engine::Sprite::createWithSpriteFrameName(prizeIcons[static_cast<size_t>(step)]);
    if (!prize) {
        platform::log("PropLayer: no prize frame %s", prizeIcons[static_cast<size_t>(step)].c_str());
        // An empty sprite keeps the sequence going when the frame is missing. This matters most on
        // the last step, whose sequence removes the layer.
        prize = engine::Sprite::create();
    }
    prize->setPosition(centre);
    addChild(prize, kPrizeZ);
    prize->setScale(0.4f);
    prize->setCascadeOpacityEnabled(true);
    engine::FiniteTimeAction* end = nullptr;
    if (step == kPrizeSteps - 1) {
        // The last prize ends the show: it frees the map's flag, clears this layer's claim to it
        // so onExit has nothing left to undo, and then removes the layer. Earlier prizes only fade
        // and remove themselves.
        end = engine::CallFunc::create([this] {
            LevelScene::rewarding = false;
            m_holdsRewarding = false;
            removeFromParent();
        });
    } else {
        end = engine::Sequence::create(engine::FadeOut::create(0.2f), engine::RemoveSelf::create());
    }
    prize->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.2f), engine::ScaleTo::create(0.2f, 1.0f),
                                              engine::DelayTime::create(0.9f), end));
}

// ---------------------------------------------------------------- free coins

void PropLayer::hasVideo(int show)
{
    // Shows the button at most once per offer, and not after the offer has ended.
    if (show != 1 || videoButton || m_done) {
        return;
    }
    const engine::Size win = engine::Director::getInstance()->getVisibleSize();
    // On a 720-wide screen the button stands at x 570.
    const engine::Vec2 at(win.width - kVideoInset, kVideoY);
    videoButton = engine::ui::Button::create("watch a video/video_free.png");
    videoButton->setPosition(at);
    addChild(videoButton, kVideoZ, kVideoButtonName);
    videoGlow = engine::Sprite::create("jiannianhua/shouye/boom013.png");
    if (!videoGlow) {
        platform::log("PropLayer: no glow picture jiannianhua/shouye/boom013.png");
        videoGlow = engine::Sprite::create();
    }
    videoGlow->setPosition(at);
    addChild(videoGlow, kVideoGlowZ);
    // One full turn every 4 seconds, for as long as the glow exists.
    videoGlow->runAction(engine::RepeatForever::create(engine::RotateBy::create(kGlowTurn, 360)));

    videoButton->addTouchEventListener([this](engine::Ref* sender, Widget::TouchEventType t) {
        TouchCallBack(sender, t);
        // Hiding the button below also makes this check fail, so one offer starts one video.
        if (t != Widget::TouchEventType::ENDED || m_done || !videoButton->isVisible()) {
            return;
        }
        videoButton->setVisible(false);
        videoButton->setTouchEnabled(false);
        videoGlow->setVisible(false);
        GameScene::propBuyVideo = true;
        // Raised before the video starts, because videoResult and the destructor both use it to
        // tell whether coins are still owed here.
        m_videoAsked = true;
        SDKUtil::playVideo(SDKUtil::videoGameProp);
    });
}

void PropLayer::videoResult(engine::Ref*)
{
    // The notification is shared by all kinds of video. The type check leaves out the others, and
    // m_videoAsked leaves out a video of the same type that this offer did not start.
    if (SDKUtil::getInstance()->videoType != SDKUtil::videoGameProp || !m_videoAsked) {
        return;
    }
    m_videoAsked = false;
    // Credited now; the show below only displays it.
    grantFreeCoins();
    playCoinShow();
}

void PropLayer::playCoinShow()
{
    AudioUtils::playSound("music/get_coin.mp3");
    // The curtain holds 2.1 seconds and fades for 0.2, while the gift picture runs 0.2 + 0.1 + 2.0
    // + 0.2 = 2.5. The offer stays open after this show, unlike after a pack.
    addCurtain(kVideoCurtainOpacity, kVideoCurtainHold);
    const engine::Vec2 centre = screenCentre();
    if (auto* burst = engine::Armature::create(kBurst)) {
        burst->setPosition(centre);
        addChild(burst, kPrizeZ);
        burst->getAnimation()->playWithIndex(0);
        burst->setScale(0.2f);
        burst->runAction(engine::Sequence::create(engine::ScaleTo::create(0.3f, 1.0f), engine::DelayTime::create(2.0f),
                                                  engine::FadeOut::create(0.3f), engine::RemoveSelf::create()));
    }
    engine::Sprite* gift = engine::Sprite::createWithSpriteFrameName(kVideoPrize);
    if (!gift) {
        platform::log("PropLayer: no prize frame %s", kVideoPrize);
        // Only the picture is lost here, since the coins were credited and saved before the show
        // began.
        return;
    }
    gift->setPosition(centre);
    addChild(gift, kPrizeZ);
    gift->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.45f), engine::ScaleTo::create(0.1f, 1.25f),
                                             engine::DelayTime::create(2.0f), engine::FadeOut::create(0.2f),
                                             engine::RemoveSelf::create()));
}

// ---------------------------------------------------------------- leaving

void PropLayer::onExit()
{
    BaseLayer::onExit();
    if (m_raisedPanel) {
        // Puts the map's coin panel back at the height it had before the offer opened, then drops
        // the reference. Clearing it also makes a second onExit harmless to the panel's order.
        m_raisedPanel->setLocalZOrder(m_panelZ);
        m_raisedPanel.reset();
    }
    // A pack show cut short by leaving the scene must not keep the map's buttons idle.
    if (m_holdsRewarding) {
        m_holdsRewarding = false;
        LevelScene::rewarding = false;
    }
}
