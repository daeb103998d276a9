// The carnival hub's entry, its daily refresh and run state, its buttons and
// the starts they make: by ticket, by coins, free after a win, or by video.
#include "carnival/Carnival.h"

#include "app/AudioUtils.h"
#include "app/JumpScene.h"
#include "app/LayoutNode.h"
#include "app/MyUtils.h"
#include "app/PropSystem.h"
#include "app/SDKUtil.h"
#include "app/TimeRecorder.h"
#include "carnival/CarnivalExitLayer.h"
#include "engine/actions/Actions.h"
#include "engine/layout/CSLoader.h"
#include "engine/scene/Director.h"
#include "engine/scene/NotificationCenter.h"
#include "engine/scene/Sprite.h"
#include "engine/store/PlayerStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "level/GameScene.h"
#include "map/LevelScene.h"
#include "map/PoorLayer.h"
#include "map/ShopLayer.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstdio>

using engine::ui::Widget;

// Builds the hub from a layout and keeps a run going across scene changes in three statics, since
// createScene() makes a new hub object on each call. init() finds the nodes, initData() then
// settles the mission and tickets from the player store, and initUi() with initBtn() draws and
// arms the screen from those numbers. Play goes through payForStart() and a watched video through
// videoResult(); both end in startMission(), which raises m_leaving so that later touches and
// answers are dropped. Answers to SDK switches arrive in switchWork(), where pendingVideoOffer
// tells which video button is meant.
int Carnival::g_curLevel = 1;
bool Carnival::m_isPlay = false;
bool Carnival::m_playNext = false;

namespace {

constexpr const char* kWho = "Carnival";
constexpr int kDaySeconds = 86400;
// Above the pop-ups, which join the same parent at 100, so the blocker covers them too while it is
// on.
constexpr int kBlockerZ = 2000;
constexpr int kShopZ = 100;
constexpr int kExitZ = 100;
constexpr int kMarkerZ = 100;
constexpr int kRetryZ = 100;
constexpr int kRetryMarkZ = 2;
constexpr int kRetryGlowZ = 1;
constexpr float kMarkerLift = 80;
constexpr float kDesignWidth = 720;
constexpr float kPlayX = 365;       // the play button alone
constexpr float kVideoShift = 20;   // play and play-by-video side by side
constexpr float kGlowTurn = 4.0f;   // one turn of a video glow
const engine::Vec2 kRetryMarkAt(220, 70);

// The marker's timeline after a win.
constexpr float kJumpWait = 1.2f;
constexpr float kGiftWait = 1.2f;
constexpr float kMoveWait = 1.3f;
constexpr float kMarkerJump = 0.4f;
constexpr float kMarkerJumpHeight = 100;

constexpr const char* kMarkerPicture = "level/map_tip.png";
constexpr const char* kPlay30 = "jiannianhua/shouye/play30.png";
constexpr const char* kRetry20 = "jiannianhua/shouye/retry20.png";
constexpr const char* kRetryButton = "jiannianhua/shouye/btnRetry.png";
constexpr const char* kRetryMark = "jiannianhua/shouye/video.png";
constexpr const char* kRetryGlow = "jiannianhua/shouye/boom013.png";

// mission is the one to play next, so the gifts of missions 3, 5 and 8 fall due when it reads 4, 6
// and 9.
bool isGiftStop(int mission)
{
    return mission == 4 || mission == 6 || mission == Carnival::kPathDone;
}

// Callers position the result and add it as a child without a null check, so a missing picture
// costs only the picture and not the hub.
engine::Sprite* pictureOrEmpty(const char* path)
{
    engine::Sprite* s = engine::Sprite::create(path);
    if (!s) {
        platform::log("Carnival: missing picture %s, an empty node stands in", path);
        s = engine::Sprite::create();
    }
    return s;
}

// Runs once the leaving cover is done, so g_curLevel must already hold the mission being started;
// startMission() sets it before handing this over.
void replaceWithMission()
{
    SDKUtil::startLevel("carnival", Carnival::g_curLevel);
    engine::Director::getInstance()->replaceScene(GameScene::createScene());
}

// A stored int within lo..hi; a value outside is logged and read as fallback.
int storedWithin(const char* key, int fallback, int lo, int hi)
{
    // The fallback serves a key that was never stored. A stored value out of range moves to the
    // nearer bound and is written back: a level of 12 becomes 9, a ticket count of -1 becomes 0.
    const int v = engine::PlayerStore::getInstance().getIntegerForKey(key, fallback);
    if (v < lo || v > hi) {
        const int read = std::clamp(v, lo, hi);
        platform::log("Carnival: stored %s %d read as %d", key, v, read);
        engine::PlayerStore::getInstance().setIntegerForKey(key, read);
        return read;
    }
    return v;
}

} // namespace

