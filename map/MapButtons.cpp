// The map's side buttons: the gift packs, the weekend challenge, the
// carnival, the video gift and the native icon ad.
//
// The left column stacks the super pack, the special pack and the weekend
// button; a bought pack's slot is closed up by the buttons below it, and the
// weekend button never stands over a pack button still shown.
#include "map/LevelScene.h"

#include "app/AudioUtils.h"
#include "app/JumpScene.h"
#include "app/LayoutNode.h"
#include "app/MyUtils.h"
#include "app/SDKUtil.h"
#include "app/TimeRecorder.h"
#include "carnival/Carnival.h"
#include "carnival/CarnivalUnlock.h"
#include "engine/actions/Actions.h"
#include "engine/assets/TextureCache.h"
#include "engine/layout/CSLoader.h"
#include "engine/particles/Particles.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/store/PlayerStore.h"
#include "engine/ui/Button.h"
#include "map/EasterOffer.h"
#include "map/SuperLayer.h"
#include "map/WatchVideo.h"
#include "map/WeekReward.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

using engine::ui::Widget;

namespace {

constexpr const char* kButtonsWho = "LevelScene";

// The left column, top to bottom.
constexpr float kColumnX = 80;
// Slot heights of the column. With no pack bought the super pack stands at 960, the special pack
// at 780 and the weekend button at 650; initGift moves buttons between these slots when a pack is
// bought.
constexpr float kColumnTopY = 960;
constexpr float kColumnMiddleY = 780;
constexpr float kColumnWeekY = 650;
// The anchor sits near the bottom edge, so a pulsing pack grows mostly upward from a fixed foot.
// The slot position is where this point lands, not the button's centre.
const engine::Vec2 kColumnPackAnchor(0.5f, 0.15f);
constexpr int kColumnSuperZ = 2;
constexpr int kColumnSpecialZ = 3;
constexpr int kColumnWeekZ = 3;
constexpr float kColumnPulseStep = 0.35f;
constexpr float kColumnPulseScale = 1.1f;
// The two packs pulse in turn on one 4.8 s cycle.
constexpr float kColumnPackTurn = 2.4f;
// With the four 0.35 s steps of a pulse (1.4 s), this rest and the 2.4 s turn make up the 4.8 s
// cycle, so a change to one of them shifts the packs' alternation.
constexpr float kColumnPulseRest = 1.0f;
constexpr float kColumnWeekLead = 2.6f;

constexpr const char* kCarnivalLayout = "csb/Btnjnu.csb";
constexpr float kCarnivalRight = 90;  // from the right edge
constexpr float kCarnivalY = 300;
constexpr int kCarnivalZ = 2;
// Also the highest number a tickets picture is asked for: carnivalTickets clamps to it before
// initJnh builds the file name.
constexpr int kCarnivalMaxTickets = 3;
constexpr float kCarnivalScale = 0.8f;
constexpr int kCarnivalGuideZ = 100;

constexpr const char* kVideoGiftLayout = "csb/video_free.csb";
constexpr float kVideoGiftRight = 80;
constexpr float kVideoGiftY = 1000;
constexpr int kVideoGiftZ = 5;

// The native icon is a file the ad library saved outside the pack. Paths
// longer than this are not a path any phone gives; pictures larger than this
// are not an icon.
constexpr size_t kMaxIconPath = 4096;
// 8 * 1,048,576 = 8,388,608 bytes.
constexpr std::uintmax_t kMaxIconBytes = 8u << 20;

// Gives callers a node to name, place and attach even when the art is absent, so one missing
// picture costs only its own image and not the button around it.
engine::Sprite* buttonsPicture(const std::string& path)
{
    engine::Sprite* s = engine::Sprite::create(path);
    if (!s) {
        platform::log("LevelScene: missing picture %s, an empty node stands in", path.c_str());
        s = engine::Sprite::create();
    }
    return s;
}

// Twice up to 1.1 and back, 0.35 s each way.
engine::ActionInterval* columnPulse()
{
    return engine::Sequence::create(engine::ScaleTo::create(kColumnPulseStep, kColumnPulseScale),
                                    engine::ScaleTo::create(kColumnPulseStep, 1.0f),
                                    engine::ScaleTo::create(kColumnPulseStep, kColumnPulseScale),
                                    engine::ScaleTo::create(kColumnPulseStep, 1.0f));
}

// Returns the button without a parent; the caller picks its z order, anchor, pulse and listener.
engine::ui::Button* columnButton(const char* art, const char* name, const engine::Vec2& at)
{
    engine::ui::Button* b = engine::ui::Button::create(art);
    b->setName(name);
    b->setPosition(at);
    return b;
}

// Opens a column pop-up on the released touch while no other is up.
void onColumnTap(LevelScene* map, engine::Ref* sender, Widget::TouchEventType type,
                 engine::Node* (*make)(), const char* what)
{
    MyUtils::TouchCallBack(sender, type);
    // popLayer is shared by the map's pop-ups: while it is set, a tap gives its press feedback and
    // opens nothing.
    if (type != Widget::TouchEventType::ENDED || LevelScene::popLayer) {
        return;
    }
    // Set before the pop-up is built, so a further tap is already refused. make runs only here, so
    // a refused tap builds no pop-up.
    LevelScene::popLayer = true;
    map->addMapPopup(make(), LevelScene::kTagOffer, what);
}

// The map's stored "carnival-ticket" within 0..3.
int carnivalTickets()
{
    // An absent key counts as no tickets. Only the returned value is clamped and the store keeps
    // what it held: a stored 7 is read as 3, and -2 as 0.
    const int t = engine::PlayerStore::getInstance().getIntegerForKey("carnival-ticket", 0);
    const int clamped = std::clamp(t, 0, kCarnivalMaxTickets);
    if (clamped != t) {
        platform::log("LevelScene: stored carnival-ticket %d read as %d", t, clamped);
    }
    return clamped;
}

// The file's bytes when path names one readable regular PNG or JPG file of
// icon size; empty otherwise.
std::vector<unsigned char> readNativeIcon(const std::string& path)
{
    // The checks run from cheap to costly: path length, file kind, file size, then the read and
    // the signature. Each failure gives the same empty result, which hasURLCallBack takes as no
    // icon.
    if (path.size() > kMaxIconPath) {
        return {};
    }
    std::error_code ec;
    const std::filesystem::path p(path);
    // The overloads with an error code report a bad path through ec instead of throwing, so an odd
    // path from the ad library ends in an empty result.
    if (!std::filesystem::is_regular_file(p, ec) || ec) {
        return {};
    }
    const std::uintmax_t size = std::filesystem::file_size(p, ec);
    // The size is bounded before the buffer is allocated from it. An empty file is refused too, so
    // a result with bytes in it means a file that was read.
    if (ec || size == 0 || size > kMaxIconBytes) {
        return {};
    }
    std::ifstream in(p, std::ios::binary);
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    // A read that comes up short, for example because the file shrank after its size was taken,
    // fails the stream, and the partly filled buffer is dropped.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        return {};
    }
    static const unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    static const unsigned char kJpg[] = {0xff, 0xd8, 0xff};
    // The length test comes first because std::equal reads as many bytes as the signature has: a
    // 2-byte file must not be compared with 8 or 3 of them. Only the start of the file is judged
    // here; decoding may still fail later.
    const bool png = bytes.size() >= sizeof kPng && std::equal(std::begin(kPng), std::end(kPng), bytes.begin());
    const bool jpg = bytes.size() >= sizeof kJpg && std::equal(std::begin(kJpg), std::end(kJpg), bytes.begin());
    if (!png && !jpg) {
        return {};
    }
    return bytes;
}

} // namespace

