// Bubble machines blow a bubble every few moves.
//
// A machine counts the settled moves while no bubble covers its cell: its
// counter starts at 1, so the first bubble comes on the third counted move
// and then on every fourth. Its base's skeleton loops while it is about to
// blow and plays once more as it blows.
#include "board/GameKernel.h"

#include "app/AudioUtils.h"
#include "board/PaoPao.h"
#include "engine/actions/Actions.h"
#include "engine/animation/Skeleton.h"
#include "engine/scene/ClippingNode.h"

#include <cstdio>

namespace {

// A counter that reaches this blows on its next counted move.
constexpr int kReadyCount = 3;
// The blow's animation plays over the loop on a track of its own.
constexpr int kBlowTrack = 50;

} // namespace

std::string GameKernel::bubbleMachineName(int x, int y)
{
    char name[32];
    std::snprintf(name, sizeof name, "pp_bg_%d_%d", x, y);
    return name;
}

void GameKernel::doPPBg()
{
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            int& counter = bubbleMachineCounters[x][y];
            if (counter < 0 || bubbles[x][y]) {
                continue;
            }
            const int was = counter++;
            const std::string name = bubbleMachineName(x, y);
            // The base may be missing (its skeleton was not loaded): the machine blows all the same.
            auto* base = dynamic_cast<engine::SkeletonAnimation*>(boardClip->getChildByName(name));
            if (was >= kReadyCount) {
                AudioUtils::playSound("music/bubbles3.mp3");
                if (PaoPao* bubble = PaoPao::create(2, 1)) {
                    bubble->setPosition(getPoint(x, y));
                    bubble->setScale(0);
                    boardClip->addChild(bubble, kBubbleZ);
                    bubbles[x][y] = bubble;
                    bubble->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.15f),
                                                               engine::ScaleTo::create(0.2f, 1.0f)));
                }
                counter = 0;
                if (base) {
                    base->setAnimation(kBlowTrack, "animation", false);
                }
            } else if (counter == kReadyCount && base) {
                base->setAnimation(0, "animation", true);
            }
        }
    }
}
