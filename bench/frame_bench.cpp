// One frame of a busy board scene, and one tap through many touch listeners.
#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/input/Touch.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace engine;

namespace {

// A mix like the board's: bobbing pieces, pulsing glows, eased wobbles and
// little loops with callbacks. All of them repeat forever, so nothing ends
// while the benchmark runs.
Action* makeAction(int i, int* callbacks)
{
    switch (i % 5) {
    case 0:
        return RepeatForever::create(
            Sequence::create(MoveBy::create(0.4f, Vec2(0, 6)), MoveBy::create(0.4f, Vec2(0, -6))));
    case 1:
        return RepeatForever::create(Spawn::create(RotateBy::create(1.2f, 360),
                                                   Sequence::create(FadeTo::create(0.6f, 120), FadeTo::create(0.6f, 255))));
    case 2:
        return RepeatForever::create(
            EaseSineInOut::create(Sequence::create(ScaleTo::create(0.5f, 1.1f), ScaleTo::create(0.5f, 1.0f))));
    case 3:
        return RepeatForever::create(Sequence::create(EaseBackOut::create(MoveBy::create(0.3f, Vec2(4, 0))),
                                                      DelayTime::create(0.2f),
                                                      CallFunc::create([callbacks] { ++*callbacks; }),
                                                      EaseIn::create(MoveBy::create(0.3f, Vec2(-4, 0)), 2)));
    default:
        return RepeatForever::create(Sequence::create(
            JumpBy::create(0.5f, Vec2::ZERO, 8, 1), TintTo::create(0.25f, Color3B::YELLOW),
            EaseElasticOut::create(TintTo::create(0.25f, Color3B::WHITE)), Blink::create(0.3f, 1)));
    }
}

void BM_FrameWithRunningActions(benchmark::State& state)
{
    Director* d = Director::getInstance();
    d->reset();
    d->setAnimationInterval(1.0 / 60);
    Scene* scene = Scene::create();
    // 2,000 nodes: 40 rows of a parent and 49 children; every other child runs an action.
    int callbacks = 0;
    int running = 0;
    for (int row = 0; row < 40; ++row) {
        Node* parent = Node::create();
        parent->setPosition(0, 30.0f * row);
        scene->addChild(parent);
        for (int col = 0; col < 49; ++col) {
            Node* n = Node::create();
            n->setPosition(14.0f * col, 0);
            n->setContentSize(Size(12, 12));
            parent->addChild(n);
            if (col % 2 == 0 && running < 1000) {
                n->runAction(makeAction(running, &callbacks));
                ++running;
            }
        }
    }
    d->runWithScene(scene);
    d->stepFrame();
    for (auto _ : state) {
        d->stepFrame();
    }
    state.counters["actions"] = static_cast<double>(running);
    state.counters["callbacks"] = static_cast<double>(callbacks);
    d->reset();
}
BENCHMARK(BM_FrameWithRunningActions)->Unit(benchmark::kMicrosecond);

// A few running actions beside many waiting ones: pieces made off the board
// and kept for later (pooled pieces, a level's flyers) have their actions
// queued paused. The frame should cost what the running ones cost.
void BM_FrameWithPausedActionsQueued(benchmark::State& state)
{
    Director* d = Director::getInstance();
    d->reset();
    d->setAnimationInterval(1.0 / 60);
    Scene* scene = Scene::create();
    int callbacks = 0;
    for (int i = 0; i < 100; ++i) {
        Node* n = Node::create();
        scene->addChild(n);
        n->runAction(makeAction(i, &callbacks));
    }
    const int waiting = static_cast<int>(state.range(0));
    std::vector<Node*> kept;
    for (int i = 0; i < waiting; ++i) {
        Node* n = Node::create();
        n->retain();
        n->runAction(makeAction(i, &callbacks));
        kept.push_back(n);
    }
    d->runWithScene(scene);
    d->stepFrame();
    for (auto _ : state) {
        d->stepFrame();
    }
    state.counters["running"] = 100;
    state.counters["waiting"] = waiting;
    for (Node* n : kept) {
        n->release();
    }
    d->reset();
}
BENCHMARK(BM_FrameWithPausedActionsQueued)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_TouchThroughListeners(benchmark::State& state)
{
    Director* d = Director::getInstance();
    d->reset();
    Scene* scene = Scene::create();
    int seen = 0;
    const int listeners = static_cast<int>(state.range(0));
    for (int i = 0; i < listeners; ++i) {
        Node* n = Node::create();
        n->setPosition(static_cast<float>(i % 20) * 30, static_cast<float>(i / 20) * 30);
        n->setContentSize(Size(28, 28));
        scene->addChild(n, i % 7);
        auto* l = EventListenerTouchOneByOne::create();
        // Hit-test like a button, claim nothing, so every listener is offered the touch.
        l->onTouchBegan = [n, &seen](Touch* t, Event*) {
            ++seen;
            Vec2 p = n->convertToNodeSpace(t->getLocation());
            bool hit = Rect(Vec2::ZERO, n->getContentSize()).containsPoint(p);
            benchmark::DoNotOptimize(hit);
            return false;
        };
        l->onTouchEnded = [](Touch*, Event*) {};
        d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    }
    d->runWithScene(scene);
    d->stepFrame();
    EventDispatcher* dispatcher = d->getEventDispatcher();
    for (auto _ : state) {
        Touch* t = Touch::create(0, Vec2(301, 151));
        dispatcher->dispatchTouchBegan(t);
        dispatcher->dispatchTouchEnded(t);
        AutoreleasePool::getInstance().clear();
    }
    state.counters["offered"] = benchmark::Counter(static_cast<double>(seen), benchmark::Counter::kAvgIterations);
    d->reset();
}
BENCHMARK(BM_TouchThroughListeners)->Arg(300)->Unit(benchmark::kMicrosecond);

} // namespace
