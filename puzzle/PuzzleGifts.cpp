// The puzzle screen's three gifts: the check after the bar has moved, the
// previews of gifts not yet reached, the opening with its claim, the grant
// and the display of the items, and the unlock into the completion story.
//
// A gift button keeps its state in its z-order: 1 as built, 2 once it shows
// a preview under a finger, 3 once reached. At most one gift opens per check;
// another one reached in the same check only wobbles and opens at the next
// opening of the screen.
#include "puzzle/PuzzleLayer.h"

#include "app/AudioUtils.h"
#include "app/PropSystem.h"
#include "app/SpinAnimation.h"
#include "engine/actions/Actions.h"
#include "engine/animation/Armature.h"
#include "engine/animation/Skeleton.h"
#include "engine/scene/Director.h"
#include "engine/store/PlayerStore.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "platform/Log.h"
#include "puzzle/CompletionStory.h"
#include "puzzle/PuzzleGiftTable.h"
#include "puzzle/StoryLayer.h"

#include <cstdio>

using engine::ui::Widget;

namespace {

constexpr const char* kWho = "PuzzleLayer";

constexpr float kBarMoveTime = 0.5f;

// A reached gift wobbles with the box armature on it.
constexpr float kWobble = 15;
// One full swing is 15 degrees out in 0.2 s, 30 back in 0.4 s and 15 out again in 0.2 s. That is
// 0.8 s at an even speed, and it ends at the angle it began with, so the loop does not drift.
constexpr float kWobbleTime = 0.2f;
constexpr const char* kReachedArmature = "lihe23";
constexpr int kReachedArmatureZ = 20;

// The preview bubble grows up and to the left of its button's top right corner.
constexpr const char* kTipName = "tip";
constexpr float kTipGrow = 0.2f;
constexpr float kTipStartScale = 0.01f;
constexpr float kTipItemScale = 0.8f;
constexpr int kTipFontSize = 32;
constexpr float kTipLabelDx = 20;
const engine::Color4B kOutline(134, 37, 47, 255);
constexpr int kOutlineWidth = 2;

// The opening: a dim layer, the box flying to the centre, the claim button.
constexpr int kOpenDimOpacity = 130;
constexpr float kBoxStartScale = 0.1f;
constexpr float kBoxFly = 0.4f;
constexpr float kBoxLift = 50;
constexpr float kButtonDrop = 200;
constexpr float kFade = 0.2f;
constexpr float kBoxOpenWait = 1.2f;

// The display of the items on a touch-swallowing shade.
constexpr int kRewardShadeOpacity = 150;
// The shade lasts 2 + 0.2 + 0.2 = 2.4 s until it is removed, a little longer than the 2.1 s of an
// item shown on it (two pops of 0.2, a hold of 1.5, a fade of 0.2).
constexpr float kShadeHold = 2;
constexpr float kShadeGone = 0.2f;
constexpr float kPop = 0.2f;
constexpr float kHold = 1.5f;
constexpr float kGlowGrow = 1;
constexpr float kSideBySide = 150;
// The key has to come after the shade and the corner items: at 2.5 s the items (2.1 s) and the
// shade (2.4 s) are gone. Whoever lengthens one of those times must move this one as well.
constexpr float kKeyAfter = 2.5f;
constexpr const char* kGlow = "dedaojuguang";

// Falls back to a blank sprite when the picture cannot be made, so callers place, scale and
// animate the result without a null check.
engine::Sprite* spriteOf(const std::string& path)
{
    engine::Sprite* s = engine::Sprite::create(path);
    return s ? s : engine::Sprite::create();
}

// A skeleton from the shared cache at a point of parent, or null (logged).
engine::SkeletonAnimation* skeleton(const std::string& name, const char* animation, bool loop)
{
    // The data is shared by name, but the node is new on each call. It comes back without a parent
    // or a position: the caller sets both, and puts a plain node in its place when the result is
    // null.
    auto data = SpinAnimation::getInstance()->getSkeletonData(name);
    engine::SkeletonAnimation* s = data ? engine::SkeletonAnimation::createWithData(data) : nullptr;
    if (!s) {
        platform::log("%s: no skeleton \"%s\"", kWho, name.c_str());
        return nullptr;
    }
    s->setAnimation(0, animation, loop);
    return s;
}

std::string boxName(int gift)
{
    char name[16];
    std::snprintf(name, sizeof name, "lihe%d", gift);
    return name;
}

// Gift 2 gives "PuzzleLayer/gift2.png" before its claim and "PuzzleLayer/gift2over.png" after it.
std::string giftPicture(int gift, bool claimed)
{
    char name[40];
    std::snprintf(name, sizeof name, claimed ? "PuzzleLayer/gift%dover.png" : "PuzzleLayer/gift%d.png", gift);
    return name;
}

} // namespace

