/*
 * Reads particle effects from property lists and simulates them on the CPU. create takes a parsed
 * ParticleConfig from a cache shared by all systems, and init settles the emission rate, seed,
 * position and texture from it. After that update drives everything: it ages and removes
 * particles, emits new ones while the system is active, and detaches the node when an
 * auto-removing system has run dry. Particles are stored in the space chosen by the position type,
 * and getParticles converts them to node and world coordinates. The image decoder is consulted
 * during init only, so it has to be set before the systems that need it are made.
 */
#include "engine/particles/Particles.h"

#include "engine/animation/AnimationAssets.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/TextureCache.h"
#include "platform/Log.h"

#include "engine/readers/Plist.h"
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

namespace engine {

namespace {

// Slack in seconds for summed time steps: a sum that misses an interval, a duration or the end of
// a life by a rounding error still counts as having reached it.
constexpr double TIME_EPSILON = 1e-6;
// Effects hold a few dozen particles: room for all of them is made at the
// first emission instead of growing step by step. Bigger systems grow.
constexpr size_t kReserveAtOnce = 256;
constexpr float DEG_TO_RAD = 3.14159265358979323846f / 180.0f;

using StringDictionary = std::unordered_map<std::string, std::string>;

// The top-level dictionary of an XML property list, every scalar as text
// ("true"/"false" for booleans). Nested containers are skipped. False when
// the text is not a plist with a dict at its root.
bool readPlistDictionary(const std::string& xml, const std::string& what, StringDictionary& out)
{
    ValueMap dict = plist::readStringDictionary(xml, what);
    // An empty map stands for text that could not be read and for a dictionary without keys alike;
    // both count as failure.
    if (dict.empty()) {
        platform::log("particles: \"%s\" has no plist dictionary", what.c_str());
        return false;
    }
    for (const auto& [key, value] : dict) {
        if (value.getType() != Value::Type::VECTOR && value.getType() != Value::Type::MAP) {
            out[key] = value.asString();
        }
    }
    return true;
}

// Collects six bits per character and writes a byte whenever eight are there. For "TWFu", T (19)
// and W (22) make 12 bits, which give the byte 0x4D and leave 4 bits for the next round. White
// space is skipped and the first '=' ends the data, dropping leftover bits. Any other character
// fails the call, with the bytes decoded so far still in out.
bool decodeBase64(const std::string& in, std::vector<uint8_t>& out)
{
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    uint32_t acc = 0;
    int bits = 0;
    for (char c : in) {
        if (c == '=') {
            break;
        }
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            continue;
        }
        int v = value(c);
        if (v < 0) {
            return false;
        }
        // Bits already written are not cleared: they shift out of the unsigned value at the top,
        // and the mask below cuts off the rest.
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>((acc >> bits) & 0xff));
        }
    }
    return true;
}

// gzip or zlib stream -> bytes. False when the stream is damaged.
bool inflateAll(const std::vector<uint8_t>& in, std::vector<uint8_t>& out)
{
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 32) != Z_OK) { // 32: detect gzip or zlib headers
        return false;
    }
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    uint8_t buf[16384];
    int rc = Z_OK;
    // Each round empties into buf and appends what was produced, so the unpacked size need not be
    // known beforehand.
    while (rc == Z_OK) {
        zs.next_out = buf;
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            break;
        }
        out.insert(out.end(), buf, buf + (sizeof buf - zs.avail_out));
        // The input is used up and inflate still had room to write, so nothing more can come and
        // the stream lacks its end. With a full buffer output may still be pending, and another
        // round is needed.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
            rc = Z_DATA_ERROR; // truncated
        }
    }
    inflateEnd(&zs);
    // Only a stream that reached its end mark counts; after a failure out may hold the part
    // unpacked before it.
    return rc == Z_STREAM_END;
}

