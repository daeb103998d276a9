// Reading the level catalogue (600 records) and one level map, as the game does
// on its first visit of the map and at every level start.
#include "engine/readers/Plist.h"
#include "engine/readers/TMXMap.h"
#include "platform/Log.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

// Builds a property list of 600 records keyed "1" to "600", each value computed from n, so the
// text is the same on each run. For n = 20 the record holds mode 1 (20 % 7 is 6), move 25, sugar
// 0, egg 2, star 20000:40000:60000, grow true and hard 1.
std::string catalogue()
{
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (int n = 1; n <= 600; ++n) {
        x += "\t<key>" + std::to_string(n) + "</key>\n\t<dict>\n";
        // Appends to x by reference and uses type as the element's name. Values go in unescaped,
        // so a value with & or < would break the XML.
        auto kv = [&x](const char* k, const std::string& v, const char* type) {
            x += std::string("\t\t<key>") + k + "</key><" + type + ">" + v + "</" + type + ">\n";
        };
        kv("mode", n % 7 == 0 ? "2" : "1", "integer");
        kv("move", std::to_string(20 + n % 15), "integer");
        kv("sugar", std::to_string(n % 5), "integer");
        kv("egg", std::to_string(n % 3), "integer");
        kv("conditionnumber", "2", "integer");
        kv("condition", "11:20,40:12", "string");
        kv("show", "1:1:1:1:1:1:0:0:0:0", "string");
        kv("star", std::to_string(1000 * n) + ":" + std::to_string(2000 * n) + ":" + std::to_string(3000 * n), "string");
        // A plist boolean is an empty element whose name is the value, so it can't go through kv.
        // Each fourth record gets true.
        x += n % 4 ? "\t\t<key>grow</key><false/>\n" : "\t\t<key>grow</key><true/>\n";
        kv("hard", n % 10 == 0 ? "1" : "0", "integer");
        kv("bonus", "1.5", "real");
        kv("note", "level " + std::to_string(n), "string");
        x += "\t</dict>\n";
    }
    return x + "</dict>\n</plist>\n";
}

// Turns each three bytes into four characters of six bits; a remainder of one or two bytes is
// filled up with '='. Empty input gives an empty string.
std::string base64(const std::string& in)
{
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size because size() - 2 would wrap round for inputs under two bytes.
    for (; i + 2 < in.size(); i += 3) {
        // The casts matter where char is signed: a byte of 0x80 or more would otherwise extend its
        // sign over the bits of its neighbours.
        uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += abc[(v >> s) & 63];
    }
    // One or two bytes are left here. A single byte 0x01 gives v = 0x010000, then indexes 0 and
    // 16, so "AQ==".
    if (size_t rest = in.size() - i) {
        uint32_t v = uint8_t(in[i]) << 16 | (rest == 2 ? uint8_t(in[i + 1]) << 8 : 0);
        out += abc[(v >> 18) & 63];
        out += abc[(v >> 12) & 63];
        out += rest == 2 ? abc[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Writes a 9 x 11 map whose tile layer is packed as its data element declares: raw ids, then zlib,
// then base64. The 99 cells alternate between ids 1 and 2, both inside the tileset's tilecount.
std::string levelMap()
{
    std::string raw;
    for (int i = 0; i < 99; ++i) {
        uint32_t gid = 1 + i % 2;
        // TMX stores each id as four bytes, lowest first, whatever the host's byte order; 99 cells
        // make 396 bytes.
        for (int b = 0; b < 4; ++b) raw += char((gid >> (8 * b)) & 0xFF);
    }
    // compressBound gives the worst-case size, and compress then overwrites len with the real one.
    // Without the resize below, the unused zero bytes would be encoded too.
    uLongf len = compressBound(raw.size());
    std::string z(len, '\0');
    compress(reinterpret_cast<Bytef*>(z.data()), &len, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
    z.resize(len);
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" "
                    "renderorder=\"right-down\" width=\"9\" height=\"11\" tilewidth=\"78\" tileheight=\"78\" infinite=\"0\">\n"
                    " <tileset firstgid=\"1\" name=\"board\" tilewidth=\"78\" tileheight=\"78\" tilecount=\"2\" columns=\"2\">\n"
                    "  <image source=\"board.png\" width=\"156\" height=\"78\"/>\n </tileset>\n"
                    " <layer id=\"1\" name=\"bg\" width=\"9\" height=\"11\">\n  <data encoding=\"base64\" compression=\"zlib\">\n   " +
                    base64(z) + "\n  </data>\n </layer>\n <objectgroup id=\"2\" name=\"obj\">\n";
    const char* names[] = {"5", "floor_12", "cage_21", "sugar_bottle", "move_1_3", "0"};
    // Objects fill rows of seven, one cell in from the origin, cycling through the six names. The
    // last, i = 29, lands at x 156, y 390. BM_LevelMap checks for this count of 30.
    for (int i = 0; i < 30; ++i) {
        x += "  <object id=\"" + std::to_string(i + 1) + "\" name=\"" + names[i % 6] + "\" x=\"" + std::to_string(78 * (1 + i % 7)) +
             "\" y=\"" + std::to_string(78 * (1 + i / 7)) + "\" width=\"78\" height=\"78\"/>\n";
    }
    return x + " </objectgroup>\n</map>\n";
}

void BM_CatalogueTyped(benchmark::State& state)
{
    // The text is made before the loop, so only the reading is timed.
    const std::string xml = catalogue();
    for (auto _ : state) {
        engine::ValueMap m = engine::plist::readDictionary(xml, "target.xml");
        benchmark::DoNotOptimize(m);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(BM_CatalogueTyped)->Unit(benchmark::kMillisecond);

void BM_CatalogueAsText(benchmark::State& state)
{
    const std::string xml = catalogue();
    for (auto _ : state) {
        engine::ValueMap m = engine::plist::readStringDictionary(xml, "target.xml");
        // The keys are all different, so a full read gives exactly 600 entries; a lost record
        // shows up as an error instead of a faster time.
        if (m.size() != 600) state.SkipWithError("catalogue did not read");
        benchmark::DoNotOptimize(m);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(BM_CatalogueAsText)->Unit(benchmark::kMillisecond);

void BM_LevelMap(benchmark::State& state)
{
    const std::string xml = levelMap();
    for (auto _ : state) {
        engine::TMXMapInfo map = engine::TMXMapInfo::fromData(xml, "map/map1.tmx");
        // isValid() is asked first, so a map that failed to read never reaches the lookup of
        // "obj", whose result is dereferenced unchecked.
        if (!map.isValid() || map.getObjectGroup("obj")->getObjects().size() != 30) state.SkipWithError("map did not read");
        benchmark::DoNotOptimize(map);
    }
}
BENCHMARK(BM_LevelMap)->Unit(benchmark::kMicrosecond);

} // namespace
