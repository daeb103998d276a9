// The story cut-scene layer: the layout, the line staging and the background
// operations its scripts call.
//
// A line's steps are actions on the dialog box (a wait, the old label's
// removal, the fade-in, the new text), so they run in later frames, and a
// line started before the last one has typed still runs all of its steps.
#include "puzzle/StoryLayer.h"

#include "app/AudioUtils.h"
#include "app/LayoutNode.h"
#include "app/MyLabel.h"
#include "engine/actions/Actions.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Director.h"
#include "platform/Log.h"

#include <utility>

namespace {

// A line's timing: the old label goes after kRemoveDelay, the box then fades
// in, and the new text starts when the fade ends.
constexpr float kRemoveDelay = 0.1f;
constexpr float kBoxFade = 0.2f;

// The continue button sinks and jumps back up; the marker bobs down and up.
constexpr float kContinueDrop = 25;
constexpr float kContinueTime = 0.5f;
constexpr float kMarkerDrop = 15;
constexpr float kMarkerTime = 0.5f;
// The marker sits this far in from the side and up from the bottom edge.
constexpr float kMarkerInset = 30;
constexpr float kMarkerLift = 40;
// The piece icon stands this far in from the speaker's side of the box.
constexpr float kPieceInset = 80;
// The skip button keeps this gap to the top and right edges.
constexpr float kSkipInset = 20;
// The design width: wider windows stretch the background and the box.
constexpr float kDesignWidth = 720;

constexpr float kZoomTime = 5;
constexpr float kZoomFactor = 1.2f;

constexpr const char* kCatSound = "music/catsay.mp3";

// How one kind of line is staged. A portrait fades out, then, when it is the
// speaker's, fades back in (so a speaker blinks when it speaks twice in a row).
struct Staging {
    float grandpaOut, grandpaIn;
    float catOut, catIn;
    bool onRight;      // marker and piece icon at the right, else the left
    float labelX;      // of the box's width
};

constexpr Staging kGrandpa{0.1f, 0.2f, 0.2f, 0, true, 0.6f};
constexpr Staging kCat{0.1f, 0, 0.1f, 0.1f, false, 0.4f};
constexpr Staging kAside{0.1f, 0, 0.1f, 0, true, 0.5f};

// Indexed by StoryLayer::Speaker: grandpa, cat, narrator.
const Staging& stagingOf(int speaker)
{
    static const Staging* const kAll[] = {&kGrandpa, &kCat, &kAside};
    return *kAll[speaker];
}

engine::FiniteTimeAction* portraitFade(float out, float in)
{
    if (in > 0) {
        return engine::Sequence::create(engine::FadeOut::create(out), engine::FadeIn::create(in));
    }
    return engine::FadeOut::create(out);
}

engine::Size windowSize()
{
    return engine::Director::getInstance()->getVisibleSize();
}

float wideScale()
{
    const float w = windowSize().width;
    return w > kDesignWidth ? w / kDesignWidth : 1.0f;
}

// The named node of parent, or null with a log line naming the file and the node.
template <class T>
T* findNode(engine::Node* parent, const char* name)
{
    return layoutNode<T>(parent, name, "StoryLayer", StoryLayer::kLayout);
}

} // namespace

StoryLayer::~StoryLayer() = default;

bool StoryLayer::init()
{
    if (!BaseLayer::init()) {
        return false;
    }
    return initUi();
}

