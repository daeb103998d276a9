/*
 * Reads skeleton JSON and a text atlas into one shared data object, then plays its animations by
 * name on numbered tracks. The readers supply names, durations, size and a picture; the node keeps
 * that data alive while its entries point into it. An update advances each track's current entry
 * and hands over to queued entries whose start time has passed. Along the way events are only
 * recorded; drain then calls the listeners, and ended entries stay allocated until it finishes.
 * Code that records an event must therefore reach drain once the tracks are in their final state.
 */
#include "engine/animation/Skeleton.h"

#include "engine/animation/AnimationAssets.h"
#include "engine/assets/TextureCache.h"
#include "platform/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace engine {

namespace {

// Times are compared with this tolerance so that N frames of 1/F s reach
// exactly N / F seconds.
constexpr double TIME_EPSILON = 1e-6;

// The latest "time" value anywhere inside one animation (bones, slots, events,
// draw order, deform, ... whatever the timeline kind).
float latestKeyTime(const nlohmann::json& j)
{
    // Starting from 0 gives an animation without keys a duration of 0, which advance and
    // addAnimation treat as a case of its own.
    float latest = 0;
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "time" && it.value().is_number()) {
                latest = std::max(latest, it.value().get<float>());
            } else if (it.value().is_structured()) {
                // A "time" member that holds an object or array also lands here and is searched
                // like any other; only numbers count as times.
                latest = std::max(latest, latestKeyTime(it.value()));
            }
        }
    } else if (j.is_array()) {
        for (const auto& v : j) {
            if (v.is_structured()) {
                latest = std::max(latest, latestKeyTime(v));
            }
        }
    }
    return latest;
}

// Stripping "\r" matters for files with CRLF line ends: parseAtlas takes an empty result as a
// blank line, which separates pages.
std::string trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) {
        return "";
    }
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// A part that is not a number becomes 0 instead of being dropped, so later values keep their
// positions: "4,,8" gives 4, 0, 8. Callers check the count before indexing.
std::vector<float> numbers(const std::string& s)
{
    std::vector<float> out;
    std::stringstream ss(s);
    std::string part;
    while (std::getline(ss, part, ',')) {
        out.push_back(std::strtof(trim(part).c_str(), nullptr));
    }
    return out;
}

// The text atlas: pages (a name line, then "key: value" lines) separated by
// blank lines; inside a page, region blocks (a name line, then indented
// "key: value" lines). Both the older ("xy", "size") and the newer ("bounds")
// region keys are read. False when no page could be found.
bool parseAtlas(const std::string& text, const std::string& atlasPath, std::vector<AtlasPage>& pages,
                std::vector<AtlasRegion>& regions)
{
    std::stringstream in(text);
    std::string raw;
    bool expectPage = true;
    AtlasRegion* region = nullptr;
    while (std::getline(in, raw)) {
        std::string line = trim(raw);
        if (line.empty()) {
            // After a blank line the next name opens a page, and dropping the region sends the
            // following keys to that page. Several blank lines in a row change nothing.
            expectPage = true;
            region = nullptr;
            continue;
        }
        size_t colon = line.find(':');
        if (colon == std::string::npos) {
            if (expectPage) {
                pages.push_back({line, AnimationAssets::siblingPath(atlasPath, line), {}});
                expectPage = false;
            } else {
                // expectPage is false only once a page exists, so size() - 1 cannot wrap around
                // here.
                regions.push_back({line, pages.size() - 1, {}});
                // The pointer goes into a vector that may move its elements on the next push_back.
                // It is set again after each push, so it is not used stale.
                region = &regions.back();
            }
            continue;
        }
        if (pages.empty()) {
            platform::log("skeleton atlas \"%s\": \"%s\" before any page name", atlasPath.c_str(), line.c_str());
            return false;
        }
        // A key right after a blank line continues the last page: the next name is then read as
        // one of its regions, not as a new page.
        expectPage = false;
        std::string key = trim(line.substr(0, colon));
        std::vector<float> v = numbers(line.substr(colon + 1));
        if (!region) {
            if (key == "size" && v.size() >= 2) {
                pages.back().size = {v[0], v[1]};
            }
        } else if (key == "xy" && v.size() >= 2) {
            region->rect.origin = {v[0], v[1]};
        } else if (key == "size" && v.size() >= 2) {
            region->rect.size = {v[0], v[1]};
        } else if (key == "bounds" && v.size() >= 4) {
            // One line carries what "xy" and "size" give separately: "bounds: 2,4,64,32" is origin
            // 2,4 and size 64 x 32.
            region->rect = {v[0], v[1], v[2], v[3]};
        }
    }
    if (pages.empty()) {
        platform::log("skeleton atlas \"%s\" names no page", atlasPath.c_str());
        return false;
    }
    return true;
}

} // namespace

