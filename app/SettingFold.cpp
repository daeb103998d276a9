#include "app/SettingFold.h"

#include "engine/actions/Actions.h"
#include "engine/scene/Node.h"

namespace SettingFold {
namespace {

using engine::CallFunc;
using engine::DelayTime;
using engine::MoveBy;
using engine::MoveTo;
using engine::ScaleTo;
using engine::Sequence;
using engine::Spawn;
using engine::Vec2;

engine::FiniteTimeAction* finish(std::function<void()> done)
{
    return CallFunc::create([done = std::move(done)] {
        if (done) {
            done();
        }
    });
}

} // namespace

void foldOut(engine::Node* music, engine::Node* sound, engine::Node* quit, std::function<void()> done)
{
    music->runAction(Sequence::create(Spawn::create(MoveBy::create(0.2f, Vec2(180, 0)), ScaleTo::create(0.2f, 0.8f)),
                                      MoveBy::create(0.1f, Vec2(-20, 0))));
    sound->runAction(Sequence::create(DelayTime::create(0.1f),
                                      Spawn::create(MoveBy::create(0.2f, Vec2(130, 130)), ScaleTo::create(0.2f, 0.8f)),
                                      MoveBy::create(0.1f, Vec2(-15, -15))));
    quit->runAction(Sequence::create(DelayTime::create(0.2f),
                                     Spawn::create(MoveBy::create(0.2f, Vec2(0, 180)), ScaleTo::create(0.2f, 0.8f)),
                                     MoveBy::create(0.1f, Vec2(0, -20)), finish(std::move(done))));
}

void foldBack(engine::Node* music, engine::Node* sound, engine::Node* quit, std::function<void()> done)
{
    music->runAction(Spawn::create(MoveBy::create(0.2f, Vec2(-160, 0)), ScaleTo::create(0.2f, 0.5f)));
    sound->runAction(Sequence::create(DelayTime::create(0.1f), Spawn::create(MoveBy::create(0.2f, Vec2(-115, -115)),
                                                                             ScaleTo::create(0.2f, 0.5f))));
    quit->runAction(Sequence::create(DelayTime::create(0.2f),
                                     Spawn::create(MoveBy::create(0.2f, Vec2(0, -160)), ScaleTo::create(0.2f, 0.5f)),
                                     finish(std::move(done))));
}

void foldHome(engine::Node* music, engine::Node* sound, engine::Node* quit, const engine::Vec2& place,
              std::function<void()> done)
{
    quit->runAction(Sequence::create(MoveBy::create(0.1f, Vec2(0, 20)),
                                     Spawn::create(MoveTo::create(0.2f, place), ScaleTo::create(0.2f, 0.6f))));
    sound->runAction(Sequence::create(DelayTime::create(0.1f), MoveBy::create(0.1f, Vec2(15, 15)),
                                      Spawn::create(MoveTo::create(0.2f, place), ScaleTo::create(0.2f, 0.6f))));
    music->runAction(Sequence::create(DelayTime::create(0.2f), MoveBy::create(0.1f, Vec2(20, 0)),
                                      Spawn::create(MoveTo::create(0.2f, place), ScaleTo::create(0.2f, 0.6f)),
                                      finish(std::move(done))));
}

} // namespace SettingFold