bool StoryLayer::initUi()
{
    const engine::Size win = windowSize();
    root = engine::CSLoader::createNode(kLayout);
    if (!root) {
        platform::log("StoryLayer: cannot load %s, no story", kLayout);
        return false;
    }
    addChild(root);
    root->setPosition(win.width / 2, win.height / 2);

    bg = findNode<engine::Sprite>(root, "bg");
    grandpa = findNode<engine::Node>(root, "grandpa");
    cat = findNode<engine::Node>(root, "cat");
    dialog = findNode<engine::Node>(root, "dialog");
    piece = dialog ? findNode<engine::Node>(dialog, "piece") : nullptr;
    sanjiao = findNode<engine::Node>(root, "sanjiao");
    btnContinue = findNode<engine::ui::Button>(root, "btnContinue");
    btnSkip = findNode<engine::ui::Button>(root, "btnSkip");
    if (!bg || !grandpa || !cat || !dialog || !piece || !sanjiao || !btnContinue || !btnSkip) {
        return false;
    }

    if (win.width > kDesignWidth) {
        bg->setScale(wideScale());
        dialog->setScaleX(wideScale());
    }
    dialog->setOpacity(0);
    grandpa->setOpacity(0);
    cat->setOpacity(0);

    btnContinue->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::MoveBy::create(kContinueTime, engine::Vec2(0, -kContinueDrop)),
                                 engine::MoveBy::create(0, engine::Vec2(0, kContinueDrop)))));

    const engine::Size skip = btnSkip->getContentSize();
    btnSkip->setPosition(win.width / 2 - skip.width / 2 - kSkipInset, win.height / 2 - skip.height / 2 - kSkipInset);
    return true;
}

void StoryLayer::grandpaSays(std::string text)
{
    say(Speaker::Grandpa, std::move(text));
}

void StoryLayer::catSays(std::string text)
{
    say(Speaker::Cat, std::move(text));
}

void StoryLayer::asideSays(std::string text)
{
    say(Speaker::Aside, std::move(text));
}

void StoryLayer::say(Speaker who, std::string text)
{
    const Staging& s = stagingOf(static_cast<int>(who));
    dialog->setVisible(true);
    if (who == Speaker::Cat) {
        AudioUtils::playSound(kCatSound);
    }
    dialog->runAction(engine::Sequence::create(
        engine::DelayTime::create(kRemoveDelay),
        engine::CallFunc::create([this] { removeLabel(dialog); }),
        engine::FadeIn::create(kBoxFade),
        engine::CallFunc::create([this, who, line = std::move(text)] { showText(who, line); })));
    grandpa->runAction(portraitFade(s.grandpaOut, s.grandpaIn));
    cat->runAction(portraitFade(s.catOut, s.catIn));
}

void StoryLayer::showText(Speaker who, const std::string& text)
{
    const Staging& s = stagingOf(static_cast<int>(who));
    const engine::Size win = windowSize();
    const engine::Size box = dialog->getContentSize();

    sanjiao->stopAllActions();
    const float side = s.onRight ? 1.0f : -1.0f;
    sanjiao->setPosition(side * (win.width / 2 - kMarkerInset), kMarkerLift - win.height / 2);
    sanjiao->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::MoveBy::create(kMarkerTime, engine::Vec2(0, -kMarkerDrop)),
                                 engine::MoveBy::create(kMarkerTime, engine::Vec2(0, kMarkerDrop)))));

    piece->setPositionX(s.onRight ? box.width - kPieceInset : kPieceInset);

    MyLabel* label = MyLabel::create(text);
    if (!label) {
        platform::log("StoryLayer: cannot make the label of a line");
        return;
    }
    dialog->addChild(label, kLabelZ, kLabelName);
    label->setPosition(s.labelX * box.width, 0.5f * box.height);
    label->typeType();
    if (who == Speaker::Aside) {
        label->setTextWidth(kAsideTextWidth);
    }
}

void StoryLayer::setBg(std::string file)
{
    bg->setTexture(file);
}

void StoryLayer::resetBG()
{
    bg->setScale(wideScale());
    bg->stopAllActions();
}

void StoryLayer::getCloser()
{
    bg->runAction(engine::ScaleBy::create(kZoomTime, kZoomFactor));
}

void StoryLayer::setPieceVisible(bool visible)
{
    piece->setVisible(visible);
}

void StoryLayer::destroyletter()
{
    removeLabel(bg);
}

void StoryLayer::removeLabel(engine::Node* parent)
{
    if (engine::Node* label = parent->getChildByName(kLabelName)) {
        parent->removeChild(label, true);
    }
}
