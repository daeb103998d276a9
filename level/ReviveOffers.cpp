// The out-of-moves offers: more moves for coins or a video, or the lose pop-up.
//
// The first offer sells five moves (and, on the level's first offer, gives
// them for a video); closing it leads to the lose pop-up when six or more
// pieces are still missing, else to the second offer, which lists what is
// missing and sells five moves for coins or two for a video. Every accepted
// offer ends in a moves sign that adds its moves one by one, then play goes
// on. While an offer is up the level scene's coin bar stands over the shade
// with its "+" live.
//
// Each offer takes one way out: once its buy, close, free revive or video
// grant has acted, the offer's other buttons do nothing.
#include "board/GameKernel.h"

#include "app/AudioUtils.h"
#include "app/LayoutNode.h"
#include "app/MyUtils.h"
#include "app/PropSystem.h"
#include "app/SDKUtil.h"
#include "board/BaseBox.h"
#include "engine/actions/Actions.h"
#include "engine/animation/Armature.h"
#include "engine/layout/CSLoader.h"
#include "engine/particles/Particles.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/store/PlayerStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "level/GameScene.h"
#include "level/TargetIcon.h"
#include "platform/Log.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using engine::CallFunc;
using engine::DelayTime;
using engine::RemoveSelf;
using engine::Sequence;
using engine::Spawn;
using engine::Vec2;
using Phase = engine::ui::Widget::TouchEventType;

constexpr const char* kFirstLayout = "csb/fuhuolayer1.csb";
constexpr const char* kSecondLayout = "csb/fuhuolayer2.csb";
constexpr const char* kShadeName = "out_of_layer";
constexpr const char* kFirstName = "fuhuo";
constexpr const char* kSecondName = "fuhuo2";

// The shade lies over the board and its pop-ups; the offers over the shade.
constexpr int kShadeZ = 120;
constexpr int kOfferZ = 122;
constexpr int kCometZ = 123;
// The moves sign: the flying banner under its label.
constexpr int kMovesBannerZ = 20;
constexpr int kMovesLabelZ = 25;
// The target pictures of the second offer over its panel.
constexpr int kTargetPictureZ = 52;

constexpr int kBasePrice = 35;
// Moves a revive brings.
constexpr int kCoinMoves = 5;
constexpr int kVideoMoves = 2;
// Closing the first offer with this many pieces missing ends the level.
constexpr int kHopelessMissing = 6;

// The second offer without its video: the +5 group stands alone in the middle.
constexpr float kAddFiveAloneX = 331.5f;
// The free revive's button sits on its price tag's bottom edge.
constexpr float kFreeButtonY = 31.64f;
// An offer without its close button closes itself after this long, so a
// broken pack never leaves the player under the shade for good.
constexpr float kNoCloseDelay = 2;

// The named node of parent, or null with a log line naming the file and the node.
engine::Node* findNode(engine::Node* parent, const char* file, const char* name)
{
    return layoutNode<engine::Node>(parent, name, "GameKernel", file);
}

engine::ui::Button* findButton(engine::Node* parent, const char* file, const char* name)
{
    engine::Node* node = findNode(parent, file, name);
    auto* button = dynamic_cast<engine::ui::Button*>(node);
    if (node && !button) {
        platform::log("GameKernel: %s: node \"%s\" is a %s, not a button", file, name, node->getKind());
    }
    return button;
}

std::string pricePicture(int price)
{
    char path[32];
    std::snprintf(path, sizeof path, "fuhuo/%d.png", price);
    return path;
}

void setButtonPicture(engine::ui::Button* button, const std::string& picture)
{
    if (!button->loadTextureNormal(picture) || !button->loadTexturePressed(picture)) {
        platform::log("GameKernel: no picture \"%s\" for the revive button", picture.c_str());
    }
}

// The x of the k-th of m target pictures in the second offer's list.
float targetListX(int m, int k)
{
    switch (m) {
    case 1: return 335;
    case 2: return 285 + 100.0f * k;
    case 3: return 265 + 70.0f * k;
    default: return 245 + 60.0f * k;
    }
}

void removeNamed(engine::Node* parent, const char* name)
{
    if (engine::Node* n = parent->getChildByName(name)) {
        n->removeFromParent();
    }
}