engine::Scene* Carnival::createScene()
{
    engine::Scene* scene = engine::Scene::create();
    if (Carnival* hub = Carnival::create()) {
        scene->addChild(hub);
        return scene;
    }
    platform::log("Carnival: the hub could not be built, going to the map");
    // The scene has to be returned before it can be replaced, so the change to the map waits for
    // the scheduler's first tick.
    scene->scheduleOnce(
        [](float) { engine::Director::getInstance()->replaceScene(LevelScene::createScene()); }, 0, "carnival_to_map");
    return scene;
}

Carnival::Carnival() = default;

Carnival::~Carnival()
{
    // The centre holds a plain pointer to this hub, so a video result posted after its end would
    // otherwise call into a destroyed object.
    engine::NotificationCenter::getInstance()->removeObserver(this, "VideoCallBack");
}

// Returns false before any observer or schedule is set up, which makes createScene() go to the
// map.
bool Carnival::init()
{
    if (!engine::Layer::init()) {
        return false;
    }
    tipSprite = nullptr;
    GameScene::g_sceneType = 1;
    // Boosters picked in a pre-level pop-up that was closed unplayed are not
    // spent on a mission.
    std::fill(std::begin(LevelScene::g_bringBoots), std::end(LevelScene::g_bringBoots), false);

    root = engine::CSLoader::createNode(kLayout);
    if (!root) {
        platform::log("Carnival: cannot load %s", kLayout);
        return false;
    }
    bg = layoutNode<engine::Node>(root, "BG", kWho, kLayout);
    playButton = layoutNode<engine::ui::Button>(bg, "Button_2", kWho, kLayout, "BG/Button_2");
    closeButton = layoutNode<engine::ui::Button>(bg, "close", kWho, kLayout, "BG/close");
    // Left out of the check below: the hub works without this button, and code using it tests for
    // null first.
    videoButton = layoutNode<engine::ui::Button>(bg, "btnVideo", kWho, kLayout, "BG/btnVideo");
    bool missionsFound = true;
    // Slot 0 stays null so that the index equals the mission number. The loop runs on after a
    // miss, so each mission node is looked up.
    for (int i = 1; i <= kMissionCount; ++i) {
        const std::string name = "mission" + std::to_string(i);
        missionNodes[static_cast<size_t>(i)] = layoutNode<engine::Sprite>(bg, name, kWho, kLayout, "BG/" + name);
        missionsFound = missionsFound && missionNodes[static_cast<size_t>(i)];
    }
    if (!bg || !playButton || !closeButton || !missionsFound) {
        return false;
    }

    JumpScene::enterUi(this);
    AudioUtils::playGameMusic();
    // initUi() reads mission, tickets and secondsToMidnight, so this must come first.
    initData();
    initUi();
    addTouchListen();
    schedule(&Carnival::updataCoin, 0.05f);
    engine::NotificationCenter::getInstance()->addObserver(this, &Carnival::videoResult, "VideoCallBack");
    return true;
}

