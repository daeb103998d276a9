#pragma once
// Skeleton animations read from skeleton JSON files and text atlases.
//
// The stand-in keeps what timing and drawing need: the animation names and
// durations, the skeleton's size and the atlas page picture. Tracks, queues,
// looping and listeners follow the usual skeleton runtime rules (see
// docs/animation-formats.md); poses are not computed.
#include "engine/scene/Node.h"
#include "engine/assets/Texture2D.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AtlasRegion {
    std::string name;
    size_t page = 0;
    Rect rect;
};

struct AtlasPage {
    std::string name;     // as written in the atlas
    std::string path;     // resolved against the atlas's folder
    Size size;
};

// Parsed once, shared by every node made from it: it stays valid for as long
// as anyone holds the pointer, independent of the files or the reader.
class SkeletonData {
public:
    // Null (logged) when the JSON is missing or malformed. A missing or
    // malformed atlas is logged and leaves the data without a picture.
    static std::shared_ptr<SkeletonData> readJsonFile(const std::string& jsonPath, const std::string& atlasPath,
                                                      float scale = 1);
    // The same from text already in memory (what names the sources in log lines).
    static std::shared_ptr<SkeletonData> readJson(const std::string& jsonText, const std::string& atlasText,
                                                  const std::string& jsonPath, const std::string& atlasPath,
                                                  float scale = 1);

    struct Animation {
        std::string name;
        float duration = 0; // the latest key time over all its timelines
    };

    const std::string& getSource() const { return m_source; }
    const Animation* findAnimation(const std::string& name) const;
    const std::vector<Animation>& getAnimations() const { return m_animations; }
    // The setup pose's bounds, times the scale.
    Size getSize() const { return m_size; }
    float getScale() const { return m_scale; }
    const std::vector<AtlasPage>& getAtlasPages() const { return m_pages; }
    const std::vector<AtlasRegion>& getAtlasRegions() const { return m_regions; }
    // The first atlas page's picture, or a placeholder; never null.
    Texture2D* getTexture() const { return m_texture.get(); }

private:
    std::string m_source;
    std::vector<Animation> m_animations; // in file order
    Size m_size;
    float m_scale = 1;
    std::vector<AtlasPage> m_pages;
    std::vector<AtlasRegion> m_regions;
    RefPtr<Texture2D> m_texture;
};

// One animation on a track. Owned by its node: valid while it is current or
// queued, and until its end listener has returned.
class TrackEntry {
public:
    const std::string& getAnimationName() const { return m_animation->name; }
    float getAnimationDuration() const { return m_animation->duration; }
    int getTrackIndex() const { return m_track; }
    bool getLoop() const { return m_loop; }
    void setLoop(bool loop) { m_loop = loop; }
    // Seconds played since it became current (keeps growing while it loops or holds).
    double getTrackTime() const { return m_time; }
    // Queued: seconds into the previous entry at which this one starts.
    // Current: seconds still waited before it plays.
    double getDelay() const { return m_delay; }
    float getTimeScale() const { return m_timeScale; }
    void setTimeScale(float s) { m_timeScale = s < 0 ? 0 : s; }
    float getMixDuration() const { return m_mix; }
    // How many times its end was reached.
    int getCompleteCount() const { return m_completes; }

private:
    friend class SkeletonAnimation;
    const SkeletonData::Animation* m_animation = nullptr;
    int m_track = 0;
    bool m_loop = false;
    double m_time = 0;
    double m_delay = 0;
    float m_timeScale = 1;
    float m_mix = 0;
    int m_completes = 0;
};

class SkeletonAnimation : public Node {
public:
    using Listener = std::function<void(TrackEntry*)>;

    // Null (logged) without data.
    static SkeletonAnimation* createWithData(std::shared_ptr<SkeletonData> data);
    static SkeletonAnimation* createWithJsonFile(const std::string& jsonPath, const std::string& atlasPath,
                                                 float scale = 1);
    bool init(std::shared_ptr<SkeletonData> data);
    ~SkeletonAnimation() override;
    const char* getKind() const override { return "SkeletonAnimation"; }

    // Replaces what the track plays (its queue is dropped). Null (logged) for an unknown name.
    TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    // Queued after the track's last entry. delay > 0: starts that many seconds
    // after the previous entry started; delay <= 0: when the previous one ends
    // (its current loop, for a looping one), less the mix duration, plus delay.
    // On an empty track it becomes current at once, waiting delay seconds.
    TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay = 0);
    TrackEntry* getCurrent(int track = 0) const;
    void clearTracks();
    void clearTrack(int track = 0);

    // The mix between two animations, used when one is queued after the other.
    void setMix(const std::string& from, const std::string& to, float seconds);
    float getMix(const std::string& from, const std::string& to) const;
    void setTimeScale(float scale) { m_timeScale = scale < 0 ? 0 : scale; }
    float getTimeScale() const { return m_timeScale; }

    // Start: an entry becomes current. Complete: an entry reached its end (each
    // loop of a looping one; once for the others, which then hold their last
    // pose). End: an entry stops being current (replaced, queued over, cleared).
    void setStartListener(Listener l) { m_startListener = std::move(l); }
    void setCompleteListener(Listener l) { m_completeListener = std::move(l); }
    void setEndListener(Listener l) { m_endListener = std::move(l); }

    const std::shared_ptr<SkeletonData>& getSkeletonData() const { return m_data; }
    // What the window draws (at the node's displayed opacity and colour).
    Texture2D* getTexture() const { return m_data->getTexture(); }

    void onEnter() override;
    void update(float dt) override;

private:
    struct Track {
        std::unique_ptr<TrackEntry> current;
        std::vector<std::unique_ptr<TrackEntry>> queue;
    };
    enum class EventType { START, COMPLETE, END };
    struct Event {
        EventType type;
        TrackEntry* entry;
    };

    std::unique_ptr<TrackEntry> makeEntry(int track, const std::string& name, bool loop);
    void advance(TrackEntry* e, double seconds);
    void endCurrent(Track& t);
    void queueEvent(EventType type, TrackEntry* e) { m_events.push_back({type, e}); }
    void drain();

    std::shared_ptr<SkeletonData> m_data;
    std::map<int, Track> m_tracks;
    std::map<std::pair<std::string, std::string>, float> m_mixes;
    float m_timeScale = 1;
    Listener m_startListener;
    Listener m_completeListener;
    Listener m_endListener;
    std::vector<Event> m_events;
    std::vector<std::unique_ptr<TrackEntry>> m_ended; // freed once their end was reported
    bool m_draining = false;
};

} // namespace engine
