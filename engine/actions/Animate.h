#pragma once
// Frame animation: an Animation is a list of sprite frames with a delay per
// frame; Animate plays it on a Sprite.
#include "engine/actions/ActionInterval.h"

#include <string>
#include <vector>

namespace engine {

class Sprite;
class SpriteFrame;
class Texture2D;

// Frames shown one after another, each for delayPerUnit seconds, `loops` times.
class Animation : public Ref {
public:
    static Animation* create();
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit = 0,
                                             unsigned loops = 1);
    ~Animation() override;
    bool init() { return true; }

    void addSpriteFrame(SpriteFrame* frame);
    // The whole picture as a frame (through the texture cache); logs and skips a missing picture.
    bool addSpriteFrameWithFile(const std::string& path);
    const std::vector<SpriteFrame*>& getFrames() const { return m_frames; }

    void setDelayPerUnit(float delay) { m_delayPerUnit = delay; }
    float getDelayPerUnit() const { return m_delayPerUnit; }
    void setLoops(unsigned loops) { m_loops = loops; }
    unsigned getLoops() const { return m_loops; }
    // Show the sprite's original picture again when the animation ends or stops.
    void setRestoreOriginalFrame(bool restore) { m_restoreOriginalFrame = restore; }
    bool getRestoreOriginalFrame() const { return m_restoreOriginalFrame; }
    // Seconds of one loop.
    float getDuration() const { return m_delayPerUnit * static_cast<float>(m_frames.size()); }

private:
    std::vector<SpriteFrame*> m_frames; // retained
    float m_delayPerUnit = 0;
    unsigned m_loops = 1;
    bool m_restoreOriginalFrame = false;
};

// Plays an Animation on a Sprite (other targets: logged, nothing shown).
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    bool init(Animation* animation);
    ~Animate() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animation* getAnimation() const { return m_animation; }

protected:
    void restoreOriginal();

    Animation* m_animation = nullptr; // retained
    Sprite* m_sprite = nullptr;
    SpriteFrame* m_originalFrame = nullptr;  // retained while running
    Texture2D* m_originalTexture = nullptr;  // retained while running (sprite showed a whole texture)
    int m_lastIndex = -1;
};

} // namespace engine