// The moves sign that ends a revive: its moves one by one, then play goes on.
void reviveSign(GameKernel* k, const char* picture, bool frame, float startScale, int moves)
{
    k->movesSign(
        picture, frame, startScale, 0.5f, moves,
        [k] {
            k->movesLeft += 1;
            k->setMove(k->movesLeft);
        },
        [k] {
            k->revive = GameKernel::Revive::none;
            k->resumeAfterMoves();
        });
}

// A layout of the offers in the middle of the board, or null with a log line.
engine::Node* loadOffer(engine::Node* board, const char* file, const char* name, const engine::Size& win)
{
    engine::Node* root = engine::CSLoader::createNode(file);
    if (!root) {
        platform::log("GameKernel: cannot load %s, the offer opens empty", file);
        root = engine::Node::create();
    }
    board->addChild(root, kOfferZ, name);
    root->setPosition(win.width / 2, win.height / 2);
    return root;
}

// The offer's close, run by the offer itself after a while when it has no
// close button; an offer already left ignores it, one removed never runs it.
void closeItselfSoon(engine::Node* root, const char* file, std::function<void()> close)
{
    platform::log("GameKernel: %s has no way to close, it closes itself in %.0f s", file, kNoCloseDelay);
    root->runAction(Sequence::create(DelayTime::create(kNoCloseDelay), CallFunc::create(std::move(close))));
}

} // namespace

// ---------------------------------------------------------------- shared steps

void GameKernel::liftCoinBar(bool up)
{
    GameScene* scene = GameScene::myGameScene;
    if (!scene) {
        return;
    }
    if (scene->coinPanel) {
        scene->coinPanel->setLocalZOrder(up ? GameScene::kCoinBarOverOffersZ : 0);
    }
    if (scene->addButton) {
        scene->addButton->setTouchEnabled(up);
    }
}

void GameKernel::countRescue()
{
    engine::PlayerStore& store = engine::PlayerStore::getInstance();
    store.setIntegerForKey("rescueTimes", store.getIntegerForKey("rescueTimes", 0) + 1);
}

int GameKernel::piecesMissing() const
{
    int missing = 0;
    for (int i = 0; i < targetCount && i < kMaxTargets; ++i) {
        missing += targetLeft[i] > 0 ? targetLeft[i] : 0;
    }
    return missing;
}

int GameKernel::firstOfferPrice() const
{
    if (!SDKUtil::getInstance()->firstReviveShown || coinRevives <= 0) {
        return kBasePrice;
    }
    if (!reviveVideoUsed) {
        return coinRevives == 1 ? 45 : 55;
    }
    // After the free revive: 40, then 50 and 51 by turns.
    return coinRevives == 1 ? 40 : 50 + coinRevives % 2;
}

int GameKernel::secondOfferPrice() const
{
    return coinRevives2 <= 0 ? kBasePrice : coinRevives2 == 1 ? 45 : 55;
}

void GameKernel::dropShade(std::function<void()> next)
{
    engine::Node* shade = getChildByName(kShadeName);
    if (!shade) {
        next();
        return;
    }
    shade->setName("");
    shade->runAction(Sequence::create(engine::FadeOut::create(0.2f), CallFunc::create(std::move(next)),
                                      RemoveSelf::create()));
}

void GameKernel::resumeAfterMoves()
{
    if (validateBox()) {
        canTouch = true;
        startTipTimer();
    } else {
        exchangeBox();
    }
}