// The size a PNG declares in its header; false for anything else.
bool pngSize(const std::vector<uint8_t>& b, int& w, int& h)
{
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    // 24 bytes cover the 8-byte signature, the chunk's length and type, and the width and height,
    // 4 bytes each at offsets 16 and 20.
    if (b.size() < 24 || !std::equal(sig, sig + 8, b.begin()) || std::string(b.begin() + 12, b.begin() + 16) != "IHDR") {
        return false;
    }
    // PNG stores numbers with the high byte first: 00 00 01 00 is 256. The casts come before the
    // shifts because a byte of 0x80 or more shifted by 24 does not fit a signed int.
    auto be = [&](size_t i) { return (uint32_t(b[i]) << 24) | (uint32_t(b[i + 1]) << 16) | (uint32_t(b[i + 2]) << 8) | b[i + 3]; };
    uint32_t uw = be(16), uh = be(20);
    // Checked while still unsigned, so a huge value cannot turn into a negative int.
    if (uw == 0 || uh == 0 || uw > 16384 || uh > 16384) {
        return false;
    }
    w = static_cast<int>(uw);
    h = static_cast<int>(uh);
    return true;
}

ParticleSystemQuad::ImageDecoder& imageDecoder()
{
    // Created on first use, so a decoder can be set even while other static objects are still
    // being constructed.
    static ParticleSystemQuad::ImageDecoder d;
    return d;
}

// Numbers the systems as they are made; init derives each one's random seed from it.
uint32_t g_systemsMade = 0;

// A short burst for effects whose file is missing.
ParticleConfig defaultBurst()
{
    ParticleConfig c;
    // 0.2 seconds at 50 a second make 10 particles, just what maxParticles allows. Fields not set
    // here keep the ParticleConfig defaults.
    c.duration = 0.2f;
    c.maxParticles = 10;
    c.emissionRate = 50;
    c.lifespan = 0.5f;
    c.angleVariance = 180;
    c.speed = 60;
    c.startSize = 12;
    c.finishSize = 4;
    return c;
}

} // namespace

// --- config

bool ParticleSystemQuad::loadConfig(const std::string& plistPath, ParticleConfig& out)
{
    // An unreadable file leaves out untouched.
    std::optional<std::string> text = AnimationAssets::read(plistPath);
    if (!text) {
        return false;
    }
    return parseConfig(*text, plistPath, out);
}

