// The puzzle screen: building the board and the bar, the heap of loose
// pieces, the drag of one piece at a time, the placing of a piece in its own
// slot, the guide's tour and the close into the map's queue.
//
// The screen is busy from its set-up until its first gift check, and from a
// successful drop until the gift check after the bar has moved: no drag, no
// preview and no close while busy.
#include "puzzle/PuzzleLayer.h"

#include "puzzle/PuzzleGiftTable.h"

#include "app/AudioUtils.h"
#include "app/LayoutNode.h"
#include "app/MyUtils.h"
#include "app/SDKUtil.h"
#include "app/SpinAnimation.h"
#include "engine/actions/Actions.h"
#include "engine/animation/Skeleton.h"
#include "engine/input/EventDispatcher.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/particles/Particles.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/store/PlayerStore.h"
#include "map/LevelScene.h"
#include "platform/Log.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* kWho = "PuzzleLayer";

// The bar and its gift buttons, in the board's and the bar's coordinates.
constexpr float kBarY = 75;
constexpr int kBarBackZ = 1;
constexpr int kBarZ = 2;
constexpr int kGiftButtonZ = 1;
// The gifts stand at a quarter, half and the full width of the bar, so the third one sits at its
// right end.
constexpr float kGiftMark[PuzzleProgress::kGiftCount] = {0.25f, 0.5f, 1.0f};
constexpr float kGiftY[PuzzleProgress::kGiftCount] = {20, 20, 30};

// The rider particle ramps in over the bar's first and last 3.6 %.
constexpr float kRamp = 3.6f;
constexpr float kRiderScaleX = 0.2f;
constexpr float kRiderScaleY = 0.5f;
constexpr float kRiderHidden = 0.01f;

// The successful drop: a flip, then a jump into the slot.
constexpr float kFlipHalf = 0.15f;
constexpr float kJumpTime = 0.3f;
constexpr float kJumpHeight = 100;
constexpr float kFlashFade = 0.5f;
constexpr float kFangLife = 0.8f;
constexpr float kFlyWait = 0.1f;
constexpr float kFlyTime = 0.4f;

// The guide's hand: to the lowest loose piece's slot and back to the centre.
constexpr float kHandMove = 0.5f;
constexpr float kHandWait = 0.2f;

// The guide's tour once the board is empty: the three previews, then the arrow.
constexpr float kTourFirst = 1;
constexpr float kTourStep = 2;
constexpr float kArrowLife = 4;
constexpr float kArrowLift = 200;
constexpr float kArrowBob = 100;
constexpr float kArrowBobTime = 0.5f;
constexpr int kArrowZ = 9999;

constexpr float kPopOutTime = 0.1f;
// Owned pieces at whose close, after a win, an interstitial is asked for.
constexpr int kInterstitialOwned[] = {4, 8};

// Fills one or two numbers into a path: with 2 and 5, "PuzzleLayer/%d/%d.png" gives
// "PuzzleLayer/2/5.png". A pattern with a single %d leaves the second number unused, which printf
// formatting allows. A path over 63 characters would be cut short.
std::string picture(const char* pattern, int a, int b = 0)
{
    char path[64];
    std::snprintf(path, sizeof path, pattern, a, b);
    return path;
}

std::string loosePicture(int p, int n) { return picture("PuzzleLayer/%d/%d.png", p, n); }
std::string placedPicture(int p, int n) { return picture("PuzzleLayer/%d/unlocked/%d.png", p, n); }
std::string flashPicture(int p, int n) { return picture("PuzzleLayer/%d/unlocking/%d.png", p, n); }
std::string unlitPicture(int n) { return picture("PuzzleLayer/unlockingWrong/%d.png", n); }
std::string litPicture(int n) { return picture("PuzzleLayer/unlockingRight/%d.png", n); }

// A missing picture is logged by the engine; the screen still gets a node, so
// its layout and its actions stay the same.
engine::Sprite* makeSprite(const std::string& path)
{
    engine::Sprite* s = engine::Sprite::create(path);
    return s ? s : engine::Sprite::create();
}

} // namespace

