/*
 * Reads a Tiled XML map into a TMXMapInfo and answers lookups on the result. fromFile loads the
 * bytes and passes them to fromData, which parses the XML and runs one TMXParser over the root
 * element. The parser stores the map and tile size first, because tilesets, layers and objects
 * take defaults or coordinates from them, then walks the children in file order. Problems inside a
 * layer, tileset or property are logged and replaced by zeros or defaults, while a bad map header
 * gives an empty map. Gids are stored without their flip bits, which layers keep in a parallel
 * array.
 */
#include "engine/readers/TMXMap.h"

#include "engine/assets/FileUtils.h"
#include "engine/readers/Plist.h"
#include "platform/Log.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include <pugixml.hpp>
#include <zlib.h>

namespace engine {

namespace {

// Far beyond any level (11 x 13); keeps a hostile file from asking for gigabytes.
constexpr int kMaxSide = 4096;
// Checked for each layer apart from kMaxSide, as two sides of 4096 would give four times this
// many. The limit of 4194304 cells is 16 MiB of 4-byte gids.
constexpr long long kMaxCells = 1 << 22;
// Bounds the recursion for both nested layer groups and nested class properties, so that a deeply
// nested file cannot exhaust the stack.
constexpr int kMaxDepth = 32;

std::string_view trim(std::string_view s)
{
    const char* ws = " \t\r\n";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) {
        return {};
    }
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// Accepts a number only when it fills the whole trimmed text, so "12px" fails. from_chars takes no
// leading '+', hence the step that drops it. `out` may have been written even on failure, so
// callers use it only after true.
bool parseDouble(std::string_view s, double& out)
{
    s = trim(s);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
    }
    auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    // isfinite comes last because `out` may still be uninitialised when from_chars fails.
    return !s.empty() && res.ec == std::errc() && res.ptr == s.data() + s.size() && std::isfinite(out);
}

// Integer twin of parseDouble, with the same rule about the whole text. Values beyond long long
// fail here instead of wrapping.
bool parseLong(std::string_view s, long long& out)
{
    s = trim(s);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
    }
    auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && res.ec == std::errc() && res.ptr == s.data() + s.size();
}

float attrFloat(const pugi::xml_node& n, const char* name, float def = 0)
{
    pugi::xml_attribute a = n.attribute(name);
    double v;
    return a && parseDouble(a.value(), v) ? static_cast<float>(v) : def;
}

// Tries an integer first and then a real number, which is cut toward zero: "32.0" gives 32 and
// "12.7" gives 12. Values outside the int range are clamped, and a text too long for long long
// still reaches the clamp through the double, so "1e30" gives INT_MAX. Absent or unreadable
// attributes give def.
int attrInt(const pugi::xml_node& n, const char* name, int def = 0)
{
    pugi::xml_attribute a = n.attribute(name);
    long long v;
    if (a && parseLong(a.value(), v)) {
        return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v));
    }
    double d;
    if (a && parseDouble(a.value(), d)) {
        return d >= INT_MAX ? INT_MAX : (d <= INT_MIN ? INT_MIN : static_cast<int>(d));
    }
    return def;
}

// A raw gid uses all 32 bits because the flip flags sit at its top, so it must not pass through
// attrInt, which would clamp it to INT_MAX. Failure gives 0, the empty cell.
uint32_t parseGid(std::string_view s, bool& ok)
{
    long long v = 0;
    ok = parseLong(s, v) && v >= 0 && v <= 0xFFFFFFFFLL;
    return ok ? static_cast<uint32_t>(v) : 0;
}

// def applies only to an absent attribute. A present but empty one is false, and a text other than
// "0" and "false" is true.
bool attrBool(const pugi::xml_node& n, const char* name, bool def)
{
    pugi::xml_attribute a = n.attribute(name);
    if (!a) {
        return def;
    }
    std::string_view v = a.value();
    return !(v == "0" || v == "false" || v.empty());
}