void PuzzleLayer::checkPuzzle()
{
    // The gift check hangs on the end of the bar's move, and it is what clears busy. The set-up
    // needs this call too: the bar already stands at its percentage then, but the 0.5 s still pass
    // before the screen takes touches.
    progressBar->runAction(engine::Sequence::create(
        engine::ProgressTo::create(kBarMoveTime, placedCount * kPieceShare * 100),
        engine::CallFunc::create([this] { giftCheck(); })));
}

// Goes through the gifts from the first to the last and sorts each unclaimed one into reached or
// preview. busy is cleared at the top, so inside the loop a true value means that an earlier gift
// of this same check is already opening.
void PuzzleLayer::giftCheck()
{
    busy = false;
    for (int g = 0; g < kGiftCount; ++g) {
        engine::ui::Button* b = giftButtons[g];
        const int gift = g + 1;
        if (giftReached(gift) && !giftClaimed[g] && b->getLocalZOrder() != GIFT_REACHED) {
            // The z-order is the mark that this gift has been handled. It must be set before the
            // return below, or each later check would add another wobble and another armature to
            // the same button.
            b->setLocalZOrder(GIFT_REACHED);
            b->runAction(engine::RepeatForever::create(engine::Sequence::create(
                engine::RotateBy::create(kWobbleTime, kWobble), engine::RotateBy::create(2 * kWobbleTime, -2 * kWobble),
                engine::RotateBy::create(kWobbleTime, kWobble))));
            if (engine::Armature* box = engine::Armature::create(kReachedArmature)) {
                box->setName(kReachedArmature);
                box->setPosition(b->getContentSize().width / 2, b->getContentSize().height / 2);
                b->addChild(box, kReachedArmatureZ);
                box->getAnimation()->playWithIndex(0, -1, 1);
            }
            // The wobble and the armature are already on the button at this point, which is how a
            // waiting gift shows itself. With gifts 1 and 2 reached together, gift 1 opens and
            // gift 2 stops here. The return also passes over the remaining gifts and autoClose().
            if (busy) {
                // Another gift opens in this check; this one opens next time.
                return;
            }
            busy = true;
            // Takes off the armature added just above along with a preview that may still hang on
            // the button, since both are its children. From here on the button is only the picture
            // of a claimed gift, without touch or motion.
            b->removeAllChildren();
            b->loadTextureNormal(giftPicture(gift, true));
            b->setTouchEnabled(false);
            b->stopAllActions();
            b->setRotation(0);
            getGifts(puzzleIndex, gift);
        } else if (!giftReached(gift) && !giftClaimed[g] && b->getLocalZOrder() != GIFT_PREVIEW) {
            // Marks the button before the listener goes on, so the listener is added once and not
            // again after every placed piece.
            b->setLocalZOrder(GIFT_PREVIEW);
            b->addTouchEventListener([this, b, gift](engine::Ref*, Widget::TouchEventType type) {
                // The listener stays on the button for later touches, so it asks for busy at the
                // time of the touch: no preview appears while a piece lands or a gift opens.
                if (busy) {
                    return;
                }
                if (type == Widget::TouchEventType::BEGAN) {
                    createTips(gift);
                } else if (type == Widget::TouchEventType::ENDED || type == Widget::TouchEventType::CANCELED) {
                    b->removeAllChildren();
                }
            });
        }
    }
    autoClose();
}