void GameKernel::movesSign(const char* picture, bool frame, float startScale, float jumpScale, int moves,
                           std::function<void()> addMove, std::function<void()> done)
{
    AudioUtils::playSound("music/add5move.mp3");
    const float w = engine::Director::getInstance()->getVisibleSize().width;

    engine::Sprite* banner = engine::Sprite::create("game/add5fly.png");
    float f = 0;
    if (banner) {
        f = banner->getContentSize().width;
        banner->setPosition(-f / 2, 800);
        addChild(banner, kMovesBannerZ);
        banner->runAction(Sequence::create(engine::MoveTo::create(1.0f, Vec2(w + f / 2, 800)), RemoveSelf::create()));
    } else {
        platform::log("GameKernel: no picture \"game/add5fly.png\" for the moves sign");
    }

    engine::Sprite* label = frame ? engine::Sprite::createWithSpriteFrameName(picture) : engine::Sprite::create(picture);
    if (!label) {
        platform::log("GameKernel: no picture \"%s\" for the moves sign", picture);
        label = engine::Sprite::create();
    }
    label->setPosition(-f / 2, 800);
    label->setScale(startScale);
    addChild(label, kMovesLabelZ);

    // One move every 0.06 s while the label shrinks away.
    std::vector<engine::FiniteTimeAction*> counts;
    for (int i = 0; i < moves; ++i) {
        counts.push_back(DelayTime::create(0.06f));
        counts.push_back(CallFunc::create(addMove));
    }
    label->runAction(Sequence::create(
        engine::MoveTo::create(0.5f, Vec2(w / 2, 800)), DelayTime::create(0.3f),
        Spawn::create(engine::ScaleTo::create(0.6f, jumpScale), engine::JumpTo::create(0.6f, Vec2(w / 2, 1150), 200, 1)),
        Spawn::create(engine::ScaleTo::create(0.3f, 0.0f), engine::FadeOut::create(0.3f), Sequence::create(counts)),
        CallFunc::create(std::move(done)), RemoveSelf::create()));
}

void GameKernel::add5Step()
{
    reviveSign(this, "game/add5step.png", true, 0.8f, kCoinMoves);
}

void GameKernel::add3Step()
{
    reviveSign(this, "play/out_tool1.png", true, 1.25f, 3);
}

void GameKernel::add2Step()
{
    reviveSign(this, "game/step_2.png", false, 1.25f, kVideoMoves);
}

// ---------------------------------------------------------------- first offer

void GameKernel::showOutOfMove()
{
    if (levelEnded) {
        return;
    }
    // Lost with moves left: the board has no swap and no reshuffle found
    // one, so moves would buy nothing and none are sold.
    if (levelMode == MODE_COLLECT && movesLeft >= 1) {
        platform::log("GameKernel: level %d has no swap left, no moves are offered", levelNumber);
        revive = Revive::lost;
        showLose();
        return;
    }
    revive = Revive::first;
    offerButtons[0] = offerButtons[1] = offerButtons[2] = nullptr;

    liftCoinBar(true);
    AudioUtils::playSound("music/outofmove.mp3");
    AudioUtils::playSound("music/outofmove.mp3");

    removeNamed(this, kShadeName);
    engine::LayerColor* shade = engine::LayerColor::create(engine::Color4B(0, 0, 0, 255));
    shade->setOpacity(0);
    addChild(shade, kShadeZ, kShadeName);
    shade->runAction(engine::FadeTo::create(0.2f, 180));

    removeNamed(this, kFirstName);
    engine::Node* root = loadOffer(this, kFirstLayout, kFirstName, winSize);
    engine::Node* bg = findNode(root, kFirstLayout, "bg");
    engine::ui::Button* video = findButton(root, kFirstLayout, "btnVideo");
    engine::ui::Button* buy = findButton(bg, kFirstLayout, "btnBuy");
    engine::ui::Button* close = findButton(bg, kFirstLayout, "btnClose");
    offerButtons[0] = video;

    const float visibleWidth = engine::Director::getInstance()->getVisibleSize().width;
    if (bg) {
        if (visibleWidth < 720) {
            bg->setScale(visibleWidth / 720);
        }
        bg->setPositionY(bg->getPositionY() - 400);
        bg->runAction(Sequence::create(engine::EaseBackOut::create(engine::MoveBy::create(1.0f, Vec2(0, 500))),
                                       CallFunc::create([buy] {
                                           if (buy) {
                                               buy->runAction(engine::EaseBackOut::create(
                                                   engine::ScaleTo::create(0.5f, 1.0f)));
                                           }
                                       })));
    }
    if (buy) {
        buy->setScale(0);
    }

    if (close) {
        close->addTouchEventListener([this](engine::Ref* sender, Phase type) {
            MyUtils::TouchCallBack(sender, type);
            if (type == Phase::ENDED) {
                onFirstClose();
            }
        });
    } else {
        closeItselfSoon(root, kFirstLayout, [this] { onFirstClose(); });
    }

    SDKUtil* sdk = SDKUtil::getInstance();
    const int price = firstOfferPrice();
    if (buy) {
        if (sdk->firstReviveShown) {
            setButtonPicture(buy, pricePicture(price));
        }
        buy->addTouchEventListener([this, price](engine::Ref* sender, Phase type) {
            MyUtils::TouchCallBack(sender, type);
            if (type == Phase::ENDED) {
                onFirstBuy(price);
            }
        });
    }

    if (!sdk->firstReviveShown && !reviveVideoUsed) {
        sdk->firstReviveShown = true;
        if (SDKUtil::isIncludeAd()) {
            videoOffer = 3;
            askOfferSwitch("incentive_ad");
            return;
        }
    }
    if (video) {
        video->setVisible(false);
    }
}