// The caller sizes `out` to the most it will accept, and inflation stops there however much the
// data would expand to. Afterwards `out` is cut to the bytes really produced, so a short stream
// shows in its size. An 11 x 13 layer passes a buffer of 143 * 4 = 572 bytes.
bool inflateInto(const std::string& compressed, std::vector<uint8_t>& out)
{
    z_stream zs{};
    // 15 + 32: accept both zlib and gzip headers.
    if (inflateInit2(&zs, 15 + 32) != Z_OK) {
        return false;
    }
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    zs.avail_in = static_cast<uInt>(compressed.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    int rc = inflate(&zs, Z_FINISH);
    size_t produced = out.size() - zs.avail_out;
    // Frees zlib's internal state only; the counters in zs are still read below.
    inflateEnd(&zs);
    out.resize(produced);
    // A full buffer is enough: trailing data beyond the layer is ignored.
    return rc == Z_STREAM_END || (zs.avail_out == 0 && (rc == Z_OK || rc == Z_BUF_ERROR));
}

} // namespace

// Fills one TMXMapInfo during a single parseMap call. It holds the map by reference, so the map
// must outlive it, and m_file must be set beforehand because log lines and relative paths use it.
class TMXParser {
public:
    TMXParser(TMXMapInfo& map) : m_map(map) {}

    void parseMap(const pugi::xml_node& root);

private:
    const char* file() const { return m_map.m_file.c_str(); }
    Value propertyValue(const pugi::xml_node& p, int depth);
    void readProperties(const pugi::xml_node& owner, ValueMap& out, int depth = 0);
    void readChildren(const pugi::xml_node& parent, int depth);
    void readTileset(const pugi::xml_node& node);
    void readTilesetBody(const pugi::xml_node& node, const std::string& relTo, TMXTileset& ts);
    void readLayer(const pugi::xml_node& node);
    void decodeData(const pugi::xml_node& data, TMXLayerInfo& layer);
    void readObjectGroup(const pugi::xml_node& node);
    Value readObject(const pugi::xml_node& node);

    TMXMapInfo& m_map;
    // Limits the template message to one per map, however many objects use templates.
    bool m_warnedTemplate = false;
};

// Converts by the declared type; a missing or other type stays a string. An "object" property is
// the id of an object and is read like an int. A class property becomes a nested map through
// readProperties, which calls back here for its members.
Value TMXParser::propertyValue(const pugi::xml_node& p, int depth)
{
    std::string_view type = p.attribute("type").value();
    pugi::xml_attribute va = p.attribute("value");
    // The value may be an attribute or, when that is absent, the element's own text.
    std::string text = va ? va.value() : p.text().get();
    if (type == "int" || type == "object") {
        long long v;
        if (!parseLong(text, v)) {
            platform::log("tmx: %s: property \"%s\" is not an int (\"%s\"), read as 0", file(), p.attribute("name").value(),
                          text.c_str());
            return Value(0);
        }
        return Value(v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v)));
    }
    if (type == "float") {
        double v;
        if (!parseDouble(text, v)) {
            platform::log("tmx: %s: property \"%s\" is not a float (\"%s\"), read as 0", file(), p.attribute("name").value(),
                          text.c_str());
            return Value(0.0f);
        }
        return Value(static_cast<float>(v));
    }
    if (type == "bool") {
        return Value(text == "true" || text == "1");
    }
    if (type == "class") {
        ValueMap members;
        readProperties(p, members, depth + 1);
        return Value(std::move(members));
    }
    return Value(std::move(text)); // string, color, file
}

// Adds to `out`, and a repeated name keeps its last value. depth grows by one for each class
// property entered, and nesting beyond the limit leaves that inner map empty.
void TMXParser::readProperties(const pugi::xml_node& owner, ValueMap& out, int depth)
{
    if (depth > kMaxDepth) {
        platform::log("tmx: %s: properties nested too deep, cut off", file());
        return;
    }
    for (pugi::xml_node p : owner.child("properties").children("property")) {
        out.insert_or_assign(p.attribute("name").value(), propertyValue(p, depth));
    }
}