// Builds all three buttons first, then hides or moves them by level and purchases. The order
// matters: the purchase steps at the end overwrite the slots given at creation.
void LevelScene::initGift()
{
    auto& store = engine::PlayerStore::getInstance();
    const int level = store.getIntegerForKey("maxlevel", 1);

    engine::ui::Button* super = columnButton("super/super_btn.png", "super_btn", engine::Vec2(kColumnX, kColumnTopY));
    super->setAnchorPoint(kColumnPackAnchor);
    addChild(super, kColumnSuperZ);
    // Pulses from 0 to 1.4 s, then stands still until 4.8 s. The special pack's sequence has the
    // same length with its wait in front, which keeps the two in step.
    super->runAction(engine::RepeatForever::create(engine::Sequence::create(
        columnPulse(), engine::DelayTime::create(kColumnPulseRest), engine::DelayTime::create(kColumnPackTurn))));
    // The cast gives the lambda the return type onColumnTap's function pointer needs. It must
    // capture nothing, or it would not convert to that pointer.
    super->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) {
        onColumnTap(this, s, t, [] { return static_cast<engine::Node*>(SuperLayer::create()); }, "super pack");
    });

    engine::ui::Button* special =
        columnButton("super/special_btn.png", "special_btn", engine::Vec2(kColumnX, kColumnMiddleY));
    special->setAnchorPoint(kColumnPackAnchor);
    addChild(special, kColumnSpecialZ);
    // Waits 2.4 s, pulses until 3.8 s and rests until 4.8 s, so it starts 1 s after the super pack
    // has finished.
    special->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::DelayTime::create(kColumnPackTurn), columnPulse(), engine::DelayTime::create(kColumnPulseRest))));
    special->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) {
        onColumnTap(this, s, t, [] { return static_cast<engine::Node*>(SpecialOffer::create()); }, "special pack");
    });
    engine::ParticleSystemQuad* stars = engine::ParticleSystemQuad::create("lizi/box_star.plist");
    if (stars) {
        stars->setScale(1.12f);
        stars->setPosition(50, 60);
        // As a child of the button, the star effect moves and pulses with it.
        special->addChild(stars, -1);
    } else {
        platform::log("LevelScene: no lizi/box_star.plist; the special pack shows no stars");
    }

    weekButton = columnButton("bonus/libao11.png", "libao", engine::Vec2(kColumnX, kColumnWeekY));
    addChild(weekButton, kColumnWeekZ);
    // This cycle lasts 2.6 + 1.4 + 1.0 = 5.0 s against the packs' 4.8 s, so the weekend pulse
    // slips 0.2 s later against them on each round.
    weekButton->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::DelayTime::create(kColumnWeekLead), columnPulse(), engine::DelayTime::create(kColumnPulseRest))));
    weekButton->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) {
        MyUtils::TouchCallBack(s, t);
        if (t != Widget::TouchEventType::ENDED || popLayer) {
            return;
        }
        // Opened by hand, the challenge is not offered again by the queue this visit.
        popWeek = false;
        popLayer = true;
        addMapPopup(WeekReward::create(), kTagOffer, "weekend challenge");
    });
    // Created empty; only its look and place are set here. As a child of the weekend button it
    // follows when that button moves up a slot.
    weekTimeLabel = engine::Label::createWithTTF("", "fonts/jianti.TTF", 26);
    weekTimeLabel->setTextColor(engine::Color4B(255, 255, 255, 255));
    weekTimeLabel->enableOutline(engine::Color4B(134, 37, 47, 255), 2);
    const engine::Size weekSize = weekButton->getContentSize();
    weekTimeLabel->setPosition(weekSize.width / 2, weekSize.height / 2 - 43);
    weekButton->addChild(weekTimeLabel, 3);

    // Below the gift level only the packs are hidden. The weekend button stays, and without a
    // purchase it keeps its low slot at 650.
    if (level < kGiftLevel) {
        super->setVisible(false);
        special->setVisible(false);
    }
    const bool superBought = store.getBoolForKey("super_offer", false);
    const bool specialBought = store.getBoolForKey("easter_offer", false);
    // Super bought: the special pack takes 960 and the weekend button 780. Special bought: the
    // super pack stays at 960 and the weekend button takes 780. Both bought: the weekend button
    // still takes 780 and the top slot is empty.
    if (superBought) {
        super->setVisible(false);
        special->setPosition(kColumnX, kColumnTopY);
    }
    if (specialBought) {
        special->setVisible(false);
        if (stars) {
            stars->removeFromParent();
        }
    }
    // A bought pack frees a slot and the weekend button moves up into the
    // middle one; the top one stays the shown pack's.
    if (superBought || specialBought) {
        weekButton->setPositionY(kColumnMiddleY);
    }

    askPayEstimate(kPayNone);
}

