/*
 * Turns asset names into files below the asset root and reads them as text, bytes or property
 * lists. A name is normalized or refused first, then tried in each search path in order and last
 * in the root itself. Both hits and misses are remembered under the name as given, so changing the
 * root or the search paths has to empty that memory. A missing file and an empty one both read as
 * an empty result; isFileExist tells them apart.
 */
#include "engine/assets/FileUtils.h"

#include "engine/readers/Plist.h"
#include "platform/Log.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace engine {

namespace {

bool hasForbiddenChar(std::string_view s)
{
    for (char c : s) {
        // Backslashes and colons are path syntax on other systems ("..\\x",
        // "C:x"); no asset name needs them.
        if (c == '\\' || c == ':' || c == '\0') {
            return true;
        }
    }
    return false;
}

// Splits on '/', drops "" and "."; ".." pops unless allowClimb is false.
// Returns false when the path is refused.
bool collectParts(std::string_view s, std::vector<std::string_view>& parts, bool allowClimb)
{
    // The bound is inclusive so that the scan ends by stepping past the end of the text. "a//./b/"
    // yields a and b. The parts are views into s, so its text must outlive them.
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find('/', start);
        if (end == std::string_view::npos) {
            end = s.size();
        }
        std::string_view part = s.substr(start, end - start);
        if (part == "..") {
            // Even where climbing is allowed, ".." may only undo a part already read: "ui/../../x"
            // is refused at the second "..".
            if (!allowClimb || parts.empty()) {
                return false;
            }
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    return true;
}

std::string join(const std::vector<std::string_view>& parts)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) {
            out += '/';
        }
        out.append(parts[i]);
    }
    return out;
}

bool isRegularFile(const std::string& p)
{
    // The error_code form does not throw on file system errors; they count as no file.
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

} // namespace

FileUtils& FileUtils::getInstance()
{
    static FileUtils instance;
    return instance;
}

void FileUtils::purgeCachedEntries()
{
    m_found.clear();
    ++m_generation;
}

void FileUtils::setAssetRoot(const std::string& dir)
{
    purgeCachedEntries();
    m_root = dir.empty() ? std::string(".") : dir;
    // searchFile adds its own "/". A root of just "/" is kept.
    while (m_root.size() > 1 && m_root.back() == '/') {
        m_root.pop_back();
    }
}

void FileUtils::setSearchPaths(const std::vector<std::string>& dirs)
{
    purgeCachedEntries();
    m_searchPaths.clear();
    for (const std::string& d : dirs) {
        addSearchPath(d);
    }
}

void FileUtils::addSearchPath(const std::string& dir, bool front)
{
    std::string n = normalizeAssetPath(dir);
    // Besides refused names, "." ends up here, since it normalizes to nothing.
    if (n.empty()) {
        platform::log("assets: search path \"%s\" refused (must be a folder under the asset root)", dir.c_str());
        return;
    }
    purgeCachedEntries();
    // Position is priority: searchFile returns the first match, so a front entry overrides files
    // of the same name in later folders.
    if (front) {
        m_searchPaths.insert(m_searchPaths.begin(), n);
    } else {
        m_searchPaths.push_back(n);
    }
}

std::string FileUtils::normalizeAssetPath(std::string_view rel)
{
    if (rel.empty() || rel.front() == '/' || rel.front() == '~' || hasForbiddenChar(rel)) {
        return {};
    }
    std::vector<std::string_view> parts;
    if (!collectParts(rel, parts, false)) {
        return {};
    }
    return join(parts);
}

std::string FileUtils::directoryOf(const std::string& assetPath)
{
    // The slash is kept so that a reference can be appended directly; a name without a folder
    // gives an empty string.
    size_t slash = assetPath.rfind('/');
    return slash == std::string::npos ? std::string() : assetPath.substr(0, slash + 1);
}

