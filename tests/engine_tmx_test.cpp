/*
 * Checks the TMX map reader against one saved level and against altered copies of it. The fixture
 * text is read before each test, a case swaps part of it by regex, and the result is parsed under
 * the fixture's own path so that relative tileset references still resolve. The helpers run the
 * reader's work backwards: they build the expected gids, pack them into bytes, compress them and
 * encode them as base64, so different encodings can be compared with the same 99 cells. Where a
 * case expects trouble, it looks for a log line together with an empty map, layer or tileset.
 */
#include "engine/assets/FileUtils.h"
#include "engine/readers/TMXMap.h"
#include "platform/Log.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <regex>

using engine::FileUtils;
using engine::TMXMapInfo;
using engine::Value;
using engine::ValueMap;
using engine::valueAt;

namespace {

// Relative to the asset root. It also serves as the base path for fromData, so
// "../tiles/board.tsx" inside the level becomes "tiles/board.tsx".
constexpr const char* kLevel = "map/level.tmx";

class TmxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The root must be set before the read below, because kLevel is a relative path.
        FileUtils::getInstance().setAssetRoot(PRALINOR_SOURCE_DIR "/tests/data/readers");
        source = FileUtils::getInstance().getStringFromFile(kLevel);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on an empty
        // source.
        ASSERT_FALSE(source.empty());
    }
    // The fixture with its <data> element replaced.
    std::string withData(const std::string& data) const
    {
        // The pattern takes a <data> element that holds text only, which the CSV fixture has. The
        // replacement is a regex format string, so a "$" in data would be special; the XML and
        // base64 text used here has none.
        std::string out = std::regex_replace(source, std::regex("<data[^>]*>[^<]*</data>"), data);
        // If the pattern matched nothing, the source would come back unchanged and the case would
        // quietly test the saved CSV layer again.
        EXPECT_NE(out.find(data), std::string::npos);
        EXPECT_EQ(out.find("encoding=\"csv\">\n2,"), std::string::npos); // the saved layer is gone
        return out;
    }
    std::string source;
};

// The layer the fixture holds: border gid 2, inside gid 1, (3, 4) flipped horizontally.
std::vector<uint32_t> fixtureGids()
{
    // Cells go row by row, so (x, y) lands at index y * 9 + x. The flipped cell (3, 4) is index 39
    // of 99.
    std::vector<uint32_t> g;
    for (int y = 0; y < 11; ++y) {
        for (int x = 0; x < 9; ++x) {
            uint32_t gid = (x == 0 || x == 8 || y == 0 || y == 10) ? 2 : 1;
            g.push_back((x == 3 && y == 4) ? (gid | engine::TMX_FLIPPED_HORIZONTALLY) : gid);
        }
    }
    return g;
}

