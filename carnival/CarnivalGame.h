#pragma once
// The board of a carnival mission: the normal board, with the mission's
// values read from one of its three map variants (drawn anew on every
// build), the carnival's top bar and background, and the carnival's win
// pop-up. The level scene adds it as "CarnivalGame" while
// GameScene::g_sceneType is 1.
#include "board/GameKernel.h"

class CarnivalGame : public GameKernel {
public:
    static CarnivalGame* create();
    bool init() override;
    void initData() override;
    void initUi() override;
    // The win music and the carnival win pop-up at kWinLayerZ; once a board.
    void showWin() override;
};