// Writes over the values already in c: for most keys, one that is absent or not a number leaves
// its field alone. Only a missing dictionary fails the call; bad numbers and a damaged picture are
// logged and the rest is still used.
bool ParticleSystemQuad::parseConfig(const std::string& plistText, const std::string& plistPath, ParticleConfig& c)
{
    StringDictionary d;
    if (!readPlistDictionary(plistText, plistPath, d)) {
        return false;
    }
    auto num = [&](const char* key, float& field) {
        auto it = d.find(key);
        if (it == d.end()) {
            return;
        }
        const char* s = it->second.c_str();
        char* end = nullptr;
        double v = std::strtod(s, &end);
        // strtod stops at the first character that does not fit, so "12px" reads as 12; end == s
        // means that no number was found at all. The second test turns down "nan" and "inf", which
        // strtod accepts and which would spread through the simulation.
        if (end == s || !std::isfinite(v)) {
            platform::log("particles: \"%s\": %s = \"%s\" is not a number, keeping %g", plistPath.c_str(), key, s,
                          static_cast<double>(field));
            return;
        }
        field = static_cast<float>(v);
    };
    auto color = [&](const char* prefix, Color4F& col) {
        // One colour is four keys, so "startColor" reads startColorRed, startColorGreen,
        // startColorBlue and startColorAlpha.
        std::string p = prefix;
        num((p + "Red").c_str(), col.r);
        num((p + "Green").c_str(), col.g);
        num((p + "Blue").c_str(), col.b);
        num((p + "Alpha").c_str(), col.a);
    };
    num("duration", c.duration);
    // num writes floats only, so the count passes through one, filled with the current value so
    // that an absent key changes nothing.
    float maxParticles = static_cast<float>(c.maxParticles);
    num("maxParticles", maxParticles);
    c.maxParticles = std::clamp(static_cast<int>(maxParticles), 0, 100000);
    num("emissionRate", c.emissionRate);
    num("particleLifespan", c.lifespan);
    num("particleLifespanVariance", c.lifespanVariance);
    num("angle", c.angle);
    num("angleVariance", c.angleVariance);
    // Starts from 0 and not from c.mode, so a file without the key selects GRAVITY whatever c held
    // before.
    float mode = 0;
    num("emitterType", mode);
    c.mode = static_cast<int>(mode) == 1 ? ParticleConfig::Mode::RADIUS : ParticleConfig::Mode::GRAVITY;
    num("gravityx", c.gravity.x);
    num("gravityy", c.gravity.y);
    num("speed", c.speed);
    num("speedVariance", c.speedVariance);
    num("radialAcceleration", c.radialAccel);
    num("radialAccelVariance", c.radialAccelVariance);
    num("tangentialAcceleration", c.tangentialAccel);
    num("tangentialAccelVariance", c.tangentialAccelVariance);
    // Radius mode moves a particle from the larger circle to the smaller one, which is why the
    // maximum is read as the start radius and the minimum as the end radius.
    num("maxRadius", c.startRadius);
    num("maxRadiusVariance", c.startRadiusVariance);
    num("minRadius", c.endRadius);
    num("minRadiusVariance", c.endRadiusVariance);
    num("rotatePerSecond", c.rotatePerSecond);
    num("rotatePerSecondVariance", c.rotatePerSecondVariance);
    num("sourcePositionx", c.sourcePosition.x);
    num("sourcePositiony", c.sourcePosition.y);
    num("sourcePositionVariancex", c.sourcePositionVariance.x);
    num("sourcePositionVariancey", c.sourcePositionVariance.y);
    color("startColor", c.startColor);
    color("startColorVariance", c.startColorVariance);
    color("finishColor", c.finishColor);
    color("finishColorVariance", c.finishColorVariance);
    num("startParticleSize", c.startSize);
    num("startParticleSizeVariance", c.startSizeVariance);
    num("finishParticleSize", c.finishSize);
    num("finishParticleSizeVariance", c.finishSizeVariance);
    num("rotationStart", c.startSpin);
    num("rotationStartVariance", c.startSpinVariance);
    num("rotationEnd", c.endSpin);
    num("rotationEndVariance", c.endSpinVariance);
    float blendDst = 771; // ONE_MINUS_SRC_ALPHA
    num("blendFuncDestination", blendDst);
    // A destination factor of 1 is GL_ONE: the picture is added to what lies behind it. Every
    // other factor counts as ordinary blending.
    c.additive = static_cast<int>(blendDst) == 1;
    float positionType = 0;
    num("positionType", positionType);
    c.positionType = std::clamp(static_cast<int>(positionType), 0, 2);
    if (auto it = d.find("textureFileName"); it != d.end() && !it->second.empty()) {
        c.textureFileName = AnimationAssets::siblingPath(plistPath, it->second);
    }
    if (auto it = d.find("textureImageData"); it != d.end() && !it->second.empty()) {
        // The first bytes tell how the picture is stored: 1f 8b opens a gzip stream and 78 a zlib
        // one. A plain PNG begins with 89, so it cannot be mistaken for either and is kept as it
        // is.
        std::vector<uint8_t> raw;
        if (!decodeBase64(it->second, raw)) {
            platform::log("particles: \"%s\": textureImageData is not base64", plistPath.c_str());
        } else if (raw.size() >= 2 && ((raw[0] == 0x1f && raw[1] == 0x8b) || raw[0] == 0x78)) {
            std::vector<uint8_t> png;
            if (inflateAll(raw, png)) {
                c.textureImageData = std::move(png);
            } else {
                platform::log("particles: \"%s\": textureImageData does not inflate", plistPath.c_str());
            }
        } else {
            c.textureImageData = std::move(raw); // stored without compression
        }
    }
    if (c.maxParticles == 0) {
        // Still a usable configuration: the system is made, emits nothing and ends when its
        // duration does.
        platform::log("particles: \"%s\" allows no particles", plistPath.c_str());
    }
    return true;
}

void ParticleSystemQuad::setImageDecoder(ImageDecoder decoder) { imageDecoder() = std::move(decoder); }

// --- creation

