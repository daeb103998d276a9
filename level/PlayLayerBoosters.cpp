// The pre-level pop-up's booster slots: their states and looks, the unlock
// of one slot per opening with its show, the spotlight that guides the first
// tap on the new slot, the slot tap in its two forms and the booster shop's
// answer.
//
// A slot is locked (its "out_tool_grade_N" key false), empty (no booster),
// available, or chosen (it goes into the next level: LevelScene::g_bringBoots).
// An unlock writes its key, adds the three boosters and flushes them in one
// step before anything is shown, so a kill mid-show neither loses the grant
// nor gives it twice.
#include "level/PlayLayer.h"

#include "app/AudioUtils.h"
#include "app/MyUtils.h"
#include "app/PropSystem.h"
#include "app/SDKUtil.h"
#include "engine/actions/Actions.h"
#include "engine/animation/Armature.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/readers/SpriteFrameCache.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/store/PlayerStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "level/PlayLayerParts.h"
#include "map/LevelScene.h"
#include "map/PropLayer.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstdio>
#include <string>

using engine::ui::Widget;
using namespace playlayer;

namespace {

// Node names of slot i in the layout.
constexpr const char* kCountNames[PlayLayer::kSlots] = {"Text_1", "Text_1_0", "Text_1_1"};
// The wallet's analytics names of the three boosters.
constexpr const char* kOutToolIds[PlayLayer::kSlots] = {"outTool1", "outTool2", "outTool3"};

// "maxlevel" can reach one past the last level (all levels done).
constexpr int kMaxLevelCap = 601;

// Count labels are squeezed sideways to fit two and three digits.
constexpr float kSqueezeTwoDigits = 0.94f;
// The squeeze follows the digits in showCount: 7 is drawn at full width, 42 at 0.94 and 120 at
// 0.83.
constexpr float kSqueezeThreeDigits = 0.83f;

// The unlock's show on the map, above the pop-up.
constexpr int kUnlockShadeZ = 1200;
// Above the shade at 1200, so the burst and the picture stay bright while the map and the pop-up,
// which sits at 500, are dimmed.
constexpr int kUnlockShowZ = 1221;
constexpr int kUnlockShadeOpacity = 130;
// With the 0.2 s fade after it the shade ends at 1.8 s, the moment the picture's actions reach
// revealSlot (0.2 + 0.1 + 1.5).
constexpr float kUnlockShadeTime = 1.6f;
constexpr float kUnlockLabelTime = 2.0f;
constexpr float kUnlockStay = 1.5f;
constexpr float kShowGrow = 0.3f;
constexpr float kBurstFade = 0.3f;
constexpr float kPictureFade = 0.2f;
constexpr float kShadeFade = 0.2f;
constexpr const char* kGrantLabelName = "grant";
constexpr int kGrantLabelZ = 25;
constexpr float kGrantLabelDrop = 20;
constexpr int kGrantLabelSize = 48;

// The spotlight over the new slot.
constexpr int kSpotZ = 100;
// The ring lies above the dark layer at kSpotZ, so the shade does not dim it.
constexpr int kSpotRingZ = 200;
constexpr int kHandZ = 100;
constexpr int kSpotAlpha = 150;
constexpr float kSpotFadeIn = 0.2f;
constexpr float kSpotShrink = 0.5f;
constexpr float kSpotStartScale = 6;
const engine::Vec2 kSpotHandOffset{30, -30};

// After the guided tap: the shade and the guide's Play in the button form,
// a hand beside Play in the panel form.
constexpr int kGuideShadeZ = 20;
constexpr int kGuideShadeOpacity = 130;
constexpr int kGuidePlayZ = 150;
const engine::Vec2 kPanelHandOffset{110, 0};

// The hand taps: three frames of 0.1 s after a 0.2 s rest, forever.
constexpr float kHandRest = 0.2f;
constexpr float kHandFrame = 0.1f;

constexpr float kPressScale = 1.1f;
constexpr float kBoughtScale = 1.3f;
constexpr float kBoughtTime = 0.2f;

// Slots count from 0 and keys from 1: slot 0 is kept under "out_tool_grade_1". The local buffer is
// copied into the returned string.
std::string gradeKey(int i)
{
    char key[32];
    std::snprintf(key, sizeof key, "out_tool_grade_%d", i + 1);
    return key;
}

// Null is accepted here and in show, so a node that the layout lacks costs only its own look and
// the slot code needs no checks of its own.
void setFrame(engine::Sprite* sprite, const char* frame)
{
    if (sprite) {
        sprite->setSpriteFrame(frame);
    }
}

void show(engine::Node* node, bool visible)
{
    if (node) {
        node->setVisible(visible);
    }
}

// Reads the wallet afresh; boosterCounts is only a copy of it and must be refreshed after each
// change. A negative count is logged and read as 0, which lets the callers split slots into "0"
// and "1 or more". The wallet itself is not corrected. The index must already be in range.
int walletCount(int i)
{
    const PropSystem* w = PropSystem::getInstance();
    const int counts[PlayLayer::kSlots] = {w->outTool1, w->outTool2, w->outTool3};
    if (counts[i] < 0) {
        platform::log("PlayLayer: booster %d count %d read as 0", i + 1, counts[i]);
        return 0;
    }
    return counts[i];
}

// Changes the wallet's count without saving; unlockTool saves afterwards. Anything but 0 and 1
// lands on the third booster, so the index has to be checked before the call.
void addToWallet(int i, int n)
{
    PropSystem* w = PropSystem::getInstance();
    switch (i) {
    case 0:
        w->addOutTool1(n);
        break;
    case 1:
        w->addOutTool2(n);
        break;
    default:
        w->addOutTool3(n);
        break;
    }
}

} // namespace

