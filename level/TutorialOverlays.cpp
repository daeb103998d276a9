// The lessons' overlays: a dark layer with holes, a typed text panel, a
// pointing hand, and a touch gate that lets through only what ends the lesson.
//
// The dark layer sits in an inverted clip: the stencil's pictures are the
// holes. Every overlay is the board root's child "grade_clip" (with its hand
// "grade_hand" and, over a tool, its circle "grade_cicle"), which the swap,
// the tool's use and the tool button remove by name.
#include "board/GameKernel.h"

#include "app/MyLabel.h"
#include "engine/actions/Actions.h"
#include "engine/actions/Animate.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Text.h"
#include "platform/Log.h"

#include <memory>
#include <vector>

using engine::CallFunc;
using engine::DelayTime;
using engine::FadeTo;
using engine::RepeatForever;
using engine::ScaleTo;
using engine::Sequence;
using engine::Vec2;

namespace {

// On the board root.
constexpr int kForcedClipZ = 110;
constexpr int kOverlayZ = 100;
constexpr int kForcedHandZ = 200;
constexpr int kToolHandZ = 100;
constexpr int kCircleZ = 200;
constexpr int kPanelZ = 200;
// Inside the clip, over the dark layer.
constexpr int kDarkZ = 1;
// On the panel.
constexpr int kLabelZ = 2;
// The label stands at this fraction of the panel's width and height.
constexpr float kLabelAt = 0.65f;

constexpr uint8_t kDark = 150;
constexpr uint8_t kTapDark = 10;
constexpr uint8_t kTipDark = 100;
// The dark layer is scaled so it covers the window wherever the root stands.
constexpr float kDarkScale = 2.0f;
constexpr float kAlphaThreshold = 0.5f;
// Spotlights start this many times their final size.
constexpr float kSpotGrowth = 6.0f;
// The hand's swipe and where it stands off its cell.
constexpr float kSwipe = 70;
const Vec2 kHandOffset(10, -30);
const Vec2 kToolHandOffset(20, -10);
const Vec2 kToolPanelShift(-10, 0);

const char* const kPanelPicture = "grade/grade_bg2.png";
const char* const kTapText = "Tap to continue";
const char* const kTapName = "grade_tap";
const char* const kPanelName = "grade_panel";
const char* const kFont = "fonts/jianti.TTF";

// The picture, or an empty sprite (and a log line) when it is missing.
engine::Sprite* picture(const char* path)
{
    if (engine::Sprite* s = engine::Sprite::create(path)) {
        return s;
    }
    platform::log("tutorial: no picture %s, shown empty", path);
    return engine::Sprite::create();
}

engine::LayerColor* darkLayer()
{
    engine::LayerColor* dark = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
    dark->setScale(kDarkScale);
    return dark;
}

engine::ClippingNode* holesClip(engine::Node* stencil, engine::Node* dark)
{
    engine::ClippingNode* clip = engine::ClippingNode::create(stencil);
    clip->setInverted(true);
    clip->setAlphaThreshold(kAlphaThreshold);
    clip->addChild(dark, kDarkZ);
    clip->setName("grade_clip");
    return clip;
}

// The hand's three frames, 0.1 s each.
engine::Animate* handFrames()
{
    engine::Animation* frames = engine::Animation::create();
    for (int i = 1; i <= 3; ++i) {
        char path[32];
        std::snprintf(path, sizeof path, "ani/hand/hand00%d.png", i);
        frames->addSpriteFrameWithFile(path);
    }
    frames->setDelayPerUnit(0.1f);
    return engine::Animate::create(frames);
}

engine::Sprite* hand(const Vec2& at)
{
    engine::Sprite* h = picture("ani/hand/hand001.png");
    h->setPosition(at);
    h->setName("grade_hand");
    return h;
}

// The text panel with its hidden typewriter label; the label shows and
// types when `reveal` (run after the panel's fade-in) says so.
engine::Sprite* textPanel(const Vec2& at, const std::string& text, MyLabel** labelOut)
{
    engine::Sprite* panel = picture(kPanelPicture);
    panel->setPosition(at);
    panel->setOpacity(0);
    MyLabel* label = MyLabel::create(text);
    if (label) {
        const engine::Size size = panel->getContentSize();
        label->setPosition(kLabelAt * size.width, kLabelAt * size.height);
        label->setVisible(false);
        panel->addChild(label, kLabelZ);
    }
    *labelOut = label;
    return panel;
}

engine::FiniteTimeAction* showLabel(MyLabel* label)
{
    engine::RefPtr<MyLabel> keep(label);
    return CallFunc::create([keep] {
        if (keep) {
            keep->setVisible(true);
            keep->typeType();
        }
    });
}

// The panel of a forced move or an information step: 0.1 s, fade in 0.2 s,
// 0.1 s, then the typing.
void revealPanel(engine::Sprite* panel, MyLabel* label)
{
    panel->runAction(Sequence::create(DelayTime::create(0.1f), FadeTo::create(0.2f, 255), DelayTime::create(0.1f),
                                      showLabel(label)));
}

// A spotlight over `target`: the dark layer in a clip whose stencil is the
// square "grade/fang.png", and the circle "grade_cicle", both starting six
// times their final scale.
struct Spotlight {
    engine::ClippingNode* clip;
    engine::LayerColor* dark;
    engine::Sprite* spot;
    engine::Sprite* circle;
};

Spotlight spotlight(engine::Node* root, const Vec2& target, float sx, float sy)
{
    Spotlight out{};
    out.spot = picture("grade/fang.png");
    out.spot->setPosition(target);
    out.spot->setScale(kSpotGrowth * sx, kSpotGrowth * sy);
    out.dark = darkLayer();
    out.clip = holesClip(out.spot, out.dark);
    root->addChild(out.clip, kOverlayZ);
    out.circle = picture("grade/circle3.png");
    out.circle->setPosition(target);
    out.circle->setScale(kSpotGrowth * sx, kSpotGrowth * sy);
    out.circle->setOpacity(0);
    out.circle->setName("grade_cicle");
    root->addChild(out.circle, kCircleZ);
    return out;
}

// "Tap to continue" on the board layer.
void tapText(engine::Node* layer, const engine::Size& win)
{
    engine::ui::Text* tap = engine::ui::Text::create(kTapText, kFont, 30);
    tap->setTextColor(engine::Color4B(255, 255, 255, 255));
    tap->enableShadow(engine::Color4B(140, 69, 31, 255), engine::Size(2, -2));
    tap->enableOutline(engine::Color4B(134, 37, 47, 255), 2);
    tap->setPosition(win.width - 180, 300);
    tap->setName(kTapName);
    layer->addChild(tap, kPanelZ);
}

void listen(engine::EventListenerTouchOneByOne* gate, engine::Node* on)
{
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(gate, on);
}

void removeNamed(engine::Node* parent, const char* name)
{
    if (parent && parent->getChildByName(name)) {
        parent->removeChildByName(name);
    }
}


// An information step's gate: any touch ends the step (the board never sees
// it), once; the tap text and the step's overlays go and the guide moves on.
engine::EventListenerTouchOneByOne* endOnAnyTouch(GameKernel* k, std::vector<const char*> overlays)
{
    auto* gate = engine::EventListenerTouchOneByOne::create();
    gate->setSwallowTouches(true);
    auto done = std::make_shared<bool>(false);
    gate->onTouchBegan = [k, done, overlays](engine::Touch*, engine::Event*) {
        if (!*done) {
            *done = true;
            removeNamed(k, kTapName);
            for (const char* name : overlays) {
                removeNamed(k->boardRoot, name);
            }
            k->showGrade();
        }
        return true;
    };
    return gate;
}

} // namespace

