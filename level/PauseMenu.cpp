// The in-level pause menu: music, sound and quit.
#include "board/GameKernel.h"

void GameKernel::initPause_old() {}
void GameKernel::initPause() {}
void GameKernel::onPauseTouch(engine::Ref*, engine::ui::Widget::TouchEventType) {}
void GameKernel::onShadeTouch(engine::Ref*, engine::ui::Widget::TouchEventType) {}
void GameKernel::onMusicTouch(engine::Ref*, engine::ui::Widget::TouchEventType) {}
void GameKernel::onSoundTouch(engine::Ref*, engine::ui::Widget::TouchEventType) {}
void GameKernel::onQuitTouch(engine::Ref*, engine::ui::Widget::TouchEventType) {}
