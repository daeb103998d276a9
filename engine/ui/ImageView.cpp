/*
 * Shows one picture in a widget and lets that picture dictate the size, going through
 * setContentSize() after each load so that the size and the sprite's position both follow.
 */
#include "engine/ui/ImageView.h"

#include "engine/scene/Sprite.h"

namespace engine::ui {

ImageView* ImageView::create()
{
    return createWithInit<ImageView>();
}

ImageView* ImageView::create(const std::string& name, TextureResType type)
{
    return createWithInit<ImageView>(name, type);
}

bool ImageView::init()
{
    if (!Widget::init()) {
        return false;
    }
    m_image = Sprite::create();
    addRenderer(m_image.get(), -2);
    return true;
}

bool ImageView::init(const std::string& name, TextureResType type)
{
    if (!init()) {
        return false;
    }
    loadTexture(name, type);
    return true;
}

bool ImageView::loadTexture(const std::string& name, TextureResType type)
{
    m_hasPicture = loadPicture(m_image.get(), name, type, "ImageView");
    // Passing the current size back in has an effect: setContentSize() replaces it with the
    // picture's size if one was found, and keeps it otherwise.
    setContentSize(m_contentSize);
    return m_hasPicture;
}

void ImageView::setContentSize(const Size& size)
{
    Node::setContentSize(m_hasPicture ? m_image->getContentSize() : size);
    if (m_image) {
        m_image->setPosition(m_contentSize.width / 2, m_contentSize.height / 2);
    }
}

} // namespace engine::ui
