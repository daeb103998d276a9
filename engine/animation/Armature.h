#pragma once
// Armature animations: editor-exported effects played by name or index.
//
// The stand-in keeps no bones: an armature shows one picture (the export's
// texture, or a placeholder of the armature's size) and runs its movements on
// the engine clock, so timing, callbacks and looping behave as the game
// expects. The file format is described in docs/animation-formats.md.
//
// Timing: the armature advances in its per-frame update (so it stops while it
// is out of the running scene). A movement of N frames at F fps lasts N / F
// seconds; played once at the display rate F, its COMPLETE arrives in the N-th
// frame update after play(). START arrives in the first update after play().
#include "engine/scene/Node.h"
#include "engine/assets/Texture2D.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct MovementData {
    std::string name;
    int frames = 60;   // length in frames at the armature's fps
    bool loop = true;  // what loop = -1 means
    struct Event {
        int frame = 0;
        std::string name;
    };
    std::vector<Event> events; // sorted by frame
};

struct ArmatureData {
    std::string name;
    std::string sourceFile;     // the .ExportJson it came from
    std::string picturePath;    // the picture shown (may be a placeholder's name)
    float fps = 60;
    Size size{100, 100};
    std::vector<MovementData> movements;
    RefPtr<Texture2D> texture;  // never null once registered
    bool placeholder = false;   // the file was missing or unreadable

    const MovementData* findMovement(const std::string& movementName) const;
};

// Registry of armature data, by armature name.
class ArmatureDataManager {
public:
    static ArmatureDataManager* getInstance();
    static void destroyInstance(); // drops every registration

    // Reads "<base>.ExportJson" and registers it under the name it declares
    // (or the file's stem). A missing or malformed file is logged and
    // registered under the stem as a placeholder with one 1 s movement, so the
    // game still shows and times something. The picture is the file's
    // "picture", else "<stem>0.png" beside it; when it cannot be loaded a
    // placeholder picture of the armature's size is used.
    void addArmatureFileInfo(const std::string& configFilePath);
    // The editor's three-file form: the picture and its frame list (both may be absent).
    void addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath, const std::string& configFilePath);
    // Loads like addArmatureFileInfo and calls back at the start of the next
    // frame with the progress (always 1: one file).
    void addArmatureFileInfoAsync(const std::string& configFilePath, std::function<void(float progress)> callback);

    std::shared_ptr<const ArmatureData> getArmatureData(const std::string& name) const;
    // Forgets the data registered from this file (armatures alive keep theirs).
    void removeArmatureFileInfo(const std::string& configFilePath);
    size_t size() const { return m_data.size(); }

private:
    void load(const std::string& configFilePath, const std::string& imagePath);
    std::map<std::string, std::shared_ptr<const ArmatureData>> m_data;
};

enum class MovementEventType { START, COMPLETE, LOOP_COMPLETE };

class Armature;

class ArmatureAnimation {
public:
    using MovementCallback = std::function<void(Armature*, MovementEventType, const std::string& movementID)>;
    using FrameCallback = std::function<void(Armature*, const std::string& eventName, int frameIndex)>;

    // durationTo: blend frames from the previous pose; accepted, not simulated
    // (the movement's timing does not change). loop: < 0 as the file says,
    // 0 once, > 0 loop. An unknown name or index is logged and nothing changes.
    void play(const std::string& movementName, int durationTo = -1, int loop = -1);
    void playWithIndex(int index, int durationTo = -1, int loop = -1);
    void stop();
    void pause();
    void resume();
    void setSpeedScale(float scale) { m_speed = scale < 0 ? 0 : scale; }
    float getSpeedScale() const { return m_speed; }

    void setMovementEventCallFunc(MovementCallback callback) { m_movementCallback = std::move(callback); }
    void setFrameEventCallFunc(FrameCallback callback) { m_frameCallback = std::move(callback); }

    // The movement last played ("" before any).
    const std::string& getCurrentMovementID() const { return m_movementID; }
    int getMovementCount() const;
    std::vector<std::string> getMovementNames() const;
    bool isPlaying() const { return m_movement && !m_complete && !m_paused; }
    bool isComplete() const { return m_complete; }
    bool isPaused() const { return m_paused; }
    bool isLooping() const { return m_loop; }
    // The frame shown, 0 .. frames - 1.
    int getCurrentFrameIndex() const;
    // Seconds into the current loop of the movement.
    double getCurrentTime() const { return m_time; }

    // Advances by dt seconds (the armature's update calls this).
    void update(float dt);

    explicit ArmatureAnimation(Armature* owner) : m_owner(owner) {}

private:
    void start(const MovementData* movement, int loop);

    Armature* m_owner;
    const MovementData* m_movement = nullptr;
    std::string m_movementID;
    bool m_loop = false;
    bool m_complete = false;
    bool m_paused = false;
    bool m_startPending = false;
    bool m_fresh = false;   // no frame of this loop has been reached yet
    double m_time = 0;
    float m_speed = 1;
    MovementCallback m_movementCallback;
    FrameCallback m_frameCallback;
};

class Armature : public Node {
public:
    // Null (logged) when no data is registered under the name.
    static Armature* create(const std::string& name);
    bool init(const std::string& name);
    ~Armature() override;
    const char* getKind() const override { return "Armature"; }

    ArmatureAnimation* getAnimation() const { return m_animation.get(); }
    const std::string& getArmatureName() const { return m_data->name; }
    const ArmatureData& getArmatureData() const { return *m_data; }
    // What the window draws (at the armature's displayed opacity and colour).
    Texture2D* getTexture() const { return m_data->texture.get(); }

    void onEnter() override;
    void update(float dt) override;

private:
    std::shared_ptr<const ArmatureData> m_data;
    std::unique_ptr<ArmatureAnimation> m_animation;
};

} // namespace engine
