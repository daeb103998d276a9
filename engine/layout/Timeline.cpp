/*
 * Plays keyframed node properties on a frame clock and fires callbacks as frames pass. The build
 * calls fill tracks, events and named ranges, with keys and events sorted by frame so that
 * playback can search them. Starting on a target resolves the track paths to nodes once; from then
 * on step turns elapsed seconds into a position counted in frames from m_start and hands the newly
 * reached frames, one by one, to runFrame. Callbacks run from there may call back into the
 * timeline, so the goto, pause and stop calls change m_generation, and runFrame compares it to
 * learn that its frame was abandoned.
 */
#include "engine/layout/Timeline.h"

#include "engine/scene/Node.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Float time sums drift by far less than this many frames; without it a frame
// due exactly at the end of a step could slip to the next one.
constexpr double kFrameEpsilon = 1e-3;
// Float holds whole numbers up to 2^24 exactly, so the casts in applyFrame lose nothing, and range
// arithmetic on clamped frames stays far inside int.
constexpr int kMaxFrame = 1 << 24;

int clampFrame(int f)
{
    return std::clamp(f, 0, kMaxFrame);
}
} // namespace

Timeline* Timeline::create()
{
    return createWithInit<Timeline>();
}

// The frame rate is copied too, while speed and playback state keep their defaults.
Timeline* Timeline::clone() const
{
    Timeline* t = create();
    t->m_fps = m_fps;
    t->m_duration = m_duration;
    t->m_tracks = m_tracks;
    for (Track& track : t->m_tracks) {
        // The copied references point into the layout the original runs on; startWithTarget looks
        // the nodes up again under the copy's own target.
        track.node.reset();
    }
    t->m_events = m_events;
    t->m_animations = m_animations;
    // The range starts out as 0 to the duration, as setDuration would have left it.
    t->m_end = m_duration;
    return t;
}

// ---------------------------------------------------------------- building

void Timeline::setDuration(int frames)
{
    m_duration = clampFrame(frames);
    // The range follows the duration only while it is still the untouched 0 to 0, so a range
    // chosen by a play call survives.
    if (!m_playing && m_start == 0 && m_end == 0) {
        m_end = m_duration;
    }
}

void Timeline::setFrameRate(float fps)
{
    // Written as a negated range test so that NaN, which fails both comparisons, also falls back
    // to 60.
    if (!(fps >= 1 && fps <= 1000)) {
        platform::log("Timeline: frame rate %g out of range, using 60", static_cast<double>(fps));
        fps = 60;
    }
    m_fps = fps;
}

void Timeline::addKeyframe(const std::string& nodePath, Property property, int frame, float x, float y)
{
    frame = clampFrame(frame);
    auto it = std::find_if(m_tracks.begin(), m_tracks.end(),
                           [&](const Track& t) { return t.path == nodePath && t.property == property; });
    if (it == m_tracks.end()) {
        m_tracks.push_back(Track{nodePath, property, {}, {}});
        it = m_tracks.end() - 1;
    }
    auto& keys = it->keys;
    // Finds the first key at or after the frame. With keys at 0, 10 and 20, frame 15 goes in
    // before 20, so keys may be added in any order and applyFrame can still search them.
    auto pos = std::lower_bound(keys.begin(), keys.end(), frame, [](const Key& k, int f) { return k.frame < f; });
    if (pos != keys.end() && pos->frame == frame) {
        *pos = Key{frame, x, y}; // a second key at the same frame replaces the first
    } else {
        keys.insert(pos, Key{frame, x, y});
    }
}

void Timeline::addFrameEvent(int frame, const std::string& name, const std::string& nodePath)
{
    frame = clampFrame(frame);
    // upper_bound puts the event behind those already at its frame, so events sharing a frame fire
    // in the order they were added.
    auto pos = std::upper_bound(m_events.begin(), m_events.end(), frame, [](int f, const Event& e) { return f < e.frame; });
    m_events.insert(pos, Event{frame, name, nodePath});
}

void Timeline::addAnimation(const std::string& name, int start, int end)
{
    start = clampFrame(start);
    // An end before the start is raised to it, giving a range of one frame.
    end = std::max(start, clampFrame(end));
    // A known name gets its range replaced in place and keeps its position in the list, so names
    // stay unique.
    for (Animation& a : m_animations) {
        if (a.name == name) {
            a.start = start;
            a.end = end;
            return;
        }
    }
    m_animations.push_back(Animation{name, start, end});
}

bool Timeline::hasAnimation(const std::string& name) const
{
    return std::any_of(m_animations.begin(), m_animations.end(), [&](const Animation& a) { return a.name == name; });
}

// ---------------------------------------------------------------- playback

void Timeline::gotoFrameAndPlay(int start, bool loop)
{
    // A start beyond the duration plays that one frame instead of an inverted range.
    gotoFrameAndPlay(start, std::max(start, m_duration), start, loop);
}

void Timeline::gotoFrameAndPlay(int start, int end, bool loop)
{
    gotoFrameAndPlay(start, end, start, loop);
}