void Carnival::initData()
{
    auto& store = engine::PlayerStore::getInstance();
    // The date is recorded at once, so a second entry on the same day keeps the tickets already
    // spent.
    if (!TimeRecorder::isSameDate(kDateKey)) {
        store.setIntegerForKey(kLevelKey, 1);
        TimeRecorder::recordCurrentDate(kDateKey);
        store.setIntegerForKey(kTicketKey, kDailyTickets);
        // A new day ends a run as well: its path has just been reset.
        m_isPlay = false;
        m_playNext = false;
    }
    // Progress lasts only as long as the run: outside one the path starts over at mission 1. A
    // mission above 1 therefore implies m_isPlay, which the button code relies on.
    if (!m_isPlay) {
        store.setIntegerForKey(kLevelKey, 1);
    }
    mission = storedWithin(kLevelKey, 1, 1, kPathDone);
    tickets = storedWithin(kTicketKey, kDailyTickets, 0, kDailyTickets);
    // With 3600 seconds of the day gone this gives 82800, shown as 23:00:00.
    secondsToMidnight = kDaySeconds - TimeRecorder::getCurTime();
}

void Carnival::initUi()
{
    const engine::Size win = engine::Director::getInstance()->getVisibleSize();

    touchBlocker = engine::ui::Layout::create();
    touchBlocker->setContentSize(win);
    addChild(touchBlocker, kBlockerZ);
    touchBlocker->setOpacity(0);
    // Off by default; only the marker's timeline after a win turns it on.
    touchBlocker->setTouchEnabled(false);

    root->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    root->setPosition(win.width / 2, win.height / 2);
    addChild(root);

    initTop();

    engine::Node* countdown = layoutNode<engine::Node>(bg, "countdown", kWho, kLayout, "BG/countdown");
    countdownLabel = layoutNode<engine::ui::Text>(countdown, "Text_1", kWho, kLayout, "BG/countdown/Text_1");
    if (countdownLabel) {
        countdownLabel->setString(countdownText(secondsToMidnight));
    }
    schedule(&Carnival::update, 1.0f);

    static const char* const kGiftHolders[] = {"mission3", "mission5", "mission8"};
    for (size_t g = 0; g < giftNodes.size(); ++g) {
        // The holders are mission nodes, and init() has already refused a layout that lacks one of
        // them, so only the gift itself can be missing.
        giftNodes[g] = layoutNode<engine::Sprite>(bg->getChildByName(kGiftHolders[g]), "gift", kWho, kLayout,
                                                  std::string("BG/") + kGiftHolders[g] + "/gift");
    }
    ticketPanel = layoutNode<engine::Node>(bg, "ticketBG", kWho, kLayout, "BG/ticketBG");
    ticketLabel = layoutNode<engine::ui::Text>(ticketPanel, "ticketNum", kWho, kLayout, "BG/ticketBG/ticketNum");
    if (ticketLabel) {
        char text[16];
        std::snprintf(text, sizeof text, "x%d", tickets);
        ticketLabel->setString(text);
    }

    // Only screens at least as wide as the design are scaled: a width of 1080 gives 1.5, while a
    // narrower one keeps scale 1.
    if (win.width >= kDesignWidth) {
        bg->setScale(win.width / kDesignWidth);
    }

    // Needs the ticket nodes found above and may take the panel away, so it must stay after those
    // lookups.
    initBtn();

    for (int i = 1; i <= kMissionCount; ++i) {
        engine::Sprite* node = missionNodes[static_cast<size_t>(i)];
        node->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        // After a win the mission just passed is left with its open picture, as the marker still
        // stands on it. With g_curLevel 3 and mission 4, only 1 and 2 are drawn as done here.
        const bool done = m_playNext ? i < g_curLevel : i < mission;
        if (done) {
            char art[64];
            std::snprintf(art, sizeof art, "jiannianhua/shouye/misson%dover.png", i);
            node->setTexture(art);
        }
    }

    if (mission > 3 && giftNodes[0]) {
        giftNodes[0]->setTexture("jiannianhua/shouye/gift1over.png");
    }
    if (mission >= 6 && giftNodes[1]) {
        giftNodes[1]->setTexture("jiannianhua/shouye/gift2over.png");
    }
    if (mission >= kPathDone && giftNodes[2]) {
        giftNodes[2]->setTexture("jiannianhua/shouye/gift3over.png");
    }

    engine::Node* ticketIcon = layoutNode<engine::Node>(playButton, "piao_24", kWho, kLayout, "BG/Button_2/piao_24");
    // Mission 1 without tickets is the one case where the play video is offered. The button stays
    // hidden unless switchWork() gets a yes and a video is ready.
    if (mission == 1 && tickets == 0) {
        if (ticketIcon) {
            ticketIcon->setVisible(false);
        }
        if (SDKUtil::isIncludeAd()) {
            // Set before the question is asked, so that an answer given within the call already
            // finds it.
            pendingVideoOffer = kOfferPlay;
            SDKUtil::isOpen(this, &Carnival::switchWork, "incentive_ad");
        } else {
            hasVideo2(0);
        }
    } else if (mission == 1) {
        hasVideo2(0);
    } else {
        if (ticketIcon) {
            ticketIcon->setVisible(false);
        }
        hasVideo2(0);
    }

    // A win shows as a stored mission ahead of g_curLevel, which still names the mission just
    // played. The marker starts over the old one and touches are held until its timeline ends.
    if (m_playNext && mission > g_curLevel) {
        touchBlocker->setTouchEnabled(true);
        showMarkerAbove(g_curLevel);
        // At a gift stop the marker makes no move to the next mission here; the gift opens 2.4
        // seconds in, after both waits.
        if (isGiftStop(mission)) {
            runAction(engine::Sequence::create(engine::DelayTime::create(kJumpWait),
                                               engine::CallFunc::create([this] { jump(); }),
                                               engine::DelayTime::create(kGiftWait), engine::CallFunc::create([this] {
                                                   // Released before the gift opens, since the blocker
                                                   // lies above the hub's other children and would keep
                                                   // taking their touches.
                                                   touchBlocker->setTouchEnabled(false);
                                                   getReward();
                                               })));
        } else {
            // Both marker and mission nodes are children of bg, so the position needs no
            // conversion. The end check above rules out mission 9, which has no node.
            const engine::Vec2 next =
                missionNodes[static_cast<size_t>(mission)]->getPosition() + engine::Vec2(0, kMarkerLift);
            runAction(engine::Sequence::create(
                engine::DelayTime::create(kJumpWait), engine::CallFunc::create([this] { jump(); }),
                engine::DelayTime::create(kMoveWait), engine::CallFunc::create([this, next] {
                    // Touches return when the jump lands, 1.2 + 1.3 + 0.4 = 2.9 seconds after the
                    // start.
                    marker->runAction(engine::Sequence::create(
                        engine::JumpTo::create(kMarkerJump, next, kMarkerJumpHeight, 1),
                        engine::CallFunc::create([this] { touchBlocker->setTouchEnabled(false); })));
                })));
        }
    } else if (mission <= kMissionCount) {
        g_curLevel = mission;
        showMarkerAbove(mission);
        // Still in a run without having moved on, so the next start is a retry: Play shows its
        // coin price and the retry video may be offered.
        if (m_isPlay) {
            playButton->loadTextures(kRetry20, kRetry20);
            if (ticketIcon) {
                ticketIcon->setVisible(false);
            }
            if (SDKUtil::isIncludeAd()) {
                // Replaces a play offer that may still be open, as when mission 1 was lost on the
                // last ticket. The first answer then clears it and a second one finds nothing to
                // do.
                pendingVideoOffer = kOfferRetry;
                SDKUtil::isOpen(this, &Carnival::switchWork, "incentive_ad");
            } else {
                hasVideo2(0);
            }
        }
    }
}