void TMXParser::parseMap(const pugi::xml_node& root)
{
    int w = attrInt(root, "width");
    int h = attrInt(root, "height");
    float tw = attrFloat(root, "tilewidth");
    float th = attrFloat(root, "tileheight");
    // Tile sizes are divisors and defaults later on, so zero must stop here. Leaving early keeps
    // m_valid false, which makes fromData return an empty map.
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || tw <= 0 || th <= 0) {
        platform::log("tmx: %s: bad map size %d x %d tiles of %g x %g", file(), w, h, tw, th);
        return;
    }
    if (attrBool(root, "infinite", false)) {
        platform::log("tmx: %s: infinite maps are not supported", file());
        return;
    }
    // Must be set before readChildren: layers without a size take the map's, tilesets without a
    // tile size take this one, and objects need both to flip their y axis.
    m_map.m_mapSize = Size(static_cast<float>(w), static_cast<float>(h));
    m_map.m_tileSize = Size(tw, th);
    std::string_view orientation = root.attribute("orientation").value();
    if (orientation == "isometric") {
        m_map.m_orientation = TMXOrientation::ISOMETRIC;
    } else if (orientation == "staggered") {
        m_map.m_orientation = TMXOrientation::STAGGERED;
    } else if (orientation == "hexagonal") {
        m_map.m_orientation = TMXOrientation::HEXAGONAL;
    } else {
        if (!orientation.empty() && orientation != "orthogonal") {
            platform::log("tmx: %s: unknown orientation \"%s\", read as orthogonal", file(), root.attribute("orientation").value());
        }
        m_map.m_orientation = TMXOrientation::ORTHOGONAL;
    }
    readProperties(root, m_map.m_properties);
    readChildren(root, 0);
    // Set last and not withdrawn for a bad layer or tileset, since those are logged and skipped or
    // replaced on their own.
    m_map.m_valid = true;
}

// Dispatches by element name and passes over other elements without a message.
void TMXParser::readChildren(const pugi::xml_node& parent, int depth)
{
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        std::string_view n = c.name();
        if (n == "tileset") {
            readTileset(c);
        } else if (n == "layer") {
            readLayer(c);
        } else if (n == "objectgroup") {
            readObjectGroup(c);
        } else if (n == "group") {
            // Layer groups are flattened: their layers join the map's list in file order.
            if (depth < kMaxDepth) {
                readChildren(c, depth + 1);
            } else {
                platform::log("tmx: %s: layer groups nested too deep, cut off", file());
            }
        }
    }
}

// A tileset is either written in the map or named by `source` as a separate file. firstgid is
// always taken from the map's element, because it depends on the map and not on the shared tileset
// file.
void TMXParser::readTileset(const pugi::xml_node& node)
{
    TMXTileset ts;
    long long first = 1;
    if (node.attribute("firstgid") && (!parseLong(node.attribute("firstgid").value(), first) || first < 1 || first > 0x0FFFFFFF)) {
        platform::log("tmx: %s: bad tileset firstgid \"%s\", read as 1", file(), node.attribute("firstgid").value());
        // A failed parse can still have changed `first`, as "12x" leaves 12 there, so it is set
        // back explicitly.
        first = 1;
    }
    ts.firstGid = static_cast<uint32_t>(first);
    pugi::xml_attribute source = node.attribute("source");
    if (!source) {
        readTilesetBody(node, m_map.m_file, ts);
        m_map.m_tilesets.push_back(std::move(ts));
        return;
    }
    ts.source = FileUtils::resolveRelative(m_map.m_file, source.value());
    if (ts.source.empty()) {
        platform::log("tmx: %s: tileset source \"%s\" refused (leaves the asset root)", file(), source.value());
    } else {
        std::string bytes = FileUtils::getInstance().getStringFromFile(ts.source);
        pugi::xml_document doc;
        pugi::xml_parse_result res = doc.load_buffer(bytes.data(), bytes.size());
        pugi::xml_node tsx = doc.child("tileset");
        // An empty read also fails to parse, so it is tested first to get the clearer message.
        if (bytes.empty()) {
            platform::log("tmx: %s: tileset %s cannot be read", file(), ts.source.c_str());
        } else if (!res || !tsx) {
            platform::log("tmx: %s: tileset %s is malformed: %s", file(), ts.source.c_str(), res ? "no <tileset>" : res.description());
        } else {
            // The image path inside a separate tileset is relative to that file, not to the map.
            // relTo refers to ts.source itself here, so readTilesetBody must not change that
            // member.
            readTilesetBody(tsx, ts.source, ts);
        }
    }
    // Kept even when unreadable, so the gids of later tilesets still map right.
    m_map.m_tilesets.push_back(std::move(ts));
}