void PuzzleLayer::createTips1() { createTips(1); }
void PuzzleLayer::createTips2() { createTips(2); }
void PuzzleLayer::createTips3() { createTips(3); }

// Builds the bubble as a child of the gift's button, with the icons and labels as children of the
// bubble. One scale action therefore grows them all, and clearing the button's children takes the
// whole preview away. The touch listener and the guide's tour both come through here.
void PuzzleLayer::createTips(int gift)
{
    // The number is used as an index into giftButtons below, so anything outside 1..kGiftCount has
    // to end here.
    if (gift < 1 || gift > kGiftCount) {
        return;
    }
    engine::ui::Button* b = giftButtons[gift - 1];
    // One bubble at a time on a button.
    if (engine::Node* old = b->getChildByName(kTipName)) {
        old->removeFromParent();
    }
    char path[32];
    std::snprintf(path, sizeof path, "PuzzleLayer/%d.png", gift);
    engine::Sprite* bubble = spriteOf(path);
    bubble->setName(kTipName);
    // The anchor is the bubble's bottom right corner, and it sits on the button's top right
    // corner. That point stays still while the scale grows from 0.01 to 1.
    bubble->setAnchorPoint(engine::Vec2(1, 0));
    bubble->setPosition(b->getContentSize().width, b->getContentSize().height);
    bubble->setScale(kTipStartScale);
    b->addChild(bubble);
    bubble->runAction(engine::EaseBackOut::create(engine::ScaleTo::create(kTipGrow, 1)));

    // The content size does not change with the scale, so the icons can be laid out for the full
    // bubble although it is still at 0.01.
    const float w = bubble->getContentSize().width;
    const float h = bubble->getContentSize().height;
    const auto& items = puzzlegift::items(puzzleIndex, gift);
    const int n = static_cast<int>(items.size());
    for (int i = 0; i < n; ++i) {
        engine::Vec2 at;
        if (n == 1) {
            at = engine::Vec2(w / 2, h / 2 + 5);
        } else if (n == 2) {
            // Two items stand at one third and two thirds of the width.
            at = engine::Vec2(w * (i + 1) / 3, h / 2 + 5);
        } else {
            // Three or more items use a grid of five columns, at 0.1, 0.3, 0.5, 0.7 and 0.9 of the
            // width. A sixth item would land at 1.1, outside the bubble. The first icon sits 5
            // higher than the others.
            at = engine::Vec2(w * (2 * i + 1) / 10, i == 0 ? h / 2 + 10 : h / 2 + 5);
        }
        engine::Sprite* icon = spriteOf(puzzlegift::previewPicture(items[i].item));
        icon->setScale(kTipItemScale);
        icon->setPosition(at);
        bubble->addChild(icon);
        engine::ui::Text* label = engine::ui::Text::create(items[i].label, "fonts/jianti.TTF", kTipFontSize);
        label->enableOutline(kOutline, kOutlineWidth);
        // The label goes a little to the right of its icon and keeps one height for all items, so
        // the raised first icon does not lift its label.
        label->setPosition(engine::Vec2(at.x + kTipLabelDx, h / 2 - 10));
        bubble->addChild(label);
    }
}

