#pragma once
// The carnival's quit confirmation during a run: quit to the map (whose
// set-up ends the run), or stay on the hub as it was. The hub adds it at
// z-order 100. Without its layout or either button create() gives null and
// the hub carries on.
#include "app/BaseLayer.h"
#include "engine/ui/Button.h"

class CarnivalExitLayer : public BaseLayer {
public:
    PRALINOR_CREATE(CarnivalExitLayer)
    bool init() override;
    // False when the layout or one of its buttons is missing.
    bool initUi();
    // To the map behind the cover.
    void close();

    static constexpr const char* kLayout = "jiannianhua/tuichu.csb";
    // The slide in from the left: one move past the resting place and a
    // short one back, eased out together.
    static constexpr float kSlideIn = 0.3f;
    static constexpr float kSlideBack = 0.1f;
    static constexpr float kOvershoot = 30;
    static constexpr float kEaseRate = 1.5f;

    engine::Node* root = nullptr;
    engine::ui::Button* quitButton = nullptr; // "Button_1_0"
    engine::ui::Button* stayButton = nullptr; // "Button_1"
};
