/*
 * Plays a list of pictures on a sprite. Animation owns references to the frames, and Animate holds
 * a reference to one Animation and plays it: startWithTarget can remember the sprite's current
 * picture, update picks the frame for the time reached, and stop puts the picture back. The
 * duration is fixed in init while update reads the frame list and loop count afresh, so both
 * should be complete before an Animate is created.
 */
#include "engine/actions/Animate.h"

#include "engine/assets/Texture2D.h"
#include "engine/assets/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {

Animation* Animation::create()
{
    return createWithInit<Animation>();
}

// Frames go through addSpriteFrame, so null entries are left out and the rest keep their order.
Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops)
{
    Animation* a = create();
    for (SpriteFrame* f : frames) {
        a->addSpriteFrame(f);
    }
    a->setDelayPerUnit(delayPerUnit);
    a->setLoops(loops);
    return a;
}

Animation::~Animation()
{
    for (SpriteFrame* f : m_frames) {
        f->release();
    }
}

void Animation::addSpriteFrame(SpriteFrame* frame)
{
    if (!frame) {
        platform::log("Animation: null sprite frame skipped");
        return;
    }
    frame->retain();
    m_frames.push_back(frame);
}

bool Animation::addSpriteFrameWithFile(const std::string& path)
{
    Texture2D* texture = TextureCache::getInstance().addImage(path);
    if (!texture) {
        platform::log("Animation: cannot load picture '%s', frame skipped", path.c_str());
        return false;
    }
    Size size = texture->getContentSize();
    // The path serves as the frame's name, and the rectangle spans the whole texture.
    addSpriteFrame(SpriteFrame::create(path, texture, Rect(Vec2::ZERO, size), false, Vec2::ZERO, size));
    return true;
}

Animate* Animate::create(Animation* animation)
{
    return createWithInit<Animate>(animation);
}

bool Animate::init(Animation* animation)
{
    if (!animation) {
        platform::log("Animate: no animation");
        return false;
    }
    // Balanced by the release in the destructor, so the animation lives at least as long as this
    // action.
    animation->retain();
    m_animation = animation;
    unsigned loops = std::max(1u, animation->getLoops());
    return initWithDuration(animation->getDuration() * static_cast<float>(loops));
}

Animate::~Animate()
{
    // The sprite may be gone already (destroyed with this action queued): only let go.
    m_sprite = nullptr;
    restoreOriginal();
    if (m_animation) {
        m_animation->release();
    }
}

void Animate::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    restoreOriginal(); // a restart: forget the previous run's picture
    m_lastIndex = -1;
    m_sprite = dynamic_cast<Sprite*>(target);
    if (!m_sprite) {
        platform::log("Animate: a %s is not a sprite, nothing to show", target->getKind());
        return;
    }
    if (m_animation->getRestoreOriginalFrame()) {
        m_originalFrame = m_sprite->getSpriteFrame();
        // Needed only when there is no frame to go back to, so at most one of the two pointers is
        // set.
        m_originalTexture = m_originalFrame ? nullptr : m_sprite->getTexture();
        if (m_originalFrame) {
            m_originalFrame->retain();
        }
        if (m_originalTexture) {
            m_originalTexture->retain();
        }
    }
}

void Animate::restoreOriginal()
{
    // Only while we still have a sprite and a target; otherwise this just lets go.
    if (m_sprite && m_target) {
        if (m_originalFrame) {
            m_sprite->setSpriteFrame(m_originalFrame);
        } else if (m_originalTexture) {
            m_sprite->setTexture(m_originalTexture);
        }
    }
    if (m_originalFrame) {
        m_originalFrame->release();
        m_originalFrame = nullptr;
    }
    if (m_originalTexture) {
        m_originalTexture->release();
        m_originalTexture = nullptr;
    }
}

// Ends the run early or after the last frame; without a remembered picture the sprite keeps the
// frame it shows.
void Animate::stop()
{
    restoreOriginal();
    m_sprite = nullptr;
    ActionInterval::stop();
}

void Animate::update(float t)
{
    const auto& frames = m_animation->getFrames();
    if (!m_sprite || !m_target || frames.empty()) {
        return;
    }
    const long n = static_cast<long>(frames.size());
    const long total = n * static_cast<long>(std::max(1u, m_animation->getLoops()));
    // With 3 frames and 1 loop, t = 0.5 gives 1.5 and so unit 1, the middle frame; the upper clamp
    // keeps t = 1 from wrapping round to frame 0.
    long unit = std::clamp(static_cast<long>(std::floor(static_cast<double>(t) * static_cast<double>(total) + 1e-6)), 0L,
                           total - 1);
    int index = static_cast<int>(unit % n);
    // Several updates usually fall within one frame's time, so the sprite is touched only when the
    // index changes.
    if (index != m_lastIndex) {
        m_sprite->setSpriteFrame(frames[static_cast<size_t>(index)]);
        m_lastIndex = index;
    }
}

} // namespace engine