void Timeline::gotoFrameAndPlay(int start, int end, int current, bool loop)
{
    start = clampFrame(start);
    end = clampFrame(end);
    if (end < start) {
        platform::log("Timeline: end frame %d before start frame %d, playing frame %d only", end, start, start);
        end = start;
    }
    m_start = start;
    m_end = end;
    // A current frame outside the range is pulled to its nearer edge, so m_firstPos lies between 0
    // and the range's length minus one.
    m_current = std::clamp(current, start, end);
    m_loop = loop;
    m_playing = true;
    m_elapsed = 0;
    m_firstPos = m_current - m_start;
    m_lastPos = m_firstPos; // shown now; its callbacks ran already if a callback brought us here
    ++m_generation;
    if (m_target) {
        applyFrame(m_current);
    } else {
        // With no target yet there are no nodes to change; startWithTarget shows the frame
        // instead.
        m_pendingApply = true;
    }
}

void Timeline::gotoFrameAndPause(int frame)
{
    // m_start and m_end stay as they were, so the frame may lie outside the range; resume checks
    // for that.
    m_current = clampFrame(frame);
    m_playing = false;
    ++m_generation;
    if (m_target) {
        applyFrame(m_current);
    } else {
        m_pendingApply = true;
    }
}

bool Timeline::play(const std::string& animationName, bool loop)
{
    for (const Animation& a : m_animations) {
        if (a.name == animationName) {
            gotoFrameAndPlay(a.start, a.end, loop);
            return true;
        }
    }
    platform::log("Timeline: no animation named '%s'", animationName.c_str());
    return false;
}

void Timeline::pause()
{
    m_playing = false;
    // When called from a callback, this makes runFrame drop the rest of that frame's callbacks.
    ++m_generation;
}

void Timeline::resume()
{
    if (m_playing) {
        return;
    }
    // gotoFrameAndPause can leave the current frame outside the range, where counting on has no
    // meaning, so the range is played from its start.
    if (m_current < m_start || m_current > m_end) {
        gotoFrameAndPlay(m_start, m_end, m_loop);
        return;
    }
    m_playing = true;
    m_elapsed = 0;
    m_firstPos = m_current - m_start;
    m_lastPos = m_firstPos; // the current frame was already shown
    ++m_generation;
}

void Timeline::setTimeSpeed(float speed)
{
    // The negated test catches NaN as well as negative speeds. Zero is accepted and holds the
    // timeline on its frame while it still counts as playing.
    if (!(speed >= 0) || !std::isfinite(speed)) {
        speed = 1;
    }
    // Count on from the frame reached, at the new speed.
    m_firstPos = m_lastPos;
    m_elapsed = 0;
    m_speed = speed;
}

void Timeline::addFrameEndCallFunc(int frame, const std::string& key, std::function<void()> fn)
{
    // Replacing in place keeps the callback's turn among those of the same frame.
    for (FrameFn& f : m_frameFns) {
        if (f.frame == frame && f.key == key) {
            f.fn = std::move(fn);
            return;
        }
    }
    m_frameFns.push_back(FrameFn{frame, key, std::move(fn)});
}

void Timeline::removeFrameEndCallFunc(int frame, const std::string& key)
{
    m_frameFns.erase(std::remove_if(m_frameFns.begin(), m_frameFns.end(),
                                    [&](const FrameFn& f) { return f.frame == frame && f.key == key; }),
                     m_frameFns.end());
}

// ---------------------------------------------------------------- running

Node* Timeline::resolve(const std::string& path) const
{
    // Walks down one name at a time. An empty path gives the target itself, empty parts are
    // skipped, so "a//b" finds the same node as "a/b", and a missing child ends the walk with
    // null.
    Node* node = m_target;
    size_t begin = 0;
    while (node && begin < path.size()) {
        size_t slash = path.find('/', begin);
        if (slash == std::string::npos) {
            slash = path.size();
        }
        if (slash > begin) {
            node = node->getChildByName(path.substr(begin, slash - begin));
        }
        begin = slash + 1;
    }
    return node;
}

void Timeline::startWithTarget(Node* target)
{
    // The base class comes first because resolve starts its walk at m_target.
    Action::startWithTarget(target);
    for (Track& t : m_tracks) {
        Node* n = resolve(t.path);
        if (!n) {
            platform::log("Timeline: no node '%s' under the layout root, its keyframes are ignored", t.path.c_str());
        }
        t.node = n;
    }
    if (m_pendingApply) {
        m_pendingApply = false;
        applyFrame(m_current);
    }
}

void Timeline::stop()
{
    // The track references are dropped so that a stopped timeline does not hold on to the layout's
    // nodes.
    for (Track& t : m_tracks) {
        t.node.reset();
    }
    ++m_generation;
    Action::stop();
}

