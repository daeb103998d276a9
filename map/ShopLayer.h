#pragma once
// The coin shop: six coin packs, each granted at once by its buy button and
// saved with the press, so a player may buy any number of them. Opened over
// another pop-up (the asker, which hides itself) the shop shows the asker
// again when it leaves.
#include "app/BaseLayer.h"
#include "engine/scene/Ref.h"

#include <array>
#include <string>

namespace engine::ui {
class Button;
class Text;
} // namespace engine::ui

class ShopLayer : public BaseLayer {
public:
    PRALINOR_CREATE(ShopLayer)
    ~ShopLayer() override;
    bool init() override;
    void onExit() override;

    void initData();
    void initUi();
    // The pop-up that opened the shop over itself; shown again when the shop leaves.
    void frontLayer(engine::Node* asker);
    // "removead": 1 shows the six no-ads badges, anything else hides them.
    bool switchWork(const std::string& name, int value);
    // Grants pack index + 1 (index 0 to 5).
    void buySuccess(int index);
    void close();

    static constexpr const char* kLayout = "csb/shop_layer.csb";
    static constexpr int kPackCount = 6;
    // Coins per pack, in pack order ("good1" to "good6"), not by size.
    static constexpr std::array<int, kPackCount> kPackCoins = {145, 617, 25, 275, 1475, 3125};
    static constexpr const char* kRewardIcon = "common/diamond.png";

    engine::Node* root = nullptr;
    engine::Node* asker() const { return m_asker.get(); }
    std::array<engine::Node*, kPackCount> noAdBadges{};
    engine::ui::Button* closeButton = nullptr;
    engine::ui::Text* coinText = nullptr;

private:
    void showBadges(bool visible);
    void showCoins();

    // Kept alive while held, so the shop can show it again however the two leave.
    engine::RefPtr<engine::Node> m_asker;
    bool m_removeadAsked = false; // the one "removead" question, until answered
    bool m_closed = false;
};
