/*
 * Loads armature exports into a registry by name and plays their movements on a clock. Loading
 * parses the JSON, falls back to defaults or a one-movement placeholder, attaches a picture and
 * stores the result as shared data. An armature takes its share of that data at init, so later
 * replacement or removal in the registry does not affect it. Playing only sets state; the
 * per-frame update then advances the time, collects the events that were reached and reports them
 * through the callbacks. An export must therefore be registered before an armature of that name is
 * created.
 */
#include "engine/animation/Armature.h"

#include "engine/animation/AnimationAssets.h"
#include "engine/assets/TextureCache.h"
#include "platform/FrameQueue.h"
#include "platform/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Times are compared with this tolerance so that N frames of 1/F s reach
// exactly N / F seconds.
constexpr double TIME_EPSILON = 1e-6;

// The one owner of the registry, shared by getInstance() and destroyInstance(): after a reset the
// pointer is null and the next getInstance() builds an empty registry.
std::unique_ptr<ArmatureDataManager>& managerInstance()
{
    static std::unique_ptr<ArmatureDataManager> instance;
    return instance;
}

// A stable tint per name so placeholders of different armatures tell apart.
Color4B placeholderColor(const std::string& name)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h = (h ^ c) * 16777619u;
    }
    return {static_cast<uint8_t>(96 + (h & 0x7f)), static_cast<uint8_t>(96 + ((h >> 8) & 0x7f)),
            static_cast<uint8_t>(96 + ((h >> 16) & 0x7f)), 200};
}

// Reads the name, size and picture path, so all three must be final before the call. The
// placeholder takes over the size, which keeps the armature's extent the same whether or not the
// picture loads.
void attachPicture(ArmatureData& data)
{
    if (!data.picturePath.empty()) {
        if (Texture2D* t = TextureCache::getInstance().addImage(data.picturePath)) {
            data.texture = t;
            return;
        }
    }
    PictureHint hint;
    hint.color = placeholderColor(data.name);
    hint.shape = "round";
    hint.mark = data.name.substr(0, 3);
    data.texture = Texture2D::createPlaceholder(data.picturePath.empty() ? data.name : data.picturePath, data.size, hint);
}

