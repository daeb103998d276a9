/*
 * Checks how asset names become files, textures and sprite frames, from path rules up to atlas
 * loading. Names go through FileUtils, which refuses those that leave the asset root and remembers
 * its lookups. TextureCache turns a name into decoded pixels, or into a placeholder described by
 * PictureManifest, and SpriteFrameCache cuts frames out of those textures or builds placeholder
 * frames. These objects are singletons that keep their state between tests, so the fixture resets
 * them before each of its tests. Many checks pair a result with the log line that must come with
 * it, read through LogCapture.
 */
#include "engine/assets/FileUtils.h"
#include "engine/assets/PictureManifest.h"
#include "engine/readers/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

#include <filesystem>
#include <fstream>

using engine::FileUtils;
using engine::PictureManifest;
using engine::SpriteFrame;
using engine::SpriteFrameCache;
using engine::Texture2D;
using engine::TextureCache;

namespace {

class AssetsTest : public ::testing::Test {
protected:
    // The singletons outlive a test, so what the last one left behind is undone here. One test
    // below points the asset root at a temporary folder that it deletes, and another adds the
    // search path "hd"; without these lines later lookups would depend on the order in which the
    // tests run.
    void SetUp() override
    {
        FileUtils::getInstance().setAssetRoot(PRALINOR_SOURCE_DIR "/tests/data/readers");
        FileUtils::getInstance().setSearchPaths({});
        TextureCache::getInstance().removeAllTextures();
        // Delivers requests still queued from before, so that the counts processAsyncCallbacks
        // returns inside a test cover that test's own requests.
        TextureCache::getInstance().processAsyncCallbacks();
        SpriteFrameCache::getInstance().removeSpriteFrames();
        PictureManifest::getInstance().reload();
    }
    // Objects made by the create functions wait in the autorelease pool, and no frame loop runs
    // here to empty it, so it is emptied by hand before the next test starts.
    void TearDown() override { engine::AutoreleasePool::getInstance().clear(); }
};

// Runs each name through the normalizer and, for the refused ones, also through two public
// lookups, so that a refusal holds at the entry points and not just in the helper.
TEST_F(AssetsTest, NamesNeverLeaveTheAssetRoot)
{
    struct Case {
        const char* name;
        const char* normalized; // "" = refused
    };
    // "map/../types.plist" is refused although it would end inside the root: a name given from
    // outside may not climb at all. A backslash is refused even in the harmless looking
    // "map\\level.tmx", while "." parts and doubled slashes are simply dropped. "./" is refused
    // because nothing is left of it once the dot is gone.
    const Case cases[] = {
        {"map/level.tmx", "map/level.tmx"}, {"./map//level.tmx", "map/level.tmx"},
        {"../secret", ""},                  {"map/../../secret", ""},
        {"map/../types.plist", ""},         {"/etc/passwd", ""},
        {"..\\..\\secret", ""},             {"map\\level.tmx", ""},
        {"C:/windows", ""},                 {"~/x", ""},
        {"", ""},                           {"./", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileUtils::normalizeAssetPath(c.name), c.normalized) << c.name;
        // True when the expected text is empty, which marks a refused name.
        if (!*c.normalized) {
            // A fresh capture for each row, so a message logged for an earlier name cannot satisfy
            // the check for this one.
            platform::LogCapture cap;
            EXPECT_EQ(FileUtils::getInstance().fullPathForFilename(c.name), "") << c.name;
            EXPECT_TRUE(FileUtils::getInstance().getStringFromFile(c.name).empty()) << c.name;
            EXPECT_TRUE(cap.contains("refused asset name")) << c.name;
        }
    }
    // References written inside an asset may climb within the root, never above it.
    EXPECT_EQ(FileUtils::resolveRelative("map/level.tmx", "../tiles/board.tsx"), "tiles/board.tsx");
    // The asset lies in "map", so the first ".." reaches the root and the second would leave it.
    // The accepted case above climbs just once and lands in "tiles".
    EXPECT_EQ(FileUtils::resolveRelative("map/level.tmx", "../../x.tsx"), "");
    // An absolute reference is refused as well; it is not taken as starting from the asset root.
    EXPECT_EQ(FileUtils::resolveRelative("level.tmx", "/abs.tsx"), "");
}

// Starts without search paths, then adds one and shows which of the two places answers for each
// file.
TEST_F(AssetsTest, ReadsFilesAndSearchesFoldersFirst)
{
    FileUtils& fu = FileUtils::getInstance();
    EXPECT_TRUE(fu.isFileExist("only_root.txt"));
    // The file exists in the "hd" folder, which is not searched until it is added further down.
    EXPECT_FALSE(fu.isFileExist("only_hd.txt"));
    EXPECT_FALSE(fu.isFileExist("map")); // a folder is no file
    // The size counts the bytes of the encoded PNG as stored, not its decoded pixels.
    EXPECT_EQ(fu.getDataFromFile("atlas.png").size(), 93u);

    platform::LogCapture cap;
    // The refused path must leave the list untouched; the check of getSearchPaths below proves it
    // by finding "hd" alone.
    fu.addSearchPath("../elsewhere");
    EXPECT_TRUE(cap.contains("search path \"../elsewhere\" refused"));
    fu.addSearchPath("hd");
    EXPECT_EQ(fu.getSearchPaths(), std::vector<std::string>{"hd"});
    EXPECT_EQ(fu.getStringFromFile("only_hd.txt"), "from hd\n");
    EXPECT_EQ(fu.getStringFromFile("only_root.txt"), "root copy\n"); // the root is still searched
    // A missing file reads as an empty string, the same result an empty file would give, so the
    // log line is what tells the two apart here.
    EXPECT_EQ(fu.getStringFromFile("missing.txt"), "");
    EXPECT_TRUE(cap.contains("\"missing.txt\" not found"));
}

// Works in a temporary root, because the test has to create and delete files between lookups. Both
// hits and misses are remembered, so a change on disk shows up after a purge, whether asked for
// directly or caused by new search paths.
TEST_F(AssetsTest, LookupsAreRememberedUntilThePackIsSaidToChange)
{
    FileUtils& fu = FileUtils::getInstance();
    const std::filesystem::path root = makeTempDir("asset_lookups");
    // The folder must exist before the first write into it, since opening an output stream does
    // not create folders.
    std::filesystem::create_directories(root / "hd");
    fu.setAssetRoot(root.string());
    // The stream is a temporary that is destroyed at the end of the statement, which flushes and
    // closes the file. The text is therefore on disk before the next lookup.
    auto put = [&](const std::string& rel, const char* text) { std::ofstream(root / rel) << text; };

    EXPECT_FALSE(fu.isFileExist("late.txt"));
    put("late.txt", "late\n");
    // Written early but not visible yet: "hd" is no search path at this point, so "early.txt" is
    // still to be found in the root alone.
    put("hd/early.txt", "hd\n");
    EXPECT_FALSE(fu.isFileExist("late.txt")); // the miss is remembered
    fu.purgeCachedEntries();
    EXPECT_TRUE(fu.isFileExist("late.txt"));
    EXPECT_EQ(fu.getStringFromFile("late.txt"), "late\n");

    // A remembered path stays until the purge, then the new place wins.
    put("early.txt", "root\n");
    EXPECT_EQ(fu.getStringFromFile("early.txt"), "root\n");
    fu.addSearchPath("hd"); // new search paths purge by themselves
    EXPECT_EQ(fu.getStringFromFile("early.txt"), "hd\n");
    // The remembered path now names a deleted file. Without the purge on the next line the lookup
    // would not fall back to the copy in the root.
    std::filesystem::remove(root / "hd/early.txt");
    fu.purgeCachedEntries();
    EXPECT_EQ(fu.getStringFromFile("early.txt"), "root\n");

    // Each spelling of a name finds the same file; refused names are logged every time.
    EXPECT_EQ(fu.fullPathForFilename("./late.txt"), fu.fullPathForFilename("late.txt"));
    platform::LogCapture cap;
    // Asked twice on purpose: the second refusal has to be logged again, giving a count of 2,
    // instead of being answered silently from memory.
    EXPECT_FALSE(fu.isFileExist("../late.txt"));
    EXPECT_FALSE(fu.isFileExist("../late.txt"));
    EXPECT_EQ(cap.count("refused asset name"), 2u);

    // Ever new names (a map file per level) never hold more than the bound, and
    // forgetting them is no change of the pack for the caches built on it.
    const uint32_t generation = fu.getCacheGeneration();
    // The names differ on every turn, so each miss is a new entry to remember. Three times the
    // bound makes sure the limit is reached and passed more than once, and it is checked on every
    // turn, not just at the end.
    for (size_t i = 0; i < 3 * FileUtils::kMaxRememberedLookups; ++i) {
        EXPECT_FALSE(fu.isFileExist("map/map" + std::to_string(i) + ".tmx"));
        ASSERT_LE(fu.rememberedLookups(), FileUtils::kMaxRememberedLookups);
    }
    EXPECT_EQ(fu.getCacheGeneration(), generation);
    // An entry dropped to make room costs a new search and nothing else; the file is still found.
    EXPECT_EQ(fu.getStringFromFile("late.txt"), "late\n");
    std::filesystem::remove_all(root);
}

// Follows the order in which a picture is resolved: a real file is decoded, a name without a file
// gets a placeholder from the manifest, and a name with neither gives null and a log line.
TEST_F(AssetsTest, PicturesResolveToFileThenManifestThenNull)
{
    TextureCache& tc = TextureCache::getInstance();
    Texture2D* png = tc.addImage("atlas.png");
    ASSERT_NE(png, nullptr);
    EXPECT_TRUE(png->hasPixels());
    EXPECT_EQ(png->getContentSize(), engine::Size(4, 2));
    // The first four bytes are one pixel, red first and alpha last: 255, 0, 0, 255 is opaque red.
    EXPECT_EQ(std::vector<uint8_t>(png->getPixels().begin(), png->getPixels().begin() + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
    // The pointers are compared, not the contents. "./atlas.png" normalizes to "atlas.png", so
    // both spellings must share one cache entry.
    EXPECT_EQ(tc.addImage("./atlas.png"), png); // one texture per asset
    EXPECT_EQ(tc.getTextureForKey("atlas.png"), png);

    struct Case {
        const char* path;
        float w, h;
        engine::Color4B color;
        const char* shape;
        const char* mark;
    };
    // The last two rows fit the same kind of name but differ in color, shape and mark: candy_3 has
    // an entry of its own, while candy_7 falls through to the pattern. The first row gives no
    // shape itself and takes "rect" from the defaults.
    const Case cases[] = {
        {"home.png", 720, 1280, {0x3A, 0x6E, 0xA5, 255}, "rect", ""},       // shape from the defaults
        {"box/candy_3.png", 78, 78, {0xE0, 0x40, 0x40, 255}, "circle", "3"}, // exact name beats the pattern
        {"box/candy_7.png", 78, 78, {0x40, 0xA0, 0x40, 255}, "round", ""},   // pattern
    };
    for (const Case& c : cases) {
        Texture2D* t = tc.addImage(c.path);
        ASSERT_NE(t, nullptr) << c.path;
        EXPECT_TRUE(t->isPlaceholder()) << c.path;
        // A placeholder carries a size and a drawing hint but no pixel data, so code that reads
        // pixels has to ask hasPixels first.
        EXPECT_FALSE(t->hasPixels()) << c.path;
        EXPECT_EQ(t->getContentSize(), engine::Size(c.w, c.h)) << c.path;
        EXPECT_EQ(t->getHint().color, c.color) << c.path;
        EXPECT_EQ(t->getHint().shape, c.shape) << c.path;
        EXPECT_EQ(t->getHint().mark, c.mark) << c.path;
    }
    // One capture serves the three failures below, as each is recognized by its own message.
    platform::LogCapture cap;
    EXPECT_EQ(tc.addImage("bad/nosize.png"), nullptr); // skipped entry: it has no size
    EXPECT_EQ(tc.addImage("types.plist"), nullptr);    // a file, but no picture
    EXPECT_EQ(tc.addImage("../atlas.png"), nullptr);
    EXPECT_TRUE(cap.contains("cannot load picture bad/nosize.png"));
    EXPECT_TRUE(cap.contains("types.plist is not a readable PNG/JPG"));
    EXPECT_TRUE(cap.contains("refused picture name"));
}

// Counts references to show who owns a texture: the cache holds one until it is told to remove the
// texture, and other holders keep theirs.
TEST_F(AssetsTest, CacheKeepsTexturesUntilRemoved)
{
    TextureCache& tc = TextureCache::getInstance();
    Texture2D* t = tc.addImage("home.png");
    // Keeps the texture alive after the cache lets go. It also makes the last check meaningful:
    // while the old object exists, a newly loaded one cannot be given the same address.
    engine::RefPtr<Texture2D> watch(t);
    // A reference still waiting in the pool would raise the count, so the pool is emptied before
    // counting.
    engine::AutoreleasePool::getInstance().clear();
    EXPECT_EQ(t->getReferenceCount(), 2u); // the cache's and ours
    tc.removeTexture(t);
    EXPECT_EQ(t->getReferenceCount(), 1u);
    EXPECT_EQ(tc.getTextureForKey("home.png"), nullptr);
    EXPECT_NE(tc.addImage("home.png"), t); // loaded again
}

// Requests are queued and delivered by processAsyncCallbacks, which stands for the next frame
// here. The first callback asks for one more picture, to show that a delivery pass does not pick
// up work added while it runs.
TEST_F(AssetsTest, AsyncLoadsArriveNextFrameInRequestOrder)
{
    TextureCache& tc = TextureCache::getInstance();
    // The counter keeps its value across tests, so the check below compares the difference and not
    // the total.
    size_t failedBefore = tc.getAsyncFailedCount();
    std::vector<std::pair<std::string, Texture2D*>> arrived;
    for (const char* p : {"atlas.png", "nothing.png", "home.png"}) {
        // p is captured by value because it changes with each turn of the loop. The list is
        // captured by reference, so these callbacks have to be delivered before the test returns.
        tc.addImageAsync(p, [&arrived, p, &tc](Texture2D* t) {
            arrived.emplace_back(p, t);
            // True in the first delivery alone, as the list grows by one with each callback;
            // otherwise each arrival would queue another request.
            if (arrived.size() == 1) {
                tc.addImageAsync("box/candy_1.png", [&arrived](Texture2D* t2) { arrived.emplace_back("late", t2); });
            }
        });
    }
    EXPECT_TRUE(arrived.empty()); // nothing during the frame that asked
    platform::LogCapture cap;
    // Three requests were waiting when the pass began. The one added during the pass is not
    // counted, and shows up as pending below.
    EXPECT_EQ(tc.processAsyncCallbacks(), 3u);
    ASSERT_EQ(arrived.size(), 3u);
    EXPECT_EQ(arrived[0].first, "atlas.png");
    EXPECT_NE(arrived[0].second, nullptr);
    EXPECT_EQ(arrived[1].first, "nothing.png");
    EXPECT_EQ(arrived[1].second, nullptr); // a missing picture still arrives, as null
    EXPECT_EQ(arrived[2].first, "home.png");
    EXPECT_TRUE(arrived[2].second->isPlaceholder());
    EXPECT_TRUE(cap.contains("async load of nothing.png delivered null"));
    EXPECT_EQ(tc.getAsyncFailedCount(), failedBefore + 1);
    // A request made from a callback waits for the next frame.
    EXPECT_EQ(tc.getPendingAsyncCount(), 1u);
    EXPECT_EQ(tc.processAsyncCallbacks(), 1u);
    EXPECT_EQ(arrived.back().first, "late");
    // The queue is empty now, so no callback that refers to the local list is left for later.
    EXPECT_EQ(tc.processAsyncCallbacks(), 0u);
}

// Describes one frame in each of the four atlas formats and expects equal geometry from all of
// them. The formats differ in key names and in how numbers are written.
TEST_F(AssetsTest, AtlasFormatsGiveTheSameFrame)
{
    // One frame, "f.png": at (2, 3), 10 x 12 in the texture, offset (1, -1), untrimmed 14 x 16.
    struct Case {
        int format;
        const char* frame;
        bool rotated;
    };
    // Format 0 gives each number a key of its own, and its original height of -16 must come out as
    // 16. Formats 0 and 1 say nothing of rotation here, so false is expected. In the rotated rows
    // the rect stays 10 x 12: width and height are not swapped.
    const Case cases[] = {
        {0, "<key>x</key><integer>2</integer><key>y</key><integer>3</integer><key>width</key><integer>10</integer>"
            "<key>height</key><integer>12</integer><key>offsetX</key><real>1</real><key>offsetY</key><real>-1</real>"
            "<key>originalWidth</key><integer>14</integer><key>originalHeight</key><integer>-16</integer>", false},
        {1, "<key>frame</key><string>{{2,3},{10,12}}</string><key>offset</key><string>{1,-1}</string>"
            "<key>sourceSize</key><string>{14,16}</string>", false},
        {2, "<key>frame</key><string>{{2,3},{10,12}}</string><key>offset</key><string>{1,-1}</string>"
            "<key>rotated</key><true/><key>sourceSize</key><string>{14,16}</string>", true},
        {3, "<key>textureRect</key><string>{{2,3},{10,12}}</string><key>textureRotated</key><true/>"
            "<key>spriteOffset</key><string>{1,-1}</string><key>spriteSourceSize</key><string>{14,16}</string>"
            "<key>spriteSize</key><string>{10,12}</string><key>aliases</key><array><string>g.png</string></array>", true},
    };
    SpriteFrameCache& sfc = SpriteFrameCache::getInstance();
    Texture2D* tex = TextureCache::getInstance().addImage("atlas.png");
    for (const Case& c : cases) {
        // Each row defines "f.png" again, so the old frames go first; a frame left over from the
        // previous format could otherwise pass the checks. It also keeps the alias "g.png" from
        // leaking between rows.
        sfc.removeSpriteFrames();
        std::string xml = "<plist><dict><key>frames</key><dict><key>f.png</key><dict>" + std::string(c.frame) +
                          "</dict></dict><key>metadata</key><dict><key>format</key><integer>" + std::to_string(c.format) +
                          "</integer></dict></dict></plist>";
        ASSERT_TRUE(sfc.addSpriteFramesWithDictionary(FileUtils::getInstance().getValueMapFromData(xml), tex)) << c.format;
        SpriteFrame* f = sfc.getSpriteFrameByName("f.png");
        ASSERT_NE(f, nullptr) << c.format;
        EXPECT_EQ(f->getTexture(), tex);
        EXPECT_EQ(f->getRect(), engine::Rect(2, 3, 10, 12)) << c.format;
        EXPECT_EQ(f->isRotated(), c.rotated) << c.format;
        EXPECT_EQ(f->getOffset(), engine::Vec2(1, -1)) << c.format;
        EXPECT_EQ(f->getOriginalSize(), engine::Size(14, 16)) << c.format;
        // Only the format 3 row lists an alias, and the alias must be found like a frame name of
        // its own.
        EXPECT_EQ(sfc.hasSpriteFrame("g.png"), c.format == 3) << c.format;
    }
    platform::LogCapture cap;
    // The dictionary is well formed and has a frame entry, so the unknown format number is what
    // makes the call fail.
    EXPECT_FALSE(sfc.addSpriteFramesWithDictionary(FileUtils::getInstance().getValueMapFromData(
        "<plist><dict><key>frames</key><dict><key>a</key><dict/></dict><key>metadata</key><dict><key>format</key><integer>7</integer></dict></dict></plist>"), tex));
    EXPECT_TRUE(cap.contains("unsupported atlas format 7"));
}

// Loads an atlas by its plist alone, leaving it to the cache to find and load the texture, then
// unloads it again by the same file name.
TEST_F(AssetsTest, AtlasFileFindsItsTexture)
{
    SpriteFrameCache& sfc = SpriteFrameCache::getInstance();
    EXPECT_FALSE(sfc.isSpriteFramesWithFileLoaded("atlas.plist"));
    ASSERT_TRUE(sfc.addSpriteFramesWithFile("atlas.plist"));
    EXPECT_TRUE(sfc.isSpriteFramesWithFileLoaded("atlas.plist"));
    SpriteFrame* strip = sfc.getSpriteFrameByName("strip.png");
    ASSERT_NE(strip, nullptr);
    // Equal pointers show that the atlas picture went through the TextureCache, so later users of
    // "atlas.png" share it.
    EXPECT_EQ(strip->getTexture(), TextureCache::getInstance().getTextureForKey("atlas.png"));
    EXPECT_TRUE(strip->getTexture()->hasPixels());
    EXPECT_TRUE(strip->isRotated());
    EXPECT_EQ(strip->getOriginalSize(), engine::Size(4, 2));

    platform::LogCapture cap;
    EXPECT_EQ(sfc.getSpriteFrameByName("nope.png"), nullptr);
    EXPECT_TRUE(cap.contains("no frame named nope.png"));
    // Unloading takes away the frames and also the mark that the file is loaded; were the mark to
    // stay, the atlas would still count as loaded without its frames.
    sfc.removeSpriteFramesFromFile("atlas.plist");
    EXPECT_FALSE(sfc.hasSpriteFrame("red.png"));
    EXPECT_FALSE(sfc.isSpriteFramesWithFileLoaded("atlas.plist"));
}

// When the atlas picture is missing, each frame gets a placeholder texture of its own in place of
// a region in a shared sheet. The manifest gives the look, from the frame's own hint or the one
// for the whole atlas.
TEST_F(AssetsTest, AtlasWithoutPictureGetsPlaceholderFrames)
{
    SpriteFrameCache& sfc = SpriteFrameCache::getInstance();
    // ui/menu.plist exists, ui/menu.png does not; the manifest lists the atlas.
    ASSERT_TRUE(sfc.addSpriteFramesWithFile("ui/menu.plist"));
    struct Case {
        const char* frame;
        float w, h;
        engine::Color4B color;
        const char* shape;
        const char* mark;
    };
    const Case cases[] = {
        {"menu/play.png", 200, 100, {0x20, 0xC0, 0x20, 255}, "round", "play"}, // the frame's own hint
        {"menu/star.png", 40, 40, {0x80, 0x60, 0x40, 255}, "rect", ""},        // the atlas's hint
        {"ghost/a.png", 50, 60, {0xC8, 0xC8, 0xC8, 255}, "diamond", ""},       // manifest-only atlas
        {"ghost/b.png", 10, 10, {0xC8, 0xC8, 0xC8, 255}, "rect", "b"},
    };
    // The cast names the overload that takes a texture pointer. A null texture is accepted because
    // the manifest lists this atlas.
    ASSERT_TRUE(sfc.addSpriteFramesWithFile("ui/ghost.plist", static_cast<Texture2D*>(nullptr)));
    for (const Case& c : cases) {
        SpriteFrame* f = sfc.getSpriteFrameByName(c.frame);
        ASSERT_NE(f, nullptr) << c.frame;
        ASSERT_NE(f->getTexture(), nullptr) << c.frame;
        EXPECT_TRUE(f->getTexture()->isPlaceholder()) << c.frame;
        EXPECT_EQ(f->getTexture()->getContentSize(), engine::Size(c.w, c.h)) << c.frame;
        // The rect starts at (0, 0) and covers the whole texture, because the placeholder is
        // exactly as large as its frame: menu/play.png gets 200 x 100.
        EXPECT_EQ(f->getRect(), engine::Rect(0, 0, c.w, c.h)) << c.frame;
        EXPECT_EQ(f->getOriginalSize(), engine::Size(c.w, c.h)) << c.frame;
        EXPECT_EQ(f->getTexture()->getHint().color, c.color) << c.frame;
        EXPECT_EQ(f->getTexture()->getHint().shape, c.shape) << c.frame;
        EXPECT_EQ(f->getTexture()->getHint().mark, c.mark) << c.frame;
    }
    // Neither a picture nor a manifest entry: nothing is added.
    platform::LogCapture cap;
    EXPECT_FALSE(sfc.addSpriteFramesWithFile("plist/unknown.plist"));
    EXPECT_TRUE(cap.contains("not in the picture manifest"));
    // The plist exists and loads fine in the test above, but with an explicit null texture it
    // needs a manifest entry, and it has none. The picture is not searched for in that case.
    EXPECT_FALSE(sfc.addSpriteFramesWithFile("atlas.plist", static_cast<Texture2D*>(nullptr)));
    EXPECT_TRUE(cap.contains("no texture and no manifest entry"));
}

// Does without the fixture, as it feeds the manifest from strings. Bad input is dropped entry by
// entry where possible, and the log says what was wrong.
TEST(PictureManifestFormat, MalformedManifestGivesNoEntries)
{
    PictureManifest& m = PictureManifest::getInstance();
    platform::LogCapture cap;
    EXPECT_FALSE(m.loadFromString("{ not json"));
    EXPECT_TRUE(cap.contains("is not a JSON object"));
    // A text that cannot be parsed leaves the manifest empty; entries loaded before it do not
    // survive.
    EXPECT_EQ(m.pictureCount(), 0u);
    // A bad color does not cost "a.png" its entry, as its size is valid. "b.png" has no usable
    // size and is dropped, which leaves a count of 1. The "atlases" value of the wrong type does
    // not fail the load either.
    EXPECT_TRUE(m.loadFromString(R"({"pictures": {"a.png": {"size": [1, 2], "color": "red"}, "b.png": {"size": "big"}}, "atlases": []})"));
    EXPECT_EQ(m.pictureCount(), 1u);
    EXPECT_TRUE(cap.contains("\"a.png\" has a bad color"));
    EXPECT_TRUE(cap.contains("picture \"b.png\" needs \"size\""));
    // Each star covers its own stretch of the name: the first takes "bottle" and the second "34".
    EXPECT_TRUE(engine::matchesPattern("box/*_*.png", "box/bottle_34.png"));
    EXPECT_FALSE(engine::matchesPattern("box/*.png", "box/a.jpg"));
    // The manifest is shared with the other tests, so the real one is loaded back in place of the
    // strings used here.
    m.reload();
}

} // namespace