namespace {

// Effects make the same few systems over and over; parsing (and inflating the
// embedded picture) once per file keeps a busy clear pass cheap. A file that is
// missing or unusable is remembered too, so it is tried (and logged) once per
// name. The cache follows the asset lookups: it empties when they are purged.
struct CachedConfig {
    bool usable = false;
    ParticleConfig config;
};

// Parsed files by path, together with the FileUtils cache generation they were read under.
struct ConfigCache {
    uint32_t generation = 0;
    std::unordered_map<std::string, CachedConfig> entries;
};

ConfigCache& configCache()
{
    // Allocated once and not deleted, so the cache remains usable while other static objects are
    // destroyed at exit.
    static auto* cache = new ConfigCache();
    ConfigCache& c = *cache;
    const uint32_t now = FileUtils::getInstance().getCacheGeneration();
    // A new generation means that files may now resolve differently, so both good and failed
    // entries are dropped and read again on demand.
    if (c.generation != now) {
        c.entries.clear();
        c.generation = now;
    }
    return c;
}

// The entry for a file, read on first use.
const CachedConfig& cachedConfig(const std::string& plistPath)
{
    // The returned reference stays valid when more files are added, since unordered_map does not
    // move its elements, but not once the cache is cleared. Callers should copy what they keep, as
    // init does.
    auto& entries = configCache().entries;
    auto it = entries.find(plistPath);
    if (it == entries.end()) {
        CachedConfig e;
        e.usable = ParticleSystemQuad::loadConfig(plistPath, e.config); // logs why not
        if (!e.usable) {
            platform::log("particles: \"%s\" unusable, showing a default burst (said once per file)",
                          plistPath.c_str());
            // Stored like a parsed file, so later requests for this path get the burst without
            // another read.
            e.config = defaultBurst();
        }
        it = entries.emplace(plistPath, std::move(e)).first;
    }
    return it->second;
}

} // namespace

// A missing or malformed file still produces a system, one that shows the default burst under the
// requested name.
ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistPath)
{
    return createWithConfig(cachedConfig(plistPath).config, plistPath);
}

ParticleSystemQuad* ParticleSystemQuad::createWithConfig(const ParticleConfig& config, const std::string& name)
{
    return createWithInit<ParticleSystemQuad>(config, name);
}

bool ParticleSystemQuad::init(const ParticleConfig& config, const std::string& name)
{
    if (!Node::init()) {
        return false;
    }
    m_config = config;
    // Limited again because createWithConfig accepts configurations that did not come through
    // parseConfig.
    m_positionType = static_cast<PositionType>(std::clamp(config.positionType, 0, 2));
    // Decided once here, so that update can take the shorter path that needs no direction from the
    // origin for each particle.
    m_straightGravity = config.radialAccel == 0 && config.radialAccelVariance == 0 && config.tangentialAccel == 0 &&
                        config.tangentialAccelVariance == 0;
    if (config.emissionRate >= 0) {
        // A rate given in the file is used as it stands, zero included, which emits nothing.
        m_emissionRate = config.emissionRate;
    } else {
        // A negative rate asks for one that keeps the system full: 100 particles living 2 seconds
        // need 50 a second. Without a lifespan to divide by, maxParticles is taken as the rate per
        // second.
        m_emissionRate = config.lifespan > 0 ? config.maxParticles / config.lifespan : static_cast<float>(config.maxParticles);
    }
    // Deterministic per system: the n-th system made gets the n-th seed.
    m_random = 0x9e3779b9u * ++g_systemsMade + 0x7f4a7c15u;
    // The source position becomes the node's own position, and emit adds only its variance. A
    // caller that sets the position afterwards therefore moves the emitter and replaces the file's
    // value.
    setPosition(config.sourcePosition);

    std::string base = name.empty() ? std::string("particles") : name;
    // The texture is looked for in order: the named file, the embedded picture, a placeholder of
    // the embedded PNG's size, and last a placeholder of 32 by 32. m_texture is therefore filled
    // in whichever way this goes.
    if (!config.textureFileName.empty()) {
        m_textureName = config.textureFileName;
        m_texture = TextureCache::getInstance().addImage(config.textureFileName);
    }
    if (!m_texture && !config.textureImageData.empty()) {
        // A file name that was given but did not load stays the texture's name; only a system
        // without one gets a made-up name.
        if (m_textureName.empty()) {
            m_textureName = base + "#textureImageData";
        }
        if (imageDecoder()) {
            m_texture = imageDecoder()(m_textureName, config.textureImageData);
        }
        int w = 0, h = 0;
        // The picture could not be decoded, but its header still gives the size, so the
        // placeholder keeps the proportions.
        if (!m_texture && pngSize(config.textureImageData, w, h)) {
            m_texture = Texture2D::createPlaceholder(m_textureName, Size(static_cast<float>(w), static_cast<float>(h)),
                                                     PictureHint{{255, 255, 255, 255}, "circle", ""});
        }
    }
    if (!m_texture) {
        if (m_textureName.empty()) {
            m_textureName = base + "#texture";
        }
        m_texture = Texture2D::createPlaceholder(m_textureName, Size(32, 32), PictureHint{{255, 255, 255, 255}, "circle", ""});
    }
    return true;
}