std::string FileUtils::resolveRelative(const std::string& assetPath, std::string_view reference)
{
    if (reference.empty() || reference.front() == '/' || hasForbiddenChar(reference)) {
        return {};
    }
    std::string combined = directoryOf(assetPath);
    combined.append(reference);
    std::vector<std::string_view> parts;
    // Climbing is allowed because the reference starts from the asset's folder: "../img/a.png"
    // seen from "ui/menu/x.plist" becomes "ui/img/a.png".
    if (!collectParts(combined, parts, true)) {
        return {};
    }
    return join(parts);
}

// Null means the name was refused, an empty string that no file was found. The pointer leads into
// m_found and is good only until that is cleared, so callers use or copy it at once. A file
// created after a miss stays unseen until the memory is purged.
const std::string* FileUtils::findFile(const std::string& rel) const
{
    auto it = m_found.find(rel);
    if (it != m_found.end()) {
        return &it->second;
    }
    std::string n = normalizeAssetPath(rel);
    if (n.empty()) {
        return nullptr; // refused names are not remembered: the caller logs each one
    }
    // Reaching the limit drops everything, which costs only new searches. Keys are the
    // unnormalized names, so "a" and "./a" take two places.
    if (m_found.size() >= kMaxRememberedLookups) {
        m_found.clear();
    }
    return &m_found.emplace(rel, searchFile(n)).first->second;
}

std::string FileUtils::searchFile(const std::string& normalized) const
{
    for (const std::string& sp : m_searchPaths) {
        std::string candidate = m_root + "/" + sp + "/" + normalized;
        if (isRegularFile(candidate)) {
            return candidate;
        }
    }
    std::string candidate = m_root + "/" + normalized;
    return isRegularFile(candidate) ? candidate : std::string();
}

std::string FileUtils::fullPathForFilename(const std::string& rel) const
{
    const std::string* full = findFile(rel);
    if (!full) {
        platform::log("assets: refused asset name \"%s\" (empty, absolute or leaving the asset root)", rel.c_str());
        return {};
    }
    if (full->empty()) {
        platform::log("assets: \"%s\" not found under %s", normalizeAssetPath(rel).c_str(), m_root.c_str());
    }
    return *full;
}

bool FileUtils::isFileExist(const std::string& rel) const
{
    const std::string* full = findFile(rel);
    if (!full) {
        platform::log("assets: refused asset name \"%s\" (empty, absolute or leaving the asset root)", rel.c_str());
        return false;
    }
    // A miss is not logged here, unlike in fullPathForFilename, as it is an ordinary answer to
    // this question.
    return !full->empty();
}

std::string FileUtils::getStringFromFile(const std::string& rel) const
{
    std::string full = fullPathForFilename(rel);
    if (full.empty()) {
        return {};
    }
    // Binary mode prevents newline translation, which getDataFromFile needs to return exact bytes.
    std::ifstream in(full, std::ios::binary);
    if (!in) {
        platform::log("assets: cannot open %s", full.c_str());
        return {};
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& rel) const
{
    std::string s = getStringFromFile(rel);
    return std::vector<uint8_t>(s.begin(), s.end());
}

ValueMap FileUtils::getValueMapFromFile(const std::string& rel) const
{
    std::string s = getStringFromFile(rel);
    // Failed reads are already logged by this point, so the parser is not given empty text.
    if (s.empty()) {
        return {};
    }
    return plist::readDictionary(s, rel);
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& rel) const
{
    std::string s = getStringFromFile(rel);
    if (s.empty()) {
        return {};
    }
    return plist::readArray(s, rel);
}

ValueMap FileUtils::getValueMapFromData(std::string_view bytes) const
{
    // There is no file name to pass, so a fixed label takes its place; empty input does reach the
    // parser here.
    return plist::readDictionary(bytes, "data");
}

ValueMap FileUtils::getStringDictionaryFromFile(const std::string& rel) const
{
    std::string s = getStringFromFile(rel);
    if (s.empty()) {
        return {};
    }
    return plist::readStringDictionary(s, rel);
}

} // namespace engine
