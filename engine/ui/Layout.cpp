/*
 * Implements a panel with an optional background picture, a bar that works out which part of its
 * picture to show, and a vertical list. Their setContentSize() overrides also re-place what the
 * widget holds, so the picture loaders call it again with the current size. The list keeps its
 * items both as child nodes and in m_items, whose order is the stacking order. Insertion and the
 * two removal overrides change both together, and doLayout() turns that order into positions.
 */
#include "engine/ui/Layout.h"

#include "engine/scene/Sprite.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

// ---------------------------------------------------------------- Layout

Layout* Layout::create()
{
    return createWithInit<Layout>();
}

bool Layout::init()
{
    if (!Widget::init()) {
        return false;
    }
    setAnchorPoint(Vec2::ZERO);
    return true;
}

bool Layout::setBackGroundImage(const std::string& name, TextureResType type)
{
    // The sprite is made on the first call and reused, so a later picture does not add a second
    // renderer.
    if (!m_image) {
        m_image = Sprite::create();
        addRenderer(m_image.get(), -2);
    }
    bool ok = loadPicture(m_image.get(), name, type, "Layout");
    // Unlike the bar, the panel keeps its own size whatever the picture measures; the call is here
    // to centre the sprite.
    setContentSize(m_contentSize);
    return ok;
}

void Layout::setContentSize(const Size& size)
{
    Node::setContentSize(size);
    if (m_image) {
        m_image->setPosition(size.width / 2, size.height / 2);
    }
}

// ---------------------------------------------------------------- LoadingBar

LoadingBar* LoadingBar::create()
{
    return createWithInit<LoadingBar>();
}

LoadingBar* LoadingBar::create(const std::string& name, float percent)
{
    return create(name, TextureResType::LOCAL, percent);
}

LoadingBar* LoadingBar::create(const std::string& name, TextureResType type, float percent)
{
    LoadingBar* bar = create();
    bar->loadTexture(name, type);
    bar->setPercent(percent);
    return bar;
}

bool LoadingBar::init()
{
    if (!Widget::init()) {
        return false;
    }
    m_bar = Sprite::create();
    addRenderer(m_bar.get(), -2);
    return true;
}

bool LoadingBar::loadTexture(const std::string& name, TextureResType type)
{
    m_hasPicture = loadPicture(m_bar.get(), name, type, "LoadingBar");
    setContentSize(m_contentSize);
    return m_hasPicture;
}

void LoadingBar::setPercent(float percent)
{
    // Written as a negated test because percent < 0 is false for NaN, and std::min would then pass
    // the NaN on into m_percent.
    if (!(percent >= 0)) { // also NaN
        percent = 0;
    }
    m_percent = std::min(percent, 100.0f);
}

Rect LoadingBar::getShownRect() const
{
    // A bar 200 wide at 25 percent shows 50: from x 0 for LEFT, from x 150 for RIGHT.
    float w = m_contentSize.width * m_percent / 100;
    float x = m_direction == Direction::LEFT ? 0 : m_contentSize.width - w;
    return {x, 0, w, m_contentSize.height};
}

void LoadingBar::setContentSize(const Size& size)
{
    Node::setContentSize(m_hasPicture ? m_bar->getContentSize() : size);
    if (m_bar) {
        m_bar->setPosition(m_contentSize.width / 2, m_contentSize.height / 2);
    }
}

// ---------------------------------------------------------------- ListView

ListView* ListView::create()
{
    return createWithInit<ListView>();
}

bool ListView::init()
{
    return Layout::init();
}

void ListView::pushBackCustomItem(Widget* item)
{
    insertCustomItem(item, m_items.size());
}

void ListView::insertCustomItem(Widget* item, size_t index)
{
    // An item that already has a parent is ignored, which also keeps one already in this list from
    // being entered twice.
    if (!item || item->getParent()) {
        return;
    }
    // An index past the end appends: 9 in a list of three becomes 3, which keeps the insert
    // position valid.
    index = std::min(index, m_items.size());
    m_items.insert(m_items.begin() + static_cast<long>(index), item);
    addChild(item);
    doLayout();
}

void ListView::removeItem(size_t index)
{
    if (index < m_items.size()) {
        // The removeChild() override erases the m_items entry and closes the gap, so nothing is
        // erased here.
        removeChild(m_items[index], true);
    }
}

void ListView::removeLastItem()
{
    if (!m_items.empty()) {
        removeItem(m_items.size() - 1);
    }
}

void ListView::removeAllItems()
{
    // Loops over a copy, because each removeChild() erases from m_items and would invalidate the
    // iterators of a loop over it.
    std::vector<Widget*> items = m_items;
    for (Widget* w : items) {
        removeChild(w, true);
    }
}

Widget* ListView::getItem(size_t index) const
{
    return index < m_items.size() ? m_items[index] : nullptr;
}

long ListView::getIndex(const Widget* item) const
{
    auto it = std::find(m_items.begin(), m_items.end(), item);
    return it == m_items.end() ? -1 : static_cast<long>(it - m_items.begin());
}

void ListView::setItemsMargin(float margin)
{
    m_margin = margin;
    doLayout();
}

void ListView::setGravity(Gravity g)
{
    m_gravity = g;
    doLayout();
}

// Margins count only between items: three items 20 high with a margin of 5 give 70. The absolute
// scale keeps a mirrored item's height positive.
float ListView::getInnerHeight() const
{
    float h = 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        h += m_items[i]->getContentSize().height * std::fabs(m_items[i]->getScaleY());
        if (i + 1 < m_items.size()) {
            h += m_margin;
        }
    }
    return h;
}

void ListView::doLayout()
{
    float top = m_contentSize.height;
    for (Widget* item : m_items) {
        float w = item->getContentSize().width * std::fabs(item->getScaleX());
        float h = item->getContentSize().height * std::fabs(item->getScaleY());
        Vec2 a = item->getAnchorPoint();
        float left = 0;
        if (m_gravity == Gravity::CENTER_HORIZONTAL) {
            left = (m_contentSize.width - w) / 2;
        } else if (m_gravity == Gravity::RIGHT) {
            left = m_contentSize.width - w;
        }
        // The item's lower-left corner is (left, top - h); the anchor terms are added because
        // setPosition() places the anchor point. In a list 100 high, an item 40 high with anchor y
        // 0.5 gets y 80, and with a margin of 5 the next item's top is 55.
        item->setPosition(left + a.x * w, top - h + a.y * h);
        top -= h + m_margin;
    }
}

void ListView::setContentSize(const Size& size)
{
    Layout::setContentSize(size);
    doLayout();
}

void ListView::removeChild(Node* child, bool cleanup)
{
    // The entry is erased before the base call, so m_items no longer points at the child while it
    // is being removed. Children that are not items pass straight through without a new layout.
    auto it = std::find(m_items.begin(), m_items.end(), child);
    bool wasItem = it != m_items.end();
    if (wasItem) {
        m_items.erase(it);
    }
    Layout::removeChild(child, cleanup);
    if (wasItem) {
        doLayout();
    }
}

void ListView::removeAllChildrenWithCleanup(bool cleanup)
{
    // m_items holds plain pointers, so they are dropped before the base class lets the children
    // go.
    m_items.clear();
    Layout::removeAllChildrenWithCleanup(cleanup);
}

} // namespace engine::ui