ParticleSystemQuad::~ParticleSystemQuad() = default;

void ParticleSystemQuad::onEnter()
{
    Node::onEnter();
    // Re-armed on every entry: pooled systems leave with cleanup and come back.
    scheduleUpdate();
}

void ParticleSystemQuad::setTexture(Texture2D* texture)
{
    // The current texture stays in place, so a system does not lose its picture to a null.
    if (!texture) {
        platform::log("particles: setTexture(null) ignored");
        return;
    }
    m_texture = texture;
    m_textureName = texture->getPath();
}

void ParticleSystemQuad::resetSystem()
{
    // Emission starts over with no particles, but m_random runs on, so a second run does not
    // repeat the first.
    m_active = true;
    m_elapsed = 0;
    m_emitCounter = 0;
    m_particles.clear();
}

void ParticleSystemQuad::stopSystem()
{
    // Only emission ends. Living particles stay in m_particles and age out in update, which is
    // also what lets an auto-removing system finish.
    m_active = false;
    m_emitCounter = 0;
}

// --- simulation

float ParticleSystemQuad::random11()
{
    // 32-bit LCG (Numerical Recipes constants); the top 24 bits make the fraction.
    m_random = m_random * 1664525u + 1013904223u;
    // The shift leaves 0 to 2^24 - 1, which a float holds exactly. Divided by 2^23 and lowered by
    // one, that gives -1 up to just below 1; a state of 0x80000000 gives 0.
    return static_cast<float>(m_random >> 8) / static_cast<float>(1u << 23) - 1.0f;
}

// Leads from the space the particles are stored in to the world: nothing to do for FREE, the
// parent's transform for RELATIVE, the node's own for GROUPED. It has to match emitterToSpace,
// because the two applied in turn give the node's transform to the world.
AffineTransform ParticleSystemQuad::spaceTransform() const
{
    switch (m_positionType) {
    case PositionType::FREE:
        return {};
    case PositionType::RELATIVE:
        return getParent() ? getParent()->getNodeToWorldTransform() : AffineTransform{};
    case PositionType::GROUPED:
        break;
    }
    return getNodeToWorldTransform();
}

// The other half of spaceTransform: leads from the node to the particles' space at the moment of
// emission. FREE particles are placed in the world and stay behind when the node moves, RELATIVE
// ones follow the parent only, and GROUPED ones need no conversion.
AffineTransform ParticleSystemQuad::emitterToSpace() const
{
    switch (m_positionType) {
    case PositionType::FREE:
        return getNodeToWorldTransform();
    case PositionType::RELATIVE:
        return getNodeToParentTransform();
    case PositionType::GROUPED:
        break;
    }
    return {};
}

