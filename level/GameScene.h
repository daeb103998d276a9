#pragma once
// The scene that hosts one level: it seeds the random draws, puts the board
// on its root layer (z 2, "GameKernel", or "CarnivalGame" for a carnival
// mission), opens the transition cover, shows
// the coin bar with its "+" button and keeps the coin counter in step with
// the wallet.
#include "engine/scene/Scene.h"

#include <string>

namespace engine {
class Sprite;
namespace ui {
class Button;
class Text;
} // namespace ui
} // namespace engine

class GameScene : public engine::Layer {
public:
    static engine::Scene* createScene();
    PRALINOR_CREATE(GameScene)
    bool init() override;
    void onEnter() override;
    ~GameScene() override;

    // Answer of a remote switch asked from this scene.
    bool switchWork(const std::string& name, int value);
    // The coin shop (`shop`) or the short-of-coins notice on this layer, tag
    // kShopTag at z 500. One at a time: while one is up, another is logged
    // and left out. True when it was added.
    bool openCoinShop(bool shop);
    static constexpr int kShopTag = 10002;
    static constexpr int kShopZ = 500;
    // The coin bar's z while an out-of-moves offer is up (0 otherwise).
    static constexpr int kCoinBarOverOffersZ = 200;
    // One step of the coin counter towards the wallet (every 0.05 s).
    void updataCoin(float dt);
    // Back to the level map behind the cover.
    void menuStartCallback();

    engine::Sprite* coinPanel = nullptr;
    engine::ui::Button* addButton = nullptr;
    int shownCoins = 0;
    engine::ui::Text* coinLabel = nullptr;

    static GameScene* myGameScene; // the live level scene, not owned; the map clears it
    static int g_sceneType;        // 0 a level, 1 a carnival mission
    static bool propBuyVideo;      // a free-item video was asked for in this level

private:
    // "pay_estimate" questions of the "+" button not answered yet.
    int payQuestions = 0;
    // The board would not start: leave for the map as soon as we run.
    void leaveForMap();
    // The carnival mission would not start: leave for the hub as soon as we run.
    void leaveForHub();
    // The cover opening, the coin bar and its counter, the level music.
    void initUi();
};