void GameKernel::gradeTemp2(const std::string& text)
{
    const int s = guideStep;
    engine::Layer* stencil = engine::Layer::create();
    std::vector<engine::RefPtr<engine::Sprite>> handHoles;
    Vec2 handAt;
    for (const Vec2& c : guideCells(s, 1)) {
        const int x = static_cast<int>(c.x);
        const int y = static_cast<int>(c.y);
        engine::Sprite* hole = picture("grade/bai.png");
        hole->setPosition(getPoint(x, y));
        stencil->addChild(hole);
        if (guideValues[x][y][s] >= 2) {
            handHoles.emplace_back(hole);
            handAt = getPoint(x, y) + kHandOffset;
        }
    }
    engine::LayerColor* dark = darkLayer();
    engine::ClippingNode* clip = holesClip(stencil, dark);
    boardRoot->addChild(clip, kForcedClipZ);

    MyLabel* label = nullptr;
    engine::Sprite* panel = textPanel(guidePanelPoint(guideLook.panel), text, &label);
    clip->addChild(panel, kPanelZ);
    revealPanel(panel, label);

    engine::Sprite* pointer = hand(handAt);
    boardRoot->addChild(pointer, kForcedHandZ);
    switch (guideLook.gesture) {
    case GuideGesture::Tap:
        dark->runAction(FadeTo::create(0.2f, kTapDark));
        pointer->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.2f), handFrames())));
        break;
    case GuideGesture::Left:
    case GuideGesture::Down: {
        const Vec2 swipe = guideLook.gesture == GuideGesture::Left ? Vec2(-kSwipe, 0) : Vec2(0, -kSwipe);
        dark->runAction(FadeTo::create(0.2f, kDark));
        pointer->runAction(RepeatForever::create(Sequence::create(
            handFrames(), engine::MoveBy::create(0.4f, swipe), engine::MoveTo::create(0.2f, handAt))));
        break;
    }
    }

    // A touch on a hand cell goes on to the board; every other touch ends here.
    auto* gate = engine::EventListenerTouchOneByOne::create();
    gate->setSwallowTouches(true);
    gate->onTouchBegan = [this, gate, handHoles](engine::Touch* touch, engine::Event*) {
        const Vec2 p = boardRoot->convertToNodeSpace(touch->getLocation());
        bool onHand = false;
        for (const auto& hole : handHoles) {
            if (hole->getBoundingBox().containsPoint(p)) {
                onHand = true;
                break;
            }
        }
        gate->setSwallowTouches(!onHand);
        return true;
    };
    listen(gate, dark);
}