// Works in two steps of maxLevel: below kCarnivalLevel there is no button, and below kCarnivalOpen
// there is one whose tap only brings the unlock notice. From kCarnivalOpen on come the daily
// tickets, the entry animation and the one-time guide.
void LevelScene::initJnh()
{
    const int level = maxLevel;
    if (level < kCarnivalLevel) {
        return;
    }
    engine::Node* carnival = engine::CSLoader::createNode(kCarnivalLayout);
    if (!carnival) {
        platform::log("LevelScene: no carnival button (%s did not load)", kCarnivalLayout);
        return;
    }
    // onCarnivalTap and the delayed guide find the button by this name, so it must change in all
    // three places together.
    carnival->setName("jiannianhua");
    carnival->setPosition(winSize.width - kCarnivalRight, kCarnivalY);
    addChild(carnival, kCarnivalZ);
    auto* button = layoutNode<engine::ui::Button>(carnival, "button", kButtonsWho, kCarnivalLayout);
    if (button) {
        button->addTouchEventListener([this](engine::Ref*, Widget::TouchEventType t) {
            if (t == Widget::TouchEventType::ENDED) {
                onCarnivalTap();
            }
        });
    }
    engine::Node* armature = layoutNode<engine::Node>(carnival, "ArmatureNode_1", kButtonsWho, kCarnivalLayout);

    if (level < kCarnivalOpen) {
        if (armature) {
            armature->setVisible(false);
        }
        if (button) {
            button->setOpacity(255);
        }
        // Leaving here keeps the ticket date and the first-visit flag untouched, so a player below
        // the opening level uses up neither the day's tickets nor the guide.
        return;
    }

    auto& store = engine::PlayerStore::getInstance();
    // The first visit of a day sets the tickets to 3 and does not add to them: 1 left from
    // yesterday becomes 3, not 4.
    if (!TimeRecorder::isSameDate("JiaNianHua_Last_Date")) {
        TimeRecorder::recordCurrentDate("JiaNianHua_Last_Date");
        store.setIntegerForKey("carnival-ticket", kCarnivalMaxTickets);
    }
    // Read after the daily reset, so the picture shows today's count; 3 tickets give
    // "jiannianhua/tickets3.png".
    const int tickets = carnivalTickets();
    char art[48];
    std::snprintf(art, sizeof art, "jiannianhua/tickets%d.png", tickets);
    engine::Sprite* count = buttonsPicture(art);
    count->setName("tickets");
    count->setPosition(50, 0);
    carnival->addChild(count, 1);

    // Starts at nothing, waits 0.5 s and grows to 0.8 in 0.35 s, so the entry is over after 0.85
    // s.
    carnival->setScale(0);
    carnival->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.5f), engine::ScaleTo::create(0.35f, kCarnivalScale), engine::Show::create(),
        engine::CallFunc::create([carnival, tickets] {
            // With no tickets left the button stays still at 0.8.
            if (tickets < 1) {
                return;
            }
            // An endless repeat cannot be a step of a sequence, so it starts as an action of its
            // own once the entry is done. The turns 5 - 10 + 5 add up to 0 and the scale returns
            // to 0.8, so the button does not drift over many rounds.
            carnival->runAction(engine::RepeatForever::create(engine::Sequence::create(
                engine::ScaleTo::create(1.0f, 0.85f), engine::RotateBy::create(0.3f, 5.0f),
                engine::RotateBy::create(0.3f, -10.0f), engine::RotateBy::create(0.3f, 5.0f),
                engine::ScaleTo::create(1.0f, kCarnivalScale), engine::DelayTime::create(1.0f))));
        })));

    if (store.getBoolForKey("first-jiannianhua", true)) {
        // Cleared before the guide plays, so leaving the map during the 1 s wait does not bring
        // the guide up again next time.
        store.setBoolForKey("first-jiannianhua", false);
        // The 1 s wait outlasts the 0.85 s entry, so the guide points at a button of full size.
        // The button is looked up again after the wait instead of being kept as a pointer.
        runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), engine::CallFunc::create([this] {
                                               if (engine::Node* c = getChildByName("jiannianhua")) {
                                                   showCarnivalGuide(c);
                                               }
                                           })));
    }
}

