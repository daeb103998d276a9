/*
 * Static helpers for feedback, pop-up motion, text parsing and short effects. The parsers build on
 * split: items drops a trailing empty piece and readInt turns each remaining one into a number,
 * with unused output slots set to zero. Functions that return an action only build it, and the
 * caller runs it on a node. showRewards puts up a dark cover and queues timed calls to
 * createSingleReward, which adds its nodes to whichever scene is running at that moment. Effect
 * nodes remove themselves at the end of their own actions.
 */
#include "app/MyUtils.h"

#include "app/AudioUtils.h"
#include "app/Reward.h"
#include "engine/animation/Armature.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Director.h"
#include "engine/assets/FileUtils.h"
#include "engine/store/PlayerStore.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "platform/Log.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

using engine::ui::Widget;

namespace {

const char* const kFont = "fonts/jianti.TTF";

// atoi without its undefined overflow: leading integer, clamped, else 0.
int readInt(const std::string& text)
{
    errno = 0;
    char* end = nullptr;
    // Reads up to the first character that does not fit: "12abc" gives 12, while "abc" leaves end
    // at the start and gives 0. Numbers too long for a long come back as its limit, which the
    // clamps below bring into int range.
    long v = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str()) {
        return 0;
    }
    if (v > INT_MAX) {
        return INT_MAX;
    }
    if (v < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(v);
}

// The pieces worth reading: a trailing separator's empty piece is not an item.
std::vector<std::string> items(const std::string& text, const std::string& delimiter)
{
    std::vector<std::string> pieces = MyUtils::split(text, delimiter);
    // Only one empty piece is dropped: "1,2," yields two items. Empty pieces further in stay and
    // read as 0, so later values keep their positions.
    if (!pieces.empty() && pieces.back().empty()) {
        pieces.pop_back();
    }
    return pieces;
}

// The visible area need not start at 0, so its origin is added to half its size.
engine::Vec2 visibleCentre()
{
    auto* d = engine::Director::getInstance();
    const engine::Size s = d->getVisibleSize();
    const engine::Vec2 o = d->getVisibleOrigin();
    return {o.x + s.width / 2, o.y + s.height / 2};
}

// Grow in, settle, hold, fade, go: the life of one shown reward (2.7 s).
engine::ActionInterval* rewardLife()
{
    // Built anew on each call, because the burst and the reward each run their own. It must stay
    // shorter than the 3 s showRewards leaves between items, or they would overlap.
    return engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.2f), engine::ScaleTo::create(0.2f, 1.0f),
                                    engine::DelayTime::create(2.0f), engine::FadeOut::create(0.3f),
                                    engine::RemoveSelf::create());
}

} // namespace

// ---------------------------------------------------------------- feedback

void MyUtils::TouchCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node) {
        return;
    }
    switch (type) {
    case Widget::TouchEventType::BEGAN:
        node->setColor(engine::Color3B(250, 250, 255));
        // Ends at 0.85, so the button stays pressed in until a release or a cancel restores it.
        node->runAction(engine::Sequence::create(engine::ScaleTo::create(0.1f, 0.85f), engine::ScaleTo::create(0.1f, 0.92f),
                                                 engine::ScaleTo::create(0.1f, 0.85f)));
        break;
    case Widget::TouchEventType::ENDED:
        AudioUtils::playClickSound();
        // The press bounce may still be running and would overwrite the scale set next. This also
        // stops actions started elsewhere on the node, and the reset assumes a resting scale of 1
        // and white as its colour.
        node->stopAllActions();
        node->setScale(1);
        node->setColor(engine::Color3B::WHITE);
        break;
    case Widget::TouchEventType::CANCELED:
        node->stopAllActions();
        node->setScale(1);
        node->setColor(engine::Color3B::WHITE);
        node->runAction(engine::Sequence::create(engine::ScaleTo::create(0.1f, 0.85f), engine::ScaleTo::create(0.1f, 1.0f)));
        break;
    case Widget::TouchEventType::MOVED:
        break;
    }
}

