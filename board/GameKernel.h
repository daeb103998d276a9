#pragma once
// The match-3 board of one level: a layer that the level scene puts on its
// root layer at z 2 under the name "GameKernel". One object holds the whole
// level: the per-cell grids of pieces and blockers, the level's parameters,
// the turn state and the head-up display's nodes.
//
// A turn is one chain of action callbacks: touch -> swap -> clear passes ->
// refill -> settle step -> input back on. `canTouch` is the single input gate.
//
// Coordinates: cell (x, y), x the column from the left, y the row from the
// BOTTOM; every grid is [9][11] indexed [x][y] (board/BoardTypes.h). Cells are
// 78 points square; getPoint gives a cell's centre in board-root points.
//
// The methods are grouped by the source file that defines them.
#include "app/TargetCode.h"
#include "app/TargetUtils.h"
#include "board/BoardTypes.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Types.h"
#include "engine/ui/Widget.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class ClippingNode;
class Event;
class Label;
class Node;
class ProgressTimer;
class Sprite;
class TMXTiledMap;
class Touch;
namespace ui {
class Button;
class Layout;
class Text;
} // namespace ui
} // namespace engine

class BaseBox;
class Cage;
class Floor;
class Obstacle;
class PaoPao;

class GameKernel : public engine::Layer {
public:
    // ---- board/GameKernel.cpp: the object, its clip and its coordinates ----
    GameKernel();
    ~GameKernel() override;
    static GameKernel* create();
    bool init() override;

    // ---- board/LevelLoad.cpp: reading the level ----
    // Loads the level's map and catalogue record (the carnival board reads its own).
    virtual void initData();

    // ---- level/BoardDisplay.cpp: the head-up display ----
    virtual void initUi();

    // ---- board/EndLevel.cpp: the won ending ----
    virtual void showWin();

    // ---- board/GameKernel.cpp ----
    void initClip();
    void setClip();
    // A layer of "grade/bai.png" squares `size` points wide over every cell a
    // piece can stand on: the stencil of the board's clip and the tool shade.
    engine::Layer* playableStencil(float size);
    // Centre of cell (x, y) in board-root points.
    engine::Vec2 getPoint(int x, int y) const;
    // Where a board-root point shows on screen while the root is scaled.
    engine::Vec2 getActualPoint(const engine::Vec2& p) const;
    // Every grid and the per-level counters back to their constructor values.
    void resetAllStatus();

    // ---- board/LevelLoad.cpp ----
    // The map's objects, then the first fill.
    void initMap();

    // ---- board/MatchScan.cpp: the swap scan and the board scan ----
    int matchX(int x, int y, bool apply);
    int matchY(int x, int y, bool apply);
    bool matchSquare(int x, int y, bool apply);
    bool matchItem(int x, int y, bool apply);
    bool matchAuto(int x, int y, bool apply);
    bool matchAll(bool apply);
    bool checkSame(int x, int y, int type, int kind);
    bool matchAutoX(int x, int y);
    bool matchAutoY(int x, int y);
    bool matchAutoSquare(int x, int y);
    void buildEff(int x, int y, int shape);

    // ---- board/StripesAndBombs.cpp: firing specials and combining them ----
    float matchSpecial(int x, int y, int type);
    void matchRow(int x, int y, int type, bool fly);
    void matchCol(int x, int y, int type, bool fly);
    void matchArea(int x, int y, int type);
    void markAvail(int x, int y);
    void shakeAll(int x, int y);
    bool matchSuper(BaseBox* a, BaseBox* b);
    void markAllClear();
    void markColorAndCol(int x, int y, int type);
    void markColorAndArea(int x, int y, int type);
    float matchColor(int x, int y, int type, int kind);
    void markAreaAndArea(int x, int y);
    void markAreaAndCol(int x, int y, int type1, int type2);
    void markColAndCol(int x, int y);
    // The rays of a colour clear from (x, y) to every piece like (colour,
    // kind), each scored at its own credit, with the looping ball skeleton;
    // returns when the clear pass may run.
    float colourRays(int x, int y, int colour, int kind, const char* ballSkeleton);
    void buildSquare(int x, int y, int type);
    bool hasBoxType(int type);
    bool hasBoxTypeAndKind(int type, int kind);

    // ---- board/ClearPass.cpp: the clear pass and blocker damage ----
    void doClear(bool last);
    float doSpecial();
    void makeCombine(int x, int y, int mark);
    void markObstacle();
    void markObstacle(int x, int y);
    void doPaoPao();
    void clearPaoPao(int x, int y);
    void doFloor();
    void clearFloor(int x, int y);
    void doCage();
    void clearCage(int x, int y);
    void doObstacle();
    void clearObstacle(int x, int y);
    void checkGiftBox(int group);
    void removeObstacleUi(int x, int y);
    void doSugar();
    void doSugar(int x, int y);
    void sugarLizi(int x, int y);

