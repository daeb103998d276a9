// The gifts' prize show: a burst and a popping picture per prize.
#include "map/GiftShow.h"

#include "engine/actions/Actions.h"
#include "engine/animation/Armature.h"
#include "engine/scene/Sprite.h"
#include "platform/Log.h"

namespace giftshow {

namespace {
constexpr const char* kBurst = "jiangpingzhanshi02";
constexpr float kBurstFrom = 0.2f;
constexpr float kBurstGrow = 0.3f;
constexpr float kPictureFade = 0.2f;
} // namespace

engine::Sprite* spriteOrEmpty(const std::string& file, const char* who)
{
    if (engine::Sprite* s = engine::Sprite::create(file)) {
        return s;
    }
    platform::log("%s: no picture %s, shown empty", who, file.c_str());
    return engine::Sprite::create();
}

engine::Node* burst(engine::Node* parent, const engine::Vec2& at, int z, float hold, float fade, const char* who)
{
    engine::Armature* a = engine::Armature::create(kBurst);
    if (!a) {
        platform::log("%s: no armature %s for the show", who, kBurst);
        return nullptr;
    }
    // The animation loops until RemoveSelf below takes the node away, so the burst lives 0.3 s
    // plus hold plus fade: a hold of 0.8 and a fade of 0.3 make 1.4 s.
    a->getAnimation()->playWithIndex(0, -1, 1);
    a->setPosition(at);
    a->setScale(kBurstFrom);
    a->setOpacity(255);
    parent->addChild(a, z);
    a->runAction(engine::Sequence::create(engine::ScaleTo::create(kBurstGrow, 1.0f), engine::DelayTime::create(hold),
                                          engine::FadeOut::create(fade), engine::RemoveSelf::create()));
    return a;
}

engine::Sprite* picture(engine::Node* parent, const std::string& file, const engine::Vec2& at, int z, const Pop& pop,
                        std::function<void()> atEnd, std::function<void()> gone, const char* who)
{
    engine::Sprite* s = spriteOrEmpty(file, who);
    s->setPosition(at);
    // With a negative start scale the first ScaleTo grows the sprite from the scale it was created
    // with.
    if (pop.from >= 0) {
        s->setScale(pop.from);
    }
    parent->addChild(s, z);
    // Calling an empty std::function throws, hence the test. The inner lambda keeps its own copy
    // of the step, because the action runs it long after picture() has returned.
    auto run = [](const std::function<void()>& f) {
        return engine::CallFunc::create([f] {
            if (f) {
                f();
            }
        });
    };
    // atEnd runs while the picture is still fully visible, gone once it has faded but is still
    // attached to the parent. With peakTime 0.2, restTime 0.2 and hold 0.9, atEnd comes at 1.3 s
    // and gone at 1.5 s.
    s->runAction(engine::Sequence::create(engine::ScaleTo::create(pop.peakTime, pop.peak),
                                          engine::ScaleTo::create(pop.restTime, pop.rest),
                                          engine::DelayTime::create(pop.hold), run(atEnd),
                                          engine::FadeOut::create(kPictureFade), run(gone),
                                          engine::RemoveSelf::create()));
    return s;
}

} // namespace giftshow
