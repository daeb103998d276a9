// Layout files come with the asset pack and may be damaged: whatever the
// bytes, building the tree and playing its timeline must not crash.
#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Node.h"
#include "engine/scene/Ref.h"
#include "engine/layout/Timeline.h"
#include "platform/Log.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    platform::setLogQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    {
        engine::RefPtr<engine::Node> root(engine::CSLoader::createNodeFromString(text, "fuzz"));
        engine::RefPtr<engine::Timeline> tl(engine::CSLoader::createTimelineFromString(text, "fuzz"));
        if (root && tl) {
            tl->startWithTarget(root.get());
            tl->gotoFrameAndPause(tl->getDuration() / 2);
            tl->gotoFrameAndPlay(0, true);
            for (int i = 0; i < 4; ++i) {
                tl->step(0.25f);
            }
            for (const auto& a : tl->getAnimations()) {
                tl->play(a.name, false);
                tl->step(0.1f);
            }
            tl->stop();
        }
    }
    engine::AutoreleasePool::getInstance().clear();
    return 0;
}