// Fills everything except firstGid and source, which readTileset has already set. relTo is the
// path of the file that contains the node.
void TMXParser::readTilesetBody(const pugi::xml_node& node, const std::string& relTo, TMXTileset& ts)
{
    ts.name = node.attribute("name").value();
    ts.tileSize = Size(attrFloat(node, "tilewidth", m_map.m_tileSize.width), attrFloat(node, "tileheight", m_map.m_tileSize.height));
    ts.spacing = attrInt(node, "spacing");
    ts.margin = attrInt(node, "margin");
    ts.tileCount = attrInt(node, "tilecount");
    ts.columns = attrInt(node, "columns");
    if (pugi::xml_node off = node.child("tileoffset")) {
        ts.tileOffset = Vec2(attrFloat(off, "x"), attrFloat(off, "y"));
    }
    if (pugi::xml_node img = node.child("image")) {
        ts.image = FileUtils::resolveRelative(relTo, img.attribute("source").value());
        if (ts.image.empty()) {
            platform::log("tmx: %s: tileset image \"%s\" refused", file(), img.attribute("source").value());
        }
        ts.imageSize = Size(attrFloat(img, "width"), attrFloat(img, "height"));
    }
    // Derives a missing column count from the image width. Each column takes a tile plus a gap,
    // and the last one has no gap, so one spacing is added back: width 136, margin 1, spacing 2
    // and tile width 32 give (136 - 2 + 2) / 34 = 4.
    if (ts.columns <= 0 && ts.imageSize.width > 0 && ts.tileSize.width > 0) {
        double usable = double(ts.imageSize.width) - 2.0 * ts.margin + ts.spacing;
        double cols = usable / (double(ts.tileSize.width) + ts.spacing);
        // The cap keeps the conversion to int in range when spacing nearly cancels the tile width;
        // results below one become one column, as getRectForGid divides by it.
        ts.columns = cols >= 1 ? static_cast<int>(std::min(cols, 1e6)) : 1;
    }
    readProperties(node, ts.properties);
    for (pugi::xml_node t : node.children("tile")) {
        ValueMap props;
        readProperties(t, props);
        if (!props.empty()) {
            // Keyed by the id local to the tileset, which is the gid minus firstGid. Tiles without
            // properties get no entry.
            ts.tileProperties[static_cast<uint32_t>(attrInt(t, "id"))] = std::move(props);
        }
    }
}

// Reads the attributes, lets decodeData write raw gids and then splits off the flip bits, so the
// encodings need not know about them.
void TMXParser::readLayer(const pugi::xml_node& node)
{
    TMXLayerInfo layer;
    layer.name = node.attribute("name").value();
    layer.width = attrInt(node, "width", static_cast<int>(m_map.m_mapSize.width));
    layer.height = attrInt(node, "height", static_cast<int>(m_map.m_mapSize.height));
    // The product is taken as long long, because two accepted ints such as 65536 x 65536 would
    // overflow an int and could slip past the limit.
    if (layer.width <= 0 || layer.height <= 0 || static_cast<long long>(layer.width) * layer.height > kMaxCells) {
        platform::log("tmx: %s: layer \"%s\" has a bad size %d x %d, skipped", file(), layer.name.c_str(), layer.width, layer.height);
        return;
    }
    layer.visible = attrBool(node, "visible", true);
    layer.opacity = attrFloat(node, "opacity", 1.0f);
    layer.offset = Vec2(attrFloat(node, "offsetx"), attrFloat(node, "offsety"));
    readProperties(node, layer.properties);
    size_t cells = static_cast<size_t>(layer.width) * static_cast<size_t>(layer.height);
    // Filled with zeros up front, so whatever decodeData does not reach stays an empty cell and
    // the layer is kept even when its data is unreadable.
    layer.gids.assign(cells, 0);
    layer.flags.assign(cells, 0);
    if (pugi::xml_node data = node.child("data")) {
        decodeData(data, layer);
    } else {
        platform::log("tmx: %s: layer \"%s\" has no <data>", file(), layer.name.c_str());
    }
    for (size_t i = 0; i < cells; ++i) {
        // The flags must be copied before the next line clears them from the gid.
        layer.flags[i] = layer.gids[i] & TMX_FLIP_MASK;
        layer.gids[i] &= ~TMX_FLIP_MASK;
    }
    m_map.m_layers.push_back(std::move(layer));
}

