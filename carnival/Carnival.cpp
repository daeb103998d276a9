#include "carnival/Carnival.h"

int Carnival::g_curLevel = 1;
bool Carnival::m_isPlay = false;
bool Carnival::m_playNext = false;

engine::Scene* Carnival::createScene()
{
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(Carnival::create());
    return scene;
}

bool Carnival::init()
{
    return engine::Layer::init();
}