// ---------------------------------------------------------------- slots

bool PlayLayer::slotUnlocked(int i) const
{
    // The range test comes first because slotAt answers -1 for a touch beside the slots; that must
    // read as "not unlocked" and not index the array.
    return i >= 0 && i < kSlots && m_unlocked[i];
}

// Sets up the slots in a fixed order: wallet counts, layout nodes, locked or open looks, then at
// most one unlock, then the panel's touches. The nodes must be found before the unlock, since its
// show later changes them through the same arrays.
void PlayLayer::initTool()
{
    auto& store = engine::PlayerStore::getInstance();
    int maxLevel = store.getIntegerForKey("maxlevel", 1);
    // Only the local value is clamped, the store keeps its own: a stored 0 counts as level 1, a
    // stored 700 as 601.
    if (maxLevel < 1 || maxLevel > kMaxLevelCap) {
        platform::log("PlayLayer: stored maxlevel %d read as %d", maxLevel, std::clamp(maxLevel, 1, kMaxLevelCap));
        maxLevel = std::clamp(maxLevel, 1, kMaxLevelCap);
    }
    for (int i = 0; i < kSlots; ++i) {
        boosterSelected[i] = false;
        boosterCounts[i] = walletCount(i);
    }

    char name[32];
    for (int i = 0; i < kSlots; ++i) {
        std::snprintf(name, sizeof name, "diban_%d", i + 1);
        boosterBases[i] = findNode<engine::Sprite>(panel, name);
        std::snprintf(name, sizeof name, "Button_tool%d", i + 1);
        boosterButtons[i] = findNode<engine::ui::Button>(panel, name);
        std::snprintf(name, sizeof name, "lan_%d", i + 1);
        boosterBadges[i] = findNode<engine::Sprite>(panel, name);
        // The count labels' names follow no numbering that could be printed from the index, hence
        // the table.
        boosterCountLabels[i] = findNode<engine::ui::Text>(panel, kCountNames[i]);
        std::snprintf(name, sizeof name, "unlock%d", i + 1);
        unlockLabels[i] = findNode<engine::ui::Text>(panel, name);
        std::snprintf(name, sizeof name, "suo%d", i + 1);
        lockIcons[i] = findNode<engine::Node>(panel, name);
        if (unlockLabels[i]) {
            unlockLabels[i]->setString(std::to_string(kUnlockLevels[i]));
        }
        showCount(i);
    }

    for (int i = 0; i < kSlots; ++i) {
        show(unlockLabels[i], false);
        show(lockIcons[i], false);
        // A missing key reads as false, so a new player starts with all three slots locked.
        m_unlocked[i] = store.getBoolForKey(gradeKey(i), false);
        if (!m_unlocked[i]) {
            show(boosterButtons[i], false);
            show(boosterBadges[i], false);
            show(boosterCountLabels[i], false);
            show(unlockLabels[i], true);
            show(lockIcons[i], true);
        }
        // An open slot without boosters keeps its button and badge, but shows the empty badge in
        // place of the number 0. Tapping it leads to the booster shop.
        if (boosterCounts[i] == 0) {
            show(boosterCountLabels[i], false);
            setFrame(boosterBadges[i], kBadgeEmptyFrame);
        }
        if (boosterButtons[i]) {
            // Locked slots get their listener too. Their button is hidden for now, and once
            // revealSlot shows it, it works without further setup.
            boosterButtons[i]->addTouchEventListener([this, i](engine::Ref* sender, Widget::TouchEventType type) {
                TouchCallBack2(sender, type);
                if (type == Widget::TouchEventType::ENDED) {
                    slotTap(i, TapForm::Button);
                }
            });
        }
    }

    // At most one unlock per opening, always the lowest locked slot.
    int unlock = -1;
    // The key of the slot before is required as well as the level, which keeps the order. A player
    // at level 30 with no keys gets slot 0 on this opening, slot 1 on the next and slot 2 on the
    // third.
    if (maxLevel >= kUnlockLevels[0] && !m_unlocked[0]) {
        unlock = 0;
    } else if (m_unlocked[0] && maxLevel >= kUnlockLevels[1] && !m_unlocked[1]) {
        unlock = 1;
    } else if (m_unlocked[1] && maxLevel >= kUnlockLevels[2] && !m_unlocked[2]) {
        unlock = 2;
    }
    if (unlock >= 0) {
        // Play and close stay off through the show and the spotlight. The guided tap in slotTap
        // turns them on again, or gradeTip when it cannot build the spotlight.
        for (engine::ui::Button* b : {playButton, closeButton}) {
            if (b) {
                b->setTouchEnabled(false);
            }
        }
        // The key goes to disk with the three boosters, in unlockTool's flush.
        store.setBoolForKey(gradeKey(unlock), true);
        // slotUnlocked reads this array and not the store, so without this line the panel would
        // refuse the guided tap until the next opening.
        m_unlocked[unlock] = true;
        unlockTool(unlock);
        // The lock goes at once, while the button, badge and count wait for revealSlot at 1.8 s.
        // The level number leaves last, at 2.0 s.
        show(lockIcons[unlock], false);
        runAction(engine::Sequence::create(engine::DelayTime::create(kUnlockLabelTime),
                                           engine::CallFunc::create([this, unlock] { show(unlockLabels[unlock], false); })));
    }
    attachPanelTouches();
}

