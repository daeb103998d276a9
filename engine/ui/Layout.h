#pragma once
// A panel: a rectangle of a given size that groups widgets, optionally filled
// with a colour and optionally taking touches.
//
// Drawing (the window): when the colour type is not NONE, a rectangle of the
// content size filled with getBackGroundColor() at getBackGroundColorOpacity()
// (times the displayed opacity), under the children; a background picture,
// when set, is a renderer sprite at z -2 centred in the panel.
//
// A touch-enabled panel swallows every touch that lands on it while it is
// visible, whatever its opacity: the usual modal blocker.
#include "engine/ui/Widget.h"

namespace engine::ui {

class Layout : public Widget {
public:
    enum class BackGroundColorType { NONE, SOLID, GRADIENT };

    static Layout* create();
    bool init() override;
    const char* getKind() const override { return "Layout"; }

    void setBackGroundColorType(BackGroundColorType type) { m_colorType = type; }
    BackGroundColorType getBackGroundColorType() const { return m_colorType; }
    void setBackGroundColor(const Color3B& color) { m_color = color; m_gradientEnd = color; }
    // A gradient is drawn as its start colour.
    void setBackGroundColor(const Color3B& start, const Color3B& end) { m_color = start; m_gradientEnd = end; }
    const Color3B& getBackGroundColor() const { return m_color; }
    const Color3B& getBackGroundEndColor() const { return m_gradientEnd; }
    void setBackGroundColorOpacity(uint8_t opacity) { m_colorOpacity = opacity; }
    uint8_t getBackGroundColorOpacity() const { return m_colorOpacity; }

    bool setBackGroundImage(const std::string& name, TextureResType type = TextureResType::LOCAL);
    Sprite* getBackGroundImageRenderer() const { return m_image.get(); }

    // Kept for the window; children are not clipped headless.
    void setClippingEnabled(bool on) { m_clipping = on; }
    bool isClippingEnabled() const { return m_clipping; }

    void setContentSize(const Size& size) override;

private:
    BackGroundColorType m_colorType = BackGroundColorType::NONE;
    Color3B m_color{255, 255, 255};
    Color3B m_gradientEnd{255, 255, 255};
    uint8_t m_colorOpacity = 255;
    RefPtr<Sprite> m_image;
    bool m_clipping = false;
};

// A bar that shows a part of its picture: the left (LEFT) or right (RIGHT)
// percent of it. The window draws getShownRect() of the renderer sprite.
class LoadingBar : public Widget {
public:
    enum class Direction { LEFT, RIGHT };

    static LoadingBar* create();
    static LoadingBar* create(const std::string& name, float percent = 0);
    static LoadingBar* create(const std::string& name, TextureResType type, float percent = 0);
    bool init() override;
    const char* getKind() const override { return "LoadingBar"; }

    bool loadTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
    // Clamped to 0-100.
    void setPercent(float percent);
    float getPercent() const { return m_percent; }
    void setDirection(Direction d) { m_direction = d; }
    Direction getDirection() const { return m_direction; }
    // The part of the bar shown, in the bar's own space.
    Rect getShownRect() const;
    Sprite* getVirtualRenderer() const { return m_bar.get(); }

    void setContentSize(const Size& size) override;

private:
    RefPtr<Sprite> m_bar;
    bool m_hasPicture = false;
    float m_percent = 0;
    Direction m_direction = Direction::LEFT;
};

// A vertical list: items stacked from the top edge downwards, margin apart,
// placed left, centred or right. No scrolling: items past the bottom edge
// simply lie below it.
class ListView : public Layout {
public:
    enum class Gravity { LEFT, RIGHT, CENTER_HORIZONTAL };

    static ListView* create();
    bool init() override;
    const char* getKind() const override { return "ListView"; }

    void pushBackCustomItem(Widget* item);
    void insertCustomItem(Widget* item, size_t index);
    void removeItem(size_t index);
    void removeLastItem();
    void removeAllItems();
    Widget* getItem(size_t index) const;
    const std::vector<Widget*>& getItems() const { return m_items; }
    // -1 when not an item.
    long getIndex(const Widget* item) const;

    void setItemsMargin(float margin);
    float getItemsMargin() const { return m_margin; }
    void setGravity(Gravity g);
    // Height of all items and margins.
    float getInnerHeight() const;
    // Places the items again (after an item changed size).
    void doLayout();

    void setContentSize(const Size& size) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

private:
    std::vector<Widget*> m_items; // children of the list
    float m_margin = 0;
    Gravity m_gravity = Gravity::LEFT;
};

} // namespace engine::ui