// A failed init() deletes the layer at once, so the destructor also has to cope with a screen that
// is only half built, without listener or dispatcher.
PuzzleLayer* PuzzleLayer::create()
{
    auto* layer = new PuzzleLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// The order matters: owed items are added before saveData(), because addItems() saves nothing
// itself. The listener has a fixed priority and belongs to no node, so it would outlive the layer
// and call into it if it were not removed here. The release matches the retain in init().
PuzzleLayer::~PuzzleLayer()
{
    *m_goneFlag = true;
    if (m_ungranted > 0) {
        // Claimed but left before its items came: they are added now, unseen.
        const int gift = m_ungranted;
        m_ungranted = 0;
        puzzlegift::addItems(puzzleIndex, gift);
    }
    saveData();
    if (m_dispatcher && m_listener) {
        m_dispatcher->removeEventListener(m_listener);
        m_listener->release();
    }
}

bool PuzzleLayer::init()
{
    if (!BaseLayer::init()) {
        return false;
    }
    busy = true;
    // The records come first: initUi() picks the gift pictures from giftClaimed, and initPuzzle()
    // needs both the pieces and the nodes that initUi() makes.
    initData();
    initUi();
    // initUi() returns nothing, so a missing layout or board shows only as a null board.
    // Everything after this point uses the board unchecked.
    if (!board) {
        return false;
    }
    initPuzzle();

    m_listener = engine::EventListenerTouchOneByOne::create();
    m_listener->retain();
    // Touches are passed on, so the close and gift buttons still get theirs although this listener
    // is asked first.
    m_listener->setSwallowTouches(false);
    m_listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchesBegan(t, e); };
    m_listener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchesMoved(t, e); };
    m_listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) {
        onTouchesEnded(t, e);
        // Freed after the handler on every path, including its early returns. A finger left set
        // would refuse all further drags.
        m_finger = -1;
    };
    // A cancelled touch only frees the finger: the piece stays where it is.
    m_listener->onTouchCancelled = [this](engine::Touch*, engine::Event*) { m_finger = -1; };
    m_dispatcher = engine::Director::getInstance()->getEventDispatcher();
    // A negative fixed priority is served before the listeners of nodes in the scene, so layers
    // drawn on top do not shield the pieces. The drag handlers have to ask for busy themselves.
    m_dispatcher->addEventListenerWithFixedPriority(m_listener, -1);

    AudioUtils::playSound("music/enterpuzzle.mp3");
    return true;
}