// Sets the text and its width from boosterCounts and leaves visibility to the caller, because
// initTool also calls this for slots it then hides.
void PlayLayer::showCount(int i)
{
    engine::ui::Text* label = boosterCountLabels[i];
    if (!label) {
        return;
    }
    const int count = boosterCounts[i];
    label->setString(std::to_string(count));
    label->setScaleX(count >= 100 ? kSqueezeThreeDigits : count >= 10 ? kSqueezeTwoDigits : 1.0f);
    label->setScaleY(1.0f);
}

// Choosing only marks the slot. The count is hidden under the chosen badge, but neither
// boosterCounts nor the wallet goes down here.
void PlayLayer::lookChosen(int i)
{
    show(boosterCountLabels[i], false);
    setFrame(boosterBadges[i], kBadgeChosenFrame);
    setFrame(boosterBases[i], kBaseChosenFrame);
}

// The counterpart of lookChosen. It writes the number again before showing it, so a count that
// changed while the label was hidden appears correctly.
void PlayLayer::lookAvailable(int i)
{
    showCount(i);
    show(boosterCountLabels[i], true);
    setFrame(boosterBadges[i], kBadgeFrame);
    setFrame(boosterBases[i], kBaseFrame);
}

// ---------------------------------------------------------------- slot taps

