/*
 * Finds or loads a picture by its tidied path and holds one reference to each texture in the map.
 * Queued requests go through the same addImage() as direct ones, so the decoding happens inside
 * processAsyncCallbacks(), not on the thread that asked. The mutex guards only the request queue;
 * the map and the totals have no lock and belong to the frame thread.
 */
#include "engine/assets/TextureCache.h"

#include "engine/assets/FileUtils.h"
#include "engine/assets/PictureManifest.h"
#include "platform/Log.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#endif
// The only place the decoder is compiled in.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <algorithm>

namespace engine {

TextureCache& TextureCache::getInstance()
{
    // Never destroyed: textures may still be referenced while statics go away.
    static TextureCache* instance = new TextureCache;
    return *instance;
}

TextureCache::~TextureCache()
{
    removeAllTextures();
}

Texture2D* TextureCache::decodeImage(const std::string& path, const unsigned char* bytes, size_t size)
{
    // The decoder takes its length as an int, so a larger size must be stopped before the cast.
    if (!bytes || size == 0 || size > static_cast<size_t>(INT32_MAX)) {
        return nullptr;
    }
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds; channels only receives the file's own
    // count. A 100 by 50 picture thus yields 20000 bytes.
    unsigned char* pixels = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &channels, 4);
    if (!pixels) {
        platform::log("TextureCache: %s is not a readable PNG/JPG (%s)", path.c_str(), stbi_failure_reason());
        return nullptr;
    }
    std::vector<uint8_t> rgba(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(pixels);
    return Texture2D::createWithPixels(path, w, h, std::move(rgba));
}

Texture2D* TextureCache::load(const std::string& key)
{
    FileUtils& fu = FileUtils::getInstance();
    Texture2D* tex = nullptr;
    if (fu.isFileExist(key)) {
        std::vector<uint8_t> data = fu.getDataFromFile(key);
        tex = decodeImage(key, data.data(), data.size());
    }
    // Reached for a missing file and for one that failed to decode, so a damaged picture can still
    // show its placeholder.
    if (!tex) {
        if (const PictureEntry* entry = PictureManifest::getInstance().findPicture(key)) {
            tex = Texture2D::createPlaceholder(key, entry->size, entry->hint);
        }
    }
    if (!tex) {
        platform::log("TextureCache: cannot load picture %s (no file, no manifest entry)", key.c_str());
    }
    return tex;
}

Texture2D* TextureCache::addImage(const std::string& path)
{
    // Keys are tidied names: a name found as it is needs no tidying.
    if (auto it = m_textures.find(path); it != m_textures.end()) {
        return it->second;
    }
    std::string key = FileUtils::normalizeAssetPath(path);
    if (key.empty()) {
        platform::log("TextureCache: refused picture name \"%s\"", path.c_str());
        return nullptr;
    }
    if (auto it = m_textures.find(key); it != m_textures.end()) {
        return it->second;
    }
    Texture2D* tex = load(key);
    // The texture arrives autoreleased and the map needs its own reference. A failure is not
    // stored, so the next request for that name tries again.
    if (tex) {
        tex->retain();
        m_textures.emplace(key, tex);
    }
    return tex;
}

Texture2D* TextureCache::getTextureForKey(const std::string& path) const
{
    // A refused name tidies to "", which addImage() never stores as a key, so it is simply not
    // found.
    auto it = m_textures.find(FileUtils::normalizeAssetPath(path));
    return it == m_textures.end() ? nullptr : it->second;
}

void TextureCache::removeTexture(Texture2D* texture)
{
    for (auto it = m_textures.begin(); it != m_textures.end(); ++it) {
        if (it->second == texture) {
            // Erased before the release, which may destroy the texture, so the map never holds a
            // dead pointer. A texture not in the map is left alone.
            m_textures.erase(it);
            texture->release();
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& path)
{
    auto it = m_textures.find(FileUtils::normalizeAssetPath(path));
    if (it != m_textures.end()) {
        Texture2D* tex = it->second;
        m_textures.erase(it);
        tex->release();
    }
}

void TextureCache::removeAllTextures()
{
    // The map is emptied first, so it is already consistent while the textures are being released.
    std::map<std::string, Texture2D*> old;
    old.swap(m_textures);
    for (auto& [key, tex] : old) {
        tex->release();
    }
}

void TextureCache::addImageAsync(const std::string& path, std::function<void(Texture2D*)> callback)
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_queue.push_back({path, std::move(callback)});
}

size_t TextureCache::getPendingAsyncCount() const
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_queue.size();
}

size_t TextureCache::processAsyncCallbacks()
{
    std::vector<Request> batch;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        // Taking the whole queue and unlocking lets a callback call addImageAsync() without
        // deadlocking on the mutex; its request lands in the emptied queue and waits for the next
        // call.
        batch.swap(m_queue);
    }
    for (Request& r : batch) {
        Texture2D* tex = addImage(r.path);
        ++m_delivered;
        if (!tex) {
            ++m_failed;
            platform::log("TextureCache: async load of %s delivered null", r.path.c_str());
        }
        // A request without a callback still loads the picture into the cache and counts as
        // delivered.
        if (r.callback) {
            r.callback(tex);
        }
    }
    return batch.size();
}

} // namespace engine
