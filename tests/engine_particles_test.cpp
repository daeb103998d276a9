/*
 * Writes particle plists into a temporary folder, loads them through ParticleSystemQuad and steps
 * the Director frame by frame to check parsing, caching, emission, lifetime and positions. The
 * texture helpers form a chain: tinyPng builds an image from chunks, compress wraps it in gzip,
 * base64 turns it into text and plist puts it under a key. The fixture points the global asset
 * root at that folder and puts it back afterwards. Expected particle counts are worked out in
 * frames of 1/60 s, so the tests depend on that step.
 */
#include "engine/animation/AnimationAssets.h"
#include "engine/assets/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/particles/Particles.h"
#include "engine/scene/Scene.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

using namespace engine;

namespace {

using Bytes = std::vector<uint8_t>;

// Most significant byte first, as PNG requires: 2 becomes 00 00 00 02.
void put32(Bytes& b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8) {
        b.push_back(static_cast<uint8_t>(v >> s));
    }
}

// The length counts the body alone, while the checksum covers the type and the body. That is why
// the two are joined in one buffer before the CRC is taken.
void chunk(Bytes& png, const char* type, const Bytes& body)
{
    put32(png, static_cast<uint32_t>(body.size()));
    // Copies exactly four characters, so type must have at least four, and the string's terminator
    // stays out of the file.
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    png.insert(png.end(), typed.begin(), typed.end());
    put32(png, static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

Bytes compress(const Bytes& in, bool gzip)
{
    z_stream zs{};
    // Window bits of 15 give a zlib stream, which IDAT needs; adding 16 makes 31 and gives a gzip
    // stream, the form used for the embedded texture.
    deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 31 : 15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst case for this input, so a single deflate call with Z_FINISH has
    // room to complete and no loop is needed.
    Bytes out(deflateBound(&zs, static_cast<uLong>(in.size())) + 32);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    // Cuts the buffer down to the bytes really written, or the spare room would end up in the
    // chunk or the base64 text.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// A real 2 x 3 RGBA PNG.
Bytes tinyPng()
{
    Bytes png = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    Bytes ihdr;
    put32(ihdr, 2);
    put32(ihdr, 3);
    // Bit depth 8 and colour type 6, which is RGBA, followed by the default compression, filter
    // and interlace methods.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk(png, "IHDR", ihdr);
    Bytes rows;
    for (int y = 0; y < 3; ++y) {
        // Each PNG row begins with a filter byte, 0 for none. A row is therefore 1 + 2 * 4 = 9
        // bytes, and the three rows are 27 before compression.
        rows.push_back(0);
        for (int x = 0; x < 2; ++x) {
            rows.insert(rows.end(), {255, static_cast<uint8_t>(80 * y), 0, 255});
        }
    }
    chunk(png, "IDAT", compress(rows, false));
    chunk(png, "IEND", {});
    return png;
}

std::string base64(const Bytes& in)
{
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
        // Packs three bytes into 24 bits, with missing ones as zero, and then cuts them into four
        // groups of six. The single byte 0x1f gives the groups 7 and 48, and so "Hw==".
        uint32_t v = uint32_t(in[i]) << 16 | (i + 1 < in.size() ? uint32_t(in[i + 1]) << 8 : 0) |
                     (i + 2 < in.size() ? in[i + 2] : 0);
        out += abc[v >> 18 & 63];
        out += abc[v >> 12 & 63];
        out += i + 1 < in.size() ? abc[v >> 6 & 63] : '=';
        out += i + 2 < in.size() ? abc[v & 63] : '=';
        // i moves in threes, so this is true for every 19th group and breaks the text after 76
        // characters. The reader has to skip the newline and the tab.
        if (i % 57 == 54) {
            out += "\n\t"; // designers wrap the data
        }
    }
    return out;
}

// Values go in without XML escaping, so callers must not pass & or <. Base64 text contains
// neither.
std::string plist(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [k, v] : entries) {
        s += "  <key>" + k + "</key>";
        // Every other key is written as a <real>, even when its value is not a number; the "soon"
        // case relies on that.
        bool text = k == "textureFileName" || k == "textureImageData";
        s += text ? "<string>" + v + "</string>\n" : "<real>" + v + "</real>\n";
    }
    return s + "</dict>\n</plist>\n";
}

// One particle a frame, at most two, each living 10 s, so after two frames both exist and neither
// has died. Speed and gravity keep their defaults, and the position test compares exact
// coordinates on that basis.
ParticleConfig still(int positionType)
{
    ParticleConfig c;
    c.maxParticles = 2;
    c.emissionRate = 60;
    c.lifespan = 10;
    c.positionType = positionType;
    return c;
}

class ParticlesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = makeTempDir("particle_assets");
        std::filesystem::create_directories(root / "lizi");
        // The root is global, so it has to be set before a test creates its first system, and
        // TearDown sets it back.
        AnimationAssets::setRoot(root.string());
        Director::getInstance()->reset();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        Director::getInstance()->stepFrame();
    }
    void TearDown() override
    {
        Director::getInstance()->reset();
        // The decoder belongs to the class and not to one system. The one installed below captures
        // a local by reference, so it must not stay in place after its test.
        ParticleSystemQuad::setImageDecoder(nullptr);
        AnimationAssets::setRoot("assets");
    }
    // The temporary stream closes at the end of its statement, so the file is complete before the
    // cache is purged. The purge lets a test reuse one file name with new contents.
    void write(const std::string& rel, const std::string& text)
    {
        std::ofstream(root / rel) << text;
        FileUtils::getInstance().purgeCachedEntries();
    }
    static void step(int n = 1) { Director::getInstance()->stepFrames(n); }

    std::filesystem::path root;
    Scene* scene = nullptr;
};