void Carnival::showMarkerAbove(int index)
{
    marker = pictureOrEmpty(kMarkerPicture);
    marker->setPosition(missionNodes[static_cast<size_t>(index)]->getPosition() + engine::Vec2(0, kMarkerLift));
    bg->addChild(marker, kMarkerZ);
}

void Carnival::initBtn()
{
    playButton->addTouchEventListener([this](engine::Ref* sender, Widget::TouchEventType t) {
        MyUtils::TouchCallBack2(sender, t);
        if (t != Widget::TouchEventType::ENDED || m_leaving) {
            return;
        }
        // Payment comes first because startMission() sets m_isPlay and clears m_playNext, the two
        // flags that decide the price.
        if (payForStart()) {
            startMission(false);
        }
    });
    // Nothing is left to start once all missions are passed, so only the close button remains
    // useful.
    if (mission >= kPathDone) {
        playButton->setVisible(false);
        hasVideo2(0);
    }
    if (m_isPlay) {
        if (ticketPanel) {
            ticketPanel->removeFromParent();
            ticketPanel = nullptr;
        }
        if (ticketLabel) {
            ticketLabel->setVisible(false);
        }
    } else if (tickets == 0) {
        if (ticketPanel) {
            ticketPanel->removeFromParent();
            ticketPanel = nullptr;
        }
        if (ticketLabel) {
            ticketLabel->setVisible(false);
        }
        playButton->loadTextures(kPlay30, kPlay30);
        if (engine::Node* icon = playButton->getChildByName("piao_24")) {
            icon->setVisible(false);
        }
    }
    closeButton->addTouchEventListener([this](engine::Ref* sender, Widget::TouchEventType t) {
        MyUtils::TouchCallBack(sender, t);
        if (t == Widget::TouchEventType::ENDED) {
            close();
        }
    });
    if (videoButton) {
        videoButton->addTouchEventListener([this](engine::Ref* sender, Widget::TouchEventType t) {
            MyUtils::TouchCallBack2(sender, t);
            if (t != Widget::TouchEventType::ENDED || m_leaving || !videoButton->isVisible()) {
                return;
            }
            // Hides the button before the video begins, so one offer cannot ask for two videos.
            hasVideo2(0);
            // Noted before the video plays, because videoResult() accepts only the type recorded
            // here.
            m_askedVideo = SDKUtil::videoCarnivalPlay;
            SDKUtil::playVideo(SDKUtil::videoCarnivalPlay);
        });
    }
}