// Stages the opening and leaves the rest to the claim button: the tap marks the gift as claimed,
// and grantPuzzleGift() adds its items after the box has opened. Until that tap nothing is
// recorded, so a screen left before it keeps the gift unclaimed. busy stays set the whole time and
// is cleared by rewardShown() or onUnlock().
void PuzzleLayer::getGifts(int picture, int gift)
{
    busy = true;
    const engine::Size win = engine::Director::getInstance()->getVisibleSize();

    auto* dim = engine::ui::Layout::create();
    dim->setContentSize(win);
    dim->setBackGroundColorType(engine::ui::Layout::BackGroundColorType::SOLID);
    dim->setBackGroundColor(engine::Color3B::BLACK);
    dim->setBackGroundColorOpacity(kOpenDimOpacity);
    // The dim layer only darkens. What holds off drags, previews and the close button is busy.
    dim->setTouchEnabled(false);
    addChild(dim, kGiftDimZ);

    engine::ui::Button* b = giftButtons[gift - 1];
    // The button is a child of the bar while the box is a child of this layer, so the position
    // goes through world space to make the box start exactly on the button.
    const engine::Vec2 from = convertToNodeSpace(b->getParent()->convertToWorldSpace(b->getPosition()));
    engine::Node* box = skeleton(boxName(gift), "dongtiao", true);
    // The box carries the actions that show the claim button and later run the grant, so a missing
    // skeleton still needs a node to run them on.
    if (!box) {
        box = engine::Node::create();
    }
    box->setPosition(from);
    box->setScale(kBoxStartScale);
    addChild(box, kGiftDimZ);

    engine::ui::Button* claim = engine::ui::Button::create("level/btnClaim.png");
    claim->setName("claim");
    claim->setVisible(false);
    claim->setPosition(engine::Vec2(win.width / 2, win.height / 2 - kButtonDrop));
    addChild(claim, kGiftButtonOverZ);

    box->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::MoveTo::create(kBoxFly, engine::Vec2(win.width / 2, win.height / 2 + kBoxLift)),
                              engine::ScaleTo::create(kBoxFly, 1)),
        engine::CallFunc::create([claim] { claim->setVisible(true); })));

    claim->addTouchEventListener([this, picture, gift, dim, box, claim](engine::Ref* sender, Widget::TouchEventType type) {
        TouchCallBack(sender, type);
        if (type != Widget::TouchEventType::ENDED) {
            return;
        }
        // One tap only: the button goes on fading for 0.2 s, and a second tap in that time would
        // start a second grant.
        claim->setTouchEnabled(false);
        giftClaimed[gift - 1] = true;
        // From here until the grant, about 1.4 s later (1.2 s wait and 0.2 s fade), the items are
        // owed. If the layer is destroyed in between, its destructor sees this number and adds
        // them.
        m_ungranted = gift;
        // The box may be the plain node from above, which has no animation to switch.
        if (auto* s = dynamic_cast<engine::SkeletonAnimation*>(box)) {
            s->setAnimation(0, "kaigai", false);
        }
        dim->runAction(engine::Sequence::create(engine::FadeOut::create(kFade), engine::RemoveSelf::create()));
        claim->runAction(engine::Sequence::create(engine::FadeOut::create(kFade), engine::RemoveSelf::create()));
        box->runAction(engine::Sequence::create(
            engine::DelayTime::create(kBoxOpenWait), engine::FadeOut::create(kFade), engine::RemoveSelf::create(),
            engine::CallFunc::create([this, picture, gift] { grantPuzzleGift(picture, gift); })));
    });
}

// Shows the items first and then adds them to the wallet and the lives. The display runs on its
// own actions, so the items are already owned and saved while it plays.
void PuzzleLayer::grantPuzzleGift(int picture, int gift)
{
    const std::vector<std::string> shown = puzzlegift::displayPictures(picture, gift);
    getRewards(shown, static_cast<int>(shown.size()));
    puzzlegift::addItems(picture, gift);
    // The gift's record goes with its items in one flush, so a kill leaves
    // both or neither: the picture's completion waits for the story's save.
    engine::PlayerStore& store = engine::PlayerStore::getInstance();
    // Writes the flags of all three gifts, which were set in memory at the tap, next to the
    // pieces.
    for (int g = 0; g < kGiftCount; ++g) {
        store.setBoolForKey(giftKey(puzzleIndex, g + 1), giftClaimed[g]);
    }
    store.setStringForKey(kPiecesKey, pieces);
    // Cleared once the items are added, so the destructor does not add them a second time.
    m_ungranted = 0;
    PropSystem::getInstance()->SaveData();
}