int PlayLayer::slotAt(engine::Touch* touch) const
{
    if (!panel) {
        return -1;
    }
    // A bounding box is given in the coordinates of the node's parent, so the touch is brought
    // into the panel's space before the two are compared.
    const engine::Vec2 p = panel->convertTouchToNodeSpace(touch);
    for (int i = 0; i < kSlots; ++i) {
        // Visibility is not tested: the hidden badge of a locked slot still counts as hit, and the
        // callers sort it out with slotUnlocked. Where parts of two slots overlap, the lower slot
        // wins.
        for (engine::Node* part : {static_cast<engine::Node*>(boosterBases[i]), static_cast<engine::Node*>(boosterBadges[i])}) {
            if (part && part->getBoundingBox().containsPoint(p)) {
                return i;
            }
        }
    }
    return -1;
}

// Makes the whole base and badge of a slot tappable, not just its button. A touch is swallowed
// only once onTouchBegan has claimed it; all others pass on to what lies below.
void PlayLayer::attachPanelTouches()
{
    if (!panel) {
        return;
    }
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
        const int i = slotAt(touch);
        // The first slot hit decides; a locked one lets the touch go.
        if (m_leaving || !slotUnlocked(i)) {
            return false;
        }
        AudioUtils::playClickSound();
        if (boosterButtons[i]) {
            boosterButtons[i]->setScale(kPressScale);
        }
        return true;
    };
    listener->onTouchEnded = [this](engine::Touch* touch, engine::Event*) {
        // All three are reset, not only the slot under the finger, because the finger may have
        // moved since the press enlarged a button.
        for (engine::ui::Button* b : boosterButtons) {
            if (b) {
                b->setScale(1.0f);
            }
        }
        // Only an unlocked slot is tapped: a locked one has nothing to choose or buy.
        const int i = slotAt(touch);
        // The slot is looked up again where the finger lifts. Lifting beside the slots gives -1
        // and taps nothing.
        if (slotUnlocked(i)) {
            slotTap(i, TapForm::Panel);
        }
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, panel);
}