void GameKernel::gradeTemp3(const std::string& text)
{
    const int s = guideStep;
    const bool wholeBoard = guideLook.lit == GuideLit::Board;
    engine::Layer* stencil = engine::Layer::create();
    for (int y = 0; y < rows && y < kBoardRows; ++y) {
        for (int x = 0; x < cols && x < kBoardCols; ++x) {
            const bool playable = cellTypes[x][y] == 0 || conveyorSteps[x][y] != 0;
            const bool guided = s >= 0 && s < kGuideSteps && guideValues[x][y][s] >= 1;
            if (!guided && !(wholeBoard && playable)) {
                continue;
            }
            const bool open = (wholeBoard && playable) || levelNumber == 471;
            engine::Sprite* hole = picture(open ? "grade/aa.png" : "box/bgdi.png");
            hole->setPosition(getPoint(x, y));
            stencil->addChild(hole);
        }
    }
    engine::LayerColor* dark = darkLayer();
    engine::ClippingNode* clip = holesClip(stencil, dark);
    boardRoot->addChild(clip, kOverlayZ);
    dark->runAction(FadeTo::create(0.2f, kDark));

    MyLabel* label = nullptr;
    engine::Sprite* panel = textPanel(guidePanelPoint(GuidePanel::Top), text, &label);
    panel->setName(kPanelName);
    boardRoot->addChild(panel, kPanelZ);
    revealPanel(panel, label);

    tapText(this, winSize);

    listen(endOnAnyTouch(this, {"grade_clip", kPanelName}), dark);
}

