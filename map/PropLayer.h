#pragma once
// The item shop: one in-level tool or one pre-level booster for coins.
//
// In a level (setTools(type)) it sells one tool, offers that tool's pack (an
// unlimited-lives hour, seven of the tool and coins) and, once per level, a
// video worth 5 coins, and it carries its own coin bar. Before a level
// (setTools(type, bought)) it sells one booster and calls back. Short of
// coins, the "pay_estimate" switch opens the coin shop over it or the
// short-of-coins notice above it.
#include "app/BaseLayer.h"
#include "engine/scene/Ref.h"

#include <array>
#include <functional>
#include <string>

namespace engine {
class Sprite;
namespace ui {
class Button;
class Text;
} // namespace ui
} // namespace engine

class PropLayer : public BaseLayer {
public:
    PRALINOR_CREATE(PropLayer)
    ~PropLayer() override;
    bool init() override;
    void onExit() override;

    // The in-level tool offer for tool type (0 hammer, 1 cross, 2 colour ball).
    void setTools(int type);
    // The pre-level booster offer for booster type (0, 1, 2); bought calls back with type.
    void setTools(int type, std::function<void(int)> bought);

    // The offer's own coin bar (in-level form).
    void initTop();
    // One step of the coin bar towards the wallet (every 0.05 s).
    void updataCoin(float dt);
    // Answers of "pay_estimate" and "incentive_ad" asked by this offer.
    bool switchWork(const std::string& name, int value);
    // 1: builds the free-coins video button; anything else: nothing.
    void hasVideo(int show);
    void videoResult(engine::Ref* sender);
    // The coin shop over this offer, which hides until the shop leaves.
    void showShop();
    // Grants tool pack index (8 + tool type) and shows it; other indexes do nothing.
    void getReward(int index);

    static constexpr const char* kToolLayout = "csb/prop_layer_2.csb";
    static constexpr const char* kBoosterLayout = "csb/prop_layer.csb";
    static constexpr std::array<int, 3> kToolPrices = {25, 35, 50};
    static constexpr std::array<int, 3> kBoosterPrices = {15, 25, 35};
    // getReward's index of tool type t's pack.
    static constexpr int kPackIndexBase = 8;
    static constexpr int kPackLifeSeconds = 3600;
    static constexpr int kPackTools = 7;
    static constexpr std::array<int, 3> kPackCoins = {120, 150, 200};
    static constexpr int kVideoCoins = 5;

    // What the next "pay_estimate" answer is for.
    enum PendingSwitch { kNothing = -1, kOpening = 1, kShortOfCoins = 2 };

    int offerType = 0;
    engine::Node* root = nullptr;
    int shownCoins = 0;
    engine::ui::Text* coinLabel = nullptr;
    std::array<std::string, 3> prizeIcons;
    std::function<void(int)> buyCallback;
    engine::Node* packPanel = nullptr;
    engine::Node* itemPanel = nullptr;
    int pendingSwitch = kNothing;

    engine::Sprite* coinBar = nullptr;
    engine::ui::Button* addButton = nullptr;
    engine::ui::Button* closeButton = nullptr;
    engine::ui::Button* buyButton = nullptr;  // "btnItem" or "btnBuy"
    engine::ui::Button* packButton = nullptr; // "btnLibao"
    engine::ui::Button* videoButton = nullptr;
    engine::Sprite* videoGlow = nullptr;

private:
    bool inLevel() const { return !m_boosterForm; }
    // True (with a log line) once a setTools has built the offer.
    bool filled() const;
    int price() const;
    // The close button, or the shade when the layout has none.
    void initClose();
    void askPayEstimate(int what);
    void buyOne();
    // Ends the offer: no button of it acts any more.
    void finish();
    void playCoinShow();
    void showPrize(int step);
    void addCurtain(int opacity, float hold);

    bool m_boosterForm = false;
    bool m_done = false;        // bought, pack granted or closed
    bool m_adAsked = false;     // "incentive_ad" asked, not answered
    bool m_videoAsked = false;  // our video playing, its result not yet in
    bool m_holdsRewarding = false; // the pack show set LevelScene::rewarding
    // The map's coin panel while raised above this offer, and its own z-order.
    engine::RefPtr<engine::Node> m_raisedPanel;
    int m_panelZ = 0;
};