// Builds the nodes in the order they depend on each other: layout, board, then bar, rider and gift
// buttons. The board is required, while the close button and the slots may be missing, so their
// users check for null.
void PuzzleLayer::initUi()
{
    const engine::Size win = engine::Director::getInstance()->getVisibleSize();
    root = engine::CSLoader::createNode(kLayout);
    if (!root) {
        platform::log("%s: cannot load %s, no puzzle screen", kWho, kLayout);
        return;
    }
    addChild(root);
    root->setPosition(win.width / 2, win.height / 2);
    MyUtils::popLayer(root);

    board = layoutNode<engine::Node>(root, "Sprite_1", kWho, kLayout);
    if (!board) {
        return;
    }
    closeButton = layoutNode<engine::ui::Button>(board, "close", kWho, kLayout, "Sprite_1/close");
    if (closeButton) {
        closeButton->addTouchEventListener(
            [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { onClose(sender, type); });
    }
    for (int i = 0; i < kPiecesPerPicture; ++i) {
        const std::string name = std::to_string(i + 1);
        slots[i] = layoutNode<engine::Sprite>(board, name, kWho, kLayout, "Sprite_1/" + name);
    }

    const engine::Size s = board->getContentSize();
    engine::Sprite* back = makeSprite("PuzzleLayer/progressBG.png");
    back->setPosition(s.width / 2, kBarY);
    board->addChild(back, kBarBackZ);
    progressBar = engine::ProgressTimer::create(makeSprite("PuzzleLayer/progress.png"));
    progressBar->setType(engine::ProgressTimer::Type::BAR);
    // The fixed point at the left and a change in x only make the bar fill from left to right.
    progressBar->setMidpoint(engine::Vec2(0, 0));
    progressBar->setBarChangeRate(engine::Vec2(1, 0));
    progressBar->setPercentage(0);
    progressBar->setPosition(s.width / 2, kBarY);
    board->addChild(progressBar, kBarZ);
    board->setCascadeOpacityEnabled(true);
    back->setCascadeOpacityEnabled(true);
    // Lets the fade in close() reach the children too: fading the bar also fades its gift buttons.
    progressBar->setCascadeOpacityEnabled(true);

    barParticle = engine::ParticleSystemQuad::create("lizi/jingdutiao123_1.plist");
    barParticle->setPosition(0, 0);
    progressBar->addChild(barParticle, 0);
    // update() moves the rider to the tip of the bar. It reads the bar on every run and must be
    // unscheduled before the bar is removed.
    schedule(&PuzzleLayer::update, kUpdateInterval);

    const float bw = progressBar->getContentSize().width;
    for (int g = 0; g < kGiftCount; ++g) {
        const std::string name = picture(giftClaimed[g] ? "PuzzleLayer/gift%dover.png" : "PuzzleLayer/gift%d.png", g + 1);
        giftButtons[g] = engine::ui::Button::create(name);
        // A claimed gift gets no touch from the start, and giftCheck() passes over it as well.
        giftButtons[g]->setTouchEnabled(!giftClaimed[g]);
        giftButtons[g]->setPosition(bw * kGiftMark[g], kGiftY[g]);
        progressBar->addChild(giftButtons[g], kGiftButtonZ);
    }
}

// Derives the board and both counts from the pieces' states, so the counts are never read from a
// record of their own. A piece neither placed nor won gets only its unlit slot and is not owned.
void PuzzleLayer::initPuzzle()
{
    placedCount = 0;
    ownedCount = 0;
    const engine::Vec2 centre = boardCentre();
    for (int i = 0; i < kPiecesPerPicture; ++i) {
        const int n = i + 1;
        const char state = pieces[i];
        if (slots[i]) {
            slots[i]->setTexture(state == PIECE_PLACED ? placedPicture(puzzleIndex, n) : unlitPicture(n));
        }
        if (state == PIECE_PLACED) {
            placedCount += 1;
            ownedCount += 1;
        } else if (state == PIECE_WON) {
            loosePieces[i] = makeSprite(loosePicture(puzzleIndex, n));
            // All loose pieces start in one heap at the centre. Where a piece was dropped earlier
            // is not kept between openings.
            loosePieces[i]->setPosition(centre);
            board->addChild(loosePieces[i], kLooseZ);
            ownedCount += 1;
        }
    }
    progressBar->setPercentage(placedCount * kPieceShare * 100);
    // Only starts the bar's action. The gift check comes 0.5 s later, so guideActive, set further
    // down, is already known when it calls autoClose().
    checkPuzzle();

    engine::PlayerStore& store = engine::PlayerStore::getInstance();
    if (store.getBoolForKey(kFirstShowKey, false)) {
        return;
    }
    // Written as the guide starts, not when it ends, so a first visit that is broken off does not
    // bring the guide back.
    store.setBoolForKey(kFirstShowKey, true);
    guideActive = true;
    engine::Sprite* hand = makeSprite("ani/hand/hand003.png");
    hand->setName("hand");
    hand->setPosition(centre);
    board->addChild(hand, kHandZ);
    for (int i = 0; i < kPiecesPerPicture; ++i) {
        // The hand shows one piece only, the first one won that has a slot to point at. It glides
        // there in 0.5 s, waits 0.2 s and jumps back to the heap.
        if (pieces[i] == PIECE_WON && slots[i]) {
            hand->runAction(engine::RepeatForever::create(engine::Sequence::create(
                engine::MoveTo::create(kHandMove, slots[i]->getPosition()), engine::DelayTime::create(kHandWait),
                engine::Place::create(centre))));
            break;
        }
    }
}

engine::Vec2 PuzzleLayer::boardCentre() const
{
    const engine::Size s = board->getContentSize();
    return engine::Vec2(s.width / 2, s.height / 2);
}

engine::Vec2 PuzzleLayer::boardPoint(const engine::Touch* touch) const
{
    return board->convertToNodeSpace(touch->getLocation());
}

// The node's box in its parent's space, which for slots and loose pieces is the space of
// boardPoint(). It takes the position as the node's centre. The dead band comes off the right and
// top sides only: a 60 x 40 node at (100, 100) starts at (70, 80) and ends short of (130, 120) by
// the band.
engine::Rect PuzzleLayer::getPieceRect(const engine::Node* node)
{
    const engine::Vec2 p = node->getPosition();
    const engine::Size s = node->getContentSize();
    return engine::Rect(p.x - s.width / 2, p.y - s.height / 2, s.width - kDeadBand, s.height - kDeadBand);
}

bool PuzzleLayer::onTouchesBegan(engine::Touch* touch, engine::Event*)
{
    // While one finger holds a piece, a second one is refused here and cannot change the
    // selection.
    if (busy || m_finger >= 0) {
        return false;
    }
    // A touch that hits no loose piece clears the selection, so a later tap
    // (on close, say) never drags a piece left where it was dropped.
    selectedPiece = -1;
    const engine::Vec2 at = boardPoint(touch);
    for (int i = 0; i < kPiecesPerPicture; ++i) {
        if (loosePieces[i] && getPieceRect(loosePieces[i]).containsPoint(at)) {
            AudioUtils::playSound("music/piececlick.mp3");
            // The loop goes on after a hit, so the highest index wins. Pieces are added in index
            // order at one z, so in the heap that is the one drawn on top.
            selectedPiece = i;
        }
    }
    if (selectedPiece < 0) {
        return false;
    }
    // Set only when a piece was hit. A touch refused with false gets no end event, so nothing
    // would free the finger again.
    m_finger = touch->getID();
    return true;
}

void PuzzleLayer::onTouchesMoved(engine::Touch* touch, engine::Event*)
{
    if (busy || selectedPiece < 0 || !loosePieces[selectedPiece]) {
        return;
    }
    const engine::Vec2 at = boardPoint(touch);
    // The piece's centre follows the finger, wherever on the piece the drag began.
    loosePieces[selectedPiece]->setPosition(at);
    for (int i = 0; i < kPiecesPerPicture; ++i) {
        // A placed slot keeps its own picture; without this skip each move would paint it unlit.
        if (pieces[i] == PIECE_PLACED || !slots[i]) {
            continue;
        }
        // Only the dragged piece's own slot can light up. Over a wrong slot nothing changes, and
        // leaving the right one turns it dark again on the next move.
        const bool lit = i == selectedPiece && getPieceRect(slots[i]).containsPoint(at);
        slots[i]->setTexture(lit ? litPicture(i + 1) : unlitPicture(i + 1));
    }
}

void PuzzleLayer::onTouchesEnded(engine::Touch* touch, engine::Event*)
{
    if (busy || selectedPiece < 0 || !loosePieces[selectedPiece]) {
        return;
    }
    const int i = selectedPiece;
    engine::Sprite* piece = loosePieces[i];
    const engine::Vec2 at = boardPoint(touch);
    // The finger's position decides the drop, not the overlap of the pictures, by the same test
    // that lit the slot.
    if (slots[i] && getPieceRect(slots[i]).containsPoint(at)) {
        busy = true;
        // Scaling x to -1 and back to 1 turns the piece over once before it jumps. Its state stays
        // won until placePiece() runs at the end, so a screen left during the flight still has it
        // as a loose piece.
        piece->runAction(engine::Sequence::create(
            engine::ScaleTo::create(kFlipHalf, -1, 1), engine::ScaleTo::create(kFlipHalf, 1, 1),
            engine::JumpTo::create(kJumpTime, slots[i]->getPosition(), kJumpHeight, 1),
            engine::CallFunc::create([this, i] { placePiece(i); })));
        return;
    }
    // Nothing placed: the own slot goes back to unlit.
    if (slots[i]) {
        slots[i]->setTexture(unlitPicture(i + 1));
    }
    // During the guide a missed piece returns to the heap, where the hand points from. Otherwise
    // it stays where it was dropped.
    if (guideActive) {
        piece->setPosition(boardCentre());
    }
}

// Makes the placing final once the piece has landed. The state and the count change first, since
// the save, the particle's target and the new bar length all depend on them. The caller has made
// sure that the slot exists.
void PuzzleLayer::placePiece(int i)
{
    const int n = i + 1;
    engine::Sprite* slot = slots[i];
    slot->setTexture(placedPicture(puzzleIndex, n));
    engine::Sprite* flash = makeSprite(flashPicture(puzzleIndex, n));
    flash->setPosition(slot->getPosition());
    board->addChild(flash);
    flash->runAction(engine::Sequence::create(engine::FadeOut::create(kFlashFade), engine::RemoveSelf::create()));

    AudioUtils::playSound("music/piecesuccess.mp3");
    if (auto data = SpinAnimation::getInstance()->getSkeletonData("fang")) {
        if (engine::SkeletonAnimation* fang = engine::SkeletonAnimation::createWithData(data)) {
            fang->setAnimation(0, "fang", false);
            fang->setPosition(slot->getPosition());
            board->addChild(fang, kHandZ);
            fang->runAction(engine::Sequence::create(engine::DelayTime::create(kFangLife), engine::RemoveSelf::create()));
        }
    } else {
        platform::log("%s: no skeleton \"fang\" for the placing", kWho);
    }

    // The null matters as much as the removal: the hit test skips empty entries, and autoClose()
    // takes a board without loose pieces as the sign to start the tour.
    loosePieces[i]->removeFromParent();
    loosePieces[i] = nullptr;
    selectedPiece = -1;
    pieces[i] = PIECE_PLACED;
    placedCount += 1;
    // A placed piece is kept at once: a kill before the close does not lose it.
    saveData();

    // The badge belongs to the map. With no map scene the count is left alone, and at zero the
    // label's parent is hidden with it.
    if (LevelScene::myLevelScene) {
        LevelScene::unplacedPieces -= 1;
        if (engine::Label* badge = LevelScene::myLevelScene->pieceBadgeLabel) {
            badge->setString(std::to_string(LevelScene::unplacedPieces));
            if (LevelScene::unplacedPieces <= 0 && badge->getParent()) {
                badge->getParent()->setVisible(false);
            }
        }
    }

    // The point where the bar will end after this piece: its left edge plus the filled share of
    // its width. A bar filled to 0.5 gives its centre. The board is the parent of both bar and
    // particle, so no conversion is needed.
    const engine::Vec2 end(progressBar->getPositionX() - progressBar->getContentSize().width / 2 +
                               placedCount * kPieceShare * progressBar->getContentSize().width,
                           progressBar->getPositionY());
    engine::ParticleSystemQuad* fly = engine::ParticleSystemQuad::create("lizi/jingdutiao123_2.plist");
    fly->setPosition(slot->getPosition());
    board->addChild(fly, kLooseZ);
    // The bar starts to move when the particle arrives after 0.5 s. That call leads on to the gift
    // check, the step that clears busy.
    fly->runAction(engine::Sequence::create(engine::DelayTime::create(kFlyWait), engine::MoveTo::create(kFlyTime, end),
                                            engine::CallFunc::create([this] { checkPuzzle(); }),
                                            engine::DelayTime::create(kFlyWait), engine::RemoveSelf::create()));

    if (guideActive) {
        board->removeChildByName("hand");
    }
    SDKUtil::addInterstitialEvent(SDKUtil::interstitialPuzzle);
}

void PuzzleLayer::update(float)
{
    // The percentage is read on each run, so the rider also follows a bar that is still moving.
    const float p = progressBar->getPercentage();
    const engine::Size b = progressBar->getContentSize();
    barParticle->setPosition(p / 100 * b.width, b.height / 2);
    if (p > 0 && p <= kRamp) {
        // At 1.8 % k is 0.5 and the rider is scaled to 0.1 x 0.25, half of its full 0.2 x 0.5.
        const float k = p / kRamp;
        barParticle->setScale(k * kRiderScaleX, k * kRiderScaleY);
    } else if (p > kRamp && p < 100 - kRamp) {
        barParticle->setScale(kRiderScaleX, kRiderScaleY);
    } else if (p >= 100 - kRamp && p < 100) {
        // Mirrors the ramp at the start: at 98.2 % k is 1 - 1.8 / 3.6 = 0.5, and it falls to 0 at
        // 100 %. An empty or full bar takes the last branch, which shrinks the rider to almost
        // nothing.
        const float k = 1 - (p - (100 - kRamp)) / kRamp;
        barParticle->setScale(k * kRiderScaleX, k * kRiderScaleY);
    } else {
        barParticle->setScale(kRiderHidden, kRiderHidden);
    }
}

// Closes nothing itself. On a guided visit it locks the close button until every loose piece is
// placed, then runs the tour, whose end unlocks the button. It is called after gift checks and
// after a reward, so a call that comes too early is made up for by a later one.
void PuzzleLayer::autoClose()
{
    if (!guideActive) {
        return;
    }
    if (closeButton) {
        closeButton->setTouchEnabled(false);
    }
    for (engine::Sprite* piece : loosePieces) {
        if (piece) {
            return;
        }
    }
    // One tour, and only while no gift opens or shows.
    if (busy || m_tourRunning) {
        return;
    }
    m_tourRunning = true;
    // Tips appear after 1, 3 and 5 s, each one cleared as the next appears, and showGuideEnd()
    // follows at 7 s. It clears the third tip, which has no successor to do it.
    auto clearButton = [this](int g) {
        return engine::CallFunc::create([this, g] { giftButtons[g]->removeAllChildren(); });
    };
    auto tip = [this](int gift) { return engine::CallFunc::create([this, gift] { showTip(gift); }); };
    runAction(engine::Sequence::create(
        engine::DelayTime::create(kTourFirst), tip(1), engine::DelayTime::create(kTourStep), clearButton(0), tip(2),
        engine::DelayTime::create(kTourStep), clearButton(1), tip(3), engine::DelayTime::create(kTourStep),
        engine::CallFunc::create([this] { showGuideEnd(); })));
}

void PuzzleLayer::showTip(int gift)
{
    createTips(gift);
}

void PuzzleLayer::showGuideEnd()
{
    if (!closeButton) {
        return;
    }
    // The counterpart to the lock in autoClose(): on a guided visit this is the place where the
    // player can leave again.
    closeButton->setTouchEnabled(true);
    giftButtons[kGiftCount - 1]->removeAllChildren();
    engine::Sprite* arrow = makeSprite("level/arrow.png");
    arrow->setName("arrow");
    arrow->setScale(0.5f);
    // The button lies inside the board and the arrow on this layer, so its position is taken
    // through world space.
    const engine::Vec2 at = closeButton->getParent()->convertToWorldSpace(closeButton->getPosition());
    arrow->setPosition(convertToNodeSpace(at) + engine::Vec2(0, kArrowLift));
    addChild(arrow, kArrowZ);
    arrow->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::Spawn::create(engine::MoveBy::create(kArrowBobTime, engine::Vec2(0, -kArrowBob)),
                              engine::ScaleTo::create(kArrowBobTime, 0.55f, 0.4f)),
        engine::Spawn::create(engine::MoveBy::create(kArrowBobTime, engine::Vec2(0, kArrowBob)),
                              engine::ScaleTo::create(kArrowBobTime, 0.5f)))));
    // A second action beside the bobbing one, because an endless repeat never finishes and nothing
    // could follow it in a sequence. The 4 s give four bobs of 1 s each.
    arrow->runAction(engine::Sequence::create(engine::DelayTime::create(kArrowLife), engine::RemoveSelf::create()));
}