// The level is checked at the tap: too low, and the notice opens over the map; otherwise the map
// is left for the carnival. popLayer is neither read nor set here.
void LevelScene::onCarnivalTap()
{
    AudioUtils::playClickSound();
    if (maxLevel < kCarnivalOpen) {
        if (CarnivalUnlock* notice = CarnivalUnlock::create()) {
            addChild(notice, kPopupZ);
        } else {
            platform::log("LevelScene: the carnival notice could not be made");
        }
        return;
    }
    engine::Node* carnival = getChildByName("jiannianhua");
    if (auto* button = carnival ? dynamic_cast<engine::ui::Button*>(carnival->getChildByName("button")) : nullptr) {
        // Switched off before the leave begins, so a second tap cannot start another scene change.
        button->setTouchEnabled(false);
    }
    // The carnival scene is built inside the callback, when the leave gets to it, and not at the
    // tap.
    JumpScene::leaveUi(
        engine::CallFunc::create([] { engine::Director::getInstance()->replaceScene(Carnival::createScene()); }));
}

// Dims the map except for a hole the shape of the carnival icon, which closes in on the button,
// and adds a tapping hand. The dark layer and the stencil run separate sequences that must last
// equally long.
void LevelScene::showCarnivalGuide(engine::Node* carnival)
{
    engine::LayerColor* dark = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
    dark->setScale(2);
    // 0.1 + 2.0 + 0.2 = 2.3 s, matching the stencil's 0.6 + 1.5 + 0.2. Change one sequence and the
    // other has to follow.
    dark->runAction(engine::Sequence::create(engine::FadeTo::create(0.1f, 100), engine::DelayTime::create(2.0f),
                                             engine::FadeOut::create(0.2f), engine::RemoveSelf::create()));

    engine::Sprite* stencil = buttonsPicture("jiannianhua/icon2.png");
    // The same point initJnh gives the carnival button, so the hole ends up over it.
    stencil->setPosition(winSize.width - kCarnivalRight, kCarnivalY);
    stencil->setScale(6);
    engine::ClippingNode* clip = engine::ClippingNode::create(stencil);
    // Inverted, the clip draws the dark layer outside the stencil. The alpha threshold leaves the
    // picture's transparent parts out of the stencil, so the hole follows the icon's outline and
    // not its rectangle.
    clip->setInverted(true);
    clip->setAlphaThreshold(0.5f);
    clip->addChild(dark, 1);
    addChild(clip, kCarnivalGuideZ, "grade_clip");
    // Shrinks the hole from 6 times the icon's size to 0.8, the button's resting scale. Removing
    // the clip at the end takes the dark layer and the stencil with it.
    stencil->runAction(engine::Sequence::create(engine::ScaleTo::create(0.6f, 0.8f), engine::DelayTime::create(1.5f),
                                                engine::FadeOut::create(0.2f),
                                                engine::CallFunc::create([clip] { clip->removeFromParent(); })));

    engine::Sprite* hand = buttonsPicture("ani/hand/hand001.png");
    hand->setPosition(190, 50);
    // A child of the button and not of the clip, so the hand goes on tapping after the dimming
    // ends at 2.3 s.
    carnival->addChild(hand, kCarnivalGuideZ, "grade_hand");
    engine::Animation* frames = engine::Animation::create();
    for (int i = 1; i <= 2; ++i) {
        char path[32];
        std::snprintf(path, sizeof path, "ani/hand/hand00%d.png", i);
        frames->addSpriteFrameWithFile(path);
    }
    frames->setDelayPerUnit(0.1f);
    // Two frames of 0.1 s after a 0.2 s pause make a tap every 0.4 s.
    hand->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::DelayTime::create(0.2f), engine::Animate::create(frames))));
}

