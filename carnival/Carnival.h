#pragma once
// The carnival hub. Only its shared statics so far.
#include "engine/scene/Scene.h"

class Carnival : public engine::Layer {
public:
    static engine::Scene* createScene();
    PRALINOR_CREATE(Carnival)
    bool init() override;

    static int g_curLevel;
    static bool m_isPlay;
    static bool m_playNext;
};
