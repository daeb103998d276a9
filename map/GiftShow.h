#pragma once
// The prize show of the video gift and the weekend challenge: per prize the
// burst "jiangpingzhanshi02" and the prize's picture popping in at one spot,
// each with its own hold and fade. The picture carries the show's steps (the
// grant, the end), so they run even when its art or the burst is missing.
#include "engine/scene/Node.h"

#include <functional>
#include <string>

namespace engine {
class Sprite;
}

namespace giftshow {

// The burst: grows from 0.2 to 1 over 0.3 s looping its first animation,
// holds, fades out and goes. Null (logged) when the armature is unknown.
engine::Node* burst(engine::Node* parent, const engine::Vec2& at, int z, float hold, float fade, const char* who);

// How a prize picture pops: from `from` (kept as it is when negative) to
// `peak` over peakTime, to `rest` over restTime, then `hold` seconds.
struct Pop {
    float from;
    float peak;
    float peakTime;
    float rest;
    float restTime;
    float hold;
};

// The picture (an empty sprite with a log line when its art is missing)
// pops as `pop` says; then atEnd runs, it fades out over 0.2 s, gone runs
// and it leaves. Either step may be empty.
engine::Sprite* picture(engine::Node* parent, const std::string& file, const engine::Vec2& at, int z, const Pop& pop,
                        std::function<void()> atEnd, std::function<void()> gone, const char* who);

// A picture by file, or an empty sprite and a log line naming who when it
// cannot be loaded.
engine::Sprite* spriteOrEmpty(const std::string& file, const char* who);

} // namespace giftshow