    // ---- board/ClearEffects.cpp: what a cleared piece or hit blocker shows ----
    void boxAction(int type, int x, int y);
    void floorAction(int kind, int x, int y);
    void obstacleAction(int type, int x, int y);
    void cageAction(int kind, int x, int y);
    void paopaoAction(int kind, int x, int y);
    void lightBoard(int x, int y);

    // ---- board/TargetCredit.cpp: counting targets and flying them to their icons ----
    void setTarget(int x, int y, int code, engine::Node* node);

    // ---- board/InputGate.cpp: who may open the input gate ----
    // The board's own work (a swap, the end of the level) closes the gate with
    // takeInput; the end of its own turn opens it again. A menu or a pop-up
    // that closes the gate for a while holds it; when it is done it gives
    // input back only if the board was waiting for input when it took the
    // hold and no work of the board has started since. A delayed step of the
    // board's own turn carries turnHold() and gives input back the same way.
    struct InputHold {
        bool boardWaiting = false;
        unsigned turn = 0;
    };
    void takeInput();
    InputHold holdInput();
    void releaseInput(const InputHold& hold);
    // The hold of the board's work running now.
    InputHold turnHold() const { return {true, inputTurn}; }
    // Counts the starts of the board's work.
    unsigned inputTurn = 0;

    // ---- board/TouchSwap.cpp: touch and swap ----
    void initListen();
    bool onTouchesBegan(engine::Touch* touch, engine::Event* event);
    void onTouchesMoved(engine::Touch* touch, engine::Event* event);
    void onTouchesEnded(engine::Touch* touch, engine::Event* event);
    // direction 'a' left, 'd' right, 's' down, 'w' up.
    BaseBox* getBox2ByDirection(BaseBox* piece, char direction);
    void swapCenter(BaseBox* a, BaseBox* b);
    void changeBoxWithBox(BaseBox* a, BaseBox* b);
    // Both pieces have arrived: combine, clear, or swap back.
    void swapEnd(BaseBox* a, BaseBox* b);
    // One move used, and the once-a-move flags re-armed.
    void spendMove();

    // ---- board/Tools.cpp: the in-level tools ----
    void initTool();
    // A tool button touched (acts on touch-began).
    void onToolTouch(int tool);
    void perpareTool();
    void initToolBg();
    void useTool(int x, int y);
    void toolOver();
    void showToolTip();
    // Whether the aimed tool may be used on cell (x, y): the colour ball needs
    // a piece of type 9 or below, the cross no jelly.
    bool toolTakes(int x, int y) const;
    // The colour ball's clear from the touched cell; returns when the clear
    // pass may run.
    float colourBall(int x, int y, int type, int kind);

    // ---- board/Refill.cpp: refill and the settle step ----
    void fillBox();
    bool findNeedFill(int& x, int& y);
    bool fill(int x, int y, bool move);
    bool isExistDown(int x, int y);
    void addNewBox(int x, int y);
    void replare(int x, int y, int sx, int sy);
    float runAllBoxAction();
    // After the pieces have landed: cascade, end of level, or input back on.
    void afterFill();
    // The settle step's tail (steps 4c-4l), shared with the dye cells' turn:
    // the bubble machines, big obstacles, eggs and spreading, the end of the
    // level, the reshuffle, the praise and the hand-over.
    void settleTail();
    // The turn goes to the other side (the same one after a colour bomb):
    // the duel's turn functions, or the hint timer and input back on with
    // `turn`. At the end of a settle step (`settled`, not a reshuffle's
    // resume) the tutorial step and the tool hint come first.
    void handOver(bool settled, const InputHold& turn);

    // ---- board/MoveSearch.cpp: the move search ----
    // Every swap of two neighbouring pieces in the search order (rows from
    // the bottom, columns from the left, the right neighbour before the upper
    // one; cells without a piece, caged or bubbled, skipped), graded by the
    // match it would make. The first swap valid at `grade` ends the search.
    bool checkTip(bool show, int grade);
    bool checkCanMatch(bool show, int grade);
    // At least one valid move on the board.
    bool validateBox();
    // The search itself: the first swap valid at `grade` into a, b.
    bool findMove(int grade, BaseBox*& a, BaseBox*& b);
    bool checkSwap(BaseBox* a, BaseBox* b, int grade);
    // -1 no piece, 0 no match, 1 plain, 2 strong, 3 best; marks tips.
    int checkAILv(int x, int y);
    int matchToTipX(int x, int y, bool mark);
    int matchToTipY(int x, int y, bool mark);
    bool matchTipSquare(int x, int y, bool mark);
    bool checkSuperAI();
    void resetTip();
    // The swap combines two specials, or a colour bomb with a piece.
    bool matchSuperAI(BaseBox* a, BaseBox* b);

