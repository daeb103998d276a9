/*
 * Turns the JSON text of the picture list into two ordered lists, pictures and atlases, and
 * answers lookups by name from them. A picture or atlas lookup first makes sure the list belongs
 * to the current asset root, reading it if not, then searches for an exact name and after that for
 * a pattern. Hints are inherited while parsing, so an entry found later is complete without
 * another look at the defaults. The pointers handed out point into these lists and last only until
 * the next load or clear.
 */
#include "engine/assets/PictureManifest.h"

#include "engine/assets/FileUtils.h"
#include "platform/Log.h"

#include <nlohmann/json.hpp>

namespace engine {

namespace {

using Json = nlohmann::ordered_json;

// Gives -1 for a character that is no hex digit, on which parseColor() refuses the whole text.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Fills the hint's fields the entry names; the rest stay as inherited.
void readHint(const Json& j, PictureHint& hint, const std::string& what, const std::string& key)
{
    // A colour of the wrong type or form is logged and the inherited one stays; a shape or mark
    // that is not a string is passed over without a log line.
    if (auto it = j.find("color"); it != j.end()) {
        Color4B c;
        if (it->is_string() && PictureManifest::parseColor(it->get_ref<const std::string&>(), c)) {
            hint.color = c;
        } else {
            platform::log("assets: %s: \"%s\" has a bad color, default kept", what.c_str(), key.c_str());
        }
    }
    if (auto it = j.find("shape"); it != j.end() && it->is_string()) {
        hint.shape = it->get<std::string>();
    }
    if (auto it = j.find("mark"); it != j.end() && it->is_string()) {
        hint.mark = it->get<std::string>();
    }
}

// Writes to out only on success, so a caller's Size::ZERO survives a bad entry.
bool readSize(const Json& j, Size& out)
{
    auto it = j.find("size");
    if (it == j.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number()) {
        return false;
    }
    double w = (*it)[0].get<double>();
    double h = (*it)[1].get<double>();
    // Both sides must be above 0 and at most 16384: [0, 50] and [20000, 10] are refused.
    if (!(w > 0 && h > 0 && w <= 16384 && h <= 16384)) {
        return false;
    }
    out = Size(static_cast<float>(w), static_cast<float>(h));
    return true;
}

template <class T>
const T* findIn(const std::vector<std::pair<std::string, T>>& list, const std::string& name)
{
    for (const auto& [key, value] : list) {
        if (key == name) {
            return &value;
        }
    }
    for (const auto& [key, value] : list) {
        if (key.find('*') != std::string::npos && matchesPattern(key, name)) {
            return &value;
        }
    }
    return nullptr;
}

} // namespace

bool matchesPattern(std::string_view pattern, std::string_view text)
{
    size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    // The text is used up, so what is left of the pattern may only be stars, which can match
    // nothing: "a*" fits "a".
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

const PictureEntry* AtlasEntry::findFrame(const std::string& name) const
{
    return findIn(frames, name);
}

PictureManifest& PictureManifest::getInstance()
{
    static PictureManifest instance;
    return instance;
}

bool PictureManifest::parseColor(std::string_view text, Color4B& out)
{
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') {
        return false;
    }
    // Alpha starts opaque: "#FF8000" gives 255, 128, 0, 255, while "#FF800040" fills the fourth
    // value too and ends in 64.
    uint8_t v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        int hi = hexDigit(text[1 + i * 2]);
        int lo = hexDigit(text[2 + i * 2]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        v[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    out = Color4B(v[0], v[1], v[2], v[3]);
    return true;
}

void PictureManifest::clear()
{
    m_pictures.clear();
    m_atlases.clear();
}

bool PictureManifest::loadFromString(std::string_view text, const std::string& what)
{
    clear();
    // Set before parsing, so that a malformed text counts as loaded and is not read again at every
    // lookup.
    m_loaded = true;
    m_root = FileUtils::getInstance().getAssetRoot();
    // The last argument turns exceptions off; bad JSON comes back as a discarded value, tested
    // next.
    Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        platform::log("assets: %s is not a JSON object; no placeholder pictures", what.c_str());
        return false;
    }
    PictureHint defaults;
    if (auto it = doc.find("defaults"); it != doc.end() && it->is_object()) {
        readHint(*it, defaults, what, "defaults");
    }
    if (auto it = doc.find("pictures"); it != doc.end() && it->is_object()) {
        for (const auto& item : it->items()) {
            const std::string& path = item.key();
            const Json& entry = item.value();
            PictureEntry e{Size::ZERO, defaults};
            if (!entry.is_object() || !readSize(entry, e.size)) {
                platform::log("assets: %s: picture \"%s\" needs \"size\": [width, height], skipped", what.c_str(), path.c_str());
                continue;
            }
            readHint(entry, e.hint, what, path);
            m_pictures.emplace_back(path, std::move(e));
        }
    }
    if (auto it = doc.find("atlases"); it != doc.end() && it->is_object()) {
        for (const auto& item : it->items()) {
            const std::string& plistPath = item.key();
            const Json& entry = item.value();
            if (!entry.is_object()) {
                platform::log("assets: %s: atlas \"%s\" is not an object, skipped", what.c_str(), plistPath.c_str());
                continue;
            }
            AtlasEntry atlas;
            atlas.hint = defaults;
            readHint(entry, atlas.hint, what, plistPath);
            if (auto t = entry.find("texture"); t != entry.end() && t->is_string()) {
                atlas.texture = t->get<std::string>();
            }
            if (auto f = entry.find("frames"); f != entry.end() && f->is_object()) {
                for (const auto& fitem : f->items()) {
                    const std::string& frameName = fitem.key();
                    const Json& frame = fitem.value();
                    // Hints pass down from defaults to atlas to frame: a frame that names only a
                    // mark keeps the atlas's shape and the default colour if the atlas names none.
                    PictureEntry e{Size::ZERO, atlas.hint};
                    if (!frame.is_object()) {
                        platform::log("assets: %s: frame \"%s\" is not an object, skipped", what.c_str(), frameName.c_str());
                        continue;
                    }
                    // Unlike a picture, a frame without a usable size is kept, with Size::ZERO.
                    if (frame.contains("size") && !readSize(frame, e.size)) {
                        platform::log("assets: %s: frame \"%s\" has a bad size, left to the atlas", what.c_str(), frameName.c_str());
                    }
                    readHint(frame, e.hint, what, frameName);
                    atlas.frames.emplace_back(frameName, std::move(e));
                }
            }
            m_atlases.emplace_back(plistPath, std::move(atlas));
        }
    }
    return true;
}

bool PictureManifest::reload()
{
    FileUtils& fu = FileUtils::getInstance();
    if (!fu.isFileExist(kFileName)) {
        // Entries of the former root must not answer for the new one, and the missing file is
        // remembered as loaded so that lookups do not search for it each time.
        clear();
        m_loaded = true;
        m_root = fu.getAssetRoot();
        platform::log("assets: no %s under %s; pictures without a file cannot be shown", kFileName, m_root.c_str());
        return false;
    }
    return loadFromString(fu.getStringFromFile(kFileName), kFileName);
}

void PictureManifest::ensureLoaded()
{
    if (!m_loaded || m_root != FileUtils::getInstance().getAssetRoot()) {
        reload();
    }
}

const PictureEntry* PictureManifest::findPicture(const std::string& path)
{
    ensureLoaded();
    return findIn(m_pictures, path);
}

const AtlasEntry* PictureManifest::findAtlas(const std::string& plistPath)
{
    ensureLoaded();
    return findIn(m_atlases, plistPath);
}

} // namespace engine