// Works with tint and opacity alone, so it suits nodes whose scale or running actions must be left
// as they are. The click sound comes on release, not on a cancel.
void MyUtils::TouchCallBack2(engine::Ref* sender, Widget::TouchEventType type)
{
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node) {
        return;
    }
    switch (type) {
    case Widget::TouchEventType::BEGAN:
        node->setOpacity(230);
        node->setColor(engine::Color3B(240, 245, 255));
        break;
    case Widget::TouchEventType::ENDED:
        AudioUtils::playClickSound();
        node->setOpacity(255);
        node->setColor(engine::Color3B::WHITE);
        break;
    case Widget::TouchEventType::CANCELED:
        node->setOpacity(255);
        node->setColor(engine::Color3B::WHITE);
        break;
    case Widget::TouchEventType::MOVED:
        break;
    }
}

// ---------------------------------------------------------------- pop actions

float MyUtils::baseScale()
{
    // Shrinks for screens narrower than 720 and never enlarges: 540 gives 0.75, 1080 gives 1.
    const float w = engine::Director::getInstance()->getVisibleSize().width;
    return w < 720 ? w / 720 : 1.0f;
}

void MyUtils::popLayer(engine::Node* node)
{
    if (!node) {
        platform::log("MyUtils::popLayer: no node");
        return;
    }
    const float b = baseScale();
    // Made invisible before the action starts, so the node is not seen at full opacity first. With
    // a base scale of 0.75 it overshoots to 0.825 and settles at 0.75 after 0.25 s in all.
    node->setOpacity(0);
    node->setScale(0.5f);
    node->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::ScaleTo::create(0.15f, 1.1f * b), engine::FadeIn::create(0.15f)),
        engine::ScaleTo::create(0.1f, b)));
}

// The delay comes after the fade: the node is invisible after 0.2 s but stays in the tree for the
// given delay before it is removed.
engine::ActionInterval* MyUtils::hideLayer(float delay)
{
    const float b = baseScale();
    return engine::Sequence::create(
        engine::ScaleTo::create(0.1f, 1.1f * b),
        engine::Spawn::create(engine::ScaleTo::create(0.1f, 0.7f * b), engine::FadeOut::create(0.1f)),
        engine::DelayTime::create(delay), engine::RemoveSelf::create());
}

// Leaves the node in the tree at opacity 0 and half its base scale, so the caller has to remove or
// reset it.
engine::ActionInterval* MyUtils::showAction()
{
    const float b = baseScale();
    return engine::Sequence::create(
        engine::ScaleTo::create(0.2f, 1.25f * b, 0.95f * b), engine::ScaleTo::create(0.2f, 0.95f * b, 1.2f * b),
        engine::ScaleTo::create(0.2f, b), engine::DelayTime::create(0.3f * b), engine::ScaleTo::create(0.2f, 1.1f * b),
        engine::Spawn::create(engine::FadeOut::create(0.2f), engine::ScaleTo::create(0.2f, 0.5f * b)));
}

// ---------------------------------------------------------------- texts

std::string MyUtils::getChinese(const std::string& file, const std::string& key)
{
    // The dictionary is asked for again on each call, so a caller that needs many texts pays for
    // each lookup. Each kind of failure gives an empty string and its own log line.
    const engine::ValueMap dict = engine::FileUtils::getInstance().getStringDictionaryFromFile(file);
    if (dict.empty()) {
        platform::log("MyUtils::getChinese: text file %s is missing or empty (key %s)", file.c_str(), key.c_str());
        return "";
    }
    auto it = dict.find(key);
    if (it == dict.end()) {
        platform::log("MyUtils::getChinese: no text %s in %s", key.c_str(), file.c_str());
        return "";
    }
    // Maps and lists have no plain string form and are turned away before asString; a number still
    // passes and comes back as text.
    const engine::Value::Type t = it->second.getType();
    if (t == engine::Value::Type::MAP || t == engine::Value::Type::VECTOR) {
        platform::log("MyUtils::getChinese: %s in %s is not a text", key.c_str(), file.c_str());
        return "";
    }
    return it->second.asString();
}

std::vector<std::string> MyUtils::split(const std::string& text, const std::string& delimiter)
{
    std::vector<std::string> pieces;
    // An empty delimiter would be found at the same place again and again, and the loop would
    // never end. Empty text gives no pieces at all, not one empty piece.
    if (text.empty() || delimiter.empty()) {
        return pieces;
    }
    size_t from = 0;
    for (size_t at = text.find(delimiter); at != std::string::npos; at = text.find(delimiter, from)) {
        pieces.push_back(text.substr(from, at - from));
        from = at + delimiter.size();
    }
    // The rest after the last delimiter is added even when empty: "a,,b" gives three pieces and
    // "a," gives "a" and an empty one.
    pieces.push_back(text.substr(from));
    return pieces;
}

