// The praise after a move, by the cascade rounds it caused: "good" for one,
// "nice" for two, "Perfect" for three or more.
#include "board/GameKernel.h"

#include "app/AudioUtils.h"
#include "app/MyUtils.h"
#include "engine/actions/Actions.h"
#include "engine/scene/Sprite.h"
#include "platform/Log.h"

namespace {

constexpr int kPraiseZ = 20;

} // namespace

const char* GameKernel::praisePicture(int rounds)
{
    if (rounds >= 3) {
        return "wenzi/Perfect.png";
    }
    return rounds == 2 ? "wenzi/nice.png" : rounds == 1 ? "wenzi/good.png" : nullptr;
}

void GameKernel::doCombo()
{
    if (const char* file = praisePicture(comboCount)) {
        AudioUtils::playSwingSound();
        if (engine::Sprite* praise = engine::Sprite::create(file)) {
            praise->setName("praise");
            praise->setPosition(winSize.width / 2, winSize.height / 2);
            addChild(praise, kPraiseZ);
            praise->runAction(engine::Sequence::create(MyUtils::showAction(), engine::RemoveSelf::create()));
        } else {
            platform::log("GameKernel: the praise %s could not be made", file);
        }
    }
    comboCount = 0;
}