// Both tap forms end here. First any running guide is cleared away, then the slot is toggled if a
// booster is owned, or the shop is opened if none is. The guided first tap therefore also chooses
// the new booster, since the unlock has just added three.
void PlayLayer::slotTap(int i, TapForm form)
{
    if (m_leaving || i < 0 || i >= kSlots) {
        return;
    }
    // The hand on the panel marks a guide in progress, so finding it means Play and close are
    // still off. It must be removed here, or later taps would take the guide for unfinished.
    if (panel && panel->getChildByName(kHandName)) {
        panel->removeChildByName(kHandName);
        for (engine::ui::Button* b : {playButton, closeButton}) {
            if (b) {
                b->setTouchEnabled(true);
            }
        }
    }
    // The clip carries the listener that takes touches outside the lit slot, so removing it gives
    // the rest of the pop-up its touches back. The ring is a separate child and has to go with it.
    if (getChildByName(kClipName)) {
        removeChildByName(kClipName);
        removeChildByName(kCircleName);
        // The button form moves on to a dimmed pop-up with a guide Play button; the panel form
        // only puts a hand beside the normal Play.
        if (form == TapForm::Button) {
            addGuidePlay();
        } else if (playButton) {
            engine::Sprite* hand = makeHand();
            rootNode->addChild(hand, kHandZ, kHandName);
            hand->setPosition(playButton->getPosition() + kPanelHandOffset);
        }
    }

    if (boosterCounts[i] >= 1) {
        boosterSelected[i] = !boosterSelected[i];
        // The level reads this array, so it is kept equal to boosterSelected on every toggle, also
        // when the booster is put back.
        LevelScene::g_bringBoots[i] = boosterSelected[i];
        if (boosterSelected[i]) {
            lookChosen(i);
        } else {
            lookAvailable(i);
        }
        return;
    }

    platform::log("tan kuang!!");
    LevelScene* map = LevelScene::myLevelScene;
    if (!map) {
        platform::log("PlayLayer: no map to hold the booster shop");
        return;
    }
    // The tag serves as the guard against a second shop: quick repeated taps on an empty slot find
    // the first one and stop here.
    if (map->getChildByTag(kShopTag)) {
        platform::log("PlayLayer: a pop-up with tag %d is already on the map; no second booster shop", kShopTag);
        return;
    }
    PropLayer* shop = PropLayer::create();
    if (!shop) {
        platform::log("PlayLayer: the booster shop could not be built");
        return;
    }
    map->addChild(shop, kZ, kShopTag);
    // The shop lives on the map and may answer after the pop-up has been taken off. The callback's
    // own reference keeps the pop-up alive until the shop drops the callback.
    engine::RefPtr<PlayLayer> self(this);
    shop->setTools(i, [self](int type) { self->buyToolCallback(type); });
}

// The shop's answer for slot i. An empty slot cannot have been chosen, so the toggle below
// normally turns it on and the bought booster is chosen without another tap. If the slot is
// already chosen when an answer comes, the same toggle puts it back.
void PlayLayer::buyToolCallback(int i)
{
    platform::log("buy tool success : %d", i);
    if (i < 0 || i >= kSlots) {
        platform::log("PlayLayer: no booster slot %d", i);
        return;
    }
    // All three counts are read again, so the copies match the wallet whatever the shop changed.
    for (int k = 0; k < kSlots; ++k) {
        boosterCounts[k] = walletCount(k);
    }
    showCount(i);
    show(boosterCountLabels[i], true);
    setFrame(boosterBadges[i], kBadgeFrame);
    boosterSelected[i] = !boosterSelected[i];
    if (!boosterSelected[i]) {
        LevelScene::g_bringBoots[i] = false;
        lookAvailable(i);
        return;
    }
    // Runs at the end of the bounce, 0.2 s up and 0.2 s down. Until then the slot shows its count
    // with the normal badge.
    auto choose = [this, i] {
        // A tap during the bounce may have put the booster back.
        if (boosterSelected[i]) {
            lookChosen(i);
            LevelScene::g_bringBoots[i] = true;
        }
    };
    engine::ui::Button* button = boosterButtons[i];
    // Without a button there is nothing to bounce and no action to call choose, so it is called
    // directly.
    if (!button) {
        choose();
        return;
    }
    button->runAction(engine::Sequence::create(engine::ScaleTo::create(kBoughtTime, kBoughtScale),
                                               engine::ScaleTo::create(kBoughtTime, 1.0f),
                                               engine::CallFunc::create(choose)));
}

// ---------------------------------------------------------------- unlock

engine::Node* PlayLayer::showLayer() const
{
    if (LevelScene::myLevelScene) {
        return LevelScene::myLevelScene;
    }
    platform::log("PlayLayer: no map layer; the unlock show runs on the pop-up");
    // The method is const but its caller adds children to the result, hence the cast.
    return const_cast<PlayLayer*>(this);
}