int MyUtils::getTargetNum(const std::string& text)
{
    // Counts a trailing empty piece, which getTarget drops: "1:5," gives 2 here and 1 there. The
    // result is therefore never too small as a capacity for getTarget.
    return static_cast<int>(split(text, ",").size());
}

int MyUtils::getTarget(const std::string& text, CollectTarget* out, int capacity)
{
    if (!out || capacity <= 0) {
        platform::log("MyUtils::getTarget: no room for \"%s\"", text.c_str());
        return 0;
    }
    const std::vector<std::string> pieces = items(text, ",");
    int written = 0;
    for (const std::string& piece : pieces) {
        // Tested before each write, so the array is never overrun, and the log line appears only
        // when a further piece is waiting.
        if (written == capacity) {
            platform::log("MyUtils::getTarget: \"%s\" has %zu targets, room for %d; the rest is dropped", text.c_str(),
                          pieces.size(), capacity);
            break;
        }
        // As the catalogue reads it: each ':' ends a type, so the last two
        // parts are the type and the count; a piece without ':' is a count of type 0.
        const std::vector<std::string> parts = split(piece, ":");
        // "3:20" gives type 3 and count 20; "1:3:20" has n = 3 and reads the same, as the leading
        // 1 is skipped; "20" gives type 0 and count 20. An empty piece has n = 0 and becomes 0 and
        // 0.
        const size_t n = parts.size();
        out[written].type = n >= 2 ? readInt(parts[n - 2]) : 0;
        out[written].count = n >= 1 ? readInt(parts[n - 1]) : 0;
        ++written;
    }
    // Clears what a reused array held before. A zero entry may also have been read from the text,
    // so the end of the data is told by the returned count.
    for (int i = written; i < capacity; ++i) {
        out[i].type = 0;
        out[i].count = 0;
    }
    return written;
}

// Shared by getShow and getStar; who only puts the right name into the log lines.
int MyUtils::readNumbers(const std::string& text, int* out, int capacity, const char* who)
{
    if (!out || capacity <= 0) {
        platform::log("MyUtils::%s: no room for \"%s\"", who, text.c_str());
        return 0;
    }
    const std::vector<std::string> pieces = items(text, ":");
    int written = 0;
    for (const std::string& piece : pieces) {
        if (written == capacity) {
            platform::log("MyUtils::%s: \"%s\" has %zu values, room for %d; the rest is dropped", who, text.c_str(),
                          pieces.size(), capacity);
            break;
        }
        // An empty piece in the middle is stored as 0: "5::7" fills 5, 0, 7.
        out[written++] = readInt(piece);
    }
    for (int i = written; i < capacity; ++i) {
        out[i] = 0;
    }
    return written;
}

int MyUtils::getShow(const std::string& text, int* out, int capacity)
{
    return readNumbers(text, out, capacity, "getShow");
}

int MyUtils::getStar(const std::string& text, int* out, int capacity)
{
    return readNumbers(text, out, capacity, "getStar");
}

// ---------------------------------------------------------------- reward show

void MyUtils::createSingleReward(const std::string& icon, const std::string& label)
{
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) {
        platform::log("MyUtils::createSingleReward: no running scene");
        return;
    }
    AudioUtils::playSound("music/get_prop.mp3");
    const engine::Vec2 centre = visibleCentre();

    // This armature is among those LoadingScene loads at start-up. The burst is decoration:
    // without it, the reward is still shown.
    if (auto* burst = engine::Armature::create("jiangpingzhanshi02")) {
        burst->setPosition(centre);
        // Order 21 lies just above the cover of showRewards at 20. The reward is added later with
        // the same order and so is drawn in front of the burst.
        scene->addChild(burst, 21);
        burst->getAnimation()->playWithIndex(0, -1, 1);
        burst->setScale(0.01f);
        burst->runAction(rewardLife());
    }

    Reward* reward = Reward::create(icon);
    if (!reward) {
        platform::log("MyUtils::createSingleReward: cannot show %s", icon.c_str());
        return;
    }
    reward->initLabel(label);
    reward->setOutLine(engine::Color4B(188, 31, 45, 255), 2);
    reward->setPosition(centre);
    scene->addChild(reward, 21);
    // Lets the fade at the end of rewardLife reach the reward's children too, not just the node
    // that runs it.
    reward->setCascadeOpacityEnabled(true);
    reward->setScale(0.01f);
    reward->runAction(rewardLife());
}

