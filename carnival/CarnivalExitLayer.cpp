// The quit confirmation: its slide in from the left and its two buttons.
#include "carnival/CarnivalExitLayer.h"

#include "app/JumpScene.h"
#include "app/LayoutNode.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/Actions.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Director.h"
#include "map/LevelScene.h"
#include "platform/Log.h"

using engine::ui::Widget;

namespace {

// Both branches of the placement measure against this width: a narrower window shrinks the layout,
// a wider one centres it.
constexpr float kDesignWidth = 720;

engine::ui::Button* findButton(engine::Node* parent, const char* name)
{
    return layoutNode<engine::ui::Button>(parent, name, "CarnivalExitLayer", CarnivalExitLayer::kLayout);
}

} // namespace

bool CarnivalExitLayer::init()
{
    if (!BaseLayer::init()) {
        return false;
    }
    return initUi();
}

// The layout is attached only once both buttons are found, so a false return leaves no half-built
// pop-up among the children. The slide and the listeners come after that point and can use root
// and the buttons without null checks.
bool CarnivalExitLayer::initUi()
{
    root = engine::CSLoader::createNode(kLayout);
    if (!root) {
        platform::log("CarnivalExitLayer: cannot load %s", kLayout);
        return false;
    }
    quitButton = findButton(root, "Button_1_0");
    stayButton = findButton(root, "Button_1");
    if (!quitButton || !stayButton) {
        return false;
    }
    addChild(root);

    const engine::Size win = engine::Director::getInstance()->getVisibleSize();
    // At 640 wide the scale is 640 / 720, about 0.89, and the frame sits 80 up. At 800 wide the
    // scale stays 1 and the frame moves 40 to the right.
    if (win.width < kDesignWidth) {
        // A narrow window keeps the frame's bottom at 720 - width.
        root->setScale(win.width / kDesignWidth);
        root->setPositionY(kDesignWidth - win.width);
    } else {
        root->setPositionX((win.width - kDesignWidth) / 2);
    }

    // The resting place is set first and then shifted one window width to the left. The two moves
    // add up to exactly that width, (width + 30) - 30, so the frame ends where it was placed: at
    // 800 wide it goes from -760 to 70 and back to 40. A change to the overshoot must stay in both
    // moves.
    root->setPositionX(root->getPositionX() - win.width);
    root->runAction(engine::EaseOut::create(
        engine::Sequence::create(engine::MoveBy::create(kSlideIn, engine::Vec2(win.width + kOvershoot, 0)),
                                 engine::MoveBy::create(kSlideBack, engine::Vec2(-kOvershoot, 0))),
        kEaseRate));

    quitButton->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) {
        TouchCallBack(s, t);
        if (t == Widget::TouchEventType::ENDED) {
            // Off at once, so a second tap during the cover leaves nothing twice.
            quitButton->setTouchEnabled(false);
            close();
        }
    });
    stayButton->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) {
        TouchCallBack(s, t);
        if (t == Widget::TouchEventType::ENDED) {
            removeFromParent();
        }
    });
    return true;
}

// The map scene is created inside the callback, so nothing of it is built until leaveUi runs the
// action.
void CarnivalExitLayer::close()
{
    JumpScene::leaveUi(engine::CallFunc::create(
        [] { engine::Director::getInstance()->replaceScene(LevelScene::createScene()); }));
}
