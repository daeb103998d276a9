// The hub's path: the marker's jump onto the mission just won, the gifts of
// missions 3, 5 and 8, the gift tips, and the coin panel with its rolling count.
//
// A path gift is granted once per hub, all of it (coins, tools, the lives
// period) written before one wallet save, so a kill keeps all of it or none.
#include "carnival/Carnival.h"

#include "app/AudioUtils.h"
#include "app/LifeSystem.h"
#include "app/MyUtils.h"
#include "app/PropSystem.h"
#include "app/SDKUtil.h"
#include "engine/actions/Actions.h"
#include "engine/animation/Armature.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/particles/Particles.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "platform/Log.h"

#include <cstdio>

using engine::ui::Widget;

namespace {

constexpr int kCoinPanelZ = 100;
const engine::Vec2 kCoinPanelAt(555, 260);
constexpr float kCoinPanelScale = 0.7f;
constexpr int kPlusZ = 2;
constexpr int kCoinLabelZ = 10;
constexpr float kCoinLabelX = 110;
constexpr float kPlusDrop = 2;
constexpr const char* kFont = "fonts/jianti.TTF";
constexpr float kCoinFontSize = 30;
const engine::Color4B kOutline(134, 37, 47, 255);
constexpr int kOutlineWidth = 2;

constexpr int kParticleZ = 20;
constexpr float kParticleScale = 1.3f;
constexpr int kRingZ = 10;
constexpr float kMarkerLift = 80;

// The gift panel, over everything on the hub.
constexpr int kCurtainZ = 520;
// The burst, the prize and the button stand above the curtain in this order, so the curtain dims
// the hub but not the gift.
constexpr int kBurstZ = 522;
constexpr int kPrizeZ = 523;
constexpr int kOkZ = 525;
constexpr int kCurtainOpacity = 150;
constexpr float kPanelLift = 50;
// Measured from the bottom of the window, unlike the prize and the burst, which follow the
// window's centre.
constexpr float kOkY = 428;
constexpr float kOkLeft = 2;

constexpr int kTipZ = 1000;
constexpr float kTipLift = 50;

constexpr const char* kBurst = "jiangpingzhanshi02";
constexpr const char* kPrize = "jiannianhua/shouye/reward1.png";

// Lets callers place and attach the result without a null check: a missing picture costs its image
// and a log line, not the rest of the build.
engine::Sprite* pictureOrEmpty(const char* path)
{
    engine::Sprite* s = engine::Sprite::create(path);
    if (!s) {
        platform::log("Carnival: missing picture %s, an empty node stands in", path);
        s = engine::Sprite::create();
    }
    return s;
}

// A touch inside node's bounding box in its parent's space.
bool touchIn(engine::Node* node, engine::Touch* touch)
{
    // A null, detached or hidden node counts as not hit. The visibility test reads the node's own
    // flag and does not look at its parents.
    if (!node || !node->getParent() || !node->isVisible()) {
        return false;
    }
    // The bounding box is given in the parent's coordinates, so the touch is converted through the
    // parent and not through the node. Using the node's own space would be wrong as soon as it is
    // moved or scaled.
    const engine::Vec2 p = node->getParent()->convertToNodeSpace(touch->getLocation());
    return node->getBoundingBox().containsPoint(p);
}

} // namespace

// One step of the rolling count, larger while the gap is large. From 0 to 1200 the first step is
// 200; at a gap of 1000 the step drops to 100, at 500 to 20, at 100 to 5, at 50 to 2 and at 5 to
// 1. Each upward step is smaller than the gap or equal to it, so the count does not overshoot on
// the way up.
int Carnival::coinStep(int shown, int coins)
{
    // Downwards the step is a flat 5, which can dip below the target; the upward branch then
    // brings it back. With 103 shown and 100 owned the count runs 98, 99, 100.
    if (shown > coins) {
        return shown - 5;
    }
    if (shown < coins) {
        const int d = coins - shown;
        int step = 1;
        if (d > 1000) {
            step = 200;
        } else if (d > 500) {
            step = 100;
        } else if (d > 100) {
            step = 20;
        } else if (d > 50) {
            step = 5;
        } else if (d > 5) {
            step = 2;
        }
        return shown + step;
    }
    return shown;
}