void MyUtils::showRewards(const std::vector<std::string>& icons, const std::vector<std::string>& labels, int count)
{
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) {
        platform::log("MyUtils::showRewards: no running scene");
        return;
    }
    if (count > kMaxRewards) {
        platform::log("MyUtils::showRewards: %d items, showing the first %d", count, kMaxRewards);
        count = kMaxRewards;
    }
    // The shorter list sets the limit, so neither is read past its end when their lengths differ.
    const int available = static_cast<int>(std::min(icons.size(), labels.size()));
    if (count > available) {
        platform::log("MyUtils::showRewards: %d items asked, %d given", count, available);
        count = available;
    }
    // Also catches negative counts. Leaving here keeps the dark cover from appearing with nothing
    // to show on it.
    if (count <= 0) {
        return;
    }

    auto* panel = engine::ui::Layout::create();
    panel->setContentSize(engine::Director::getInstance()->getVisibleSize());
    panel->setBackGroundColorType(engine::ui::Layout::BackGroundColorType::SOLID);
    panel->setBackGroundColor(engine::Color3B::BLACK);
    panel->setBackGroundColorOpacity(150);
    // Touch is on so that the cover takes the taps while the rewards play, and the screen beneath
    // does not react.
    panel->setTouchEnabled(true);
    scene->addChild(panel, 20);

    for (int i = 0; i < count; ++i) {
        std::string icon = icons[i];
        std::string label = labels[i];
        // Items start at 0.01 s, 3.01 s, 6.01 s and so on; each lives 2.7 s, which leaves a 0.3 s
        // gap. Icon and label are copied into the callback because the caller's lists may be gone
        // when it runs.
        scene->runAction(engine::Sequence::create(
            engine::DelayTime::create(3.0f * i + 0.01f),
            engine::CallFunc::create([icon, label] { createSingleReward(icon, label); })));
    }
    // With 3 items the last one is gone at 8.71 s, the cover begins to fade at 9.01 s and is
    // removed at 9.21 s.
    panel->runAction(engine::Sequence::create(engine::DelayTime::create(3.0f * count + 0.01f),
                                              engine::FadeOut::create(0.2f), engine::RemoveSelf::create()));
}

// ---------------------------------------------------------------- less used

engine::Label* MyUtils::gradeLabel(const std::string& text)
{
    auto* label = engine::Label::createWithTTF(text, kFont, 30);
    label->setTextColor(engine::Color4B::WHITE);
    label->enableOutline(engine::Color4B(134, 37, 47, 255), 2);
    // A fixed width with height 0 wraps long text at 520 and lets the label grow downwards as
    // needed.
    label->setDimensions(520, 0);
    label->setScale(0.95f);
    return label;
}

// The same motion as showAction with fixed values and no base scale, 1.3 s long. It too leaves the
// node in place, invisible and at half size.
engine::ActionInterval* MyUtils::throwFruit()
{
    return engine::Sequence::create(
        engine::ScaleTo::create(0.2f, 1.45f, 0.9f), engine::ScaleTo::create(0.2f, 0.9f, 1.3f),
        engine::ScaleTo::create(0.2f, 1.0f), engine::DelayTime::create(0.3f), engine::ScaleTo::create(0.2f, 1.15f),
        engine::Spawn::create(engine::FadeOut::create(0.2f), engine::ScaleTo::create(0.2f, 0.5f)));
}

int MyUtils::getAllStars()
{
    auto& store = engine::PlayerStore::getInstance();
    const int maxLevel = store.getIntegerForKey("maxlevel", 1);
    int stars = 0;
    // The level named by "maxlevel" is left out: with 4 stored, levels 1 to 3 are added up. The
    // default of 1 gives no levels and a sum of 0, and a level without a stored value adds
    // nothing.
    for (int level = 1; level < maxLevel; ++level) {
        stars += store.getIntegerForKey(("lv-star-" + std::to_string(level)).c_str(), 0);
    }
    return stars;
}