// Turns three bytes into one 24-bit number and cuts it into four 6-bit letters. The 396 bytes of a
// full layer make 132 whole groups without padding; the 40-byte case below makes 13 groups with
// one byte left, which takes the "==" branch. Empty input gives an empty string.
std::string base64(const std::string& bytes)
{
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // The uint8_t casts matter where char is signed: a byte of 0x80 or more would otherwise
        // sign-extend and overwrite its neighbours' bits.
        uint32_t n = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += abc[(n >> s) & 63];
    }
    if (i + 1 == bytes.size()) {
        uint32_t n = uint8_t(bytes[i]) << 16;
        out += abc[(n >> 18) & 63];
        out += abc[(n >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        uint32_t n = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8);
        out += abc[(n >> 18) & 63];
        out += abc[(n >> 12) & 63];
        out += abc[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

// Shifting out each byte makes the result independent of the host's byte order. Gid 2 becomes 02
// 00 00 00, and the flip flags, which TMX keeps in the top bits, land in the fourth byte.
std::string littleEndian(const std::vector<uint32_t>& gids)
{
    std::string s;
    for (uint32_t g : gids) {
        for (int b = 0; b < 4; ++b) s += char((g >> (8 * b)) & 0xFF);
    }
    return s;
}

// Compresses raw in one call. In zlib, windowBits selects the wrapper as well as the window: 15
// writes a zlib header, and 15 + 16 writes a gzip one.
std::string deflateAs(const std::string& raw, int windowBits)
{
    z_stream zs{};
    deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // deflateBound needs an initialised stream. Sizing for the worst case is what lets a single
    // Z_FINISH call write everything.
    std::string out(deflateBound(&zs, raw.size()) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    zs.avail_in = static_cast<uInt>(raw.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    // Drops the unused tail of the buffer, which would otherwise follow the stream as zero bytes.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

TEST_F(TmxTest, MapSizeTilesetAndProperties)
{
    TMXMapInfo map = TMXMapInfo::fromFile(kLevel);
    ASSERT_TRUE(map.isValid());
    EXPECT_EQ(map.getMapSize(), engine::Size(9, 11));
    EXPECT_EQ(map.getTileSize(), engine::Size(78, 78));
    EXPECT_EQ(map.getOrientation(), engine::TMXOrientation::ORTHOGONAL);
    EXPECT_EQ(map.getPropertyInt("moves"), 25);
    EXPECT_EQ(map.getPropertyString("theme"), "candy");
    // A missing property reads as zero or an empty string, so callers cannot tell it from a stored
    // zero by this call.
    EXPECT_EQ(map.getPropertyInt("missing"), 0);
    EXPECT_EQ(map.getPropertyString("missing"), "");

    // External tileset: its image is found relative to the .tsx, not the map.
    ASSERT_EQ(map.getTilesets().size(), 1u);
    const engine::TMXTileset& ts = map.getTilesets()[0];
    EXPECT_EQ(ts.source, "tiles/board.tsx");
    EXPECT_EQ(ts.image, "tiles/board.png");
    EXPECT_EQ(ts.firstGid, 1u);
    EXPECT_EQ(ts.columns, 4); // (321 - 2 margin + 2 spacing) / (78 + 2)
    // Gid 6 is local tile 5, which is column 1, row 1 in a sheet of 4 columns. Its corner is
    // margin 1 + 1 * (78 + 2) = 81 on both axes.
    EXPECT_EQ(ts.getRectForGid(6), engine::Rect(81, 81, 78, 78));
    // Flip bits have to be masked off before the range lookup. Comparing addresses also shows that
    // the result points into the map's own list, so it must not outlive the map.
    EXPECT_EQ(map.getTilesetForGid(2 | engine::TMX_FLIPPED_VERTICALLY), &ts);
    // Gid 0 marks an empty cell and belongs to no tileset.
    EXPECT_EQ(map.getTilesetForGid(0), nullptr);
    // Tile properties are keyed by local id, not gid: key 1 is gid 2, the border tile.
    EXPECT_TRUE(valueAt(ts.tileProperties.at(1), "border").asBool());
}

TEST_F(TmxTest, EveryLayerEncodingGivesTheSameTiles)
{
    const std::vector<uint32_t> gids = fixtureGids();
    std::string xmlTiles;
    // The flipped cell is written as an unsigned decimal above the signed 32-bit range, so the
    // reader has to parse gids as unsigned.
    for (uint32_t g : gids) xmlTiles += "<tile gid=\"" + std::to_string(g) + "\"/>";
    // Tiled leaves gid off for empty cells in XML layers.
    std::string raw = littleEndian(gids);
    struct Case {
        const char* name;
        std::string data;
    };
    // An empty data string means the source is used untouched. The plain base64 case has line
    // breaks and spaces around its text, which the decoder must skip.
    const Case cases[] = {
        {"csv (as saved)", ""},
        {"xml", "<data>" + xmlTiles + "</data>"},
        {"base64", "<data encoding=\"base64\">\n   " + base64(raw) + "\n  </data>"},
        {"base64+zlib", "<data encoding=\"base64\" compression=\"zlib\">" + base64(deflateAs(raw, 15)) + "</data>"},
        {"base64+gzip", "<data encoding=\"base64\" compression=\"gzip\">" + base64(deflateAs(raw, 15 + 16)) + "</data>"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case keeps one encoding's log lines from counting against the
        // next.
        platform::LogCapture cap;
        TMXMapInfo map = TMXMapInfo::fromData(c.data.empty() ? source : withData(c.data), kLevel);
        ASSERT_TRUE(map.isValid()) << c.name;
        const engine::TMXLayerInfo* layer = map.getLayer("bg");
        ASSERT_NE(layer, nullptr) << c.name;
        ASSERT_EQ(layer->gids.size(), 99u) << c.name;
        for (size_t i = 0; i < gids.size(); ++i) {
            // The reader splits each raw value into two parallel arrays, the bare gid and its flip
            // bits. ASSERT stops at the first wrong cell instead of reporting up to 99.
            ASSERT_EQ(layer->gids[i], gids[i] & ~engine::TMX_FLIP_MASK) << c.name << " cell " << i;
            ASSERT_EQ(layer->flags[i], gids[i] & engine::TMX_FLIP_MASK) << c.name << " cell " << i;
        }
        EXPECT_EQ(layer->getGidAt(3, 4), 1u) << c.name;
        EXPECT_EQ(layer->getGidAt(0, 10), 2u) << c.name;
        // Column 9 is one past the end. Without a check on x, index 9 would read cell (0, 1) and
        // return the border's 2.
        EXPECT_EQ(layer->getGidAt(9, 0), 0u) << c.name;
        EXPECT_EQ(cap.lines().size(), 0u) << c.name << ": " << (cap.lines().empty() ? "" : cap.lines()[0]);
    }
}

TEST_F(TmxTest, ObjectsComeInFileOrderWithBottomLeftOrigin)
{
    TMXMapInfo map = TMXMapInfo::fromFile(kLevel);
    const engine::TMXObjectGroup* group = map.getObjectGroup("obj");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(map.getObjectGroup("nope"), nullptr);
    const auto& objs = group->getObjects();
    // Fatal on a mismatch, because the loop below uses the object index to read the six-entry case
    // table.
    ASSERT_EQ(objs.size(), 6u);
    // Map height 11 x 78 = 858: y = 858 - y_file - height; the board cell is trunc(v) / 78 - 1.
    struct Case {
        const char* name;
        float x, y;
        int col, row;
    };
    const Case cases[] = {
        {"5", 78, 78, 0, 0},              // bottom-left board cell
        {"floor_12", 78, 702, 0, 8},      // top row of the board
        {"sugar_bottle", 546, 390, 6, 4},
        {"cage_21", 234.5f, 468.1f, 2, 5}, // fractional position truncates into its cell
        {"marker", 156, 78, 1, 0},         // tile object: Tiled already gives its lower edge
        {"spot", 390, 429, 4, 4},          // a point has no height
    };
    for (size_t i = 0; i < objs.size(); ++i) {
        const ValueMap& o = objs[i].asValueMap();
        const Case& c = cases[i];
        EXPECT_EQ(valueAt(o, "name").asString(), c.name);
        EXPECT_FLOAT_EQ(valueAt(o, "x").asFloat(), c.x) << c.name;
        // The y value comes from subtraction in floating point, so 468.1 is compared with a
        // tolerance.
        EXPECT_NEAR(valueAt(o, "y").asFloat(), c.y, 1e-3) << c.name;
        EXPECT_EQ(valueAt(o, "x").asInt() / 78 - 1, c.col) << c.name;
        // asInt truncates before the division: 468.1 becomes 468, 468 / 78 is 6, and minus 1 gives
        // row 5. The subtraction skips the one-tile border around the board.
        EXPECT_EQ(valueAt(o, "y").asInt() / 78 - 1, c.row) << c.name;
        EXPECT_EQ(valueAt(o, "id").asInt(), static_cast<int>(i) + 1);
    }
    const ValueMap cage = group->getObject("cage_21");
    EXPECT_EQ(valueAt(cage, "type").asString(), "blocker"); // "class" of newer Tiled
    EXPECT_EQ(valueAt(cage, "width").asFloat(), 78.0f);
    // Custom properties sit in the same map as the built-in keys and keep their declared type, so
    // "3" arrives as an integer and not as text.
    EXPECT_EQ(valueAt(cage, "hits").getType(), Value::Type::INTEGER);
    EXPECT_EQ(valueAt(cage, "hits").asInt(), 3);
    EXPECT_EQ(valueAt(cage, "speed").getType(), Value::Type::FLOAT);
    EXPECT_FLOAT_EQ(valueAt(cage, "speed").asFloat(), 1.5f);
    EXPECT_EQ(valueAt(cage, "locked").getType(), Value::Type::BOOLEAN);
    EXPECT_EQ(valueAt(cage, "note").asString(), "two & more");
    EXPECT_EQ(valueAt(group->getObject("marker"), "type").asString(), "hint");
    EXPECT_EQ(valueAt(group->getObject("marker"), "gid").asInt(), 1);
    EXPECT_TRUE(valueAt(group->getObject("spot"), "point").asBool());
    // An unknown name gives an empty map, not an error.
    EXPECT_TRUE(group->getObject("nobody").empty());
}

TEST_F(TmxTest, BrokenMapsAreLoggedAndEmpty)
{
    struct Case {
        const char* name;
        std::string xml;
        const char* logged;
    };
    // The trailing "tilewidth" ties the size pattern to the <map> tag, since a layer can carry the
    // same width and height. In the huge case the cell count is 8.1e11, which does not fit in 32
    // bits, so the size has to be refused before cells are allocated.
    const Case cases[] = {
        {"not xml", "<map width=", "malformed XML"},
        {"no map", "<tileset/>", "no <map>"},
        {"zero size", std::regex_replace(source, std::regex("width=\"9\" height=\"11\" tilewidth"), "width=\"0\" height=\"11\" tilewidth"), "bad map size"},
        {"huge", std::regex_replace(source, std::regex("width=\"9\" height=\"11\" tilewidth"), "width=\"900000\" height=\"900000\" tilewidth"), "bad map size"},
        {"infinite", std::regex_replace(source, std::regex("infinite=\"0\""), "infinite=\"1\""), "infinite maps"},
    };
    for (const Case& c : cases) {
        platform::LogCapture cap;
        TMXMapInfo map = TMXMapInfo::fromData(c.xml, kLevel);
        EXPECT_FALSE(map.isValid()) << c.name;
        EXPECT_TRUE(map.getLayers().empty() && map.getObjectGroup("obj") == nullptr) << c.name;
        EXPECT_TRUE(cap.contains(c.logged)) << c.name;
    }
    platform::LogCapture cap;
    EXPECT_FALSE(TMXMapInfo::fromFile("map/none.tmx").isValid());
    EXPECT_TRUE(cap.contains("cannot load map"));
}

// A bad layer must not fail the whole map: it stays in the list at full size, undecoded cells read
// as 0, and the objects still load.
TEST_F(TmxTest, DamagedLayerLosesOnlyItsTiles)
{
    std::string raw = littleEndian(fixtureGids());
    struct Case {
        const char* name;
        std::string data;
        const char* logged;
        uint32_t firstGid; // the first cell after loading
    };
    // Each entry breaks a different stage. Forty bytes hold ten gids, so the first cell is still 2
    // while the last is 0. The raw bytes start with 02, which cannot open a zlib stream. "AAAA" is
    // valid base64, so that case fails on the compression name alone.
    const Case cases[] = {
        {"bad base64", "<data encoding=\"base64\">!!!!</data>", "not valid base64", 0},
        {"not zlib", "<data encoding=\"base64\" compression=\"zlib\">" + base64(raw) + "</data>", "cannot be inflated", 0},
        {"zstd", "<data encoding=\"base64\" compression=\"zstd\">AAAA</data>", "unsupported compression", 0},
        {"short base64", "<data encoding=\"base64\">" + base64(raw.substr(0, 40)) + "</data>", "holds 40 bytes for 99 cells", 2},
        {"short csv", "<data encoding=\"csv\">2,2,x</data>", "bad CSV entries", 2},
        {"long xml", "<data>" + std::string(100 * 15, ' ') + "</data>", "has 0 of 99 tiles", 0},
        {"unknown", "<data encoding=\"hex\">00</data>", "unknown encoding", 0},
    };
    for (const Case& c : cases) {
        platform::LogCapture cap;
        TMXMapInfo map = TMXMapInfo::fromData(withData(c.data), kLevel);
        ASSERT_TRUE(map.isValid()) << c.name;
        ASSERT_NE(map.getLayer("bg"), nullptr) << c.name;
        // Full size even after a failure keeps indexes up to 98 in range for code that walks the
        // grid.
        EXPECT_EQ(map.getLayer("bg")->gids.size(), 99u) << c.name;
        EXPECT_EQ(map.getLayer("bg")->gids[0], c.firstGid) << c.name;
        EXPECT_EQ(map.getLayer("bg")->gids[98], 0u) << c.name;
        EXPECT_TRUE(cap.contains(c.logged)) << c.name << ": " << (cap.lines().empty() ? "" : cap.lines()[0]);
        EXPECT_EQ(map.getObjectGroup("obj")->getObjects().size(), 6u) << c.name;
    }
}

TEST_F(TmxTest, TilesetReferencesStayInsideTheAssetRoot)
{
    struct Case {
        const char* source;
        const char* logged;
    };
    // The level lies one folder below the root, so one ".." reaches the root and two leave it. The
    // last two paths stay inside and fail later, at reading and at parsing.
    const Case cases[] = {
        {"../../outside.tsx", "refused"},
        {"/etc/passwd", "refused"},
        {"../tiles/missing.tsx", "cannot be read"},
        {"../types.plist", "no <tileset>"},
    };
    for (const Case& c : cases) {
        platform::LogCapture cap;
        std::string xml = std::regex_replace(source, std::regex("source=\"../tiles/board.tsx\""), std::string("source=\"") + c.source + "\"");
        TMXMapInfo map = TMXMapInfo::fromData(xml, kLevel);
        ASSERT_TRUE(map.isValid()) << c.source;
        // The tileset keeps its place so later gids still map to the right tileset.
        ASSERT_EQ(map.getTilesets().size(), 1u) << c.source;
        EXPECT_TRUE(map.getTilesets()[0].image.empty()) << c.source;
        EXPECT_TRUE(cap.contains(c.logged)) << c.source;
    }
}

TEST_F(TmxTest, EmbeddedTilesetAndGroups)
{
    // Sheet "a" is 20 wide with 10-wide tiles, so it covers gids 1 and 2, and "b" starts at 3. The
    // layer and the objects sit inside a <group>, and the lookups below must still find them by
    // their plain names.
    const std::string xml = R"(<map width="2" height="1" tilewidth="10" tileheight="10" orientation="isometric">
 <tileset firstgid="1" name="a" tilewidth="10" tileheight="10" columns="2"><image source="a.png" width="20" height="10"/></tileset>
 <tileset firstgid="3" name="b" tilewidth="10" tileheight="10"><image source="../b.png" width="30" height="10"/></tileset>
 <group name="g"><layer name="inner" width="2" height="1"><data encoding="csv">3,2</data></layer>
  <objectgroup name="o"><object id="1" x="0" y="0" width="10" height="10"/></objectgroup></group>
</map>)";
    TMXMapInfo map = TMXMapInfo::fromData(xml, "levels/x.tmx");
    ASSERT_TRUE(map.isValid());
    EXPECT_EQ(map.getOrientation(), engine::TMXOrientation::ISOMETRIC);
    // Gids 2 and 3 lie on either side of the boundary: the owner is the tileset with the highest
    // firstgid not above the gid.
    EXPECT_EQ(map.getTilesetForGid(2)->name, "a");
    EXPECT_EQ(map.getTilesetForGid(3)->name, "b");
    // An embedded tileset has no file of its own, so its image is resolved from the map's folder
    // "levels", and "../b.png" climbs out of it to "b.png".
    EXPECT_EQ(map.getTilesets()[0].image, "levels/a.png");
    EXPECT_EQ(map.getTilesets()[1].image, "b.png");
    // No columns attribute is given for "b", so the count comes from the image: 30 / 10 = 3.
    EXPECT_EQ(map.getTilesets()[1].columns, 3);
    ASSERT_NE(map.getLayer("inner"), nullptr);
    ASSERT_NE(map.getObjectGroup("o"), nullptr);
    // Map height 10 - file y 0 - object height 10 = 0.
    EXPECT_EQ(valueAt(map.getObjectGroup("o")->getObjects()[0].asValueMap(), "y").asFloat(), 0.0f);
}

} // namespace