// Builds the coin panel under bg, which must exist by now. The diamond, the plus button and the
// label are the panel's children, so they take its scale and disappear with it when a gift tip
// hides the panel.
void Carnival::initTop()
{
    coinPanel = pictureOrEmpty("level/dinglan.png");
    coinPanel->setPosition(kCoinPanelAt);
    coinPanel->setScale(kCoinPanelScale);
    bg->addChild(coinPanel, kCoinPanelZ);
    const engine::Size panel = coinPanel->getContentSize();

    engine::Sprite* diamond = pictureOrEmpty("level/zuanshi.png");
    diamond->setPosition(0, panel.height / 2);
    coinPanel->addChild(diamond);

    engine::ui::Button* plus = engine::ui::Button::create("level/add.png");
    plus->setName("add");
    plus->setPosition(engine::Vec2(panel.width, panel.height / 2 - kPlusDrop));
    coinPanel->addChild(plus, kPlusZ);
    // The tap does not open anything by itself: it asks for the "pay_estimate" switch, and the
    // answer goes to switchWork. A hub that is already leaving does not ask.
    plus->addTouchEventListener([this](engine::Ref* sender, Widget::TouchEventType t) {
        MyUtils::TouchCallBack2(sender, t);
        if (t == Widget::TouchEventType::ENDED && !leaving()) {
            SDKUtil::isOpen(this, &Carnival::switchWork, "pay_estimate");
        }
    });

    // Starting from the wallet's own count means nothing rolls when the hub opens; only later
    // changes do.
    shownCoins = PropSystem::getInstance()->coin;
    coinLabel = engine::Label::createWithTTF(std::to_string(shownCoins), kFont, kCoinFontSize);
    coinLabel->setTextColor(engine::Color4B(255, 255, 255, 255));
    coinLabel->enableOutline(kOutline, kOutlineWidth);
    coinLabel->setPosition(kCoinLabelX, panel.height / 2 + 2);
    coinPanel->addChild(coinLabel, kCoinLabelZ);
}

// Moves the label one coinStep closer to the wallet per call, so it has to be called repeatedly to
// arrive. It needs the label made by initTop. When the counts agree it returns before touching the
// label, which spares rebuilding the text.
void Carnival::updataCoin(float)
{
    const int coins = PropSystem::getInstance()->coin;
    if (shownCoins == coins) {
        return;
    }
    shownCoins = coinStep(shownCoins, coins);
    coinLabel->setString(std::to_string(shownCoins));
}

// Shows the win on the mission's node and then moves g_curLevel on. On entry g_curLevel must still
// be the mission just won, while mission is already the one to play next.
void Carnival::jump()
{
    AudioUtils::playSound("music/map_tip.mp3");
    engine::Sprite* won = missionNodes[static_cast<size_t>(g_curLevel)];
    const engine::Vec2 at = won->getPosition();
    if (auto* burst = engine::ParticleSystemQuad::create("lizi/stat1.plist")) {
        burst->setPosition(at);
        burst->setScale(kParticleScale);
        // Nothing keeps a pointer to the burst, so it has to remove itself when its particles are
        // done.
        burst->setAutoRemoveOnFinish(true);
        bg->addChild(burst, kParticleZ);
    } else {
        platform::log("Carnival: no lizi/stat1.plist; the jump shows no particles");
    }
    engine::Sprite* ring = pictureOrEmpty("level/quan.png");
    ring->setPosition(at);
    // At scale 0 the ring can not be seen during the 0.2 second wait that opens its sequence.
    ring->setScale(0);
    bg->addChild(ring, kRingZ);
    // The ring's sequence also carries the change of state: at 0.2 seconds the node gets its
    // "over" picture, then g_curLevel becomes mission. That order matters, since the picture's
    // name is built from the old g_curLevel. The ring then grows for 0.6 seconds, fades for 0.3
    // and removes itself at 1.1. Removing the ring before 0.2 seconds would skip the change as
    // well.
    ring->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.2f), engine::CallFunc::create([this, won] {
            char art[64];
            std::snprintf(art, sizeof art, "jiannianhua/shouye/misson%dover.png", g_curLevel);
            won->setTexture(art);
            g_curLevel = mission;
        }),
        engine::ScaleTo::create(0.3f, 1.0f), engine::ScaleTo::create(0.3f, 1.5f),
        engine::Spawn::create(engine::ScaleTo::create(0.3f, 1.8f), engine::FadeTo::create(0.3f, 0)),
        engine::RemoveSelf::create()));
}