// Writes raw gids, flip bits included, in row order from the top left. It handles <tile> children,
// CSV text, and base64 that is plain or compressed with zlib or gzip. A return after a logged
// problem leaves the cells not yet written at 0. gids must already have its final size, as that is
// the cell count.
void TMXParser::decodeData(const pugi::xml_node& data, TMXLayerInfo& layer)
{
    const size_t cells = layer.gids.size();
    const char* lname = layer.name.c_str();
    std::string_view encoding = data.attribute("encoding").value();
    std::string_view compression = data.attribute("compression").value();
    if (data.child("chunk")) {
        platform::log("tmx: %s: layer \"%s\" is stored in chunks (infinite map), not supported", file(), lname);
        return;
    }
    if (encoding.empty()) {
        size_t i = 0;
        bool warned = false;
        for (pugi::xml_node t : data.children("tile")) {
            if (i >= cells) {
                platform::log("tmx: %s: layer \"%s\" has more tiles than cells, extra ignored", file(), lname);
                return;
            }
            bool ok = true;
            pugi::xml_attribute g = t.attribute("gid");
            // A tile without a gid is an empty cell and no error; it still uses up its place.
            uint32_t gid = g ? parseGid(g.value(), ok) : 0;
            if (!ok && !warned) {
                platform::log("tmx: %s: layer \"%s\" has a bad gid \"%s\", read as 0", file(), lname, g.value());
                warned = true;
            }
            layer.gids[i++] = gid;
        }
        if (i < cells) {
            platform::log("tmx: %s: layer \"%s\" has %zu of %zu tiles, rest empty", file(), lname, i, cells);
        }
        return;
    }
    std::string text = data.text().get();
    if (encoding == "csv") {
        size_t i = 0;
        size_t pos = 0;
        bool bad = false;
        while (pos < text.size()) {
            size_t comma = text.find(',', pos);
            if (comma == std::string::npos) {
                comma = text.size();
            }
            std::string_view token = trim(std::string_view(text).substr(pos, comma - pos));
            pos = comma + 1;
            // Only the last token may be blank: "1,2," yields two cells. A blank between commas,
            // as in "1,,3", counts as a bad entry and takes a cell, so later tiles keep their
            // positions.
            if (token.empty() && comma == text.size()) {
                break; // trailing separator or blanks
            }
            if (i >= cells) {
                platform::log("tmx: %s: layer \"%s\" has more tiles than cells, extra ignored", file(), lname);
                return;
            }
            bool ok = true;
            layer.gids[i++] = parseGid(token, ok);
            bad = bad || !ok;
        }
        if (bad) {
            platform::log("tmx: %s: layer \"%s\" has bad CSV entries, read as 0", file(), lname);
        }
        if (i < cells) {
            platform::log("tmx: %s: layer \"%s\" has %zu of %zu tiles, rest empty", file(), lname, i, cells);
        }
        return;
    }
    if (encoding != "base64") {
        platform::log("tmx: %s: layer \"%s\" has unknown encoding \"%s\"", file(), lname, data.attribute("encoding").value());
        return;
    }
    std::string raw;
    if (!plist::decodeBase64(text, raw)) {
        platform::log("tmx: %s: layer \"%s\" is not valid base64", file(), lname);
        return;
    }
    std::vector<uint8_t> bytes;
    if (compression.empty()) {
        bytes.assign(raw.begin(), raw.end());
    } else if (compression == "zlib" || compression == "gzip") {
        // Four bytes for each cell is all a valid layer can hold, which also bounds what
        // inflateInto may write.
        bytes.resize(cells * 4);
        if (!inflateInto(raw, bytes)) {
            platform::log("tmx: %s: layer \"%s\": %s data cannot be inflated", file(), lname, data.attribute("compression").value());
            return;
        }
    } else {
        platform::log("tmx: %s: layer \"%s\" has unsupported compression \"%s\"", file(), lname,
                      data.attribute("compression").value());
        return;
    }
    // A wrong length is reported but not fatal: 10 bytes for 4 cells fill two cells, drop the two
    // odd bytes and leave the rest empty.
    if (bytes.size() != cells * 4) {
        platform::log("tmx: %s: layer \"%s\" holds %zu bytes for %zu cells", file(), lname, bytes.size(), cells);
    }
    size_t n = std::min(cells, bytes.size() / 4);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* b = &bytes[i * 4];
        // Gids are stored low byte first. Building them by shifts works on a host of either byte
        // order: 5, 1, 0, 0 gives 5 + 256 = 261.
        layer.gids[i] = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    }
}

// Objects are appended in file order, which is the order getObject searches.
void TMXParser::readObjectGroup(const pugi::xml_node& node)
{
    TMXObjectGroup group;
    group.name = node.attribute("name").value();
    group.offset = Vec2(attrFloat(node, "offsetx"), attrFloat(node, "offsety"));
    group.visible = attrBool(node, "visible", true);
    group.opacity = attrFloat(node, "opacity", 1.0f);
    readProperties(node, group.properties);
    for (pugi::xml_node o : node.children("object")) {
        group.objects.push_back(readObject(o));
    }
    m_map.m_objectGroups.push_back(std::move(group));
}