// Gives the boosters and starts the show. initTool must have set the slot's key before, because
// SaveData is the one flush for both key and boosters.
void PlayLayer::unlockTool(int i)
{
    if (i < 0 || i >= kSlots) {
        platform::log("PlayLayer: no booster slot %d to unlock", i);
        return;
    }
    // The grant is added to what the player holds: a wallet with 2 goes to 5, and that total is
    // what is shown and reported.
    addToWallet(i, kUnlockGrant);
    boosterCounts[i] = walletCount(i);
    SDKUtil::UMSaveProps(kOutToolIds[i], boosterCounts[i], "initial", "");
    PropSystem::getInstance()->SaveData();
    AudioUtils::playSound("music/daoju_1.mp3");
    // Stays set for the length of the show; revealSlot clears it.
    LevelScene::rewarding = true;
    showUnlock(i);
}

// Starts three independent runs: the shade ends at 1.8 s, the burst at 2.1 s, and the picture
// calls revealSlot at 1.8 s and is gone at 2.0 s. Only the picture's run matters for the state of
// the pop-up.
void PlayLayer::showUnlock(int i)
{
    engine::Node* layer = showLayer();
    const engine::Vec2 centre = windowCentre();

    engine::ui::Layout* black = shade(kUnlockShadeOpacity);
    black->setScale(2);
    layer->addChild(black, kUnlockShadeZ);
    black->runAction(engine::Sequence::create(engine::DelayTime::create(kUnlockShadeTime),
                                              engine::FadeOut::create(kShadeFade), engine::RemoveSelf::create()));

    if (engine::Armature* burst = engine::Armature::create(kShowArmature)) {
        burst->setPosition(centre);
        layer->addChild(burst, kUnlockShowZ);
        burst->getAnimation()->playWithIndex(0, -1, 1);
        burst->setScale(0);
        burst->runAction(engine::Sequence::create(engine::ScaleTo::create(kShowGrow, 1),
                                                  engine::DelayTime::create(kUnlockStay),
                                                  engine::FadeOut::create(kBurstFade), engine::RemoveSelf::create()));
    }

    char frame[32];
    std::snprintf(frame, sizeof frame, "play/out_tool%d.png", i + 1);
    engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(frame);
    if (!picture) {
        platform::log("PlayLayer: no frame %s for the unlock show", frame);
        // An empty sprite takes the picture's place because the actions below lead to revealSlot.
        // Without them the slot would stay hidden, and Play and close would stay off.
        picture = engine::Sprite::create();
    }
    picture->setPosition(centre);
    layer->addChild(picture, kUnlockShowZ);
    char amount[8];
    std::snprintf(amount, sizeof amount, "x%d", kUnlockGrant);
    if (engine::Label* label = engine::Label::createWithTTF(amount, kFont, kGrantLabelSize)) {
        label->enableOutline(engine::Color4B(134, 37, 47, 255), 2);
        // The label is a child of the picture, so a negative height puts it under the lower edge,
        // and half the width centres it.
        label->setPosition(picture->getContentSize().width / 2, -kGrantLabelDrop);
        picture->addChild(label, kGrantLabelZ, kGrantLabelName);
    }
    // The reveal may outlive a pop-up taken off the map meanwhile; it keeps the pop-up until then.
    engine::RefPtr<PlayLayer> self(this);
    // A plain pointer is enough here: the action that uses it runs on this very sprite, before
    // RemoveSelf.
    engine::Sprite* shown = picture;
    picture->runAction(engine::Sequence::create(
        engine::ScaleTo::create(0.2f, 1.45f), engine::ScaleTo::create(0.1f, 1.25f),
        engine::DelayTime::create(kUnlockStay),
        engine::CallFunc::create([self, i, shown] { self->revealSlot(i, shown); }),
        engine::FadeOut::create(kPictureFade), engine::RemoveSelf::create()));
}

