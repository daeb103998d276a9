#pragma once
// What the two halves of the pre-level pop-up share: the node lookup that
// names what is missing, the pulse of its Play buttons, the full-window shade
// of its shows and the pictures they set.
#include "level/PlayLayer.h"

#include "app/LayoutNode.h"
#include "engine/scene/Node.h"
#include "platform/Log.h"

namespace engine::ui {
class Layout;
}

namespace playlayer {

// Sprite frames of the slots.
inline constexpr const char* kBaseFrame = "play/tool_bg1.png";
inline constexpr const char* kBaseChosenFrame = "play/tool_bg2.png";
inline constexpr const char* kBadgeFrame = "play/blue.png";
inline constexpr const char* kBadgeChosenFrame = "play/gouqi.png";
inline constexpr const char* kBadgeEmptyFrame = "play/add.png";

// The guide's nodes, found again by name.
inline constexpr const char* kHandName = "grade_hand";
inline constexpr const char* kClipName = "grade_clip";
inline constexpr const char* kCircleName = "grade_cicle";
inline constexpr const char* kGuidePlayName = "guide_play";

inline constexpr const char* kFont = "fonts/jianti.TTF";
inline constexpr const char* kShowArmature = "jiangpingzhanshi02";

// The node `name` under parent, or null with a line naming the layout and the node.
template <class T>
T* findNode(engine::Node* parent, const char* name)
{
    return layoutNode<T>(parent, name, "PlayLayer", PlayLayer::kLayout);
}

inline constexpr float kPulseHigh = 0.96f;
inline constexpr float kPulseLow = 0.9f;

// The Play buttons breathe: to `high` and back to `low`, 0.8 s each, forever.
void pulse(engine::Node* node, float high, float low);

// A black full-window layout that takes every touch.
engine::ui::Layout* shade(int opacity);

// The window's centre in the coordinates of a layer at the origin.
engine::Vec2 windowCentre();

} // namespace playlayer
