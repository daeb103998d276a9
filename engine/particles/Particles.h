#pragma once
// Particle systems from particle-designer plists, simulated exactly and
// deterministically on the engine clock (each system has its own random
// sequence, so effects never disturb the game's random draws).
//
// One update of dt, in this order:
//   1. living particles age by dt; those whose life is used up are removed,
//      the others move (gravity or radius mode) and change colour and size;
//   2. while active: elapsed += dt; the emission counter gains dt, and one
//      particle is emitted per full 1 / emissionRate in it (up to
//      maxParticles alive), at the node's current position; then, when
//      elapsed has reached the duration (not -1), emission stops;
//   3. when emission has stopped, no particle is alive and auto-remove is on,
//      the system removes itself from its parent.
// So a particle of life L emitted in frame k is drawn in frames k .. k + n - 1
// and gone in frame k + n, with n = L / dt.
//
// Where particles live:
//   FREE     - in the world: moving the emitter or its parents leaves them where they are;
//   RELATIVE - in the emitter's parent: they follow the parent, not the emitter's own moves;
//   GROUPED  - in the emitter: they move with it.
#include "engine/scene/Node.h"
#include "engine/assets/Texture2D.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {

struct ParticleConfig {
    enum class Mode { GRAVITY = 0, RADIUS = 1 };

    float duration = -1;          // seconds, -1 = for ever
    int maxParticles = 50;
    float emissionRate = -1;      // per second; < 0: maxParticles / lifespan
    float lifespan = 1, lifespanVariance = 0;
    float angle = 90, angleVariance = 0;   // degrees, counter-clockwise from +x
    Mode mode = Mode::GRAVITY;
    // gravity mode
    Vec2 gravity;
    float speed = 0, speedVariance = 0;
    float radialAccel = 0, radialAccelVariance = 0;
    float tangentialAccel = 0, tangentialAccelVariance = 0;
    // radius mode
    float startRadius = 0, startRadiusVariance = 0;
    float endRadius = -1, endRadiusVariance = 0; // -1: same as the start
    float rotatePerSecond = 0, rotatePerSecondVariance = 0;

    Vec2 sourcePosition;          // the node's initial position
    Vec2 sourcePositionVariance;  // emission point spread, +/- in node space
    Color4F startColor{1, 1, 1, 1}, startColorVariance{0, 0, 0, 0};
    Color4F finishColor{1, 1, 1, 0}, finishColorVariance{0, 0, 0, 0};
    float startSize = 10, startSizeVariance = 0;
    float finishSize = -1, finishSizeVariance = 0; // -1: same as the start
    float startSpin = 0, startSpinVariance = 0, endSpin = 0, endSpinVariance = 0;
    bool additive = false;        // blend destination ONE

    std::string textureFileName;           // resolved against the plist's folder
    std::vector<uint8_t> textureImageData; // the embedded picture after base64 + gunzip (usually PNG)
    int positionType = 0;                  // 0 FREE, 1 RELATIVE, 2 GROUPED
};

class ParticleSystemQuad : public Node {
public:
    enum class PositionType { FREE = 0, RELATIVE = 1, GROUPED = 2 };
    static constexpr float DURATION_INFINITY = -1;

    // A missing or malformed plist is logged (once per name) and gives a short
    // default burst (0.2 s of emission, 0.5 s lives), so effects still show and
    // remove themselves.
    static ParticleSystemQuad* create(const std::string& plistPath);
    static ParticleSystemQuad* createWithConfig(const ParticleConfig& config, const std::string& name = "");
    bool init(const ParticleConfig& config, const std::string& name);
    ~ParticleSystemQuad() override;
    const char* getKind() const override { return "ParticleSystemQuad"; }

    // The config a plist describes (defaults where keys are missing); false (logged) when unreadable.
    static bool loadConfig(const std::string& plistPath, ParticleConfig& out);
    static bool parseConfig(const std::string& plistText, const std::string& plistPath, ParticleConfig& out);

    // Makes the Texture2D for an embedded picture. Default: a placeholder of
    // the PNG's size (the bytes stay available through getTextureImageData()).
    using ImageDecoder = std::function<Texture2D*(const std::string& name, const std::vector<uint8_t>& bytes)>;
    static void setImageDecoder(ImageDecoder decoder);

    void resetSystem();  // kills every particle and starts emitting from elapsed 0
    void stopSystem();   // stops emitting; living particles play out
    bool isActive() const { return m_active; }
    size_t getParticleCount() const { return m_particles.size(); }
    void setAutoRemoveOnFinish(bool on) { m_autoRemove = on; }
    bool isAutoRemoveOnFinish() const { return m_autoRemove; }

    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return m_texture.get(); }
    const std::string& getTextureName() const { return m_textureName; }
    const std::vector<uint8_t>& getTextureImageData() const { return m_config.textureImageData; }

    void setPositionType(PositionType type) { m_positionType = type; }
    PositionType getPositionType() const { return m_positionType; }
    void setDuration(float seconds) { m_config.duration = seconds; }
    float getDuration() const { return m_config.duration; }
    void setEmissionRate(float perSecond) { m_emissionRate = perSecond < 0 ? 0 : perSecond; }
    float getEmissionRate() const { return m_emissionRate; }
    void setTotalParticles(int n) { m_config.maxParticles = n < 0 ? 0 : n; }
    int getTotalParticles() const { return m_config.maxParticles; }
    void setLife(float seconds) { m_config.lifespan = seconds; }
    float getLife() const { return m_config.lifespan; }
    bool isBlendAdditive() const { return m_config.additive; }
    void setBlendAdditive(bool on) { m_config.additive = on; }
    double getElapsed() const { return m_elapsed; }
    const ParticleConfig& getConfig() const { return m_config; }
    // Restarts the system's random sequence.
    void setRandomSeed(uint32_t seed) { m_random = seed; }

    // A living particle as the window draws it.
    struct ParticleView {
        Vec2 position;       // in this node's space (draw through its transform)
        Vec2 worldPosition;
        Color4F color;
        float size;          // diameter in points
        float rotation;      // degrees, clockwise
        float timeToLive;
    };
    std::vector<ParticleView> getParticles() const;

    void onEnter() override;
    void update(float dt) override;

private:
    struct Particle {
        // Where it was emitted, in the space its position type keeps it in.
        Vec2 origin;
        // Offset from the origin in the emitter's axes (rotation/scale taken at emission for FREE/RELATIVE).
        Vec2 offset;
        AffineTransform basis; // emitter axes at emission (linear part only)
        Color4F color, deltaColor;
        float size, deltaSize;
        float rotation, deltaRotation;
        double timeToLive;
        // gravity mode
        Vec2 dir;
        float radialAccel, tangentialAccel;
        // radius mode
        float angle, degreesPerSecond, radius, deltaRadius;
    };
    float random11();  // uniform in [-1, 1]
    // One particle; toSpace: the emitter's axes in the particles' space (emitterToSpace()).
    void emit(const AffineTransform& toSpace);
    AffineTransform emitterToSpace() const;
    AffineTransform spaceTransform() const; // the position type's space -> world

    ParticleConfig m_config;
    PositionType m_positionType = PositionType::FREE;
    float m_emissionRate = 0;
    std::vector<Particle> m_particles;
    RefPtr<Texture2D> m_texture;
    std::string m_textureName;
    double m_elapsed = 0;
    double m_emitCounter = 0;
    bool m_active = true;
    bool m_autoRemove = false;
    bool m_straightGravity = true; // gravity mode without radial or tangential pull
    uint32_t m_random = 1;
};

} // namespace engine