// Outside a run a ticket goes first, then coins; within a run a retry costs coins and a start
// after a win is free. With no tickets, 45 coins leave 15 and exactly 30 leave 0. When it returns
// false, nothing has been taken.
bool Carnival::payForStart()
{
    PropSystem* wallet = PropSystem::getInstance();
    if (!m_isPlay) {
        if (tickets > 0) {
            --tickets;
            engine::PlayerStore::getInstance().setIntegerForKey(kTicketKey, tickets);
            // The spent ticket reaches the disk before the mission starts.
            wallet->SaveData();
            return true;
        }
        if (wallet->coin >= kPlayCoins) {
            wallet->coin -= kPlayCoins;
            SDKUtil::UMSaveProps("coin", wallet->coin, "other", "");
            wallet->SaveData();
            return true;
        }
        askPayEstimate();
        return false;
    }
    // No win since the last start, so this is a retry: 25 coins leave 5. Tickets are not used
    // here, even if some remain.
    if (!m_playNext) {
        if (wallet->coin >= kRetryCoins) {
            wallet->coin -= kRetryCoins;
            SDKUtil::UMSaveProps("coin", wallet->coin, "other", "");
            wallet->SaveData();
            return true;
        }
        askPayEstimate();
        return false;
    }
    return true;
}

void Carnival::askPayEstimate()
{
    // The answer comes to switchWork(), which picks the coin shop for 1 and the notice for other
    // values.
    SDKUtil::isOpen(this, &Carnival::switchWork, "pay_estimate");
}