bool GameKernel::payForRevive(int price, int& purchases)
{
    PropSystem* wallet = PropSystem::getInstance();
    if (wallet->coin < price) {
        // Nothing is taken; the shop or the notice opens over the offer.
        askOfferSwitch("pay_estimate");
        return false;
    }
    revive = Revive::leaving;
    purchases += 1;
    liftCoinBar(false);
    countRescue();
    wallet->coin -= price;
    SDKUtil::UMSaveProps("coin", wallet->coin, "other", "");
    wallet->SaveData();
    return true;
}

void GameKernel::onFirstBuy(int price)
{
    if (revive != Revive::first || !payForRevive(price, coinRevives)) {
        return;
    }
    leaveFirstOffer([this] { dropShade([this] { add5Step(); }); });
}

void GameKernel::onFreeRevive()
{
    if (revive != Revive::first) {
        return;
    }
    revive = Revive::leaving;
    coinRevives += 1;
    liftCoinBar(false);
    countRescue();
    PropSystem::getInstance()->SaveData();
    leaveFirstOffer([this] { dropShade([this] { add5Step(); }); });
}

void GameKernel::onFirstClose()
{
    if (revive != Revive::first) {
        return;
    }
    revive = Revive::leaving;
    leaveFirstOffer([this] {
        if (targetCount >= 1 && piecesMissing() >= kHopelessMissing) {
            liftCoinBar(false);
            dropShade([] {});
            revive = Revive::lost;
            showLose();
        } else {
            // The shade and the raised coin bar stay for the second offer.
            showFuhuo2();
        }
    });
}

void GameKernel::leaveFirstOffer(std::function<void()> then)
{
    engine::Node* root = getChildByName(kFirstName);
    engine::Node* bg = root ? root->getChildByName("bg") : nullptr;
    if (root) {
        // Nothing on the offer answers while it slides away.
        for (const char* name : {"btnBuy", "btnClose"}) {
            if (auto* w = dynamic_cast<engine::ui::Widget*>(bg ? bg->getChildByName(name) : nullptr)) {
                w->setTouchEnabled(false);
            }
        }
        if (auto* video = dynamic_cast<engine::ui::Widget*>(root->getChildByName("btnVideo"))) {
            video->setTouchEnabled(false);
            video->runAction(engine::EaseBackIn::create(engine::ScaleTo::create(1.0f, 0.0f)));
        }
    }
    offerButtons[0] = nullptr;
    // After the slide comes what follows, then the layout goes.
    auto finish = [this, then = std::move(then)] {
        then();
        removeNamed(this, kFirstName);
    };
    if (!bg) {
        finish();
        return;
    }
    bg->runAction(Sequence::create(engine::MoveBy::create(1.0f, Vec2(0, -500)), CallFunc::create(finish)));
}