    // ---- board/Hint.cpp: the idle hint ----
    void showTip(float dt);
    void showTipAction(BaseBox* a, BaseBox* b);
    // The hint timer: showTip every 6 s on the board.
    void startTipTimer();
    void stopTipTimer();
    // A running wobble stops; its pieces stand upright again.
    void stopTipAction();

    // ---- board/Reshuffle.cpp: no more matches ----
    void exchangeBox();

    // ---- board/Praise.cpp: the praise after a move ----
    void doCombo();
    // The praise picture for a move of `rounds` cascade rounds (null for none).
    static const char* praisePicture(int rounds);

    // ---- board/Boosters.cpp: the level-start boosters ----
    // The free boost of a level retried by video (LevelScene::freeBoots).
    void initFreeBoots();
    // The video boost (LevelScene::videoToos), then initBringTools.
    void initVideoTools();
    // The pre-level boosters chosen before the level (LevelScene::g_bringBoots).
    void initBringTools();
    // A level-start booster still has a piece to convert: the board is not
    // at rest and nothing turns input on.
    bool boostersPending() const { return boosterConversions > 0; }
    // Nothing of the board's own turn is pending: no clear-pass chain,
    // refill, settle step, feature action, swap, reshuffle, opponent turn,
    // booster conversion or level ending, and no action runs on the board
    // itself. Input may only be on while this holds.
    bool atRest() const;

    // ---- board/Invariants.cpp: what must hold between turns ----
    // Every rule the settled board breaks, one line each (empty when sound):
    // moves, the z-order marks, tip marks, duel tiles, big obstacles, belt
    // backgrounds, the reshuffle banner and input at rest.
    std::vector<std::string> brokenInvariants() const;

    // ---- board/Conveyor.cpp: conveyor belts ----
    void initMoveBoard();
    // Every path one step along; the refill 0.5 s later.
    void moveBoard();
    // One step's contents of `path` from step index `from` to `to` (from 0).
    void replaceBoard(int path, int from, int to);
    engine::Vec2 getMoveVec(int path, int step);

    // ---- board/Tasks.cpp: task pictures under the floor tiles ----
    void initOrange();
    void doOrange();
    void checkOrange(int i);
    // Image number of task n's first cell (0 if none).
    int orangeIndex(int n);
    // The middle of task n's cells ((0, 0) if none).
    engine::Vec2 getOrangePoint(int n);

    // ---- board/BoardMarks.cpp: portal marks and the links of linked obstacles ----
    void initTpHole();
    void obstacleUi();
    // The link pictures around one cell.
    void extendObstacleUi(int x, int y);

    // ---- board/BigObstacles.cpp: obstacles of four cells ----
    void initBigObs();
    // The middle of the four cells carrying `id`.
    engine::Vec2 getBigObsPoint(int id);
    // Empties the obstacle slots of the cells carrying `id`.
    void resetBigObs(int id);
    void setBigObjCan();
    bool doBigObj();

    // ---- board/SugarBackground.cpp, board/Dye.cpp: cells that act on their candy ----
    // The sugar backgrounds and the dye cells, then doSugarBg once.
    void initSugarBg();
    void doSugarBg();
    // Recolours the candies on the dye cells; continueDye 0.5 s later ends the turn.
    void doRanSe();
    void continueDye();

    // ---- board/Machines.cpp, board/BubbleMachines.cpp, board/Eggs.cpp,
    //      board/Spreading.cpp: blockers that act after a cascade ----
    bool sprayPopcorn();
    void doPPBg();
    // The name of the bubble machine's base on cell (x, y): "pp_bg_%d_%d".
    static std::string bubbleMachineName(int x, int y);
    bool doNut();
    void buildSquare2(int x, int y);
    void extendObstacle();
    bool extendObstacle(int x, int y, int type, int direction);
    // Some cell holds an idle piece on no floor tile, not marked by a throw.
    bool hasEmptyFloor();

    // ---- board/Duel.cpp: the duel opponent ----
    void doAI(int level);
    void yourRound();
    void showAiAction(BaseBox* a, BaseBox* b);
    // Cell (x, y) goes to the side that is moving.
    void setPkBackguand(int x, int y);
    // Gives cell (x, y) a new ownership tile of the opponent or the player
    // (the level's map places them too); a tile already there goes and the
    // counts follow.
    void placeDuelTile(int x, int y, bool opponent);
    void pkShowWin();
    void setMengbang();