// Returns the object as a map and turns Tiled's downward y axis into one that grows upward from
// the bottom of the map. Position, size, id, name and type are present in each result, whereas
// rotation, visible, gid and the shape keys appear only when the file has them.
Value TMXParser::readObject(const pugi::xml_node& node)
{
    if (node.attribute("template") && !m_warnedTemplate) {
        platform::log("tmx: %s: object templates are not supported; only the object's own attributes are read", file());
        m_warnedTemplate = true;
    }
    ValueMap obj;
    readProperties(node, obj);
    const float mapHeight = m_map.m_mapSize.height * m_map.m_tileSize.height;
    float x = attrFloat(node, "x");
    float yDown = attrFloat(node, "y");
    float width = attrFloat(node, "width");
    float height = attrFloat(node, "height");
    // Tiled writes the top-left corner, y down; tile objects sit on their bottom-left corner already.
    bool tileObject = static_cast<bool>(node.attribute("gid"));
    // On a map 320 high, a plain object at y 64 with height 32 gets 320 - 64 - 32 = 224, its
    // bottom edge. A tile object at the same y gets 256, because its y already names the bottom.
    float y = tileObject ? mapHeight - yDown : mapHeight - yDown - height;
    auto set = [&obj](const char* key, Value v) { obj.insert_or_assign(key, std::move(v)); };
    set("x", Value(x));
    set("y", Value(y));
    set("width", Value(width));
    set("height", Value(height));
    set("id", Value(attrInt(node, "id")));
    set("name", Value(node.attribute("name").value()));
    pugi::xml_attribute type = node.attribute("type");
    // The same information may be written under "class" instead. With neither attribute present,
    // the key is still set, to an empty string.
    if (!type) {
        type = node.attribute("class");
    }
    set("type", Value(type.value()));
    if (node.attribute("rotation")) {
        set("rotation", Value(attrFloat(node, "rotation")));
    }
    if (node.attribute("visible")) {
        set("visible", Value(attrBool(node, "visible", true)));
    }
    // Unlike in layers, the flip bits are dropped here and not kept elsewhere. An unreadable gid
    // is stored as 0.
    if (tileObject) {
        bool ok = true;
        set("gid", Value(static_cast<int>(parseGid(node.attribute("gid").value(), ok) & ~TMX_FLIP_MASK)));
    }
    if (node.child("ellipse")) {
        set("ellipse", Value(true));
    }
    if (node.child("point")) {
        set("point", Value(true));
    }
    for (const char* shape : {"polygon", "polyline"}) {
        pugi::xml_node s = node.child(shape);
        if (!s) {
            continue;
        }
        ValueVector points;
        std::string_view text = s.attribute("points").value();
        size_t pos = 0;
        // Walks "x,y" pairs separated by spaces. Pairs that do not parse are left out, including
        // the empty ones that double spaces produce.
        while (pos < text.size()) {
            size_t sp = text.find(' ', pos);
            if (sp == std::string_view::npos) {
                sp = text.size();
            }
            std::string_view pair = text.substr(pos, sp - pos);
            pos = sp + 1;
            size_t comma = pair.find(',');
            double px = 0, py = 0;
            if (comma == std::string_view::npos || !parseDouble(pair.substr(0, comma), px) || !parseDouble(pair.substr(comma + 1), py)) {
                continue;
            }
            ValueMap point;
            point.emplace("x", Value(static_cast<float>(px)));
            // Points are offsets from the object's own position, so turning the axis needs only a
            // change of sign, without the map height.
            point.emplace("y", Value(static_cast<float>(-py)));
            points.emplace_back(std::move(point));
        }
        set(std::string_view(shape) == "polygon" ? "points" : "polylinePoints", Value(std::move(points)));
    }
    return Value(std::move(obj));
}