// Shows again what initTool hid for the locked slot, now with the granted count, and hands over to
// the spotlight. It runs while the picture is still on screen, just before its fade.
void PlayLayer::revealSlot(int i, engine::Node* picture)
{
    setFrame(boosterBases[i], kBaseFrame);
    show(boosterButtons[i], true);
    show(boosterBadges[i], true);
    setFrame(boosterBadges[i], kBadgeFrame);
    showCount(i);
    show(boosterCountLabels[i], true);
    if (picture && picture->getChildByName(kGrantLabelName)) {
        picture->removeChildByName(kGrantLabelName);
    }
    AudioUtils::playSound("music/daoju_2.mp3");
    // Called after the base, badge and button have their open look, because the spotlight points
    // at them.
    gradeTip(i);
    LevelScene::rewarding = false;
}

// ---------------------------------------------------------------- spotlight

engine::Sprite* PlayLayer::makeHand()
{
    // Never returns null: without the first frame an empty sprite is returned. Callers can add it
    // unchecked, and slotTap still finds it by name and turns Play and close on again.
    auto& frames = engine::SpriteFrameCache::getInstance();
    engine::Sprite* hand = engine::Sprite::createWithSpriteFrameName("ani/hand/hand001.png");
    if (!hand) {
        platform::log("PlayLayer: no hand frames; the guide shows no hand");
        return engine::Sprite::create();
    }
    engine::Animation* taps = engine::Animation::create();
    char name[32];
    for (int k = 1; k <= 3; ++k) {
        std::snprintf(name, sizeof name, "ani/hand/hand00%d.png", k);
        if (engine::SpriteFrame* f = frames.getSpriteFrameByName(name)) {
            // A missing frame is skipped and shortens the tap; with all three, one round takes 0.2
            // + 3 x 0.1 = 0.5 s.
            taps->addSpriteFrame(f);
        }
    }
    taps->setDelayPerUnit(kHandFrame);
    hand->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::DelayTime::create(kHandRest), engine::Animate::create(taps))));
    return hand;
}

// Darkens the pop-up except for a hole over slot i, with a ring and a hand, and blocks touches
// elsewhere until slotTap removes it all. The three parts are found again by their names, so these
// must match those in slotTap.
void PlayLayer::gradeTip(int i)
{
    engine::Sprite* base = boosterBases[i];
    // With no base to light there would be no guided tap to turn the buttons on, so it is done
    // here.
    if (!base || !panel) {
        platform::log("PlayLayer: no slot base %d for the spotlight; Play and close work again", i + 1);
        for (engine::ui::Button* b : {playButton, closeButton}) {
            if (b) {
                b->setTouchEnabled(true);
            }
        }
        return;
    }
    // The base is placed in the panel's coordinates while the clip and ring are children of the
    // pop-up, so the point goes through world space.
    const engine::Vec2 at = convertToNodeSpace(base->convertToWorldSpaceAR(engine::Vec2(0, 0)));

    engine::Sprite* stencil = engine::Sprite::create("grade/fang.png");
    if (!stencil) {
        platform::log("PlayLayer: no picture grade/fang.png for the spotlight");
        stencil = engine::Sprite::create();
    }
    stencil->setPosition(at);
    stencil->setScale(kSpotStartScale);
    stencil->runAction(engine::ScaleTo::create(kSpotShrink, 1));
    engine::ClippingNode* clip = engine::ClippingNode::create(stencil);
    // Inverted, the clip draws the dark layer everywhere except under the stencil, which makes the
    // hole. The threshold lets only stencil pixels more than half opaque count.
    clip->setInverted(true);
    clip->setAlphaThreshold(0.5f);
    addChild(clip, kSpotZ, kClipName);
    engine::LayerColor* dark = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
    dark->setScale(2);
    clip->addChild(dark);
    dark->runAction(engine::FadeTo::create(kSpotFadeIn, kSpotAlpha));

    // The plain node carries the name, so slotTap has something to remove even if the circle's
    // picture is missing.
    engine::Node* ring = engine::Node::create();
    addChild(ring, kSpotRingZ, kCircleName);
    if (engine::Sprite* circle = engine::Sprite::create("grade/circle3.png")) {
        circle->setPosition(at);
        circle->setOpacity(0);
        // Starts at the stencil's scale and shrinks in the same time, 6 to 1 in 0.5 s, so the ring
        // stays on the edge of the hole.
        circle->setScale(kSpotStartScale);
        ring->addChild(circle);
        circle->runAction(engine::Spawn::create(engine::FadeTo::create(kSpotFadeIn, kSpotAlpha),
                                                engine::ScaleTo::create(kSpotShrink, 1)));
    } else {
        platform::log("PlayLayer: no picture grade/circle3.png for the spotlight");
    }

    engine::Sprite* hand = makeHand();
    panel->addChild(hand, kHandZ, kHandName);
    // The hand is a child of the panel, unlike the clip, and so uses the base's own position
    // without conversion.
    hand->setPosition(base->getPosition() + kSpotHandOffset);

    // Bound to the clip, so the blocking ends when slotTap removes that node.
    attachSpotlightTouches(clip, i);
}

