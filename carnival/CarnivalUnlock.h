#pragma once
// The notice that the carnival opens at a higher level: a card 50 points
// above the window's centre with a close button that removes it at once.
// The map adds it without a tag.
#include "app/BaseLayer.h"

namespace engine::ui {
class Button;
}

class CarnivalUnlock : public BaseLayer {
public:
    PRALINOR_CREATE(CarnivalUnlock)
    bool init() override;
    void initUi();

    engine::ui::Button* closeButton = nullptr;
};
