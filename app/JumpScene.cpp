/*
 * Plays the cover and tip animations that hide a change of screen. leaveUi picks a tip, closes the
 * cover on the old scene and ends with the caller's action; enterUi puts a closed cover on the new
 * screen and opens it. The two halves share no nodes, only tipIndex and the frame kClosedFrame,
 * where one stops and the other begins. leaveAndEnter plays the whole cover on one scene and
 * leaves the tip alone.
 */
#include "app/JumpScene.h"

#include "app/AudioUtils.h"
#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/layout/Timeline.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Starts at 1, so an enterUi with no leaveUi before it still has a valid tip.
int JumpScene::tipIndex = 1;

namespace {

// Plain pointers without ownership: the node runs the timeline, and the scene it is added to keeps
// the node.
struct Layout {
    engine::Node* node;
    engine::Timeline* timeline;
};

// The layout with its timeline running on it. A missing file still gives an
// (empty) node, so the actions chained on the cover - the scene change among
// them - always run.
Layout loadLayout(const std::string& path)
{
    engine::Node* node = engine::CSLoader::createNode(path);
    if (!node) {
        platform::log("JumpScene: layout %s missing, going on without it", path.c_str());
        node = engine::Node::create();
    }
    engine::Timeline* timeline = engine::CSLoader::createTimeline(path);
    node->runAction(timeline);
    return {node, timeline};
}

Layout makeCover()
{
    Layout cover = loadLayout(JumpScene::kCover);
    const float w = engine::Director::getInstance()->getVisibleSize().width;
    // The cover is drawn for a width of 720 and is only ever enlarged: a visible width of 960
    // gives a scale of 1.33, while 640 stays at 1.
    cover.node->setScale(w > 720 ? w / 720 : 1.0f);
    return cover;
}

std::string tipPath(int i)
{
    char path[64];
    std::snprintf(path, sizeof path, "csb/loading_tips%d.csb", i);
    return path;
}

engine::Vec2 tipPosition()
{
    const float w = engine::Director::getInstance()->getVisibleSize().width;
    // Centres a layout 720 wide: a visible width of 960 puts it at x 120, and one of 640 at -40,
    // so both sides are cut equally.
    return {(w - 720) / 2, -100};
}

engine::Node* runningScene(const char* who)
{
    engine::Node* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) {
        platform::log("JumpScene::%s: no running scene", who);
    }
    return scene;
}

} // namespace

// With no running scene this only picks the tip and logs; next is not run then, so a scene change
// passed in does not happen.
void JumpScene::leaveUi(engine::FiniteTimeAction* next)
{
    // The remainder is 0 to 2, so the tip is 1 to 3; a draw of 5 gives tip 3.
    tipIndex = static_cast<int>(lrand48() % 3 + 1);
    engine::Node* scene = runningScene("leaveUi");
    if (!scene) {
        return;
    }
    Layout cover = makeCover();
    scene->addChild(cover.node, kZ);
    cover.timeline->gotoFrameAndPlay(0, kClosedFrame, false);
    // Copied because the callback runs 0.2 s later, when another leaveUi may have changed
    // tipIndex.
    const int tip = tipIndex;
    // The tip follows the cover after 0.2 s, and 0.5 s more lets both finish before the last step.
    std::vector<engine::FiniteTimeAction*> steps{engine::DelayTime::create(0.2f),
                                                 engine::CallFunc::create([tip] { playTipOut(tip); }),
                                                 engine::DelayTime::create(0.5f)};
    // Without a next action nothing here takes the cover away again; it stays closed on the scene.
    // Normally it goes with the scene that is replaced.
    if (next) {
        steps.push_back(next);
    }
    cover.node->runAction(engine::Sequence::create(steps));
    AudioUtils::playSound("music/guochang.mp3");
}

void JumpScene::enterUi(engine::Node* node)
{
    if (!node) {
        platform::log("JumpScene::enterUi: no node");
        return;
    }
    Layout cover = makeCover();
    node->addChild(cover.node, kZ);
    // Held on the closed frame, the cover looks just as leaveUi left it on the old scene, so the
    // change itself is not seen.
    cover.timeline->gotoFrameAndPause(kClosedFrame);
    // The callback needs the timeline later, and this counted reference keeps it alive until then.
    engine::RefPtr<engine::Timeline> timeline(cover.timeline);
    cover.node->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.1f),
        engine::CallFunc::create([timeline] {
            // The lower bound keeps the range from running backwards when the timeline is shorter
            // than the closed frame: a duration of 0 plays from 30 to 30.
            timeline->gotoFrameAndPlay(kClosedFrame, std::max(kClosedFrame, timeline->getDuration()), false);
        }),
        engine::DelayTime::create(0.6f), engine::RemoveSelf::create()));
    // Uses the number leaveUi chose, so the tip that slid in on the old scene is the one that
    // slides out here.
    playTipIn(tipIndex, node);
    AudioUtils::playSound("music/guochang.mp3");
}

void JumpScene::leaveAndEnter()
{
    engine::Node* scene = runningScene("leaveAndEnter");
    if (!scene) {
        return;
    }
    Layout cover = makeCover();
    scene->addChild(cover.node, kZ);
    cover.timeline->gotoFrameAndPlay(0, false);
    // The cover is removed after a fixed 1 s, whatever the length of its timeline.
    cover.node->runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), engine::RemoveSelf::create()));
    AudioUtils::playSound("music/guochang.mp3");
}

void JumpScene::playTipOut(int i)
{
    // Looked up afresh, because leaveUi calls this from a delayed callback and the running scene
    // may have changed since.
    engine::Node* scene = runningScene("playTipOut");
    if (!scene) {
        return;
    }
    engine::Node* tip = engine::CSLoader::createNode(tipPath(i));
    if (!tip) {
        platform::log("JumpScene: no tip %d", i);
        return;
    }
    engine::Timeline* timeline = engine::CSLoader::createTimeline(tipPath(i));
    tip->setPosition(tipPosition());
    scene->addChild(tip, kZ);
    tip->runAction(timeline);
    timeline->gotoFrameAndPlay(0, kClosedFrame, false);
}

// Takes the node from the caller and not the running scene: during a new screen's init the old
// scene may still be the running one.
void JumpScene::playTipIn(int i, engine::Node* node)
{
    if (!node) {
        return;
    }
    engine::Node* tip = engine::CSLoader::createNode(tipPath(i));
    if (!tip) {
        platform::log("JumpScene: no tip %d", i);
        return;
    }
    engine::Timeline* timeline = engine::CSLoader::createTimeline(tipPath(i));
    tip->setPosition(tipPosition());
    node->addChild(tip, kZ);
    tip->runAction(timeline);
    // The second half of the tip's timeline, with the same guard against a short one as the cover.
    timeline->gotoFrameAndPlay(kClosedFrame, std::max(kClosedFrame, timeline->getDuration()), false);
}

void JumpScene::releaseUnuserCache() {}

engine::Scene* JumpScene::createScene()
{
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(JumpScene::create());
    return scene;
}

bool JumpScene::init()
{
    if (!Layer::init()) {
        return false;
    }
    auto* caption = engine::Label::createWithTTF("Jump Scene", "fonts/jianti.TTF", 50);
    caption->setTextColor(engine::Color4B::WHITE);
    caption->enableOutline(engine::Color4B(134, 37, 47, 255), 2);
    const engine::Size size = engine::Director::getInstance()->getWinSize();
    caption->setPosition(size.width / 2, size.height / 2);
    addChild(caption, 2);
    return true;
}