// Settles today's video count first, then wires the native icon, and asks the ad switch last. The
// video gift is not built here: it waits for the answer that goes to switchWork.
void LevelScene::initVideo()
{
    auto& store = engine::PlayerStore::getInstance();
    int left = kMapVideosPerDay;
    if (TimeRecorder::isSameDate("Map_Video_Last_Date")) {
        const int stored = store.getIntegerForKey("Map_Video_Num", kMapVideosPerDay);
        // A count outside 0 to kMapVideosPerDay is corrected for this visit only; the stored
        // number is left as it is.
        left = std::clamp(stored, 0, kMapVideosPerDay);
        if (left != stored) {
            platform::log("LevelScene: stored Map_Video_Num %d read as %d", stored, left);
        }
    } else {
        TimeRecorder::recordCurrentDate("Map_Video_Last_Date");
        store.setIntegerForKey("Map_Video_Num", kMapVideosPerDay);
    }
    mapVideosLeft = left;
    // The native icon slot, built with the bottom bar, reports its taps; the ad library does the rest.
    if (nativeAdButton) {
        nativeAdButton->addTouchEventListener([](engine::Ref* s, Widget::TouchEventType t) {
            MyUtils::TouchCallBack(s, t);
            if (t == Widget::TouchEventType::ENDED) {
                SDKUtil::onNativeIconAdClick();
            }
        });
    }
    // The question goes out only when a video is left today, the level is reached and the build
    // has ads; otherwise this function requests no gift button.
    if (left >= 1 && maxLevel >= kVideoGiftLevel && SDKUtil::isIncludeAd()) {
        SDKUtil::isOpen(this, &LevelScene::switchWork, "incentive_ad");
    }
}