// Builds one particle from the configuration, each varied value being its base plus the variance
// times a number from random11. Every draw advances m_random, so adding or removing one changes
// all the particles that follow.
void ParticleSystemQuad::emit(const AffineTransform& toSpace)
{
    const ParticleConfig& c = m_config;
    Particle p{};
    Vec2 local(c.sourcePositionVariance.x * random11(), c.sourcePositionVariance.y * random11());
    p.origin = toSpace.apply(local);
    // Keeps the emitter's rotation and scale without its translation, which is already in origin.
    // The particle's offset is turned by these axes for its whole life, so rotating the node later
    // does not bend the paths of FREE and RELATIVE particles.
    p.basis = toSpace;
    p.basis.tx = p.basis.ty = 0;

    // A variance larger than the lifespan could go below zero; such a particle gets no life and is
    // removed by the next update.
    p.timeToLive = std::max(0.0f, c.lifespan + c.lifespanVariance * random11());
    float life = static_cast<float>(p.timeToLive);
    auto clamp01 = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    // Both ends are limited to 0..1, so the colours between them stay in range as well.
    Color4F start{clamp01(c.startColor.r + c.startColorVariance.r * random11()),
                  clamp01(c.startColor.g + c.startColorVariance.g * random11()),
                  clamp01(c.startColor.b + c.startColorVariance.b * random11()),
                  clamp01(c.startColor.a + c.startColorVariance.a * random11())};
    Color4F end{clamp01(c.finishColor.r + c.finishColorVariance.r * random11()),
                clamp01(c.finishColor.g + c.finishColorVariance.g * random11()),
                clamp01(c.finishColor.b + c.finishColorVariance.b * random11()),
                clamp01(c.finishColor.a + c.finishColorVariance.a * random11())};
    p.color = start;
    // Changes are stored per second: alpha going from 1 to 0 over 2 seconds has inv = 0.5 and a
    // delta of -0.5. A life of zero gets zero deltas instead of a division by zero.
    float inv = life > 0 ? 1.0f / life : 0.0f;
    p.deltaColor = {(end.r - start.r) * inv, (end.g - start.g) * inv, (end.b - start.b) * inv, (end.a - start.a) * inv};

    float startSize = std::max(0.0f, c.startSize + c.startSizeVariance * random11());
    // A negative finish size means that the particle keeps the size it started with, variance
    // included.
    float endSize = c.finishSize < 0 ? startSize : std::max(0.0f, c.finishSize + c.finishSizeVariance * random11());
    p.size = startSize;
    p.deltaSize = (endSize - startSize) * inv;
    float startSpin = c.startSpin + c.startSpinVariance * random11();
    float endSpin = c.endSpin + c.endSpinVariance * random11();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) * inv;

    float a = (c.angle + c.angleVariance * random11()) * DEG_TO_RAD;
    if (c.mode == ParticleConfig::Mode::GRAVITY) {
        float speed = c.speed + c.speedVariance * random11();
        p.dir = Vec2(std::cos(a), std::sin(a)) * speed;
        p.radialAccel = c.radialAccel + c.radialAccelVariance * random11();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVariance * random11();
    } else {
        float startRadius = c.startRadius + c.startRadiusVariance * random11();
        // As with the size, a negative end radius keeps the particle on the circle it started on.
        float endRadius = c.endRadius < 0 ? startRadius : c.endRadius + c.endRadiusVariance * random11();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) * inv;
        p.angle = a;
        // The field holds radians a second, to match the angle it is added to: 90 in the file
        // becomes about 1.571.
        p.degreesPerSecond = (c.rotatePerSecond + c.rotatePerSecondVariance * random11()) * DEG_TO_RAD;
        // Places the particle on its circle at once, since it can be shown before the next update
        // moves it. Gravity particles start with an offset of zero, at their origin.
        p.offset = Vec2(std::cos(a), std::sin(a)) * p.radius;
    }
    m_particles.push_back(p);
}