// --- SkeletonData

std::shared_ptr<SkeletonData> SkeletonData::readJsonFile(const std::string& jsonPath, const std::string& atlasPath,
                                                         float scale)
{
    std::optional<std::string> json = AnimationAssets::read(jsonPath);
    if (!json) {
        platform::log("skeleton: cannot read \"%s\"", jsonPath.c_str());
        return nullptr;
    }
    std::optional<std::string> atlas = AnimationAssets::read(atlasPath);
    if (!atlas) {
        platform::log("skeleton: no atlas \"%s\" for \"%s\", drawing a placeholder", atlasPath.c_str(),
                      jsonPath.c_str());
    }
    // A missing atlas is passed on as empty text, which readJson does not parse; timing data still
    // loads, with a placeholder as picture.
    return readJson(*json, atlas.value_or(""), jsonPath, atlasPath, scale);
}

std::shared_ptr<SkeletonData> SkeletonData::readJson(const std::string& jsonText, const std::string& atlasText,
                                                     const std::string& jsonPath, const std::string& atlasPath,
                                                     float scale)
{
    // The false argument turns exceptions off: malformed text comes back as a discarded value,
    // tested next.
    nlohmann::json j = nlohmann::json::parse(jsonText, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        platform::log("skeleton: \"%s\" is not a JSON object", jsonPath.c_str());
        return nullptr;
    }
    // Written as !(scale > 0) so that NaN is caught along with zero and negative values; isfinite
    // rejects infinity.
    if (!(scale > 0) || !std::isfinite(scale)) {
        platform::log("skeleton: \"%s\" read with scale %g, using 1", jsonPath.c_str(), static_cast<double>(scale));
        scale = 1;
    }
    auto data = std::make_shared<SkeletonData>();
    data->m_source = jsonPath;
    data->m_scale = scale;

    Size size{100, 100};
    auto sk = j.find("skeleton");
    if (sk != j.end() && sk->is_object() && sk->contains("width") && (*sk)["width"].is_number() &&
        sk->contains("height") && (*sk)["height"].is_number()) {
        size = {std::max(0.0f, (*sk)["width"].get<float>()), std::max(0.0f, (*sk)["height"].get<float>())};
    } else {
        platform::log("skeleton: \"%s\" gives no skeleton width/height, using 100 x 100", jsonPath.c_str());
    }
    data->m_size = size * scale;

    auto anims = j.find("animations");
    if (anims != j.end() && anims->is_object()) {
        for (auto it = anims->begin(); it != anims->end(); ++it) {
            data->m_animations.push_back({it.key(), latestKeyTime(it.value())});
        }
    } else if (anims != j.end()) {
        platform::log("skeleton: \"%s\": \"animations\" is not an object", jsonPath.c_str());
    }
    if (data->m_animations.empty()) {
        platform::log("skeleton: \"%s\" has no animations", jsonPath.c_str());
    }

    if (!atlasText.empty() && !parseAtlas(atlasText, atlasPath, data->m_pages, data->m_regions)) {
        data->m_pages.clear();
        data->m_regions.clear();
    }
    if (!data->m_pages.empty()) {
        // Only the first page's picture is loaded. Later pages keep their path and size, and
        // regions refer to them by index.
        data->m_texture = TextureCache::getInstance().addImage(data->m_pages.front().path);
    }
    // Reached without an atlas page and also when the page's image gave no texture. The
    // placeholder takes the scaled skeleton size, so m_size must be set before this point.
    if (!data->m_texture) {
        PictureHint hint;
        hint.color = {230, 200, 120, 200};
        hint.shape = "round";
        hint.mark = AnimationAssets::stem(jsonPath).substr(0, 3);
        std::string name = data->m_pages.empty() ? jsonPath : data->m_pages.front().path;
        data->m_texture = Texture2D::createPlaceholder(name, data->m_size, hint);
    }
    return data;
}