    // ---- board/EndLevel.cpp: end of level ----
    bool checkWin();
    bool checkLose();
    bool hasSpecial();
    bool checkGame();
    // The out-of-moves offers, or for a duel the lose pop-up, 0.5 s from now.
    void loseSoon();
    // The win pop-up on the board at z with the stars reached, or the lose
    // pop-up; the outcome is logged. Once: a second ending does nothing.
    void openWinLayer(int z);
    void showLose();
    // Back to the map behind the cover, when an ending pop-up cannot be made.
    void leaveForMap();
    // The win or the lose pop-up has opened.
    bool endingShown() const { return levelEnded; }
    // The win pop-up over the board's cover; a duel's over its win show.
    static constexpr int kWinLayerZ = 500;
    static constexpr int kDuelWinLayerZ = 100;
    static constexpr int kLoseLayerZ = 100;

    // ---- level/BoardDisplay.cpp ----
    void initStar(engine::Node* bar);
    void initTarget();
    // Input on and the pause button in, 3 s after set-up.
    void startPlay(const InputHold& opening);
    void updateScore(float dt);
    // The tool bar takes one unit a frame of what the wallet holds beyond it.
    void syncTools();
    void setMove(int n);
    // A flyer of target `slot` (code `target`) reached its icon at `end`.
    void targetArrived(int slot, int target, const engine::Vec2& end);

    // ---- level/TargetBanner.cpp ----
    void showTarget(float dt);
    void showPkTarget();