void Carnival::leaveHub()
{
    // Turning touch off stops the buttons, but the flag is needed as well for switch answers and
    // video results that arrive later.
    m_leaving = true;
    playButton->setTouchEnabled(false);
    closeButton->setTouchEnabled(false);
    if (videoButton) {
        videoButton->setTouchEnabled(false);
    }
    if (retryButton) {
        retryButton->setTouchEnabled(false);
    }
}

void Carnival::startMission(bool byVideo)
{
    leaveHub();
    // Keeps the path when the hub is entered again; without it initData() would put the level back
    // to 1.
    m_isPlay = true;
    g_curLevel = mission;
    // Uses up the free start. Unless it is set again before the next entry, that entry counts as a
    // retry and costs coins.
    m_playNext = false;
    if (byVideo) {
        JumpScene::leaveUi(engine::CallFunc::create(
            [] { engine::Director::getInstance()->replaceScene(GameScene::createScene()); }));
    } else {
        JumpScene::leaveUi(engine::CallFunc::create(replaceWithMission));
    }
}

// Returns true for the two switch names it handles, even when nothing opens, and false for others.
bool Carnival::switchWork(const std::string& name, int value)
{
    if (name == "pay_estimate") {
        if (m_leaving) {
            platform::log("Carnival: pay_estimate answered while leaving, nothing opens");
            return true;
        }
        engine::Node* popup = nullptr;
        if (value == 1) {
            popup = ShopLayer::create();
        } else {
            popup = PoorLayer::create();
        }
        if (popup) {
            addChild(popup, kShopZ);
        } else {
            platform::log("Carnival: the %s could not be made", value == 1 ? "coin shop" : "short-of-coins notice");
        }
        return true;
    }
    if (name != "incentive_ad") {
        return false;
    }
    // The offer is cleared before the buttons change, so each offer is answered once. That matters
    // because hasVideo2(1) moves the buttons from where they stand, and a repeat would shift them
    // further.
    const int pending = pendingVideoOffer;
    if (value == 1) {
        if (pending == kOfferPlay) {
            pendingVideoOffer = kOfferNone;
            hasVideo2(SDKUtil::hasVideo(SDKUtil::videoCarnivalPlay) ? 1 : 0);
        } else if (pending == kOfferRetry) {
            pendingVideoOffer = kOfferNone;
            // An open switch is not enough; a video must also be ready, or Play stays alone.
            if (SDKUtil::hasVideo(SDKUtil::videoCarnivalRetry)) {
                hasVideo(1);
            } else {
                hasVideo2(0);
            }
        }
        return true;
    }
    // The switch is off: drop the offer and put Play back in its single place.
    if (pending == kOfferPlay || pending == kOfferRetry) {
        pendingVideoOffer = kOfferNone;
        hasVideo2(0);
    }
    return true;
}

// With 1 the buttons move 20 apart from their present places, so Play goes from 365 to 345. Any
// other value hides the video button and sets Play to 365 outright, which makes it harmless to
// repeat.
void Carnival::hasVideo2(int show)
{
    if (show == 1) {
        if (m_leaving) {
            return;
        }
        playButton->setPositionX(playButton->getPositionX() - kVideoShift);
        if (videoButton) {
            videoButton->setVisible(true);
            videoButton->setTouchEnabled(true);
            videoButton->setPositionX(videoButton->getPositionX() + kVideoShift);
            if (engine::Node* glow =
                    layoutNode<engine::Node>(videoButton, "boom013_19", kWho, kLayout, "BG/btnVideo/boom013_19")) {
                glow->runAction(engine::RepeatForever::create(engine::RotateBy::create(kGlowTurn, 360)));
            }
        }
        return;
    }
    if (videoButton) {
        videoButton->setVisible(false);
        videoButton->setTouchEnabled(false);
    }
    playButton->setPositionX(kPlayX);
}