// Ageing comes before emission, so a new particle is not aged in the step that made it, and the
// check for the end comes last, so that it sees what this step emitted.
void ParticleSystemQuad::update(float dt)
{
    // 1. age and move the living ones
    auto age = [dt](Particle& p) {
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        // Rounding in the last step could push a size that shrinks to zero slightly below it.
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
    };
    if (m_config.mode == ParticleConfig::Mode::RADIUS) {
        // Ageing and removal share one pass, and the survivors keep their order. A particle whose
        // time is up is dropped before it is moved.
        std::erase_if(m_particles, [&](Particle& p) {
            p.timeToLive -= dt;
            if (p.timeToLive <= TIME_EPSILON) {
                return true;
            }
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.offset = Vec2(std::cos(p.angle), std::sin(p.angle)) * p.radius;
            age(p);
            return false;
        });
    } else if (m_straightGravity) {
        // No radial or tangential pull: gravity alone, the same for every particle.
        const Vec2 pull = m_config.gravity * dt;
        std::erase_if(m_particles, [&](Particle& p) {
            p.timeToLive -= dt;
            if (p.timeToLive <= TIME_EPSILON) {
                return true;
            }
            // The speed changes first and the new speed moves the particle. From rest, a pull of
            // -100 over 0.1 seconds gives a speed of -10 and an offset of -1. The general branch
            // below keeps the same order, so both give the same motion when there is no other
            // pull.
            p.dir += pull;
            p.offset += p.dir * dt;
            age(p);
            return false;
        });
    } else {
        std::erase_if(m_particles, [&](Particle& p) {
            p.timeToLive -= dt;
            if (p.timeToLive <= TIME_EPSILON) {
                return true;
            }
            Vec2 radial;
            float len = p.offset.length();
            // A fresh particle sits at its origin and has no direction from it; dividing by that
            // length would turn the position into NaN.
            if (len > 0) {
                radial = p.offset / len;
            }
            // The radial direction turned by a quarter: (1, 0) becomes (0, 1).
            Vec2 tangential(-radial.y, radial.x);
            Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + m_config.gravity;
            p.dir += accel * dt;
            p.offset += p.dir * dt;
            age(p);
            return false;
        });
    }

    // 2. emit at the node's current place; stop at the end of the duration
    if (m_active) {
        m_elapsed += dt;
        const size_t cap = static_cast<size_t>(m_config.maxParticles);
        if (m_emissionRate > 0) {
            const double interval = 1.0 / m_emissionRate;
            // Time is saved up only while there is room. A full system would otherwise collect
            // seconds of credit and release them as a burst when places become free.
            if (m_particles.size() < cap) {
                m_emitCounter += dt;
            }
            if (m_particles.size() < cap && m_emitCounter + TIME_EPSILON >= interval) {
                // The emitter's axes at this moment in the particles' space, once for the frame's batch.
                const AffineTransform toSpace = emitterToSpace();
                if (m_particles.capacity() < cap && cap <= kReserveAtOnce) {
                    m_particles.reserve(cap);
                }
                // At 50 a second the interval is 0.02, so a step of 0.05 emits two particles and
                // carries 0.01 over to the next step. This keeps the rate independent of the frame
                // rate.
                while (m_particles.size() < cap && m_emitCounter + TIME_EPSILON >= interval) {
                    emit(toSpace);
                    m_emitCounter -= interval;
                }
            }
        }
        // A negative duration never ends by itself. The test follows the emission, so the step
        // that reaches the end still emits its share.
        if (m_config.duration >= 0 && m_elapsed + TIME_EPSILON >= m_config.duration) {
            stopSystem();
        }
    }

    // 3. done
    if (!m_active && m_particles.empty() && m_autoRemove && getParent()) {
        // removeFromParent can release the last reference to this node, so it has to be the final
        // action and no member may be used after it.
        unscheduleUpdate();
        removeFromParent();
    }
}

std::vector<ParticleSystemQuad::ParticleView> ParticleSystemQuad::getParticles() const
{
    std::vector<ParticleView> out;
    out.reserve(m_particles.size());
    // Both transforms are the same for every particle and are worked out once, from where the node
    // stands now, not from where it stood at emission.
    AffineTransform toSpace = spaceTransform();
    AffineTransform worldToNode = getWorldToNodeTransform();
    for (const Particle& p : m_particles) {
        Vec2 inSpace = p.origin + p.basis.apply(p.offset);
        Vec2 world = toSpace.apply(inSpace);
        // GROUPED particles are already stored in node coordinates; the others go through the
        // world and back by the node's inverse transform.
        Vec2 local = m_positionType == PositionType::GROUPED ? inSpace : worldToNode.apply(world);
        // Colours are advanced by repeated addition and can end slightly outside 0..1, so the copy
        // handed out is limited while the stored value stays as it is.
        auto c01 = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
        out.push_back({local, world, {c01(p.color.r), c01(p.color.g), c01(p.color.b), c01(p.color.a)}, p.size,
                       p.rotation, static_cast<float>(p.timeToLive)});
    }
    return out;
}

} // namespace engine