    // ---- level/PauseMenu.cpp ----
    void initPause_old();
    void initPause();
    void onPauseTouch(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void onShadeTouch(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void onMusicTouch(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void onSoundTouch(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void onQuitTouch(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    // ---- level/BonusPhase.cpp: the moves left cashed in before the win pop-up ----
    void levelComplete();
    void harvestTime();
    void doHarvest();
    void rewardGift(int n);
    // The level-complete banner and the skip button, 0.6 s into a cycle.
    void bonusBanner();
    // The shower of pictures; harvestTime when it has fallen.
    void bonusShower(engine::ui::Button* skip);
    // One move spent on `piece` of cell (x, y): its comet brings stripe `kind`.
    void bonusConversion(BaseBox* piece, int x, int y, int kind);
    // A comet reached cell (x, y).
    void bonusLanding(BaseBox* piece, int x, int y, int kind);
    // The skip button released: the moves left straight into points, then the win.
    void skipBonus(engine::ui::Button* skip);
    // The score label shows the final score and lights every star it reaches.
    void showFinalScore();
    // The win cover, then the win pop-up (once).
    void coverAndShowWin();
    // The level is won: the bonus phase and the win pop-up follow, and no
    // more moves are offered.
    bool levelWon = false;
    // The win pop-up is up: later settle steps end at the decision and do
    // nothing, the skip button does nothing.
    bool winShown = false;
    // A bonus cycle runs, from levelComplete to its end step.
    bool bonusCycleRunning = false;

    // ---- level/VideoOffers.cpp: rewarded videos during the level ----
    // The answers of "incentive_ad" (the offer waiting in videoOffer) and of
    // "pay_estimate" (the coin shop or the short-of-coins notice).
    bool switchWork(const std::string& name, int value);
    // "VideoCallBack": grants for the video this board asked for last.
    void videoResult(engine::Ref* sender);
    // A lit star asks for the +1-move gift (from level 16, with ads).
    void askStepGift();
    // Five moves in, the +5-coins balloon is asked for (with ads).
    void initGift();
    // The win or the loss has been taken (or the last move is settling): the
    // bonus phase, the out-of-moves offers or the end pop-ups. No extra-move
    // offer is asked and no extra move lands then.
    bool levelDecided();
    // Asks the remote switch `name` and counts the question.
    void askOfferSwitch(const char* name);
    // The rewarded video of `type` from one of this board's offers.
    void playOfferVideo(int type);
    // The gift's (`gift`) or the balloon's tap.
    void onOfferWidgetTap(bool gift);
    // The video buttons of the out-of-moves offers (first: free revive,
    // second: +2 moves).
    void onReviveVideoTouch(engine::Ref* sender, engine::ui::Widget::TouchEventType type, bool second);
    // The +1 move of the gift's video through the moves sign.
    void grantStepGift();
    // The +5 coins of the balloon's video: paid now, shown for 2.5 s.
    void grantBalloon();
    // Questions asked and not answered yet.
    int incentiveQuestions = 0;
    int payQuestions = 0;
    // The video type this board asked for and has not been granted (-1 none).
    int videoAsked = -1;

    // ---- level/ReviveOffers.cpp: the out-of-moves offers ----
    void showOutOfMove();
    void showFuhuo2();
    // The moves signs that end an accepted offer: +5, +2 and +3 moves.
    void add5Step();
    void add2Step();
    void add3Step();
    // The duel's revive (nothing calls it).
    void playOn();
    // Where the out-of-moves offers stand. An offer's buttons act only while
    // it is up and nothing has been chosen on it; once a way out is taken
    // (buy, close, free revive, the +2 video) the others do nothing.
    enum class Revive { none, first, second, leaving, lost };
    Revive revive = Revive::none;
    // The price the first offer (or the second) asks now.
    int firstOfferPrice() const;
    int secondOfferPrice() const;
    // The moves sign: `picture` (a sprite frame when `frame`) flies in at
    // `startScale`, jumps at `jumpScale` and adds `moves` moves one by one,
    // then `done` runs.
    void movesSign(const char* picture, bool frame, float startScale, float jumpScale, int moves,
                   std::function<void()> addMove, std::function<void()> done);
    // Input back after the extra moves: a swap exists, or a reshuffle.
    void resumeAfterMoves();
    // The level scene's coin bar over the shade with its "+" live, or back.
    static void liftCoinBar(bool up);
    // One revive more in "rescueTimes" (written, not flushed).
    static void countRescue();
    // A revive's price paid (the offer then leaves): false, with the coin
    // shop or notice asked for, when the wallet is short.
    bool payForRevive(int price, int& purchases);
    // The first offer's buttons.
    void onFirstBuy(int price);
    void onFirstClose();
    void onFreeRevive();
    // The second offer's buttons.
    void onSecondBuy(int price);
    void onSecondClose();
    // The free-revive video was watched: the buy button becomes free.
    void grantFreeReviveButton();
    // The +2 video was watched.
    void grantTwoMoves();
    // The first offer's panel slides down, then `then` runs and the layout goes.
    void leaveFirstOffer(std::function<void()> then);
    // The second offer pops out and goes, then `then` runs.
    void leaveSecondOffer(std::function<void()> then);
    // The shade fades and goes; then `next` runs.
    void dropShade(std::function<void()> next);
    // Pieces still missing over every target.
    int piecesMissing() const;

    // ---- level/Tutorial.cpp: the guided lessons ----
    // The dispatcher: the level's tool gift first, then the guide's step for
    // the counter (level/TutorialSteps.cpp holds the table), or nothing.
    void showGrade();
    // How the next overlay looks: the forced move's hand gesture, where its
    // text panel stands, which cells an information step lights.
    enum class GuideGesture { Left, Down, Tap };
    enum class GuidePanel { Default, Low, High, Top, Centre };
    enum class GuideLit { Board, Guide };
    struct GuideLook {
        GuideGesture gesture = GuideGesture::Left;
        GuidePanel panel = GuidePanel::Default;
        GuideLit lit = GuideLit::Board;
    };
    GuideLook guideLook;
    // The panel's reference point for `panel` in winSize points.
    engine::Vec2 guidePanelPoint(GuidePanel panel) const;
    // Cells whose guide value at `index` is `least` or more, rows from 0 up,
    // columns from the left.
    std::vector<engine::Vec2> guideCells(int index, int least) const;
    // Two hand cells at `index` side by side (what a forced swap needs).
    bool guideHasHandPair(int index) const;
    // Some swap of two neighbouring hand cells at `index` matches or combines
    // with the pieces on the board now.
    bool guideSwapMatches(int index);

    // ---- level/TutorialSteps.cpp: the lessons, one function per step ----
    void showGrade1_1();
    void showGrade1_2();
    void showGrade1_3();
    void showGrade2_1();
    void showGrade2_2();
    void showGrade2_3();
    void showGrade2_4();
    void showGrade3_1();
    void showGrade3_2();
    void showGrade3_3();
    void showGrade3_4();
    void showGrade4_1();
    void showGrade4_2();
    void showGrade5_1();
    void showGrade5_2();
    void showGrade6_1();
    void showGrade6_2();
    void showGrade9_1();
    void showGrade9_2();
    void showGrade12_1();
    void showGrade12_2();
    void showGrade14_1();
    void showGrade17_1();
    void showGrade19_1();
    void showGrade21_1();
    void showGrade25_1();
    void showGrade25_2();
    void showGrade29_1();
    void showGrade29_2();
    void showGrade31_1();
    void showGrade36_1();
    void showGrade51_1();
    void showGrade151_1();
    void showGrade152_1();
    void showGrade153_1();
    void showGrade171_1();
    void showGrade191_1();
    void showGrade251_1();
    void showGrade251_2();
    void showGrade251_3();
    void showGrade311_1();
    void showGrade351_1();
    void showGrade431_1();
    void showGrade431_2();
    void showGrade471_1();
    void showGrade471_2();
    void showGrade471_3();
    void showGrade471_4();
    // Runs the table's step `key` (its look, the checks that it can be
    // played, the counter, the text, the template); false when it was skipped.
    bool runGuideStep(const char* key);
    // A step skipped by runGuideStep; the dispatcher moves on at once.
    bool guideStepSkipped = false;

    // ---- level/TutorialOverlays.cpp: the overlays ----
    // A spotlight with a text panel and "Tap to continue".
    void gradeTemp1(const engine::Vec2& target, const engine::Vec2& panel, float sx, float sy, const std::string& text);
    // The forced move: holes over the guide cells, the hand on the hand cells.
    void gradeTemp2(const std::string& text);
    // Information: holes by guideLook.lit, "Tap to continue", any touch ends it.
    void gradeTemp3(const std::string& text);
    // The tool spotlight: only the spotlit button takes touches.
    void gradeTemp4(const engine::Vec2& target, const engine::Vec2& panel, float sx, float sy, const std::string& text);
    // A 1.4-s spotlight flash over `target`, no text and no touch (`other` unused).
    void gradeTip(const engine::Vec2& target, const engine::Vec2& other, float sx, float sy);

    // ---- level/ToolGift.cpp: the first three of a tool ----
    void openTools(int tool);
    // The tool's button ready for use: its picture, the count badge, the
    // unlock level hidden.
    void readyToolButton(int tool);
    // Input the gift holds from its start until the tool reaches its button.
    InputHold toolGiftHold;

    // ---- members ----
    BaseBox* boxes[kBoardCols][kBoardRows];
    int clearMarks[kBoardCols][kBoardRows];
    int cellTypes[kBoardCols][kBoardRows];
    int hitMarks[kBoardCols][kBoardRows]; // MARK_CLEAR where the cell's blockers take a hit this pass, else MARK_IDLE
    Floor* floors[kBoardCols][kBoardRows];
    Obstacle* obstacles[kBoardCols][kBoardRows]; // a big obstacle sits in each of its cells
    Cage* cages[kBoardCols][kBoardRows];
    int conveyorSteps[kBoardCols][kBoardRows];
    int taskNumbers[kBoardCols][kBoardRows];
    int taskImages[kBoardCols][kBoardRows];
    engine::Sprite* duelTiles[kBoardCols][kBoardRows];
    int guideValues[kBoardCols][kBoardRows][kGuideSteps];
    int tipMarks[kBoardCols][kBoardRows];
    int portalExits[kBoardCols][kBoardRows];
    engine::Vec2 portalEntries[kMaxPortals];
    engine::Node* linkSprites[kBoardCols][kBoardRows][3];
    int bigObstacleIds[kBoardCols][kBoardRows];
    bool sugarBackground[kBoardCols][kBoardRows];
    PaoPao* bubbles[kBoardCols][kBoardRows];
    int dyeValues[kBoardCols][kBoardRows];
    int bubbleMachineCounters[kBoardCols][kBoardRows];
    int spawnSpecs[kBoardCols][kBoardRows];
    engine::Vec2 touchStart;
    engine::Vec2 selectedCell;
    engine::Vec2 swapTargetCell;
    bool canTouch = false;
    bool pieceSelected = false;
    int initialMoves = 0;
    bool guideActive = false;
    int videoOffer = -1;
    int coinRevives = 0;
    int coinRevives2 = 0;
    bool reviveVideoUsed = false;
    bool revive2VideoUsed = false;
    engine::Size winSize;
    engine::TMXTiledMap* tmxMap = nullptr;
    int rows = 0;
    int cols = 0;
    int spawnCounts[20];
    float comboDelay = 0;
    bool conveyorPending = false;
    bool taskUncovered[kMaxTasks];
    int taskCount = 0;
    int conveyorLengths[kMaxConveyors];
    int conveyorCount = 0;
    engine::Vec2 conveyorPaths[kMaxConveyors][kMaxSteps];
    bool hasConveyor = false;
    bool isDuel = false;
    bool aiTurn = false;
    bool extraMove = false;
    bool grow = false;
    bool spreadArmed = false;
    bool dyeDone = false;
    bool bonusSkipped = false;
    int sugarPercent = 0;
    bool hasDye = false;
    bool sugarBgDone = false;
    bool bubbleMachineDone = false;
    int eggPercent = 0;
    float boardScale = 1.0f;
    engine::Node* boardRoot = nullptr;
    int movesLeft = 0;
    int targetCount = 0;
    CollectTarget targets[kMaxTargets];
    engine::ui::Text* targetLabels[kMaxTargets];
    engine::Node* targetIcons[kMaxTargets];
    engine::Node* starMarkers[3];
    float starScores[3];
    int score = 0;
    int shownScore = 0;
    int comboCount = 0;
    int starCount = 0;
    int targetLeft[kMaxTargets];
    int targetShown[kMaxTargets];
    int levelNumber = 0;
    int levelMode = 0;
    int duelGoal = 0;
    int playerCells = 0;
    int opponentCells = 0;
    int aiLevel = 0;
    int guideStep = 0;
    bool bonusPhase = false;
    engine::ui::Button* toolButtons[3];
    int selectedTool = -1; // a ToolId, -1 none
    engine::Node* toolHighlight = nullptr;
    engine::Node* topBar = nullptr;
    int toolCounts[3]; // -1: the tool is still locked
    engine::Sprite* toolBadges[3];
    engine::ui::Text* toolLockLabels[3];
    engine::ui::Text* toolCountLabels[3];
    engine::Label* movesLabel = nullptr;
    engine::ui::Text* scoreLabel = nullptr;
    engine::ProgressTimer* scoreBar = nullptr;
    engine::ClippingNode* boardClip = nullptr;
    engine::ui::Button* pauseButton = nullptr;
    engine::Sprite* background = nullptr;
    engine::Node* toolShade = nullptr;
    engine::ui::Layout* pausePanel = nullptr;
    engine::Node* offerButtons[3];
    bool pauseOpen = false;
    bool musicOn = true;
    bool soundOn = true;

    // Spawn weights of piece types 1..10 for the level being played; entry 9
    // is level * 100 + weight of the item boxes.
    static int ProbType[10];

    // The player's first duel turn has started: from then on every hand-over
    // switches sides.
    bool duelStarted = false;
    // A reshuffle runs (from exchangeBox to its resume).
    bool reshuffling = false;
    // Reshuffles since a settle step or a resume last found a move.
    int reshufflesInRow = 0;
    // The two pieces of the running hint wobble.
    engine::RefPtr<engine::Node> tipPieces[2];

    // Called at the end of every settle step (tests watch the board there).
    std::function<void()> onSettledForTests;

protected:
    // Our own bookkeeping (protected so a test board can read it).
    // ---- board/LevelLoad.cpp ----
    // initData could not read the level (number, record or map): init gives up.
    bool levelLoadFailed = false;
    // `map` becomes the level's map: centred 10 points below the window's
    // middle on the board root; rows and cols from its size less the border.
    void placeMap(engine::TMXTiledMap* map);
    // The wallet's tools for the tool bar; a tool whose "grade_tool_N" is not
    // set is locked (-1).
    void loadToolCounts();
    // Some entry of ProbType draws a piece.
    static bool spawnWeightsUsable();
    // ProbType draws the first six colours alike.
    static void firstSixColours();

    // ---- board/ClearPass.cpp ----
    // Pass chains running at once (the colour combinations start several);
    // marks are reset and the board refilled only when the last one ends.
    // doClear() starts a chain; it ends with its first pass that fires nothing.
    int liveChains = 0;
    // A chain that ends the cascade has finished while others still ran: the
    // reset and refill wait for the last one.
    bool refillWanted = false;
    // Cascades that ended with the reset and refill (one per move and cascade step).
    int cascadesEnded = 0;
    // One pass of a running chain (doClear's body; re-run after the effects' delay).
    void clearPassStep(bool last);
    // The chain of that pass fired nothing: count it out, maybe reset and refill.
    void endChain(bool last, float wait);
    // Every mark and hit mark back to idle, then the refill.
    void finishCascade();
    // A board that holds a match (after a reshuffle or the dye) clears it as
    // a cascade: marks, blocker hits, the clear sound, a clear pass; true then.
    bool clearFoundMatches();

    // ---- board/Reshuffle.cpp ----
    // The end of a reshuffle: clear its matches, reshuffle again, end the
    // level, or hand the turn over and give input back to `turn`.
    void resumeAfterReshuffle(const InputHold& turn);

    // ---- board/StripesAndBombs.cpp ----
    // A fired colour bomb's rays land late: no clear pass may run before this
    // time (Director::getTotalTime seconds).
    double nextPassNotBefore = 0.0;
    // Cell (x, y) lies on this level's board.
    bool onBoard(int x, int y) const;
    // Whether `piece` is still the piece of cell (x, y) on the board.
    bool isOnBoard(const BaseBox* piece, int x, int y) const;
    // Colour bomb + stripe (special 1) or + area bomb (special 3) at (x, y).
    void convertColour(int x, int y, int colour, int special);

    // ---- board/TargetCredit.cpp ----
    // Makes every trail poller's tag and every flyer's name unique.
    int trailCounter = 0;
    // Flyers that reached their icon, per target slot.
    int flyersLanded[kMaxTargets] = {};
    // Sends the picture of one credit of target `slot` from cell (x, y).
    void flyTarget(int slot, int x, int y, int code, engine::Node* node);

    // ---- board/Refill.cpp, board/EndLevel.cpp ----
    // How deep the refill's probes are nested; portals that feed each other
    // could otherwise probe in a circle.
    int fillDepth = 0;
    // The level has been decided; a second decision is ignored.
    bool levelEnded = false;
    // Fades the level's background in over the board (nothing without one).
    void coverBoard();

    // ---- board/Boosters.cpp, board/InputGate.cpp ----
    // Booster pieces picked and not converted yet (their comets are on the way
    // or about to start). While any is pending nothing turns input on: the
    // last conversion does.
    int boosterConversions = 0;
    // The boosters turned input off and give it back with this hold.
    bool boostersHoldInput = false;
    InputHold boosterHold;
    // A give-back that came while a booster comet was on its way: the last
    // conversion retries it.
    bool releaseDeferred = false;
    InputHold deferredHold;
    // The plain candies a booster may convert, rows from the bottom, columns
    // from the left.
    std::vector<BaseBox*> boosterCandidates() const;
    // Takes a random piece out of `list` and marks it taken (null when empty).
    BaseBox* pickBoosterCandidate(std::vector<BaseBox*>& list);
    // Input off for a booster's conversions.
    void boosterTakeInput();
    // A booster's work that would give input back: it does once no booster
    // conversion is pending.
    void boosterGiveBack();
    // A falling comet (colourBomb: the colour bomb's) started `delay` s from
    // now brings `special` to `piece`.
    void boosterComet(BaseBox* piece, int special, float delay, bool colourBomb);
    // A comet reached (x, y): its piece, or another candidate when it has
    // gone, becomes `special`.
    void landBoosterComet(BaseBox* piece, int x, int y, int special);
    // The conversion's effects and setSpecial.
    void convertBooster(BaseBox* piece, int special);
    // The "+ moves" sign's path; the counter goes up `moves` times on the way.
    void flyMoveSign(engine::Node* sign, float wait, int moves);
    // The video boost's second step, the skeleton having stood at `from`.
    void videoBoostArrives(const engine::Vec2& from);

    // ---- board/Machines.cpp ----
    // One throw of the machine in cell (mx, my) onto `target`: `made` (a
    // popcorn item or a candy) flies in and takes its place, a jam ball lays
    // a jam floor under it, a sugar sprite coats it.
    void throwPiece(int mx, int my, BaseBox* target, BaseBox* made);
    void throwJam(int mx, int my, BaseBox* target);
    void throwSugar(int mx, int my, BaseBox* target);

    // ---- board/Duel.cpp ----
    // The opponent's searches at strength `level` in their order; the first
    // that finds a swap ends them (and shows and plays it when `show`).
    // Returns the grade of that search, 0 when none found a swap.
    int opponentSearch(int level, bool show);
    // The swap the opponent chose, held from its display until it is played.
    engine::RefPtr<BaseBox> opponentPieces[2];
    // The opponent's swap can not be played (refused, or its pieces have
    // gone): said in the log, and the player's turn starts.
    void opponentSwapFailed(const char* why);
    // The counts and the goal on the top bar (level/BoardDisplay.cpp).
    void showDuelCount();
    engine::Label* duelScoreLabel = nullptr;
    engine::Label* duelGoalLabel = nullptr;

    // ---- board/Invariants.cpp, board/TouchSwap.cpp ----
    // A swap's pieces are on their way (from swapCenter to swapEnd; a swap
    // back ends with an action on the board): the board is not at rest.
    bool swapUnderWay = false;
    // Effects the board layer times itself (the target trails, a pooled
    // particle's return): they run beside the turn, so they do not keep the
    // board from rest.
    int boardEffects = 0;
    // The pieces the last touch raised (a touch on the line between two
    // cells raises both) and the first piece of every swap since: the only
    // pieces that may rest at the touched z-order.
    std::vector<engine::RefPtr<engine::Node>> lastTouched;
    // Input was on while the board was busy at the last frame checked (logged once a stretch).
    bool inputWhileBusy = false;
    // Whether `piece` is one of lastTouched.
    bool touchedLast(const engine::Node* piece) const;
    // What keeps the board from being at rest (null when it is).
    const char* pendingWork() const;
    // The host's invariant checks: each broken rule logged as "invariant broken: ...".
    void logBrokenInvariants(const char* when) const;
    // Every frame: input on while the board is not at rest.
    void checkRestEachFrame(float dt);

    // ---- level/BoardDisplay.cpp ----
    // The display's parts that every board shares; each board picks its
    // pictures and the sizes and heights of its labels.
    // `picture` as the top bar (z -1, hanging 60 points below the window's
    // top, scaled by W / 720 on a narrow window), `back` (may be null) as the
    // background at z -10 in the middle (scale 2, 2W / 720 on a wide
    // window), and the target banner 1.2 s later.
    void showTopBar(const char* picture, engine::Sprite* back);
    // The score text of `size` on the top bar at (0.2, y) of its size.
    void showScore(int size, float y);
    // The moves label at (0.5, movesY) of the top bar, the score bar, the
    // star markers and the target icons; the opening 3 s later.
    void showMovesAndStars(float movesY);

    // ---- level/PauseMenu.cpp ----
    engine::ui::Button* musicButton = nullptr;
    engine::ui::Button* soundButton = nullptr;
    engine::ui::Button* quitButton = nullptr;
    engine::Vec2 pauseAnchor; // where the folded column stands
};