// Does not fail outwardly: on malformed XML, a missing <map> or a refused header the caller gets
// an empty map that still carries its path. m_file is set before parsing because the parser
// resolves tileset and image paths against it.
TMXMapInfo TMXMapInfo::fromData(std::string_view xml, const std::string& assetPath)
{
    TMXMapInfo map;
    map.m_file = assetPath;
    pugi::xml_document doc;
    pugi::xml_parse_result res = doc.load_buffer(xml.data(), xml.size());
    if (!res) {
        platform::log("tmx: %s: malformed XML at byte %lld: %s", assetPath.c_str(), static_cast<long long>(res.offset),
                      res.description());
        return map;
    }
    pugi::xml_node root = doc.child("map");
    if (!root) {
        platform::log("tmx: %s: no <map> element", assetPath.c_str());
        return map;
    }
    TMXParser parser(map);
    parser.parseMap(root);
    // A fresh object is returned, so nothing a stopped parse may have stored reaches the caller.
    if (!map.m_valid) {
        TMXMapInfo empty;
        empty.m_file = assetPath;
        return empty;
    }
    return map;
}

TMXMapInfo TMXMapInfo::fromFile(const std::string& assetPath)
{
    std::string bytes = FileUtils::getInstance().getStringFromFile(assetPath);
    if (bytes.empty()) {
        platform::log("tmx: cannot load map %s", assetPath.c_str());
        TMXMapInfo empty;
        empty.m_file = assetPath;
        return empty;
    }
    // The map keeps the normalised path, which becomes the base for its relative references.
    std::string n = FileUtils::normalizeAssetPath(assetPath);
    return fromData(bytes, n);
}

// Picks the highest firstGid that is not above the gid, so tilesets may come in any order: with 1
// and 65, gid 70 belongs to 65. Flip bits are ignored, and gid 0 has no tileset. The pointer leads
// into m_tilesets and is good only while the map exists and that list is unchanged.
const TMXTileset* TMXMapInfo::getTilesetForGid(uint32_t gid) const
{
    gid &= ~TMX_FLIP_MASK;
    if (gid == 0) {
        return nullptr;
    }
    const TMXTileset* best = nullptr;
    for (const TMXTileset& ts : m_tilesets) {
        if (ts.firstGid <= gid && (!best || ts.firstGid > best->firstGid)) {
            best = &ts;
        }
    }
    return best;
}

// The first match in file order wins, and layers from flattened groups are found too. Null when no
// layer has the name; the pointer leads into this map.
const TMXLayerInfo* TMXMapInfo::getLayer(const std::string& name) const
{
    for (const TMXLayerInfo& l : m_layers) {
        if (l.name == name) {
            return &l;
        }
    }
    return nullptr;
}

const TMXObjectGroup* TMXMapInfo::getObjectGroup(const std::string& name) const
{
    for (const TMXObjectGroup& g : m_objectGroups) {
        if (g.name == name) {
            return &g;
        }
    }
    return nullptr;
}

const Value& TMXMapInfo::getProperty(const std::string& name) const
{
    return valueAt(m_properties, name);
}

// Area of a tile in the tileset image, measured from the top left. With firstGid 1, 4 columns,
// margin 1, spacing 2 and 32 x 32 tiles, gid 7 has id 6, column 2 and row 1, giving x = 1 + 2 * 34
// = 69 and y = 35. tileCount is not consulted, so choose the tileset with getTilesetForGid first.
Rect TMXTileset::getRectForGid(uint32_t gid) const
{
    gid &= ~TMX_FLIP_MASK;
    if (gid < firstGid) {
        return {};
    }
    uint32_t id = gid - firstGid;
    int cols = columns > 0 ? columns : 1;
    float x = margin + static_cast<float>(id % cols) * (tileSize.width + spacing);
    float y = margin + static_cast<float>(id / cols) * (tileSize.height + spacing);
    return {x, y, tileSize.width, tileSize.height};
}

// Row 0 is the top row, unlike the upward y of objects. Positions outside the layer read as empty.
// In a layer 11 wide, x 3 and row 2 give index 2 * 11 + 3 = 25.
uint32_t TMXLayerInfo::getGidAt(int x, int yFromTop) const
{
    if (x < 0 || yFromTop < 0 || x >= width || yFromTop >= height) {
        return 0;
    }
    return gids[static_cast<size_t>(yFromTop) * width + x];
}

// Returns a copy of the first object with this name, so changing it does not affect the map. An
// empty map means there was none.
ValueMap TMXObjectGroup::getObject(const std::string& objectName) const
{
    for (const Value& o : objects) {
        if (valueAt(o.asValueMap(), "name").asString() == objectName) {
            return o.asValueMap();
        }
    }
    return {};
}

} // namespace engine
