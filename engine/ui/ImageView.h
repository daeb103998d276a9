#pragma once
// A picture widget: one sprite renderer (z -2) centred in the widget; the
// size follows the picture. Nine-slice scaling is not supported: the flag is
// kept and the picture is drawn whole.
#include "engine/ui/Widget.h"

namespace engine::ui {

class ImageView : public Widget {
public:
    static ImageView* create();
    static ImageView* create(const std::string& name, TextureResType type = TextureResType::LOCAL);
    bool init() override;
    bool init(const std::string& name, TextureResType type);
    const char* getKind() const override { return "ImageView"; }

    // Whether the picture was found.
    bool loadTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void setScale9Enabled(bool on) { m_scale9 = on; }
    bool isScale9Enabled() const { return m_scale9; }
    bool hasPicture() const { return m_hasPicture; }
    Sprite* getVirtualRenderer() const { return m_image.get(); }

    void setContentSize(const Size& size) override;

private:
    RefPtr<Sprite> m_image;
    bool m_hasPicture = false;
    bool m_scale9 = false;
};

} // namespace engine::ui