void Timeline::applyFrame(int frame)
{
    if (!m_target) {
        return;
    }
    for (Track& t : m_tracks) {
        Node* n = t.node.get();
        if (!n || t.keys.empty()) {
            continue;
        }
        const auto& keys = t.keys;
        float x;
        float y;
        if (t.property == Property::VISIBLE) {
            // Finds the first key after the frame and takes the one before it. With keys at 10 and
            // 20, frame 19 uses key 10 and frame 20 uses key 20; before frame 10 the first key
            // counts.
            auto it = std::upper_bound(keys.begin(), keys.end(), frame, [](int f, const Key& k) { return f < k.frame; });
            const Key& k = it == keys.begin() ? keys.front() : *(it - 1);
            n->setVisible(k.x != 0);
            continue;
        }
        if (frame <= keys.front().frame) {
            x = keys.front().x;
            y = keys.front().y;
        } else if (frame >= keys.back().frame) {
            x = keys.back().x;
            y = keys.back().y;
        } else {
            // The frame lies strictly between the first and last key here, so both neighbours
            // exist and b.frame is greater than a.frame, which rules out a division by zero. Keys
            // of 0 at frame 10 and 100 at frame 20 give u = 0.5 and x = 50 at frame 15.
            auto next = std::upper_bound(keys.begin(), keys.end(), frame, [](int f, const Key& k) { return f < k.frame; });
            const Key& b = *next;
            const Key& a = *(next - 1);
            float u = static_cast<float>(frame - a.frame) / static_cast<float>(b.frame - a.frame);
            x = a.x + (b.x - a.x) * u;
            y = a.y + (b.y - a.y) * u;
        }
        switch (t.property) {
        case Property::POSITION:
            n->setPosition(x, y);
            break;
        case Property::SCALE:
            n->setScaleX(x);
            n->setScaleY(y);
            break;
        case Property::ROTATION:
            n->setRotation(x);
            break;
        case Property::OPACITY:
            // Rounded and limited to 0..255 before the cast, which would otherwise wrap: 256 would
            // become 0.
            n->setOpacity(static_cast<uint8_t>(std::clamp(std::lround(x), 0L, 255L)));
            break;
        case Property::VISIBLE:
            break;
        }
    }
}

bool Timeline::runFrame(int frame)
{
    m_current = frame;
    applyFrame(frame);
    // Taken before the first callback. A change afterwards, or a lost target, means a callback
    // moved playback elsewhere or stopped it.
    const unsigned generation = m_generation;
    auto interrupted = [&] { return generation != m_generation || !m_target; };

    if (m_eventFn) {
        std::vector<Event> due;
        auto it = std::lower_bound(m_events.begin(), m_events.end(), frame, [](const Event& e, int f) { return e.frame < f; });
        for (; it != m_events.end() && it->frame == frame; ++it) {
            due.push_back(*it);
        }
        for (const Event& e : due) {
            Node* node = resolve(e.path);
            auto fn = m_eventFn;
            fn(TimelineFrameEvent(e.name, frame, node ? node : m_target));
            if (interrupted()) {
                return false;
            }
        }
    }
    // The callbacks are copied out first, since one of them may add or remove entries in
    // m_frameFns while the list is being run.
    std::vector<std::function<void()>> due;
    for (const FrameFn& f : m_frameFns) {
        if (f.frame == frame && f.fn) {
            due.push_back(f.fn);
        }
    }
    for (auto& fn : due) {
        fn();
        if (interrupted()) {
            return false;
        }
    }
    if (frame == m_end) {
        // Cleared before the callback, so that it sees playback as finished and can start another
        // range without this line undoing it.
        if (!m_loop) {
            m_playing = false;
        }
        if (m_lastFrameFn) {
            // The copy keeps the function alive if it replaces or clears m_lastFrameFn while
            // running.
            auto fn = m_lastFrameFn;
            fn();
            if (interrupted()) {
                return false;
            }
        }
    }
    return true;
}

void Timeline::step(float dt)
{
    if (!m_playing || !m_target) {
        return;
    }
    // A callback may stop the action or remove the node; these references keep both alive until
    // the step returns.
    RefPtr<Timeline> keepSelf(this);
    RefPtr<Node> keepTarget(m_target);
    if (dt > 0 && std::isfinite(dt)) {
        m_elapsed += static_cast<double>(dt) * m_speed;
    }
    // The position comes from the total time, not from a sum of rounded steps, so rounding does
    // not pile up. At 60 fps, 0.05 seconds give 3 frames.
    double passed = std::floor(m_elapsed * m_fps + kFrameEpsilon);
    // The limit keeps the conversion to int64_t in range.
    int64_t pos = m_firstPos + static_cast<int64_t>(std::min(passed, 1e15));
    const int64_t period = periodFrames();
    if (!m_loop) {
        // Without a loop the position stops at the end frame, however long the step was.
        pos = std::min(pos, period - 1);
    } else if (pos - m_lastPos > period) {
        // A step longer than a whole loop runs each frame of the loop once.
        m_lastPos = pos - period;
    }
    while (m_lastPos < pos) {
        ++m_lastPos;
        // A loop from 10 to 19 has a period of 10, so position 12 maps to frame 12 in the second
        // round.
        int frame = static_cast<int>(m_start + (m_loop ? m_lastPos % period : m_lastPos));
        if (!runFrame(frame) || !m_playing) {
            return;
        }
    }
}

} // namespace engine