// Parses our export format (docs/animation-formats.md). False when the text is
// not a JSON object; fields of the wrong kind are logged and defaulted.
bool parseExport(const std::string& text, const std::string& file, ArmatureData& data)
{
    // With exceptions switched off here, malformed text yields a discarded value, which the next
    // line tests.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        platform::log("armature: \"%s\" is not a JSON object", file.c_str());
        return false;
    }
    if (auto it = j.find("name"); it != j.end() && it->is_string() && !it->get<std::string>().empty()) {
        data.name = it->get<std::string>();
    }
    if (auto it = j.find("fps"); it != j.end()) {
        // Zero and negative rates are refused because durations and event times are computed by
        // dividing by fps.
        if (it->is_number() && it->get<double>() > 0) {
            data.fps = it->get<float>();
        } else {
            platform::log("armature: \"%s\": fps must be a positive number, using 60", file.c_str());
        }
    }
    if (auto it = j.find("size"); it != j.end()) {
        if (it->is_array() && it->size() == 2 && (*it)[0].is_number() && (*it)[1].is_number() &&
            (*it)[0].get<float>() >= 0 && (*it)[1].get<float>() >= 0) {
            data.size = {(*it)[0].get<float>(), (*it)[1].get<float>()};
        } else {
            platform::log("armature: \"%s\": size must be [width, height], using 100 x 100", file.c_str());
        }
    }
    if (auto it = j.find("picture"); it != j.end() && it->is_string() && !it->get<std::string>().empty()) {
        data.picturePath = AnimationAssets::siblingPath(file, it->get<std::string>());
    }
    auto anims = j.find("animations");
    if (anims == j.end() || !anims->is_array()) {
        platform::log("armature: \"%s\" has no animations list", file.c_str());
        return true;
    }
    for (const auto& a : *anims) {
        if (!a.is_object()) {
            platform::log("armature: \"%s\": skipping an animation that is not an object", file.c_str());
            continue;
        }
        MovementData m;
        if (auto it = a.find("name"); it != a.end() && it->is_string()) {
            m.name = it->get<std::string>();
        }
        if (m.name.empty()) {
            // Numbered by the movements kept so far, so the name matches the index for
            // playWithIndex(): an unnamed entry after two kept ones becomes "animation2", even if
            // a non-object entry was skipped between them.
            m.name = "animation" + std::to_string(data.movements.size());
        }
        auto frames = a.find("frames");
        // The value is compared as long long before it is narrowed to int; at least one frame is
        // required so that the duration is above zero.
        if (frames != a.end() && frames->is_number_integer() && frames->get<long long>() > 0 &&
            frames->get<long long>() < 1000000) {
            m.frames = frames->get<int>();
        } else {
            // One second's worth of frames: 24 at 24 fps. A rate of 0.4 would round to 0, so the
            // result is raised to 1.
            m.frames = std::max(1, static_cast<int>(std::lround(data.fps)));
            platform::log("armature: \"%s\": animation \"%s\" gives no frame count, playing it for 1 s", file.c_str(),
                          m.name.c_str());
        }
        if (auto it = a.find("loop"); it != a.end() && it->is_boolean()) {
            m.loop = it->get<bool>();
        }
        if (auto ev = a.find("events"); ev != a.end() && ev->is_array()) {
            for (const auto& e : *ev) {
                if (!e.is_object() || !e.contains("frame") || !e["frame"].is_number_integer() || !e.contains("name") ||
                    !e["name"].is_string()) {
                    platform::log("armature: \"%s\": skipping a malformed event of \"%s\"", file.c_str(),
                                  m.name.c_str());
                    continue;
                }
                int f = e["frame"].get<int>();
                // Frames count from 0, so a movement of 60 frames accepts events on 0 to 59.
                if (f < 0 || f >= m.frames) {
                    platform::log("armature: \"%s\": event \"%s\" at frame %d lies outside \"%s\"", file.c_str(),
                                  e["name"].get<std::string>().c_str(), f, m.name.c_str());
                    continue;
                }
                m.events.push_back({f, e["name"].get<std::string>()});
            }
            // Stable, so events on the same frame keep their order in the file, which is also the
            // order update() reports them in.
            std::stable_sort(m.events.begin(), m.events.end(),
                             [](const MovementData::Event& x, const MovementData::Event& y) { return x.frame < y.frame; });
        }
        data.movements.push_back(std::move(m));
    }
    return true;
}

} // namespace

// The first match wins, so a later movement with the same name can be reached only by index. The
// pointer leads into the movements vector and is valid only while this data lives and the vector
// is unchanged.
const MovementData* ArmatureData::findMovement(const std::string& movementName) const
{
    for (const MovementData& m : movements) {
        if (m.name == movementName) {
            return &m;
        }
    }
    return nullptr;
}

// --- ArmatureDataManager

ArmatureDataManager* ArmatureDataManager::getInstance()
{
    auto& p = managerInstance();
    if (!p) {
        p = std::make_unique<ArmatureDataManager>();
    }
    return p.get();
}

// Armatures alive hold their own share of their data and keep running.
void ArmatureDataManager::destroyInstance() { managerInstance().reset(); }

void ArmatureDataManager::addArmatureFileInfo(const std::string& configFilePath) { load(configFilePath, ""); }

void ArmatureDataManager::addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                                              const std::string& configFilePath)
{
    // The frame list only cuts the picture into bone parts, which the stand-in does not draw.
    (void)plistPath;
    load(configFilePath, imagePath);
}

void ArmatureDataManager::addArmatureFileInfoAsync(const std::string& configFilePath,
                                                   std::function<void(float)> callback)
{
    // The loading itself happens here, before the call returns; only the callback is put off to
    // the frame queue.
    load(configFilePath, "");
    if (callback) {
        platform::FrameQueue::shared().post([cb = std::move(callback)] { cb(1.0f); });
    }
}