void Carnival::hasVideo(int show)
{
    // Puts away a play video button that may be showing. It also resets Play's place, so it must
    // come before the new position below.
    hasVideo2(0);
    // A button already made is never made again, even when hidden after use, so a hub offers the
    // retry video at most once.
    if (show != 1 || m_leaving || retryButton) {
        return;
    }
    const float width = bg->getContentSize().width;
    // Play and retry sit at one and three quarters of the width: 180 and 540 on a background of
    // 720.
    playButton->setPositionX(width / 4);
    retryButton = engine::ui::Button::create(kRetryButton, kRetryButton);
    retryButton->setName("btnRetry");
    retryButton->setPosition(engine::Vec2(width * 3 / 4, playButton->getPositionY()));
    bg->addChild(retryButton, kRetryZ);
    engine::Sprite* mark = pictureOrEmpty(kRetryMark);
    mark->setPosition(kRetryMarkAt);
    retryButton->addChild(mark, kRetryMarkZ);
    engine::Sprite* glow = pictureOrEmpty(kRetryGlow);
    glow->setPosition(kRetryMarkAt);
    retryButton->addChild(glow, kRetryGlowZ);
    glow->runAction(engine::RepeatForever::create(engine::RotateBy::create(kGlowTurn, 360)));
    retryButton->addTouchEventListener([this](engine::Ref* sender, Widget::TouchEventType t) {
        MyUtils::TouchCallBack2(sender, t);
        if (t != Widget::TouchEventType::ENDED || m_leaving || !retryButton->isVisible()) {
            return;
        }
        // Play returns to the single place while the video runs, so it remains usable if no result
        // comes back.
        hasVideo2(0);
        retryButton->setVisible(false);
        retryButton->setTouchEnabled(false);
        m_askedVideo = SDKUtil::videoCarnivalRetry;
        SDKUtil::playVideo(SDKUtil::videoCarnivalRetry);
    });
}

// The result's type is read from SDKUtil, not from the argument. Other screens' videos share the
// same notification, hence the filter on type.
void Carnival::videoResult(engine::Ref*)
{
    const int type = SDKUtil::getInstance()->videoType;
    if (type != SDKUtil::videoCarnivalRetry && type != SDKUtil::videoCarnivalPlay) {
        return;
    }
    if (m_leaving) {
        platform::log("Carnival: video result while a start is leaving, ignored");
        return;
    }
    // Matching type alone is not enough: without a request from this very hub no mission starts.
    if (type != m_askedVideo) {
        platform::log("Carnival: result of a video this hub did not ask for, ignored");
        return;
    }
    // One request gives one start; a repeated result no longer matches.
    m_askedVideo = -1;
    if (type == SDKUtil::videoCarnivalPlay) {
        LevelScene::videoToos = true;
    }
    startMission(true);
}

void Carnival::close()
{
    if (m_leaving) {
        return;
    }
    // During a run the quit is only asked about. m_leaving stays false, so the hub's buttons still
    // work if the player stays.
    if (m_isPlay) {
        if (CarnivalExitLayer* confirm = CarnivalExitLayer::create()) {
            addChild(confirm, kExitZ);
        } else {
            platform::log("Carnival: the quit confirmation could not be made");
        }
        return;
    }
    leaveHub();
    JumpScene::leaveUi(engine::CallFunc::create(
        [] { engine::Director::getInstance()->replaceScene(LevelScene::createScene()); }));
}

void Carnival::update(float)
{
    // Past midnight the count rests at zero; the tickets refresh at the next entry.
    if (secondsToMidnight > 0) {
        --secondsToMidnight;
    }
    if (countdownLabel) {
        countdownLabel->setString(countdownText(secondsToMidnight));
    }
}

std::string Carnival::countdownText(int seconds)
{
    // Hours are not wrapped at a day. 3661 gives 01:01:01, and even the largest int needs only 12
    // characters, well within the buffer.
    const int s = std::max(seconds, 0);
    char text[24];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", s / 3600, (s % 3600) / 60, s % 60);
    return text;
}
