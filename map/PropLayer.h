#pragma once
// The item shop: one in-level tool or one pre-level booster for coins.
#include "app/BaseLayer.h"
#include <functional>

class PropLayer : public BaseLayer {
public:
    PRALINOR_CREATE(PropLayer)
    bool init() override;
    // The in-level tool offer for tool type (0, 1, 2).
    void setTools(int type);
    // The pre-level booster offer for booster type (0, 1, 2); bought calls back with type.
    void setTools(int type, std::function<void(int)> bought);
};