// Name and source file are set before parsing, so the stem remains the key when the file declares
// no name or cannot be used.
void ArmatureDataManager::load(const std::string& configFilePath, const std::string& imagePath)
{
    auto data = std::make_shared<ArmatureData>();
    data->name = AnimationAssets::stem(configFilePath);
    data->sourceFile = configFilePath;
    std::optional<std::string> text = AnimationAssets::read(configFilePath);
    if (!text || !parseExport(*text, configFilePath, *data)) {
        platform::log("armature: \"%s\" unusable, registering a placeholder \"%s\"", configFilePath.c_str(),
                      data->name.c_str());
        data->placeholder = true;
        data->movements.clear();
        MovementData m;
        m.name = "default";
        // Parsing fails only before it reads fps, so this is the default rate of 60: 60 frames,
        // lasting 1 s.
        m.frames = static_cast<int>(std::lround(data->fps));
        m.loop = false;
        data->movements.push_back(m);
    }
    // A picture named inside the export wins over imagePath, and the "0.png" name beside the file
    // is the last resort.
    if (data->picturePath.empty()) {
        data->picturePath = !imagePath.empty() ? imagePath
                                               : AnimationAssets::siblingPath(configFilePath,
                                                                               AnimationAssets::stem(configFilePath) + "0.png");
    }
    attachPicture(*data);
    if (m_data.count(data->name)) {
        platform::log("armature: \"%s\" replaces the data registered as \"%s\"", configFilePath.c_str(), data->name.c_str());
    }
    // Only the registry's pointer changes: armatures created earlier stay on the old data, new
    // ones get this.
    m_data[data->name] = std::move(data);
}

std::shared_ptr<const ArmatureData> ArmatureDataManager::getArmatureData(const std::string& name) const
{
    auto it = m_data.find(name);
    return it == m_data.end() ? nullptr : it->second;
}

void ArmatureDataManager::removeArmatureFileInfo(const std::string& configFilePath)
{
    // Compares the path exactly as it was given at loading, not the armature name. A name since
    // taken over by another file therefore stays registered.
    std::erase_if(m_data, [&](const auto& kv) { return kv.second->sourceFile == configFilePath; });
}

// --- ArmatureAnimation

void ArmatureAnimation::play(const std::string& movementName, int durationTo, int loop)
{
    (void)durationTo;
    const ArmatureData& data = m_owner->getArmatureData();
    const MovementData* m = data.findMovement(movementName);
    if (!m) {
        platform::log("armature \"%s\": no movement \"%s\"", data.name.c_str(), movementName.c_str());
        return;
    }
    start(m, loop);
}

void ArmatureAnimation::playWithIndex(int index, int durationTo, int loop)
{
    (void)durationTo;
    const ArmatureData& data = m_owner->getArmatureData();
    if (index < 0 || index >= static_cast<int>(data.movements.size())) {
        platform::log("armature \"%s\": no movement at index %d (it has %zu)", data.name.c_str(), index,
                      data.movements.size());
        return;
    }
    start(&data.movements[static_cast<size_t>(index)], loop);
}

// Restarts from time 0 even if the same movement is already running, and also lifts a pause.
// Nothing is reported from here: the flags make the next update() send START and the events on
// frame 0. The movement pointer stays valid because the owner holds the data it points into.
void ArmatureAnimation::start(const MovementData* movement, int loop)
{
    m_movement = movement;
    m_movementID = movement->name;
    m_loop = loop < 0 ? movement->loop : loop > 0;
    m_complete = false;
    m_paused = false;
    m_startPending = true;
    m_fresh = true;
    m_time = 0;
}

// Ends without a COMPLETE event and drops a START not yet sent. The movement ID is kept, so
// getCurrentMovementID() still names the last one played.
void ArmatureAnimation::stop()
{
    m_movement = nullptr;
    m_complete = false;
    m_startPending = false;
    m_time = 0;
}

void ArmatureAnimation::pause() { m_paused = true; }

void ArmatureAnimation::resume() { m_paused = false; }

int ArmatureAnimation::getMovementCount() const { return static_cast<int>(m_owner->getArmatureData().movements.size()); }

std::vector<std::string> ArmatureAnimation::getMovementNames() const
{
    std::vector<std::string> names;
    for (const MovementData& m : m_owner->getArmatureData().movements) {
        names.push_back(m.name);
    }
    return names;
}

int ArmatureAnimation::getCurrentFrameIndex() const
{
    if (!m_movement) {
        return 0;
    }
    // The tolerance keeps a sum of frame times that falls just short of a boundary from showing
    // the frame before it.
    int f = static_cast<int>(std::floor(m_time * m_owner->getArmatureData().fps + TIME_EPSILON));
    // A finished movement rests at its full duration, which for 60 frames computes as frame 60;
    // the clamp makes that 59, the last one.
    return std::clamp(f, 0, m_movement->frames - 1);
}