TEST_F(ParticlesTest, PlistKeysAndEmbeddedGzipTextureAreRead)
{
    Bytes png = tinyPng();
    write("lizi/star.plist", plist({{"duration", "0.5"},
                                    {"maxParticles", "20"},
                                    {"particleLifespan", "2"},
                                    {"gravityx", "3"},
                                    {"gravityy", "-40"},
                                    {"startColorGreen", "0.5"},
                                    {"finishParticleSize", "-1"},
                                    {"emitterType", "1"},
                                    {"positionType", "2"},
                                    {"blendFuncDestination", "1"},
                                    {"textureImageData", base64(compress(png, true))}}));
    std::vector<size_t> decoded;
    ParticleSystemQuad::setImageDecoder([&](const std::string&, const Bytes& bytes) -> Texture2D* {
        decoded.push_back(bytes.size());
        return nullptr; // falls back to the placeholder
    });
    ParticleSystemQuad* p = ParticleSystemQuad::create("lizi/star.plist");
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->getDuration(), 0.5f);
    EXPECT_FLOAT_EQ(p->getEmissionRate(), 10); // maxParticles / lifespan
    EXPECT_EQ(p->getConfig().gravity, Vec2(3, -40));
    EXPECT_FLOAT_EQ(p->getConfig().startColor.g, 0.5f);
    EXPECT_EQ(p->getConfig().mode, ParticleConfig::Mode::RADIUS);
    EXPECT_EQ(p->getPositionType(), ParticleSystemQuad::PositionType::GROUPED);
    EXPECT_TRUE(p->isBlendAdditive());
    EXPECT_EQ(p->getTextureImageData(), png);
    // One decode call, and it received the inflated PNG, not the gzip bytes.
    EXPECT_EQ(decoded, std::vector<size_t>{png.size()});
    ASSERT_NE(p->getTexture(), nullptr);
    // The decoder returned null, so 2 x 3 can only have been read from the PNG bytes themselves.
    EXPECT_EQ(p->getTexture()->getContentSize(), Size(2, 3));
    EXPECT_EQ(p->getTextureName(), "lizi/star.plist#textureImageData");
}