void PuzzleLayer::onClose(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
    TouchCallBack(sender, type);
    if (type != engine::ui::Widget::TouchEventType::ENDED || busy) {
        return;
    }
    // Locked at once, so a second tap during the pop-out cannot start close() again.
    closeButton->setTouchEnabled(false);
    // Ends what runs on the layer itself, not the actions of its children.
    stopAllActions();
    close();
}

void PuzzleLayer::close()
{
    // Nothing more is dragged or opened while the screen pops out.
    busy = true;
    // Has to come before the bar is removed below, because update() reads the bar and its rider.
    unschedule(&PuzzleLayer::update);
    progressBar->runAction(engine::Sequence::create(engine::FadeOut::create(kPopOutTime), engine::RemoveSelf::create()));
    // The map takes over only after the pop-out. The owned count decides on the interstitial, so
    // with playNext set it is asked for at exactly 4 or 8 owned pieces, however many of them are
    // placed.
    root->runAction(engine::Sequence::create(MyUtils::hideLayer(kPopOutTime), engine::CallFunc::create([this] {
        if (LevelScene::playNext) {
            for (int owned : kInterstitialOwned) {
                if (ownedCount == owned) {
                    SDKUtil::addInterstitialEvent(SDKUtil::interstitialPuzzle);
                }
            }
        }
        LevelScene::popLayer = false;
        if (LevelScene::myLevelScene) {
            LevelScene::myLevelScene->initPopLayer();
        }
        // Cleared after initPopLayer(), so the flag still holds its value during that call. The
        // removal stands last because it can destroy this layer, and its destructor then saves the
        // records.
        LevelScene::playNext = false;
        removeFromParent();
    })));
}