void PlayLayer::attachSpotlightTouches(engine::Node* holder, int i)
{
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Every touch is taken; one on the lit base also goes on to the slot below.
    listener->onTouchBegan = [this, i, listener](engine::Touch* touch, engine::Event*) {
        bool lit = false;
        if (engine::Sprite* base = boosterBases[i]; base && panel) {
            const engine::Size s = base->getContentSize();
            const engine::Vec2 p = panel->convertTouchToNodeSpace(touch);
            // The rectangle is built around the position as the centre: a base of 80 x 60 at (200,
            // 100) is lit from (160, 70) to (240, 130).
            const engine::Rect r(base->getPosition() - engine::Vec2(s.width / 2, s.height / 2), s);
            lit = r.containsPoint(p);
        }
        // Set anew for each touch, since the last one may have left it off. On the lit base the
        // touch goes on to the button or panel; elsewhere it stops here.
        listener->setSwallowTouches(!lit);
        return true;
    };
    listener->onTouchEnded = [](engine::Touch*, engine::Event*) {};
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, holder);
}

// Covers the pop-up with a shade and puts a pulsing copy of Play above it, which does the same as
// the real one through onPlay.
void PlayLayer::addGuidePlay()
{
    engine::ui::Layout* black = shade(kGuideShadeOpacity);
    addChild(black, kGuideShadeZ);

    auto* guide = engine::ui::Button::create("play/btn_play_press.png", "play/btn_play_press.png", "",
                                             Widget::TextureResType::PLIST);
    guide->setName(kGuidePlayName);
    if (playButton) {
        guide->setPosition(convertToNodeSpace(playButton->convertToWorldSpaceAR(engine::Vec2(0, 0))));
        // Hidden so that only the guide's button is seen in that place.
        playButton->setVisible(false);
    } else {
        guide->setPosition(convertToNodeSpace(windowCentre()));
    }
    addChild(guide, kGuidePlayZ);
    const float f = MyUtils::baseScale();
    guide->setScale(f);
    // The limits are multiplied by f as well, so the button pulses around its scaled size and not
    // around 1.
    pulse(guide, kPulseHigh * f, kPulseLow * f);
    guide->addTouchEventListener([this](engine::Ref* sender, Widget::TouchEventType type) {
        MyUtils::TouchCallBack2(sender, type);
        if (type == Widget::TouchEventType::ENDED) {
            onPlay();
        }
    });

    engine::Sprite* hand = makeHand();
    const engine::Size s = guide->getContentSize();
    // Measured in the guide's own space, so the hand moves with the pulse: on a button of 200 x 80
    // it sits at (180, 40).
    hand->setPosition(0.9f * s.width, 0.5f * s.height);
    guide->addChild(hand, kHandZ, kHandName);
}