void GameKernel::grantFreeReviveButton()
{
    engine::Node* root = getChildByName(kFirstName);
    if (!root) {
        platform::log("GameKernel: the free-revive video came with no first offer up");
        return;
    }
    if (revive != Revive::first) {
        platform::log("GameKernel: the free-revive video came after the first offer was left");
        return;
    }
    reviveVideoUsed = true;
    engine::ui::Button* buy = findButton(findNode(root, kFirstLayout, "bg"), kFirstLayout, "btnBuy");
    if (!buy) {
        // No button to make free: the revive is given at once.
        onFreeRevive();
        return;
    }
    buy->setTouchEnabled(false);
    buy->setAnchorPoint(Vec2(0.5f, 0));
    buy->setPositionY(kFreeButtonY);
    const engine::Size size = buy->getContentSize();
    engine::Node* tag = engine::Armature::create("zhekou");
    if (tag) {
        static_cast<engine::Armature*>(tag)->getAnimation()->playWithIndex(0, -1, 1);
    } else {
        platform::log("GameKernel: no armature \"zhekou\" for the free revive's price tag");
        tag = engine::Node::create();
    }
    tag->setPosition(size.width / 2, size.height / 2);
    tag->setVisible(false);
    buy->addChild(tag);

    engine::Node* comet = engine::ParticleSystemQuad::create("lizi/FX_Hero_Comet.plist");
    if (!comet) {
        comet = engine::Node::create();
    }
    comet->setPosition(winSize.width / 2, winSize.height / 2);
    addChild(comet, kCometZ);
    const Vec2 target = convertToNodeSpace(buy->convertToWorldSpace(Vec2(size.width / 2, size.height / 2)));
    comet->runAction(Sequence::create(
        engine::MoveTo::create(0.5f, target), CallFunc::create([this, buy, tag] {
            buy->stopAllActions();
            buy->runAction(Sequence::create(
                engine::ScaleTo::create(0.5f, 1.3f, 0.7f), engine::ScaleTo::create(0.3f, 0.9f, 1.1f),
                CallFunc::create([this, buy, tag] {
                    setButtonPicture(buy, "fuhuo/0.png");
                    tag->setVisible(true);
                    buy->setTouchEnabled(revive == Revive::first);
                    buy->addTouchEventListener([this](engine::Ref* sender, Phase type) {
                        MyUtils::TouchCallBack(sender, type);
                        if (type == Phase::ENDED) {
                            onFreeRevive();
                        }
                    });
                }),
                engine::ScaleTo::create(0.05f, 1.0f)));
        }),
        DelayTime::create(0.1f), RemoveSelf::create()));
}

// ---------------------------------------------------------------- second offer

void GameKernel::showFuhuo2()
{
    revive = Revive::second;
    offerButtons[0] = offerButtons[1] = offerButtons[2] = nullptr;
    removeNamed(this, kSecondName);
    engine::Node* root = loadOffer(this, kSecondLayout, kSecondName, winSize);
    MyUtils::popLayer(root);
    engine::Node* bg = findNode(root, kSecondLayout, "bg");
    engine::Node* add5 = findNode(bg, kSecondLayout, "add5");
    engine::Node* add2 = findNode(bg, kSecondLayout, "add2");
    engine::ui::Button* video = findButton(add2, kSecondLayout, "btnVideo");
    engine::ui::Button* buy = findButton(add5, kSecondLayout, "btnBuy");
    engine::ui::Button* close = findButton(bg, kSecondLayout, "btnClose");
    offerButtons[0] = video;
    offerButtons[1] = add2;
    offerButtons[2] = add5;

    // What is still missing, in target order.
    if (bg) {
        std::vector<int> missing;
        for (int i = 0; i < targetCount && i < kMaxTargets; ++i) {
            if (targetLeft[i] >= 1) {
                missing.push_back(i);
            }
        }
        const int m = static_cast<int>(missing.size());
        for (int k = 0; k < m; ++k) {
            const int i = missing[k];
            engine::Node* picture = createTargetIcon(targets[i].type);
            if (!picture) {
                platform::log("GameKernel: target %d (code %d) is listed without its picture", i, targets[i].type);
                picture = engine::Node::create();
            }
            picture->setScale(0.7f);
            picture->setCascadeOpacityEnabled(true);
            picture->setPosition(targetListX(m, k), 400);
            bg->addChild(picture, kTargetPictureZ);
            engine::ui::Text* count =
                engine::ui::Text::create(std::to_string(targetLeft[i]), "fonts/jianti.TTF", 36);
            count->enableOutline(engine::Color4B(134, 37, 47, 255), 4);
            count->setPosition(Vec2(picture->getContentSize().width * 0.5f, -10));
            picture->addChild(count);
        }
    }

    if (close) {
        close->addTouchEventListener([this](engine::Ref* sender, Phase type) {
            MyUtils::TouchCallBack(sender, type);
            if (type == Phase::ENDED) {
                onSecondClose();
            }
        });
    } else {
        closeItselfSoon(root, kSecondLayout, [this] { onSecondClose(); });
    }
    const int price = secondOfferPrice();
    if (buy) {
        setButtonPicture(buy, pricePicture(price));
        buy->addTouchEventListener([this, price](engine::Ref* sender, Phase type) {
            MyUtils::TouchCallBack(sender, type);
            if (type == Phase::ENDED) {
                onSecondBuy(price);
            }
        });
    }

    if (revive2VideoUsed || !SDKUtil::isIncludeAd()) {
        if (add2) {
            add2->setVisible(false);
        }
        if (add5) {
            add5->setPositionX(kAddFiveAloneX);
        }
        return;
    }
    videoOffer = 4;
    askOfferSwitch("incentive_ad");
}