// Moves the clock, then walks the time covered loop by loop, so a long step skips no event and no
// loop end. With a speed of 0, the first update still sends START and the frame-0 events, and then
// time stands still.
void ArmatureAnimation::update(float dt)
{
    if (!m_movement || m_complete || m_paused) {
        return;
    }
    // Callbacks may play another movement or remove the armature: gather what
    // happened in this step first, then report it.
    struct Pending {
        bool movement;
        MovementEventType type;
        std::string name;
        int frame;
    };
    std::vector<Pending> pending;
    if (m_startPending) {
        m_startPending = false;
        pending.push_back({true, MovementEventType::START, m_movementID, 0});
    }
    const double fps = m_owner->getArmatureData().fps;
    const double duration = m_movement->frames / fps;
    double from = m_fresh ? -1.0 : m_time; // events on frame 0 belong to the first step
    m_fresh = false;
    m_time += static_cast<double>(dt) * m_speed;
    for (;;) {
        // Each pass covers one loop at most; time beyond the end is left for the next pass.
        double to = std::min(m_time, duration);
        for (const MovementData::Event& e : m_movement->events) {
            double at = e.frame / fps;
            // The window excludes its start and includes its end, with the same tolerance on both,
            // so neighbouring steps neither miss an event nor repeat it. At 60 fps an event on
            // frame 30 lies at 0.5 s: a step from 0.49 to 0.51 reports it, and the next one,
            // starting at 0.51, does not.
            if (at > from + TIME_EPSILON && at <= to + TIME_EPSILON) {
                // The type is only a filler here; the reporting loop below reads it for movement
                // entries alone.
                pending.push_back({false, MovementEventType::START, e.name, e.frame});
            }
        }
        if (m_time + TIME_EPSILON < duration) {
            break;
        }
        if (!m_loop) {
            m_time = duration;
            m_complete = true;
            pending.push_back({true, MovementEventType::COMPLETE, m_movementID, 0});
            break;
        }
        // Example with a duration of 1 s, looping, and a step from 0.9 to 2.2: the first pass
        // reports events after 0.9 and a loop end, the second a whole loop and its end, the third
        // the events up to 0.2, where the time stays.
        pending.push_back({true, MovementEventType::LOOP_COMPLETE, m_movementID, 0});
        // The tolerance can end a loop slightly early, which would leave a tiny negative time
        // without the max.
        m_time = std::max(0.0, m_time - duration);
        from = -1.0; // the new loop's frame-0 events are reached in this step
    }
    // A callback may drop the last other reference to the armature, which owns this animation; the
    // reference held here keeps both alive until the loop is done.
    RefPtr<Armature> keep(m_owner);
    // Everything gathered is still reported if a callback starts another movement, which is why
    // each entry carries its own copy of the name: start() overwrites m_movementID.
    for (const Pending& p : pending) {
        // Copies: a callback may replace itself.
        if (p.movement) {
            if (MovementCallback cb = m_movementCallback) {
                cb(m_owner, p.type, p.name);
            }
        } else if (FrameCallback cb = m_frameCallback) {
            cb(m_owner, p.name, p.frame);
        }
    }
}

// --- Armature

Armature* Armature::create(const std::string& name) { return createWithInit<Armature>(name); }

bool Armature::init(const std::string& name)
{
    // Taken once and held for the armature's life, so the movement pointers of its animation stay
    // valid whatever happens to the registry.
    m_data = ArmatureDataManager::getInstance()->getArmatureData(name);
    if (!m_data) {
        platform::log("armature: \"%s\" is not registered", name.c_str());
        return false;
    }
    if (!Node::init()) {
        return false;
    }
    m_animation = std::make_unique<ArmatureAnimation>(this);
    setContentSize(m_data->size);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

Armature::~Armature() = default;

void Armature::onEnter()
{
    Node::onEnter();
    // Re-armed on every entry: leaving with cleanup drops the update.
    scheduleUpdate();
}

void Armature::update(float dt)
{
    if (m_animation) {
        m_animation->update(dt);
    }
}

} // namespace engine