// Opens the gift panel for the gift that mission points to. Since mission is already the next one,
// 4, 6 and kPathDone stand for the gifts of missions 3, 5 and 8. The four nodes are kept in
// members so that dismissReward can take them down.
void Carnival::getReward()
{
    const engine::Size win = engine::Director::getInstance()->getVisibleSize();
    const engine::Vec2 centre(win.width / 2, win.height / 2 + kPanelLift);

    m_rewardCurtain = engine::ui::Layout::create();
    m_rewardCurtain->setContentSize(win);
    m_rewardCurtain->setBackGroundColorType(engine::ui::Layout::BackGroundColorType::SOLID);
    m_rewardCurtain->setBackGroundColor(engine::Color3B::BLACK);
    m_rewardCurtain->setBackGroundColorOpacity(kCurtainOpacity);
    // The curtain takes the touches that land beside the button, so the hub underneath does not
    // react while the panel is open.
    m_rewardCurtain->setTouchEnabled(true);
    addChild(m_rewardCurtain, kCurtainZ);

    AudioUtils::playSound("music/get_prop.mp3");

    // The burst is decoration. If it can not be made, m_rewardBurst is left unset here and the
    // panel opens without it.
    if (engine::Armature* burst = engine::Armature::create(kBurst)) {
        burst->getAnimation()->playWithIndex(0, -1, 1);
        burst->setPosition(centre);
        burst->setOpacity(255);
        burst->setScale(0.2f);
        addChild(burst, kBurstZ);
        burst->runAction(engine::ScaleTo::create(0.3f, 1.0f));
        m_rewardBurst = burst;
    } else {
        platform::log("Carnival: no armature %s for the gift panel", kBurst);
    }

    // This first picture is also the one for mission 4; the two larger gifts replace it below.
    m_rewardPrize = pictureOrEmpty(kPrize);
    m_rewardPrize->setPosition(centre);
    m_rewardPrize->setScale(0.4f);
    addChild(m_rewardPrize, kPrizeZ);
    m_rewardPrize->runAction(
        engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.2f), engine::ScaleTo::create(0.2f, 1.0f)));

    // Measured before setTexture, so the extra pictures are placed by the size of the first
    // picture and not by that of its replacement.
    const engine::Size prize = m_rewardPrize->getContentSize();
    // Adds a picture as a child of the prize, offset from the prize's middle in the prize's own
    // space. The extra pictures thereby share its pop from 0.4 to 1.2 and back to 1.0 without
    // actions of their own.
    auto addBeside = [this, prize](const char* path, float right) {
        engine::Sprite* s = pictureOrEmpty(path);
        s->setPosition(prize.width / 2 + right, prize.height / 2);
        m_rewardPrize->addChild(s);
    };
    // The prize moves left so that the row is centred as a whole. Two pictures stand at -70 and
    // -70 + 140 = 70 from the centre; the four of the finished path stand at -180, -60, 60 and
    // 180. These offsets hold at the final scale of 1.0 and for pictures of equal size.
    if (mission == 6) {
        m_rewardPrize->setPositionX(centre.x - 70);
        m_rewardPrize->setTexture("jiannianhua/shouye/reward21.png");
        addBeside("jiannianhua/shouye/reward22.png", 140);
    } else if (mission == kPathDone) {
        m_rewardPrize->setPositionX(centre.x - 180);
        m_rewardPrize->setTexture("jiannianhua/shouye/reward31.png");
        addBeside("jiannianhua/shouye/reward32.png", 120);
        addBeside("jiannianhua/shouye/reward33.png", 240);
        addBeside("jiannianhua/shouye/reward34.png", 360);
    }
    // The gift is booked while the panel is being built, not when the button is tapped, so closing
    // the app with the panel open does not lose it.
    grantPathGift();

    m_rewardOk = engine::ui::Button::create("daily/btn_ok.png", "", "", engine::ui::TextureResType::PLIST);
    m_rewardOk->setPosition(engine::Vec2(win.width / 2 - kOkLeft, kOkY));
    addChild(m_rewardOk, kOkZ);
    m_rewardOk->addTouchEventListener([this](engine::Ref* sender, Widget::TouchEventType t) {
        MyUtils::TouchCallBack2(sender, t);
        if (t == Widget::TouchEventType::ENDED) {
            dismissReward();
        }
    });
}

// Mission 4 brings 17 coins, mission 6 brings 20 and one tool1, and kPathDone brings 30, one of
// each tool and the lives period. The reports wait until the whole gift is in the wallet, so they
// carry the new totals and not the amounts added.
void Carnival::grantPathGift()
{
    if (m_rewardGranted) {
        return;
    }
    // Set before the branches, so a call for a mission without a gift uses up the one grant too.
    m_rewardGranted = true;
    PropSystem* wallet = PropSystem::getInstance();
    // These two remember which tools were added, for the reports further down: cross stands for
    // tool2 and hammer for tool1.
    bool cross = false;
    bool hammer = false;
    if (mission == 4) {
        wallet->coin += 17;
    } else if (mission == 6) {
        wallet->coin += 20;
        wallet->addTool1(1);
        hammer = true;
    } else if (mission == kPathDone) {
        wallet->coin += 30;
        wallet->addTool2(1);
        wallet->addTool1(1);
        LifeSystem::getInstance()->setTwoHour(7200);
        cross = true;
        hammer = true;
    } else {
        // Nothing was added, so there is nothing to report or save.
        return;
    }
    SDKUtil::UMSaveProps("coin", wallet->coin, "stage", "");
    if (cross) {
        SDKUtil::UMSaveProps("tool2", wallet->tool2, "stage", "");
    }
    if (hammer) {
        SDKUtil::UMSaveProps("tool1", wallet->tool1, "stage", "");
    }
    wallet->SaveData();
}

