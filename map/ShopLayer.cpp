// The coin shop: its layout with the opening timeline, the packs and their
// grants, the no-ads badges and the close rules.
//
// Closing never runs the map's pop-up queue. Over an asker, or from the map
// (where the map's coin tick then offers a gift), the shop leaves at once;
// inside a level it pops out first.
#include "map/ShopLayer.h"

#include "app/MyUtils.h"
#include "app/PropSystem.h"
#include "app/SDKUtil.h"
#include "engine/actions/Actions.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/layout/Timeline.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "map/LayoutNodes.h"
#include "map/LevelScene.h"
#include "platform/Log.h"

#include <cstdio>

using engine::ui::Widget;

namespace {

constexpr float kDesignWidth = 720;
// The pop-out's pause before the shop goes (inside a level).
constexpr float kHideDelay = 0.01f;

} // namespace

ShopLayer::~ShopLayer() = default;

bool ShopLayer::init()
{
    if (!BaseLayer::init()) {
        return false;
    }
    initData();
    initUi();
    m_removeadAsked = true;
    SDKUtil::isOpen(this, &ShopLayer::switchWork, "removead");
    return true;
}

void ShopLayer::initData()
{
    m_asker.reset();
}

void ShopLayer::initUi()
{
    const engine::Size win = engine::Director::getInstance()->getVisibleSize();
    root = engine::CSLoader::createNode(kLayout);
    if (!root) {
        platform::log("ShopLayer: cannot load %s, the shop opens empty", kLayout);
        root = engine::Node::create();
    }
    addChild(root);
    root->setPosition(win.width / 2, win.height / 2);

    // The shop's own opening, in place of the usual pop-in.
    engine::Timeline* opening = engine::CSLoader::createTimeline(kLayout);
    root->runAction(opening);
    opening->gotoFrameAndPlay(0, false);

    if (win.width < kDesignWidth) {
        root->setScale(win.width / kDesignWidth);
    }

    auto* bg = layoutNode<engine::Node>(root, "bg", "ShopLayer", kLayout, "bg");
    closeButton = layoutNode<engine::ui::Button>(bg, "Button_close", "ShopLayer", kLayout, "bg/Button_close");
    if (closeButton) {
        closeButton->addTouchEventListener([this](engine::Ref* sender, Widget::TouchEventType type) {
            TouchCallBack(sender, type);
            if (type != Widget::TouchEventType::ENDED || LevelScene::rewarding) {
                return;
            }
            closeButton->setTouchEnabled(false);
            close();
        });
    } else {
        closeOnShade(this, root, "ShopLayer", [this] {
            if (!LevelScene::rewarding) {
                close();
            }
        });
    }

    for (int n = 1; n <= kPackCount; ++n) {
        const std::string name = "good" + std::to_string(n);
        auto* good = layoutNode<engine::Node>(bg, name, "ShopLayer", kLayout, "bg/" + name);
        noAdBadges[n - 1] = layoutNode<engine::Node>(good, "noAD", "ShopLayer", kLayout, "bg/" + name + "/noAD");
        auto* buy = layoutNode<engine::ui::Button>(good, "BuyButton", "ShopLayer", kLayout, "bg/" + name + "/BuyButton");
        if (!buy) {
            continue;
        }
        buy->addTouchEventListener([this, n](engine::Ref* sender, Widget::TouchEventType type) {
            TouchCallBack(sender, type);
            if (type == Widget::TouchEventType::ENDED) {
                buySuccess(n - 1);
            }
        });
    }

    auto* top = layoutNode<engine::Node>(root, "top", "ShopLayer", kLayout, "top");
    coinText = layoutNode<engine::ui::Text>(top, "Text_1", "ShopLayer", kLayout, "top/Text_1");
    showCoins();
}

void ShopLayer::frontLayer(engine::Node* asker)
{
    m_asker = asker;
}

bool ShopLayer::switchWork(const std::string& name, int value)
{
    if (name != "removead") {
        return false;
    }
    if (!m_removeadAsked) {
        platform::log("ShopLayer: removead %d not asked for, ignored", value);
        return false;
    }
    m_removeadAsked = false;
    showBadges(value == 1);
    return value == 1;
}

void ShopLayer::buySuccess(int index)
{
    if (index < 0 || index >= kPackCount) {
        platform::log("ShopLayer: no pack %d", index + 1);
        return;
    }
    platform::log("==============================================buy success!=====================================");
    const int amount = kPackCoins[static_cast<size_t>(index)];
    PropSystem* wallet = PropSystem::getInstance();
    wallet->coin += amount;
    SDKUtil::UMSaveProps("coin", wallet->coin, "recharge", "");
    wallet->SaveData();
    showCoins();

    char label[32];
    std::snprintf(label, sizeof label, "x%d", amount);
    MyUtils::showRewards({kRewardIcon}, {label}, 1);
    // A bought pack takes the ads away: the badges go, and a late answer cannot bring them back.
    m_removeadAsked = false;
    showBadges(false);
}

void ShopLayer::close()
{
    if (m_closed) {
        return;
    }
    m_closed = true;
    // Over an asker the flag is the asker's: it is still open beneath.
    if (!m_asker) {
        LevelScene::popLayer = false;
        if (LevelScene::myLevelScene) {
            SDKUtil::getInstance()->giftPending = true;
        }
    }
    if (m_asker || SDKUtil::getInstance()->giftPending) {
        removeFromParent();
        return;
    }
    root->runAction(engine::Sequence::create(MyUtils::hideLayer(kHideDelay),
                                             engine::CallFunc::create([this] { removeFromParent(); })));
}

void ShopLayer::onExit()
{
    BaseLayer::onExit();
    if (m_asker) {
        m_asker->setVisible(true);
    }
}

void ShopLayer::showBadges(bool visible)
{
    for (engine::Node* badge : noAdBadges) {
        if (badge) {
            badge->setVisible(visible);
        }
    }
}

void ShopLayer::showCoins()
{
    if (coinText) {
        coinText->setString(std::to_string(PropSystem::getInstance()->coin));
    }
}