void LevelScene::hasVideo(bool shown)
{
    // A negative answer does not take down a button already shown.
    if (!shown) {
        return;
    }
    if (getChildByName("video_free")) {
        return; // one button, however many answers say so
    }
    engine::Node* gift = engine::CSLoader::createNode(kVideoGiftLayout);
    if (!gift) {
        platform::log("LevelScene: no video-gift button (%s did not load)", kVideoGiftLayout);
        return;
    }
    gift->setPosition(winSize.width - kVideoGiftRight, kVideoGiftY);
    // Added under its name before the inner button is looked up, so a layout without "Button_2"
    // still shows, takes no taps and is not built a second time.
    addChild(gift, kVideoGiftZ, "video_free");
    auto* button = layoutNode<engine::ui::Button>(gift, "Button_2", kButtonsWho, kVideoGiftLayout);
    if (!button) {
        return;
    }
    button->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) {
        MyUtils::TouchCallBack(s, t);
        if (t != Widget::TouchEventType::ENDED) {
            return;
        }
        // The video gift uses the shop's tag, so either one blocks it: a second tap while it is
        // open finds the tag taken and opens nothing.
        if (getChildByTag(kTagShop)) {
            platform::log("LevelScene: a layer already holds tag %d; the video gift stays shut", kTagShop);
            return;
        }
        if (WatchVideo* w = WatchVideo::create()) {
            addChild(w, kPopupZ, kTagShop);
        } else {
            platform::log("LevelScene: the video gift could not be made; nothing opened");
        }
    });
}

// Turns the path from the ad library into a picture on nativeAdButton: the file is read and
// checked, decoded from memory, then laid over the button. A failed step leaves the button as it
// was.
void LevelScene::hasURLCallBack(const std::string& path)
{
    platform::log("get into hasURLCallBack");
    if (path.empty()) {
        return;
    }
    platform::log("str is not null");
    platform::log("the path of NativeIcon: %s", path.c_str());
    const std::vector<unsigned char> bytes = readNativeIcon(path);
    engine::Texture2D* texture =
        bytes.empty() ? nullptr : engine::TextureCache::decodeImage(path, bytes.data(), bytes.size());
    // Reached for a missing, oversized or wrongly typed file and for bytes that would not decode,
    // so the message below covers more than an absent file.
    if (!texture) {
        platform::log("the file of NativeIcon doesn't exist!");
        return;
    }
    engine::Sprite* icon = engine::Sprite::createWithTexture(texture);
    engine::ui::Button* button = nativeAdButton;
    if (!button) {
        platform::log("can't find btnNativeIcon");
        return;
    }
    const engine::Size size = button->getContentSize();
    icon->setPosition(size.width / 2, size.height / 2);
    // The icon is given the button's size, whatever the dimensions of the delivered picture.
    icon->setContentSize(size);
    button->addChild(icon);
    // Reported only once the icon is attached to the button, so a failed load counts as no show.
    SDKUtil::onNativeIconAdShow();
    engine::Sprite* like = buttonsPicture("maybeLike.png");
    // The anchor at the bottom middle, placed at the button's full height, stands this picture on
    // the button's top edge.
    like->setAnchorPoint(engine::Vec2(0.5f, 0));
    like->setPosition(size.width / 2, size.height);
    button->addChild(like);
}