// Has two forms. One or two items pop up in the middle, and rewardShown() then frees the screen.
// With more, the last picture is held back as the key: the others take the corners, the key
// follows alone, and the screen stays busy until the unlock button is pressed.
void PuzzleLayer::getRewards(const std::vector<std::string>& pictures, int count)
{
    const engine::Size win = engine::Director::getInstance()->getVisibleSize();
    const engine::Vec2 centre(win.width / 2, win.height / 2);

    auto* shade = engine::ui::Layout::create();
    shade->setContentSize(win);
    shade->setBackGroundColorType(engine::ui::Layout::BackGroundColorType::SOLID);
    shade->setBackGroundColor(engine::Color3B::BLACK);
    shade->setBackGroundColorOpacity(kRewardShadeOpacity);
    shade->setTouchEnabled(true);
    addChild(shade, kRewardShadeZ);
    shade->runAction(engine::Sequence::create(engine::DelayTime::create(kShadeHold), engine::FadeOut::create(kShadeGone),
                                              engine::DelayTime::create(kShadeGone), engine::RemoveSelf::create()));
    AudioUtils::playSound("music/get_prop.mp3");

    // Adds the glow and then the picture at the same z, so the picture is drawn over its glow. It
    // captures only this, which lets the delayed key step below keep a copy of it.
    auto place = [this](const std::string& path, const engine::Vec2& at, engine::Node** glowOut) {
        engine::Node* glow = skeleton(kGlow, "daojuguang", true);
        if (!glow) {
            glow = engine::Node::create();
        }
        glow->setPosition(at);
        addChild(glow, kGiftDimZ);
        engine::Sprite* picture = spriteOf(path);
        picture->setCascadeOpacityEnabled(true);
        picture->setPosition(at);
        addChild(picture, kGiftDimZ);
        *glowOut = glow;
        return picture;
    };
    // A count larger than the list gives an empty path here instead of reading past the end.
    auto item = [&pictures](int i) { return i < static_cast<int>(pictures.size()) ? pictures[i] : std::string(); };

    if (count == 1 || count == 2) {
        const float glowScale = count == 1 ? 0.8f : 0.6f;
        const float popScale = count == 1 ? 1.2f : 1.5f;
        const float restScale = count == 1 ? 1.0f : 1.3f;
        for (int i = 0; i < count; ++i) {
            // A single item goes to the centre, a pair 150 to the left and right of it.
            const engine::Vec2 at = count == 1 ? centre : centre + engine::Vec2(i == 0 ? -kSideBySide : kSideBySide, 0);
            engine::Node* glow = nullptr;
            engine::Sprite* picture = place(item(i), at, &glow);
            glow->setScale(glowScale);
            glow->runAction(engine::ScaleTo::create(kGlowGrow, 1));
            // After 2.1 s each picture calls rewardShown() for its own glow. For a pair that makes
            // two calls, and the second changes nothing more than its glow: busy is already false
            // and the tour starts only once.
            picture->runAction(engine::Sequence::create(
                engine::ScaleTo::create(kPop, popScale), engine::ScaleTo::create(kPop, restScale),
                engine::DelayTime::create(kHold), engine::FadeOut::create(kFade),
                engine::CallFunc::create([this, glow] { rewardShown(glow); }), engine::RemoveSelf::create()));
        }
        return;
    }

    const engine::Vec2 corners[4] = {{-kSideBySide, kSideBySide}, {-kSideBySide, -kSideBySide},
                                     {kSideBySide, kSideBySide}, {kSideBySide, -kSideBySide}};
    // With five pictures, indexes 0 to 3 fill the corners, left column first, and index 4 is the
    // key.
    for (int i = 0; i < count - 1 && i < 4; ++i) {
        engine::Node* glow = nullptr;
        engine::Sprite* picture = place(item(i), centre + corners[i], &glow);
        glow->runAction(engine::Sequence::create(engine::ScaleTo::create(kPop, 0.8f), engine::ScaleTo::create(kPop, 1.1f),
                                                 engine::DelayTime::create(kHold), engine::FadeOut::create(kFade),
                                                 engine::RemoveSelf::create()));
        picture->runAction(engine::Sequence::create(engine::ScaleTo::create(kPop, 1.5f),
                                                    engine::ScaleTo::create(kPop, 1.3f), engine::DelayTime::create(kHold),
                                                    engine::FadeOut::create(kFade), engine::RemoveSelf::create()));
    }
    // Read out now, because the step below runs 2.5 s later, when the caller's list no longer
    // exists. For the same reason that step captures everything by value.
    const std::string key = item(count - 1);
    runAction(engine::Sequence::create(engine::DelayTime::create(kKeyAfter), engine::CallFunc::create([this, key, place, centre] {
        engine::Node* glow = nullptr;
        engine::Sprite* picture = place(key, centre, &glow);
        glow->runAction(engine::Sequence::create(engine::ScaleTo::create(kPop, 0.8f), engine::ScaleTo::create(kPop, 1.1f)));
        picture->runAction(engine::Sequence::create(engine::ScaleTo::create(kPop, 1.5f), engine::ScaleTo::create(kPop, 1.3f)));
        showUnlock();
    })));
}

