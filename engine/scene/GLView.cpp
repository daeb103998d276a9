/*
 * Maps a design resolution onto a frame measured in pixels. The setters store their values and run
 * updateDesignResolution, which derives the scales and, for the fixed policies, one design side.
 * The visible area and pixelToDesign are computed from those results on demand. A new view has
 * equal frame and design sizes, hence scale 1.
 */
#include "engine/scene/GLView.h"

#include <algorithm>

namespace engine {
namespace {
GLContextAttrs g_attrs;
}

GLView* GLView::create(const std::string& viewName)
{
    return createWithFrameSize(viewName, Size(1080, 1920));
}

GLView* GLView::createWithFrameSize(const std::string& viewName, Size frameSize)
{
    auto* v = new GLView();
    v->m_name = viewName;
    v->m_frameSize = frameSize;
    v->m_designSize = frameSize;
    v->autorelease();
    return v;
}

void GLView::setGLContextAttrs(const GLContextAttrs& attrs)
{
    g_attrs = attrs;
}

GLContextAttrs GLView::getGLContextAttrs()
{
    return g_attrs;
}

void GLView::setFrameSize(float width, float height)
{
    m_frameSize = Size(width, height);
    updateDesignResolution();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy)
{
    m_designSize = Size(width, height);
    m_policy = policy;
    updateDesignResolution();
}

void GLView::updateDesignResolution()
{
    // A size of zero or less keeps the previous scales and avoids dividing by zero.
    if (m_designSize.width <= 0 || m_designSize.height <= 0 || m_frameSize.width <= 0 || m_frameSize.height <= 0) {
        return;
    }
    m_scaleX = m_frameSize.width / m_designSize.width;
    m_scaleY = m_frameSize.height / m_designSize.height;
    switch (m_policy) {
    case ResolutionPolicy::FIXED_HEIGHT:
        // The height always maps to the design height; the width follows the screen.
        m_scaleX = m_scaleY;
        // Overwrites the requested width: frame 1200x1920 with design 720x1280 gives scale 1.5 and
        // width 800.
        m_designSize.width = m_frameSize.width / m_scaleX;
        break;
    case ResolutionPolicy::FIXED_WIDTH:
        m_scaleY = m_scaleX;
        m_designSize.height = m_frameSize.height / m_scaleY;
        break;
    case ResolutionPolicy::SHOW_ALL:
        m_scaleX = m_scaleY = std::min(m_scaleX, m_scaleY);
        break;
    case ResolutionPolicy::NO_BORDER:
        // The larger scale fills the frame and lets the design overflow on one axis.
        m_scaleX = m_scaleY = std::max(m_scaleX, m_scaleY);
        break;
    case ResolutionPolicy::EXACT_FIT:
        break;
    }
}

Size GLView::getVisibleSize() const
{
    if (m_policy == ResolutionPolicy::NO_BORDER) {
        return Size(m_frameSize.width / m_scaleX, m_frameSize.height / m_scaleY);
    }
    return m_designSize;
}

Vec2 GLView::getVisibleOrigin() const
{
    if (m_policy == ResolutionPolicy::NO_BORDER) {
        Size v = getVisibleSize();
        // Centres the visible part: frame 1200x1920 and design 720x1280 show 720x1152, so the
        // origin is (0, 64).
        return Vec2((m_designSize.width - v.width) / 2, (m_designSize.height - v.height) / 2);
    }
    return Vec2::ZERO;
}

Vec2 GLView::pixelToDesign(float px, float py) const
{
    Size v = getVisibleSize();
    Vec2 o = getVisibleOrigin();
    float sx = m_frameSize.width > 0 ? v.width / m_frameSize.width : 1;
    float sy = m_frameSize.height > 0 ? v.height / m_frameSize.height : 1;
    // Pixel y grows downwards and design y upwards, hence the flip: py = 0 lands on the top
    // visible edge.
    return Vec2(o.x + px * sx, o.y + (m_frameSize.height - py) * sy);
}

} // namespace engine
