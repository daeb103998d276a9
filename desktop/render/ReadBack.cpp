// The picture read back from the current target, and saved as a PNG.
#include "desktop/Renderer.h"

#include "desktop/render/RendererImpl.h"
#include "platform/Log.h"

#include <SDL.h>
#include <SDL_image.h>

namespace host {

// Fills rgba with rows packed without padding, four bytes a pixel, in R, G, B, A order on a
// little-endian machine. That is the layout savePng takes. On false the output arguments may
// already have been changed.
bool Renderer::readPixels(int& width, int& height, std::vector<uint8_t>& rgba)
{
    if (SDL_GetRendererOutputSize(m_impl->sdl, &width, &height) != 0 || width <= 0 || height <= 0) {
        platform::log("window: cannot read the picture (%s)", SDL_GetError());
        return false;
    }
    // The cast comes first so that the whole product is computed in size_t rather than int.
    rgba.resize(static_cast<size_t>(width) * height * 4);
    if (SDL_RenderReadPixels(m_impl->sdl, nullptr, SDL_PIXELFORMAT_ABGR8888, rgba.data(), width * 4) != 0) {
        platform::log("window: cannot read the picture (%s)", SDL_GetError());
        return false;
    }
    return true;
}

bool savePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba)
{
    // A 640 x 480 picture needs 1228800 bytes. A shorter buffer is refused because the surface
    // below would read past its end.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
        platform::log("window: screenshot %s: no picture", path.c_str());
        return false;
    }
    // The surface borrows the caller's pixels without copying, so rgba must outlive it, and
    // freeing the surface leaves them alone. The const_cast only satisfies SDL's parameter type;
    // saving just reads.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width, height, 32, width * 4,
                                                        SDL_PIXELFORMAT_ABGR8888);
    if (!s) {
        platform::log("window: screenshot %s: %s", path.c_str(), SDL_GetError());
        return false;
    }
    int rc = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) {
        platform::log("window: cannot write the screenshot %s (%s)", path.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

} // namespace host