void GameKernel::onSecondBuy(int price)
{
    if (revive != Revive::second || !payForRevive(price, coinRevives2)) {
        return;
    }
    leaveSecondOffer([this] { dropShade([this] { add5Step(); }); });
}

void GameKernel::onSecondClose()
{
    if (revive != Revive::second) {
        return;
    }
    revive = Revive::leaving;
    liftCoinBar(false);
    leaveSecondOffer([this] {
        revive = Revive::lost;
        dropShade([] {});
        showLose();
    });
}

void GameKernel::grantTwoMoves()
{
    revive2VideoUsed = true;
    if (!getChildByName(kSecondName) || revive != Revive::second) {
        platform::log("GameKernel: the +2-moves video came with no second offer open: no moves added");
        return;
    }
    revive = Revive::leaving;
    liftCoinBar(false);
    countRescue();
    PropSystem::getInstance()->SaveData();
    leaveSecondOffer([this] { dropShade([this] { add2Step(); }); });
}

void GameKernel::leaveSecondOffer(std::function<void()> then)
{
    engine::Node* root = getChildByName(kSecondName);
    offerButtons[0] = offerButtons[1] = offerButtons[2] = nullptr;
    if (!root) {
        then();
        return;
    }
    // Nothing on the offer answers while it pops out.
    std::vector<engine::Node*> open{root};
    while (!open.empty()) {
        engine::Node* n = open.back();
        open.pop_back();
        if (auto* w = dynamic_cast<engine::ui::Widget*>(n)) {
            w->setTouchEnabled(false);
        }
        for (engine::Node* child : n->getChildren()) {
            open.push_back(child);
        }
    }
    root->setName("");
    root->runAction(Sequence::create(MyUtils::hideLayer(0.1f), CallFunc::create(std::move(then))));
}

// ---------------------------------------------------------------- the duel's revive

void GameKernel::playOn()
{
    AudioUtils::playSound("music/add5move.mp3");
    runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([this] {
        // Up to five of the opponent's cells go back to the player.
        int given = 0;
        for (int x = 0; x < cols && given < 5; ++x) {
            for (int y = 0; y < rows && given < 5; ++y) {
                if (duelTiles[x][y] && duelTiles[x][y]->getName() == "pk1") {
                    placeDuelTile(x, y, false);
                    ++given;
                }
            }
        }
        // A plain candy off the board's edge becomes a colour bomb.
        std::vector<BaseBox*> inner;
        for (int x = 1; x < cols - 1; ++x) {
            for (int y = 1; y < rows - 1; ++y) {
                BaseBox* b = boxes[x][y];
                if (b && b->type >= 1 && b->type <= 8 && b->special == SPECIAL_NONE && !cages[x][y] && !bubbles[x][y] &&
                    b->getLocalZOrder() != kTouchedZ) {
                    inner.push_back(b);
                }
            }
        }
        aiTurn = false;
        if (inner.empty()) {
            canTouch = true;
            return;
        }
        BaseBox* piece = inner[static_cast<size_t>(lrand48()) % inner.size()];
        engine::RefPtr<BaseBox> keep(piece);
        engine::Node* comet = engine::ParticleSystemQuad::create("lizi/FX_Hero_Comet2.plist");
        if (!comet) {
            comet = engine::Node::create();
        }
        comet->setPosition(winSize.width / 2, winSize.height);
        addChild(comet, kCometZ);
        comet->runAction(Sequence::create(engine::MoveTo::create(0.5f, getActualPoint(getPoint(piece->x, piece->y))),
                                          CallFunc::create([this, keep] {
                                              if (isOnBoard(keep.get(), keep->x, keep->y)) {
                                                  keep->setSpecial(SPECIAL_COLOR);
                                              }
                                              canTouch = true;
                                          }),
                                          RemoveSelf::create()));
    })));
}
