#pragma once
// The first screen of a run: the logo drops in, then the shared atlases load
// one per 0.1 s tick and the armatures one per tick behind a progress bar
// (40 items, 2.5 % each). Then sound, the particle pool and the skeleton cache
// are set up, and the run goes either straight into level 1 (the very first
// start) or to the title screen; the host may ask for a level or a screen of
// its own instead.
#include "engine/scene/Scene.h"

#include <optional>
#include <string>

namespace engine {
class ProgressTimer;
class Texture2D;
} // namespace engine

// Built when the library is loaded, in loading order.
extern const std::string imageNames[11];
extern const std::string plistNames[11];
extern const std::string aniNames[29]; // "ani/NAME/NAME"

class LoadingScene : public engine::Layer {
public:
    static constexpr int kImageCount = 11;
    static constexpr int kArmatureCount = 29;
    static constexpr int kItemCount = kImageCount + kArmatureCount;

    static engine::Scene* createScene();
    PRALINOR_CREATE(LoadingScene)
    bool init() override;

    engine::ProgressTimer* progressBar = nullptr;
    int imagesRequested = 0;
    int imagesLoaded = 0;
    int armaturesLoaded = 0;

    void loadImage(float dt);
    // One atlas texture has arrived (null when it could not be loaded: the
    // atlas then gets its placeholder frames, and loading goes on).
    void loadingCallBack(engine::Texture2D* texture);
    void loadAnimature(float dt);
    void loadComplete();
    // Reads every skeleton the game uses into the SpinAnimation cache.
    static void addSkeletons();
    // Into level `level` behind the transition cover, from whatever scene
    // runs, the first-start flag left as it is. A level past the last one
    // (every level done) is refused with a log line: the map instead.
    static void enterLevel(int level);
    // Onto the map behind the transition cover, from whatever scene runs.
    static void enterMap();
    // The screen the host asked for (--open), entered once loading is done:
    // false, with a log line, when the run starts as usual instead.
    static bool openFromHost(const std::string& screen, std::optional<int> number);
    // The host's request for a level: entered at once when loading is done,
    // else as soon as it is.
    static void startFromHost(int level);

    // Atlas textures that arrived as null so far.
    int imagesFailed() const { return m_imagesFailed; }

private:
    void setProgress(int items);
    // Loading has completed in this run (the level a host asks for can start).
    static bool s_loaded;
    int m_imagesFailed = 0;
};