// The result points into m_animations, so it lasts only as long as this object and while that
// vector is unchanged. Names must match exactly.
const SkeletonData::Animation* SkeletonData::findAnimation(const std::string& name) const
{
    for (const Animation& a : m_animations) {
        if (a.name == name) {
            return &a;
        }
    }
    return nullptr;
}

// --- SkeletonAnimation

SkeletonAnimation* SkeletonAnimation::createWithData(std::shared_ptr<SkeletonData> data)
{
    return createWithInit<SkeletonAnimation>(std::move(data));
}

SkeletonAnimation* SkeletonAnimation::createWithJsonFile(const std::string& jsonPath, const std::string& atlasPath,
                                                         float scale)
{
    return createWithData(SkeletonData::readJsonFile(jsonPath, atlasPath, scale));
}

bool SkeletonAnimation::init(std::shared_ptr<SkeletonData> data)
{
    // createWithJsonFile passes on the null of a failed read unchecked. It has to stop here,
    // because the other methods use m_data without testing it.
    if (!data) {
        platform::log("skeleton animation: no skeleton data");
        return false;
    }
    if (!Node::init()) {
        return false;
    }
    m_data = std::move(data);
    setContentSize(m_data->getSize());
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

SkeletonAnimation::~SkeletonAnimation() = default;

void SkeletonAnimation::onEnter()
{
    Node::onEnter();
    // Re-armed on every entry: leaving with cleanup drops the update.
    scheduleUpdate();
}

std::unique_ptr<TrackEntry> SkeletonAnimation::makeEntry(int track, const std::string& name, bool loop)
{
    // Both checks come before the callers touch m_tracks, so a refused call neither creates a
    // track nor disturbs what is playing.
    const SkeletonData::Animation* a = m_data->findAnimation(name);
    if (!a) {
        platform::log("skeleton \"%s\": no animation \"%s\"", m_data->getSource().c_str(), name.c_str());
        return nullptr;
    }
    if (track < 0) {
        platform::log("skeleton \"%s\": track %d is negative", m_data->getSource().c_str(), track);
        return nullptr;
    }
    auto e = std::make_unique<TrackEntry>();
    e->m_animation = a;
    e->m_track = track;
    e->m_loop = loop;
    return e;
}

void SkeletonAnimation::endCurrent(Track& t)
{
    if (t.current) {
        // The event takes the raw address before the entry moves to m_ended. Moving the unique_ptr
        // does not move the object, so the address holds until drain clears m_ended. t.current is
        // null afterwards.
        queueEvent(EventType::END, t.current.get());
        m_ended.push_back(std::move(t.current));
    }
}

TrackEntry* SkeletonAnimation::setAnimation(int track, const std::string& name, bool loop)
{
    std::unique_ptr<TrackEntry> e = makeEntry(track, name, loop);
    if (!e) {
        return nullptr;
    }
    Track& t = m_tracks[track];
    // Queued entries are freed without any event: they have had no START, so no recorded event
    // points to them.
    t.queue.clear();
    if (t.current) {
        // The old name has to be read before endCurrent, which empties t.current. The mix is
        // copied into the entry, so a later setMix does not alter it.
        e->m_mix = getMix(t.current->getAnimationName(), name);
    }
    endCurrent(t);
    TrackEntry* raw = e.get();
    t.current = std::move(e);
    // Recorded after the END of the replaced entry, so listeners hear the end first and the start
    // second.
    queueEvent(EventType::START, raw);
    drain();
    return raw;
}

TrackEntry* SkeletonAnimation::addAnimation(int track, const std::string& name, bool loop, float delay)
{
    std::unique_ptr<TrackEntry> e = makeEntry(track, name, loop);
    if (!e) {
        return nullptr;
    }
    Track& t = m_tracks[track];
    // The new entry is timed against the one that will play just before it: the tail of the queue,
    // or the current entry if nothing is queued.
    TrackEntry* last = !t.queue.empty() ? t.queue.back().get() : t.current.get();
    TrackEntry* raw = e.get();
    if (!last) {
        // START is reported at once even with a delay; update then counts the delay down before
        // the entry's time begins to run.
        e->m_delay = std::max(0.0f, delay);
        t.current = std::move(e);
        queueEvent(EventType::START, raw);
        drain();
        return raw;
    }
    e->m_mix = getMix(last->getAnimationName(), name);
    if (delay <= 0) {
        // Measured on the previous entry's track time: the end of the loop it is in.
        double duration = last->getAnimationDuration();
        double at;
        if (duration <= 0) {
            at = last->m_time;
        } else if (last->m_loop) {
            // Gives the end of the loop in progress: with a duration of 2 and a time of 3, 2 * (1
            // + 1) = 4. A time of exactly 4 belongs to the next loop and gives 6. An entry still
            // in the queue has time 0, so the result is its first end.
            at = duration * (1 + std::floor(last->m_time / duration + TIME_EPSILON));
        } else {
            // If the previous entry is past its end and holding, its present time is used, so the
            // wait is not set in the past.
            at = std::max(duration, last->m_time);
        }
        // With an end at 2, a mix of 0.3 and a delay of -0.2, the start falls at 1.5 on the
        // previous entry's time. It is not allowed below 0.
        e->m_delay = std::max(0.0, at - e->m_mix + delay);
    } else {
        e->m_delay = delay;
    }
    // Nothing to drain here: START is recorded when update makes the entry current.
    t.queue.push_back(std::move(e));
    return raw;
}

TrackEntry* SkeletonAnimation::getCurrent(int track) const
{
    auto it = m_tracks.find(track);
    return it == m_tracks.end() ? nullptr : it->second.current.get();
}

void SkeletonAnimation::clearTracks()
{
    for (auto& [index, t] : m_tracks) {
        t.queue.clear();
        endCurrent(t);
    }
    // Emptied before the listeners run, so a track started from an END listener is not wiped by
    // this call.
    m_tracks.clear();
    drain();
}

void SkeletonAnimation::clearTrack(int track)
{
    auto it = m_tracks.find(track);
    if (it == m_tracks.end()) {
        return;
    }
    it->second.queue.clear();
    endCurrent(it->second);
    // Must precede drain: a listener may clear tracks itself, which would leave this iterator
    // invalid.
    m_tracks.erase(it);
    drain();
}

void SkeletonAnimation::setMix(const std::string& from, const std::string& to, float seconds)
{
    if (!m_data->findAnimation(from) || !m_data->findAnimation(to)) {
        platform::log("skeleton \"%s\": mix between unknown animations \"%s\" and \"%s\"",
                      m_data->getSource().c_str(), from.c_str(), to.c_str());
        return;
    }
    // The pair is ordered: a mix from A to B says nothing about B to A, which stays 0 until set.
    m_mixes[{from, to}] = std::max(0.0f, seconds);
}

float SkeletonAnimation::getMix(const std::string& from, const std::string& to) const
{
    auto it = m_mixes.find({from, to});
    return it == m_mixes.end() ? 0.0f : it->second;
}

void SkeletonAnimation::advance(TrackEntry* e, double seconds)
{
    double before = e->m_time;
    e->m_time += seconds;
    double duration = e->getAnimationDuration();
    if (e->m_loop) {
        if (duration <= 0) {
            // A loop of nothing ends every frame.
            if (seconds > 0) {
                ++e->m_completes;
                queueEvent(EventType::COMPLETE, e);
            }
            return;
        }
        // Counts the loop ends crossed in this step: with a duration of 0.5, going from 0.4 to 1.6
        // moves the count from 0 to 3 and reports three completions. The tolerance here is a
        // fraction of a loop, not seconds.
        auto loops = [&](double t) { return static_cast<long long>(std::floor(t / duration + TIME_EPSILON)); };
        for (long long n = loops(before); n < loops(e->m_time); ++n) {
            ++e->m_completes;
            queueEvent(EventType::COMPLETE, e);
        }
    } else if (e->m_completes == 0 && e->m_time + TIME_EPSILON >= duration) {
        // The count also serves as the flag that keeps this to one report. Time goes on growing
        // past the end, which queued entries with a later start rely on.
        e->m_completes = 1;
        queueEvent(EventType::COMPLETE, e);
    }
}

void SkeletonAnimation::update(float dt)
{
    // A listener may release the last outside reference to this node; this one keeps it alive
    // until drain has returned.
    RefPtr<SkeletonAnimation> keep(this);
    double delta = static_cast<double>(dt) * m_timeScale;
    // No listener runs inside this loop, so none can insert or erase tracks while the map is being
    // walked.
    for (auto& [index, t] : m_tracks) {
        TrackEntry* cur = t.current.get();
        if (!cur) {
            continue;
        }
        double d = delta * cur->m_timeScale;
        if (cur->m_delay > 0) {
            // Waiting to start (added to an empty track with a delay).
            cur->m_delay -= d;
            if (cur->m_delay > TIME_EPSILON) {
                continue;
            }
            // The step is split between waiting and playing: with 0.1 left and a step of 0.25, the
            // delay ends at -0.15 and 0.15 seconds are played.
            d = -cur->m_delay;
            cur->m_delay = 0;
        }
        advance(cur, d);
        // Hand over to queued entries whose start time the current one passed.
        while (!t.queue.empty() && t.current->m_time + TIME_EPSILON >= t.queue.front()->m_delay) {
            // Measured in the old entry's time. Reaching 2.1 with a start at 2.0 leaves 0.1; if
            // the old entry ran at scale 2 and the new one at 1, the new one advances by 0.05.
            double over = std::max(0.0, t.current->m_time - t.queue.front()->m_delay);
            std::unique_ptr<TrackEntry> next = std::move(t.queue.front());
            t.queue.erase(t.queue.begin());
            // The value meant a time on the previous entry. For a current entry it means a wait,
            // so leaving it would hold the animation back in the next update.
            next->m_delay = 0;
            // cur still points to the entry ended here. It now lives in m_ended, so its time scale
            // can be read below.
            endCurrent(t);
            TrackEntry* raw = next.get();
            t.current = std::move(next);
            queueEvent(EventType::START, raw);
            // The part of the step after the hand-over, in the new entry's own time scale.
            double scaledOver = cur->m_timeScale > 0 ? over / cur->m_timeScale * raw->m_timeScale : 0;
            cur = raw;
            // Advanced before the loop condition is tested again, so one long step can pass
            // through several short queued entries.
            advance(raw, scaledOver);
        }
    }
    drain();
}

void SkeletonAnimation::drain()
{
    if (m_draining) {
        return; // the outer drain reports what this call queued
    }
    m_draining = true;
    // Indexed: listeners may queue further events (setAnimation from a listener).
    for (size_t i = 0; i < m_events.size(); ++i) {
        // Copied, because a listener that changes tracks can grow m_events and move its elements.
        Event ev = m_events[i];
        // Copied as well, so a listener that replaces itself does not destroy the function being
        // run.
        Listener l = ev.type == EventType::START ? m_startListener
                     : ev.type == EventType::COMPLETE ? m_completeListener
                                                      : m_endListener;
        if (l) {
            l(ev.entry);
        }
    }
    m_events.clear();
    // Freed only after the whole list, since START, COMPLETE and END events in it may name the
    // same entry. Entries ended by listeners are covered too: their events join this list before
    // the loop stops.
    m_ended.clear();
    m_draining = false;
}

} // namespace engine