void GameKernel::gradeTemp4(const Vec2& target, const Vec2& panelAt, float sx, float sy, const std::string& text)
{
    const Spotlight light = spotlight(boardRoot, target, sx, sy);
    light.dark->runAction(FadeTo::create(0.2f, kDark));
    light.circle->runAction(engine::Spawn::create(FadeTo::create(0.2f, kDark), ScaleTo::create(0.5f, sx, sy)));

    MyLabel* label = nullptr;
    engine::Sprite* panel = textPanel(panelAt + kToolPanelShift, text, &label);
    panel->setName("grade_bg");
    light.clip->addChild(panel, kPanelZ);
    engine::RefPtr<engine::Sprite> keepPanel(panel);
    light.spot->runAction(
        Sequence::create(ScaleTo::create(0.5f, sx, sy), CallFunc::create([keepPanel, label] {
                             keepPanel->runAction(Sequence::create(FadeTo::create(0.2f, 255), DelayTime::create(0.1f),
                                                                   showLabel(label)));
                         })));

    engine::Sprite* pointer = hand(target + kToolHandOffset);
    boardRoot->addChild(pointer, kToolHandZ);
    if (levelNumber == 9 || levelNumber == 12 || levelNumber == 25) {
        pointer->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.2f), handFrames())));
    } else {
        pointer->runAction(handFrames());
    }

    // A touch inside the spotlight reaches the tool button; decided anew for each touch.
    auto* gate = engine::EventListenerTouchOneByOne::create();
    gate->setSwallowTouches(true);
    engine::RefPtr<engine::Sprite> keepSpot(light.spot);
    gate->onTouchBegan = [this, gate, keepSpot](engine::Touch* touch, engine::Event*) {
        const Vec2 p = boardRoot->convertToNodeSpace(touch->getLocation());
        gate->setSwallowTouches(!keepSpot->getBoundingBox().containsPoint(p));
        return true;
    };
    listen(gate, light.dark);
}

void GameKernel::gradeTemp1(const Vec2& target, const Vec2& panelAt, float sx, float sy, const std::string& text)
{
    const Spotlight light = spotlight(boardRoot, target, sx, sy);
    light.dark->runAction(FadeTo::create(0.2f, kDark));
    light.spot->runAction(ScaleTo::create(0.5f, sx, sy));
    light.circle->runAction(engine::Spawn::create(FadeTo::create(0.2f, kDark), ScaleTo::create(0.5f, sx, sy)));

    MyLabel* label = nullptr;
    engine::Sprite* panel = textPanel(panelAt, text, &label);
    panel->setName(kPanelName);
    boardRoot->addChild(panel, kPanelZ);
    revealPanel(panel, label);
    tapText(this, winSize);

    listen(endOnAnyTouch(this, {"grade_cicle", "grade_clip", kPanelName}), light.dark);
}

void GameKernel::gradeTip(const Vec2& target, const Vec2&, float sx, float sy)
{
    if (boardRoot->getChildByName("grade_clip")) {
        platform::log("tutorial: a lesson is up, no spotlight over the tool");
        return;
    }
    const Spotlight light = spotlight(boardRoot, target, sx, sy);
    light.dark->runAction(
        Sequence::create(FadeTo::create(0.1f, kTipDark), DelayTime::create(1.2f), FadeTo::create(0.1f, 0)));
    light.spot->runAction(ScaleTo::create(0.6f, sx, sy));
    engine::RefPtr<engine::Node> keepClip(light.clip);
    light.circle->runAction(engine::Spawn::create(
        Sequence::create(FadeTo::create(0.1f, kTipDark), DelayTime::create(1.2f), FadeTo::create(0.1f, 0),
                         CallFunc::create([keepClip] {
                             if (keepClip->getParent()) {
                                 keepClip->removeFromParent();
                             }
                         }),
                         engine::RemoveSelf::create()),
        ScaleTo::create(0.6f, sx, sy)));
}