// Ends the display of a gift with one or two items. busy has to be cleared before autoClose(),
// which does not start the guide's tour while it is set.
void PuzzleLayer::rewardShown(engine::Node* glow)
{
    glow->removeFromParent();
    busy = false;
    autoClose();
}

void PuzzleLayer::showUnlock()
{
    const engine::Size win = engine::Director::getInstance()->getVisibleSize();
    engine::ui::Button* unlock = engine::ui::Button::create("level/btnUnlock.png");
    unlock->setName("unlock");
    unlock->setPosition(engine::Vec2(win.width / 2, win.height / 2 - kButtonDrop));
    addChild(unlock, kGiftButtonOverZ);
    // Adds no timeout: the key and this button stay until the player presses it.
    unlock->addTouchEventListener(
        [this](engine::Ref* sender, Widget::TouchEventType type) { onUnlock(sender, type); });
}

void PuzzleLayer::onUnlock(engine::Ref* sender, Widget::TouchEventType type)
{
    TouchCallBack(sender, type);
    if (type != Widget::TouchEventType::ENDED) {
        return;
    }
    static_cast<engine::ui::Button*>(sender)->setTouchEnabled(false);
    AudioUtils::playSound("music/puzzlecomplete.mp3");
    // Cleared before the story is made, so both ways out of here, the story and the return to the
    // map, leave the screen free.
    busy = false;
    StoryLayer* story = StoryLayer::create();
    if (!story) {
        platform::log("%s: no story for picture %d, the map opens", kWho, puzzleIndex);
        CompletionStory::leave(this);
        // Nothing after leave() may use this layer, so the method ends here.
        return;
    }
    CompletionStory::attachSkip(story, this);
    const int picture = puzzleIndex;
    // An action given to a node outside the scene waits until the node enters it. start()
    // therefore runs after addChild() below, with the story already in place. The picture is a
    // copy, taken now.
    story->runAction(engine::CallFunc::create([story, picture, this] { CompletionStory::start(story, picture, this); }));
    addChild(story, kStoryZ);
    story->setPosition(0, 0);
}
