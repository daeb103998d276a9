#pragma once
// Loaded pictures, by asset path. A path resolves to a PNG/JPG file under the
// asset root; failing that, to an entry of the picture manifest (a placeholder
// texture of the listed size and hint); failing that, to null and a log line.
//
// Asynchronous loads are delivered on the frame thread by
// processAsyncCallbacks(), which the director calls once per frame: a request
// made during frame N gets its callback during frame N+1, requests in the order
// they were made. A picture that cannot be loaded arrives as null (logged).
#include "engine/assets/Texture2D.h"

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class TextureCache {
public:
    static TextureCache& getInstance();

    // Cached and retained by the cache; null when the picture cannot be had.
    Texture2D* addImage(const std::string& path);
    // Null when not cached (never loads).
    Texture2D* getTextureForKey(const std::string& path) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& path);
    void removeAllTextures();
    size_t getTextureCount() const { return m_textures.size(); }

    // Safe to call from any thread; the callback runs on the frame thread.
    void addImageAsync(const std::string& path, std::function<void(Texture2D*)> callback);
    // Runs the callbacks of every request made before this call (requests made
    // from inside a callback wait for the next call). Returns how many ran.
    size_t processAsyncCallbacks();
    size_t getPendingAsyncCount() const;
    // Totals since start-up: callbacks run, and how many of them got null.
    size_t getAsyncDeliveredCount() const { return m_delivered; }
    size_t getAsyncFailedCount() const { return m_failed; }

    // Decodes PNG/JPG bytes into an (autoreleased) texture; null when they are not a picture.
    static Texture2D* decodeImage(const std::string& path, const unsigned char* bytes, size_t size);

private:
    TextureCache() = default;
    ~TextureCache();
    Texture2D* load(const std::string& key);

    std::map<std::string, Texture2D*> m_textures;
    struct Request {
        std::string path;
        std::function<void(Texture2D*)> callback;
    };
    mutable std::mutex m_queueMutex;
    std::vector<Request> m_queue;
    size_t m_delivered = 0;
    size_t m_failed = 0;
};

} // namespace engine