void MyUtils::leafAni(engine::Node* node)
{
    if (!node) {
        return;
    }
    for (int i = 0; i < 5; ++i) {
        auto* leaf = engine::Sprite::create("tree/huanye.png");
        if (!leaf) {
            // All five leaves use the same picture, so if one cannot be made there is no point in
            // trying the others.
            return;
        }
        leaf->setPosition(100, 300);
        node->addChild(leaf, 10);
        // The sideways drift comes out between -100 and 99, the jump height between 100 and 249
        // and the turn between -360 and 359 degrees.
        const float dx = static_cast<float>(lrand48() % 200) - 100;
        const float height = static_cast<float>(lrand48() % 150 + 100);
        const float spin = static_cast<float>(lrand48() % 720) - 360;
        leaf->runAction(engine::Sequence::create(
            engine::Spawn::create(engine::JumpBy::create(1.0f, engine::Vec2(dx, -200), height, 1),
                                  engine::RotateBy::create(1.0f, spin), engine::FadeOut::create(1.0f)),
            engine::RemoveSelf::create()));
    }
}

void MyUtils::getCoin()
{
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) {
        return;
    }
    const engine::Vec2 centre = visibleCentre();
    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    // They fly to the coin bar in the top-left corner.
    const engine::Vec2 target(100, size.height - 60);
    for (int i = 0; i < 6; ++i) {
        auto* coin = engine::Sprite::create("shop/zuan0.png");
        if (!coin) {
            return;
        }
        coin->setPosition(centre);
        // Hidden until its own delay is over; otherwise the coins still waiting would lie in a
        // pile at the centre.
        coin->setVisible(false);
        scene->addChild(coin, 30);
        engine::BezierConfig curve;
        // Fans the paths out: the first control point lies at -150, -90, -30, 30, 90 and 150
        // beside the centre for the six coins, and all of them end at one target.
        curve.controlPoint_1 = centre + engine::Vec2(-150.0f + 60.0f * i, 200);
        curve.controlPoint_2 = target + engine::Vec2(100, -200);
        curve.endPosition = target;
        // The coins leave 0.1 s apart, the last after 0.5 s, and each flies for 0.8 s, so the
        // whole effect is over after 1.3 s.
        coin->runAction(engine::Sequence::create(engine::DelayTime::create(0.1f * i), engine::Show::create(),
                                                 engine::BezierTo::create(0.8f, curve), engine::RemoveSelf::create()));
    }
}

void MyUtils::videoGuang(engine::Node* button, const std::string& image, const engine::Vec2& offset, int kind)
{
    if (!button) {
        return;
    }
    auto* stencil = engine::Sprite::create(image);
    auto* light = engine::Sprite::create("win/doubleguang.png");
    // Both sprites are checked before anything is attached, so a missing picture leaves the button
    // untouched.
    if (!stencil || !light) {
        platform::log("MyUtils::videoGuang: missing %s or win/doubleguang.png", image.c_str());
        return;
    }
    auto* clip = engine::ClippingNode::create(stencil);
    // Stencil pixels with an alpha above 0.05 let the light through, so the shine follows the
    // outline of the picture and not its rectangle.
    clip->setAlphaThreshold(0.05f);
    clip->setPosition(offset);
    button->addChild(clip, 5);
    const float w = stencil->getContentSize().width;
    light->setPosition(-w, 0);
    clip->addChild(light);
    // Sweeps from one stencil width left of the centre to one width right, for 200 from -200 to
    // 200, then waits and jumps back. A light no wider than the stencil is fully clipped at both
    // ends, so neither the wait nor the jump is seen.
    light->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::MoveTo::create(0.8f, engine::Vec2(w, 0)), engine::DelayTime::create(0.7f),
        engine::Place::create(engine::Vec2(-w, 0)))));
    if (kind == 1) {
        // Swings between fixed scales and so assumes a resting scale of 1. A stopAllActions on the
        // button, as in TouchCallBack, ends this pulse for good, while the light runs on its own
        // node and goes on.
        button->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::ScaleTo::create(0.5f, 1.05f), engine::ScaleTo::create(0.5f, 1.0f))));
    }
}