// Takes the gift panel down and sends the marker on. m_rewardOk doubles as the sign that a panel
// is open: it is made last and cleared here, so a second call returns at once and the marker does
// not jump twice.
void Carnival::dismissReward()
{
    if (!m_rewardOk) {
        return;
    }
    // The casts give the list a single element type. The null test is for the burst, which may not
    // have been made. The extra prize pictures are children of the prize and go with it.
    for (engine::Node* n : {m_rewardBurst, static_cast<engine::Node*>(m_rewardCurtain),
                            static_cast<engine::Node*>(m_rewardPrize), static_cast<engine::Node*>(m_rewardOk)}) {
        if (n) {
            n->removeFromParent();
        }
    }
    m_rewardBurst = nullptr;
    m_rewardCurtain = nullptr;
    m_rewardPrize = nullptr;
    m_rewardOk = nullptr;
    // After the last mission there is no next node to stand on. The return must come before
    // mission is used as an index.
    if (mission >= kPathDone) {
        marker->setVisible(false);
        return;
    }
    // The marker stands 80 above the node's position, and reaches it in a single jump 100 high.
    const engine::Vec2 next = missionNodes[static_cast<size_t>(mission)]->getPosition() + engine::Vec2(0, kMarkerLift);
    marker->runAction(engine::JumpTo::create(0.4f, next, 100, 1));
}

// The listener is tied to root, so it takes its priority from root's place in the scene and ends
// with it. It swallows touches and onTipTouch returns true on every path, so a touch that reaches
// it goes no further, even when it opens nothing.
void Carnival::addTouchListen()
{
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) { return onTipTouch(touch); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, root);
}

// Works as a toggle. While a tip is open, a touch anywhere closes it and does nothing else, so
// moving to another gift's tip takes two touches. With no tip open, the touch is tested against
// the three gifts.
bool Carnival::onTipTouch(engine::Touch* touch)
{
    if (tipSprite) {
        // Brings the coins back whichever tip was open; the test on visibility makes this harmless
        // for the tips that did not hide them.
        if (coinPanel && !coinPanel->isVisible()) {
            coinPanel->setVisible(true);
        }
        tipSprite->removeFromParent();
        tipSprite = nullptr;
        return true;
    }
    struct Tip {
        int missionIndex;
        size_t gift;
        const char* picture;
        float leftShare; // of the tip's width, left of the gift's origin
        bool hidesCoins;
    };
    // Each row links a mission's node and its gift, and either one opens the tip. The last tip
    // leans further to the left and hides the coin panel while it is open.
    static const Tip kTips[] = {
        {3, 0, "jiannianhua/shouye/tip1.png", 1.0f / 4, false},
        {5, 1, "jiannianhua/shouye/tip2.png", 1.0f / 4, false},
        {8, 2, "jiannianhua/shouye/tip3.png", 1.0f / 3, true},
    };
    for (const Tip& tip : kTips) {
        engine::Sprite* gift = giftNodes[tip.gift];
        // Without its gift node a tip can not open, even from the mission's node, because the tip
        // is attached to the gift.
        if (!gift || !(touchIn(missionNodes[static_cast<size_t>(tip.missionIndex)], touch) || touchIn(gift, touch))) {
            continue;
        }
        tipSprite = pictureOrEmpty(tip.picture);
        const engine::Size size = tipSprite->getContentSize();
        // Counted from the gift's origin. A tip 200 wide and 100 high with a share of 1/4 lands at
        // (-50, 150).
        tipSprite->setPosition(-size.width * tip.leftShare, size.height + kTipLift);
        gift->addChild(tipSprite, kTipZ);
        if (tip.hidesCoins && coinPanel) {
            coinPanel->setVisible(false);
        }
        // The first hit wins. Where boxes overlap, a second tip would overwrite tipSprite and the
        // first could no longer be closed.
        break;
    }
    return true;
}