TEST_F(ParticlesTest, DamagedOrMissingFilesAreLoggedWithSoundDefaults)
{
    // The first two rows differ in depth: "@@@@" already fails as base64, while the second decodes
    // well but holds a gzip header with no data after it.
    struct Case {
        const char* label;
        std::string text;
        const char* logged;
    } cases[] = {
        {"not base64", plist({{"textureImageData", "@@@@"}}), "textureImageData is not base64"},
        {"truncated gzip", plist({{"textureImageData", base64(Bytes{0x1f, 0x8b, 8, 0, 0, 0})}}), "does not inflate"},
        {"bad number", plist({{"duration", "soon"}}), "\"soon\" is not a number"},
        {"not a plist", "<html/>", "has no plist dictionary"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        platform::LogCapture cap;
        write("lizi/bad.plist", c.text);
        ParticleSystemQuad* p = ParticleSystemQuad::create("lizi/bad.plist");
        // Damage never yields null: the system is still created and has a texture, though no
        // embedded image bytes.
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(cap.contains(c.logged));
        EXPECT_TRUE(p->getTextureImageData().empty());
        ASSERT_NE(p->getTexture(), nullptr);
    }

    platform::LogCapture cap;
    ParticleSystemQuad* p = ParticleSystemQuad::create("lizi/none.plist");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(cap.contains("\"lizi/none.plist\" unusable"));
    p->setAutoRemoveOnFinish(true);
    scene->addChild(p);
    step(60); // the default burst plays out and leaves
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ParticlesTest, EachFileIsReadOnceUntilThePackIsSaidToChange)
{
    write("lizi/a.plist", plist({{"maxParticles", "7"}}));
    platform::LogCapture cap;
    EXPECT_EQ(ParticleSystemQuad::create("lizi/a.plist")->getTotalParticles(), 7);
    // A missing file: looked up and logged once, every system gets the default burst.
    for (int i = 0; i < 3; ++i) {
        ParticleSystemQuad* p = ParticleSystemQuad::create("lizi/gone.plist");
        ASSERT_NE(p, nullptr);
        EXPECT_FLOAT_EQ(p->getDuration(), 0.2f);
        EXPECT_EQ(p->getTotalParticles(), 10);
    }
    // Three systems but one message, so the failed lookup is remembered just like a successful
    // one.
    EXPECT_EQ(cap.count("cannot open \"lizi/gone.plist\""), 1u);
    EXPECT_EQ(cap.count("\"lizi/gone.plist\" unusable"), 1u);

    // Files changed behind the cache's back are seen after the purge.
    std::ofstream(root / "lizi/a.plist") << plist({{"maxParticles", "9"}});
    std::ofstream(root / "lizi/gone.plist") << plist({{"maxParticles", "4"}});
    // Still 7, because the files were written directly and not through write(), which would have
    // purged the cache.
    EXPECT_EQ(ParticleSystemQuad::create("lizi/a.plist")->getTotalParticles(), 7);
    FileUtils::getInstance().purgeCachedEntries();
    EXPECT_EQ(ParticleSystemQuad::create("lizi/a.plist")->getTotalParticles(), 9);
    // The purge also forgets that a file was missing, so one that has appeared since is now found.
    EXPECT_EQ(ParticleSystemQuad::create("lizi/gone.plist")->getTotalParticles(), 4);
    EXPECT_EQ(cap.count("unusable"), 1u);
}

TEST_F(ParticlesTest, EmissionStopsAtTheDurationAndAutoRemoveWaitsForTheLastParticle)
{
    // Births fall in frames 6, 12, 18, 24 and 30, and each particle lives 15 frames, so deaths
    // fall in 21, 27, 33, 39 and 45. The limit of 100 is far above the three alive at once and
    // never holds emission back.
    ParticleConfig c;
    c.duration = 0.5f;     // 30 frames
    c.emissionRate = 10;   // one every 6 frames
    c.lifespan = 0.25f;    // 15 frames
    c.maxParticles = 100;
    for (bool autoRemove : {true, false}) {
        SCOPED_TRACE(autoRemove);
        ParticleSystemQuad* p = ParticleSystemQuad::createWithConfig(c);
        p->setAutoRemoveOnFinish(autoRemove);
        scene->addChild(p);
        step(5);
        EXPECT_EQ(p->getParticleCount(), 0u);
        step(1);
        EXPECT_EQ(p->getParticleCount(), 1u);
        step(23); // frame 29
        EXPECT_TRUE(p->isActive());
        step(1); // frame 30: the 5th particle, then emission stops
        EXPECT_FALSE(p->isActive());
        EXPECT_EQ(p->getParticleCount(), 3u); // born in frames 18, 24, 30
        step(14); // frame 44
        EXPECT_EQ(p->getParticleCount(), 1u);
        EXPECT_EQ(p->getParent(), scene);
        // With auto-remove on, the next step takes the system out of its parent, which could free
        // it while the checks below still read it.
        p->retain();
        step(1); // frame 45: the last one dies
        EXPECT_EQ(p->getParticleCount(), 0u);
        EXPECT_EQ(p->getParent() == nullptr, autoRemove);
        if (!autoRemove) {
            // A finished system starts over with its emission timer at zero, so six frames again
            // give exactly one particle.
            p->resetSystem(); // the pool's reuse
            step(6);
            EXPECT_TRUE(p->isActive());
            EXPECT_EQ(p->getParticleCount(), 1u);
            p->removeFromParent();
        }
        // Balances the retain on both passes of the loop.
        p->release();
    }
}

TEST_F(ParticlesTest, PositionTypeDecidesWhatLivingParticlesFollow)
{
    struct Case {
        const char* label;
        int positionType;
        // The first particle is born at (100 + 10, 100). Moving only with the parent gives (110,
        // 130); moving with the emitter as well gives (160, 130).
        Vec2 firstWorld; // after the emitter moved by (50, 0) and its parent by (0, 30)
    } cases[] = {
        {"free: stays in the world", 0, {110, 100}},
        {"relative: follows the parent only", 1, {110, 130}},
        {"grouped: follows the emitter", 2, {160, 130}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Node* parent = Node::create();
        parent->setPosition(100, 100);
        scene->addChild(parent);
        ParticleSystemQuad* p = ParticleSystemQuad::createWithConfig(still(c.positionType));
        parent->addChild(p);
        p->setPosition(10, 0);
        step(1);
        ASSERT_EQ(p->getParticleCount(), 1u);
        p->setPosition(60, 0);
        parent->setPosition(100, 130);
        step(1); // emits the second one where the emitter is now
        auto parts = p->getParticles();
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_EQ(parts[0].worldPosition, c.firstWorld);
        // For the free case this is (110, 100) - (160, 130) = (-50, -30): the particle stays put
        // while the emitter's node space moves away.
        EXPECT_EQ(parts[0].position, c.firstWorld - Vec2(160, 130)); // node space: the emitter is at (160, 130)
        EXPECT_EQ(parts[1].worldPosition, Vec2(160, 130));
        parent->removeFromParent();
    }
}

TEST_F(ParticlesTest, SimulationIsRepeatableAndLeavesTheGameRandomAlone)
{
    ParticleConfig c;
    c.maxParticles = 30;
    c.emissionRate = 120;
    c.lifespan = 1;
    c.lifespanVariance = 0.5f;
    c.angleVariance = 180;
    c.speed = 50;
    c.speedVariance = 20;
    c.gravity = {0, -100};
    c.sourcePositionVariance = {8, 4};
    c.startSizeVariance = 5;
    srand48(7);
    // The first draw after seeding with 7. The generator is then seeded again, so if the
    // simulation took even one number from it, the later draw would not match.
    long expectedDraw = lrand48();
    srand48(7);
    std::vector<ParticleSystemQuad::ParticleView> runs[2];
    for (auto& run : runs) {
        ParticleSystemQuad* p = ParticleSystemQuad::createWithConfig(c);
        // Must come before the first step, since particles take their random values when they are
        // born.
        p->setRandomSeed(42);
        scene->addChild(p);
        step(20);
        run = p->getParticles();
        p->removeFromParent();
    }
    EXPECT_EQ(lrand48(), expectedDraw);
    ASSERT_EQ(runs[0].size(), runs[1].size());
    // 120 a second is two a frame, so 20 frames ask for 40 and the limit holds them at 30; the
    // shortest life is 0.5 s, or 30 frames. This check keeps the loop from passing on empty lists.
    ASSERT_GT(runs[0].size(), 10u);
    for (size_t i = 0; i < runs[0].size(); ++i) {
        EXPECT_EQ(runs[0][i].worldPosition, runs[1][i].worldPosition);
        EXPECT_EQ(runs[0][i].size, runs[1][i].size);
    }
    // Guards against a simulation that repeats only because its variances do nothing.
    EXPECT_FALSE(runs[0][0].worldPosition == runs[0][1].worldPosition);
}

} // namespace
