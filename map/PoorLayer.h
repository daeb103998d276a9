#pragma once
// The short-of-coins notice: one picture and a close button. It sells
// nothing and changes no flag; whatever asked for it stays beneath.
#include "app/BaseLayer.h"

namespace engine {
class Sprite;
namespace ui {
class Button;
}
} // namespace engine

class PoorLayer : public BaseLayer {
public:
    PRALINOR_CREATE(PoorLayer)
    bool init() override;
    void initUi();

    static constexpr const char* kPicture = "poor.png";
    static constexpr const char* kCloseButton = "jiannianhua/closeButton.png";

    engine::Sprite* notice = nullptr;
    engine::ui::Button* closeButton = nullptr;

private:
    bool m_closed = false;
};
