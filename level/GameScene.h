#pragma once
// The scene that hosts one level: it seeds the random draws, puts the board
// on its root layer (z 2, "GameKernel"), opens the transition cover, shows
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
    // The board would not start: leave for the map as soon as we run.
    void leaveForMap();
};
