// The lessons: the step table and one function per step.
//
// Levels 1 and 2 move the counter forward before a step, so level 1's only
// step reads index 2 and level 2 never reads index 2. Levels 13 and 23 borrow
// the steps (and the texts) of other lessons, but set their own flags.
#include "level/TutorialSteps.h"

#include "app/MyUtils.h"
#include "engine/ui/Button.h"
#include "platform/Log.h"

#include <cstring>

namespace {

using Lit = GameKernel::GuideLit;
using Ges = GameKernel::GuideGesture;
using Pan = GameKernel::GuidePanel;
using K = GameKernel;

// Drawn by gradeTemp2. Its rows need hand cells, marked 2 or more in guideValues, and runGuideStep
// checks them before anything is drawn.
constexpr auto F = TutorialStep::Forced;
// Drawn by gradeTemp3 and ended by any touch, so it is the one kind that runGuideStep starts
// without a check.
constexpr auto I = TutorialStep::Info;
// Drawn by gradeTemp4 around a button. Its rows must name a tool from 0 to 2; the other kinds
// carry -1 there.
constexpr auto T = TutorialStep::Tool;

// The text of the forced move that shows without a dictionary entry.
const char* const kFixedForcedText = "Swap the two candies to make a line of three!";

// level, counter, advanceTo, key, kind, index, lit, gesture, panel, last, setsActive, tool, run
const std::vector<TutorialStep> kSteps = {
    {1, 0, 1, "showGrade1_2", F, 2, Lit::Guide, Ges::Left, Pan::Default, true, true, -1, &K::showGrade1_2},
    {2, 0, -1, "showGrade2_1", F, 1, Lit::Guide, Ges::Left, Pan::Low, false, true, -1, &K::showGrade2_1},
    {2, 1, 2, "showGrade2_3", F, 3, Lit::Guide, Ges::Left, Pan::Low, false, true, -1, &K::showGrade2_3},
    {2, 3, -1, "showGrade2_4", F, 4, Lit::Guide, Ges::Left, Pan::Default, true, true, -1, &K::showGrade2_4},
    {3, 0, -1, "showGrade3_1", F, 1, Lit::Guide, Ges::Left, Pan::Default, false, true, -1, &K::showGrade3_1},
    {3, 1, -1, "showGrade3_2", F, 2, Lit::Guide, Ges::Left, Pan::Default, false, true, -1, &K::showGrade3_2},
    {3, 2, -1, "showGrade3_3", F, 3, Lit::Guide, Ges::Down, Pan::Default, false, true, -1, &K::showGrade3_3},
    {3, 3, -1, "showGrade3_4", F, 4, Lit::Guide, Ges::Down, Pan::Default, true, true, -1, &K::showGrade3_4},
    {4, 0, -1, "showGrade4_1", F, 1, Lit::Guide, Ges::Down, Pan::Low, false, true, -1, &K::showGrade4_1},
    {4, 1, -1, "showGrade4_2", F, 2, Lit::Guide, Ges::Down, Pan::High, true, true, -1, &K::showGrade4_2},
    {6, 0, -1, "showGrade6_1", F, 1, Lit::Guide, Ges::Left, Pan::Default, false, true, -1, &K::showGrade6_1},
    {6, 1, -1, "showGrade6_2", F, 2, Lit::Guide, Ges::Left, Pan::Default, true, true, -1, &K::showGrade6_2},
    {9, 0, -1, "showGrade9_1", T, 1, Lit::Guide, Ges::Tap, Pan::Centre, false, true, 0, &K::showGrade9_1},
    {9, 1, -1, "showGrade9_2", F, 2, Lit::Guide, Ges::Tap, Pan::Default, true, true, -1, &K::showGrade9_2},
    {12, 0, -1, "showGrade12_1", T, 1, Lit::Guide, Ges::Tap, Pan::Centre, false, true, 1, &K::showGrade12_1},
    {12, 1, -1, "showGrade12_2", F, 2, Lit::Guide, Ges::Tap, Pan::Default, true, true, -1, &K::showGrade12_2},
    {13, 0, -1, "showGrade19_1", I, 1, Lit::Board, Ges::Left, Pan::Top, true, false, -1, &K::showGrade19_1},
    {14, 0, -1, "showGrade14_1", I, 1, Lit::Board, Ges::Left, Pan::Top, true, false, -1, &K::showGrade14_1},
    {17, 0, -1, "showGrade17_1", I, 1, Lit::Guide, Ges::Left, Pan::Top, true, false, -1, &K::showGrade17_1},
    {21, 0, -1, "showGrade21_1", I, 1, Lit::Board, Ges::Left, Pan::Top, true, false, -1, &K::showGrade21_1},
    {23, 0, -1, "showGrade171_1", I, 1, Lit::Board, Ges::Left, Pan::Top, true, false, -1, &K::showGrade171_1},
    {25, 0, -1, "showGrade25_1", T, 1, Lit::Guide, Ges::Tap, Pan::Centre, false, true, 2, &K::showGrade25_1},
    {25, 1, -1, "showGrade25_2", F, 2, Lit::Guide, Ges::Tap, Pan::Default, true, true, -1, &K::showGrade25_2},
    {29, 0, -1, "showGrade29_1", I, 1, Lit::Board, Ges::Left, Pan::Top, false, false, -1, &K::showGrade29_1},
    {29, 1, -1, "showGrade29_2", I, 2, Lit::Board, Ges::Left, Pan::Top, true, false, -1, &K::showGrade29_2},
    {31, 0, -1, "showGrade31_1", I, 1, Lit::Board, Ges::Left, Pan::Top, true, false, -1, &K::showGrade31_1},
    {36, 0, -1, "showGrade36_1", I, 1, Lit::Board, Ges::Left, Pan::Top, true, false, -1, &K::showGrade36_1},
    {51, 0, -1, "showGrade51_1", I, 1, Lit::Board, Ges::Left, Pan::Top, true, false, -1, &K::showGrade51_1},
    {151, 0, -1, "showGrade151_1", I, 1, Lit::Board, Ges::Left, Pan::Top, true, false, -1, &K::showGrade151_1},
    {152, 0, -1, "showGrade152_1", I, 1, Lit::Board, Ges::Left, Pan::Top, true, false, -1, &K::showGrade152_1},
    {153, 0, -1, "showGrade153_1", I, 1, Lit::Board, Ges::Left, Pan::Top, true, false, -1, &K::showGrade153_1},
    {191, 0, -1, "showGrade191_1", I, 1, Lit::Board, Ges::Left, Pan::Top, true, false, -1, &K::showGrade191_1},
    {251, 0, -1, "showGrade251_1", F, 1, Lit::Guide, Ges::Down, Pan::Default, false, true, -1, &K::showGrade251_1},
    {251, 1, -1, "showGrade251_2", I, 2, Lit::Guide, Ges::Left, Pan::Top, false, true, -1, &K::showGrade251_2},
    {251, 2, -1, "showGrade251_3", F, 3, Lit::Guide, Ges::Down, Pan::Default, true, true, -1, &K::showGrade251_3},
    {311, 0, -1, "showGrade311_1", I, 1, Lit::Board, Ges::Left, Pan::Top, true, false, -1, &K::showGrade311_1},
    {351, 0, -1, "showGrade351_1", I, 1, Lit::Board, Ges::Left, Pan::Top, true, false, -1, &K::showGrade351_1},
    {431, 0, -1, "showGrade431_1", I, 1, Lit::Board, Ges::Left, Pan::Top, false, false, -1, &K::showGrade431_1},
    {431, 1, -1, "showGrade431_2", I, 2, Lit::Board, Ges::Left, Pan::Top, true, false, -1, &K::showGrade431_2},
    {471, 0, -1, "showGrade471_1", I, 1, Lit::Guide, Ges::Left, Pan::Top, false, false, -1, &K::showGrade471_1},
    {471, 1, -1, "showGrade471_2", F, 2, Lit::Guide, Ges::Down, Pan::Default, false, true, -1, &K::showGrade471_2},
    {471, 2, -1, "showGrade471_3", F, 3, Lit::Guide, Ges::Down, Pan::Default, false, true, -1, &K::showGrade471_3},
    {471, 3, -1, "showGrade471_4", I, 4, Lit::Board, Ges::Left, Pan::Top, true, false, -1, &K::showGrade471_4},
};

} // namespace

// Hands out the table itself, not a copy. The table is const and never grows, so the row pointers
// returned by the lookups below stay valid while the program runs.
const std::vector<TutorialStep>& tutorialSteps()
{
    return kSteps;
}

// Finds the row for a counter, either directly or through the value the row jumps to. On level 2
// the counters 1 and 2 both find showGrade2_3, and 3 finds showGrade2_4. Past the last step it
// returns null, which is how showGrade knows the guide is over. The first match wins, so two rows
// of a level should not claim the same counter.
const TutorialStep* tutorialStepAt(int level, int counter)
{
    for (const TutorialStep& s : kSteps) {
        // The test for advanceTo >= 0 keeps the -1 of rows without a jump from matching a counter
        // of -1.
        if (s.level == level && (s.counter == counter || (s.advanceTo >= 0 && s.advanceTo == counter))) {
            return &s;
        }
    }
    return nullptr;
}

// Looks a step up by its key alone, without the level, and returns null for an unknown one. If two
// levels shared a key, both would get the look, kind and tool of the first row. The key must not
// be null, as strcmp reads it.
const TutorialStep* tutorialStepNamed(const char* key)
{
    for (const TutorialStep& s : kSteps) {
        if (std::strcmp(s.key, key) == 0) {
            return &s;
        }
    }
    return nullptr;
}

// showGrade asks this before it looks for a gift, so a level that gives a tool must also have a
// row in the table, as 9, 12 and 25 do.
bool tutorialHasGuide(int level)
{
    for (const TutorialStep& s : kSteps) {
        if (s.level == level) {
            return true;
        }
    }
    return false;
}

// The result is the tool's index from 0, or -1 for no gift. It must agree with the tool column of
// the level's first row, or the lesson would point at a different button from the one just opened.
int tutorialGiftTool(int level)
{
    switch (level) {
    case 9: return 0;
    case 12: return 1;
    case 25: return 2;
    default: return -1;
    }
}

// Runs one step in a fixed order: find the row, set the look, check that the player can finish the
// step, move the counter, draw. The result also goes into guideStepSkipped, because showGrade
// calls the steps through pointers to functions that return nothing and reads the outcome from
// that flag.
bool GameKernel::runGuideStep(const char* key)
{
    guideStepSkipped = false;
    const TutorialStep* step = tutorialStepNamed(key);
    if (!step) {
        platform::log("tutorial: no step %s in the table", key);
        guideStepSkipped = true;
        return false;
    }
    // Set before drawing, because the overlays take their look from here and not from arguments:
    // gradeTemp2 reads the gesture and the panel, gradeTemp3 reads what is lit.
    guideLook = {step->gesture, step->panel, step->lit};
    // The layer of guideValues this step uses, worked out from the counter and not taken from the
    // row's index column, so the two have to agree. Level 1 starts at 0, showGrade moves it to 1,
    // and the step reads layer 2, as its row says.
    const int index = guideStep + 1;

    // A step no action could end would lock the board: it is skipped.
    const char* missing = nullptr;
    // The checks go from the plain to the costly, so the log names the first thing that is wrong.
    // A tap needs one hand cell; a swipe needs two that touch, and a swap of such a pair that
    // makes a match on the board as it stands now. An index outside the layers gives no cells and
    // so fails here too.
    if (step->kind == TutorialStep::Forced) {
        if (step->gesture == GuideGesture::Tap) {
            missing = guideCells(index, 2).empty() ? "a hand cell" : nullptr;
        } else if (!guideHasHandPair(index)) {
            missing = "two neighbouring hand cells";
        } else if (!guideSwapMatches(index)) {
            // A cascade moved the pieces the swap was laid out with.
            missing = "swap of its hand cells that matches";
        }
    } else if (step->kind == TutorialStep::Tool && (step->tool < 0 || step->tool > 2 || !toolButtons[step->tool])) {
        // The range is tested before the array is read, so a row with tool -1 never indexes
        // toolButtons.
        missing = "a tool button";
    }
    if (missing) {
        platform::log("tutorial: %s on level %d has no %s at index %d; skipped", key, levelNumber, missing, index);
        // A skipped step counts as done, so the dispatcher's loop finds the next row. On level 9
        // without its button the counter goes from 0 to 1, and showGrade9_2 is tried at once with
        // layer 2.
        guideStep = index;
        guideStepSkipped = true;
        return false;
    }

    // Rows with false leave guideActive as it was; nothing here clears it.
    if (step->setsActive) {
        guideActive = true;
    }
    // Must come before the drawing: gradeTemp2 and gradeTemp3 use guideStep itself as the layer to
    // read, and the next showGrade looks up its row with it.
    guideStep = index;
    // The key does two jobs: it names the row and it is the entry of the text in Grade.xml.
    // Renaming a step means changing both, and the string in its function below.
    const std::string text = MyUtils::getChinese("Grade.xml", key);
    switch (step->kind) {
    case TutorialStep::Forced: gradeTemp2(text); break;
    case TutorialStep::Info: gradeTemp3(text); break;
    case TutorialStep::Tool:
        // The button is known to exist, as the check above has returned otherwise. The spotlight
        // starts at 6 x 1.6 = 9.6 times its picture's size and shrinks to 1.6 around the button.
        gradeTemp4(toolButtons[step->tool]->getPosition(), guidePanelPoint(GuidePanel::Centre), 1.6f, 1.6f, text);
        break;
    }
    return true;
}

// The table stores pointers to these functions, and each passes its own name as the key. A new
// step needs a row, a function and a text. The jump in advanceTo is made by showGrade and not
// here: showGrade2_3 called directly at counter 1 would read layer 2 instead of 3.
void GameKernel::showGrade1_2() { runGuideStep("showGrade1_2"); }
void GameKernel::showGrade2_1() { runGuideStep("showGrade2_1"); }
void GameKernel::showGrade2_3() { runGuideStep("showGrade2_3"); }
void GameKernel::showGrade2_4() { runGuideStep("showGrade2_4"); }
void GameKernel::showGrade3_1() { runGuideStep("showGrade3_1"); }
void GameKernel::showGrade3_2() { runGuideStep("showGrade3_2"); }
void GameKernel::showGrade3_3() { runGuideStep("showGrade3_3"); }
void GameKernel::showGrade3_4() { runGuideStep("showGrade3_4"); }
void GameKernel::showGrade4_1() { runGuideStep("showGrade4_1"); }
void GameKernel::showGrade4_2() { runGuideStep("showGrade4_2"); }
void GameKernel::showGrade6_1() { runGuideStep("showGrade6_1"); }
void GameKernel::showGrade6_2() { runGuideStep("showGrade6_2"); }
void GameKernel::showGrade9_1() { runGuideStep("showGrade9_1"); }
void GameKernel::showGrade9_2() { runGuideStep("showGrade9_2"); }
void GameKernel::showGrade12_1() { runGuideStep("showGrade12_1"); }
void GameKernel::showGrade12_2() { runGuideStep("showGrade12_2"); }
void GameKernel::showGrade14_1() { runGuideStep("showGrade14_1"); }
void GameKernel::showGrade17_1() { runGuideStep("showGrade17_1"); }
// Run by level 13's row. Level 19 has no row of its own, so it shows no guide.
void GameKernel::showGrade19_1() { runGuideStep("showGrade19_1"); }
void GameKernel::showGrade21_1() { runGuideStep("showGrade21_1"); }
void GameKernel::showGrade25_1() { runGuideStep("showGrade25_1"); }
void GameKernel::showGrade25_2() { runGuideStep("showGrade25_2"); }
void GameKernel::showGrade29_1() { runGuideStep("showGrade29_1"); }
void GameKernel::showGrade29_2() { runGuideStep("showGrade29_2"); }
void GameKernel::showGrade31_1() { runGuideStep("showGrade31_1"); }
void GameKernel::showGrade36_1() { runGuideStep("showGrade36_1"); }
void GameKernel::showGrade51_1() { runGuideStep("showGrade51_1"); }
void GameKernel::showGrade151_1() { runGuideStep("showGrade151_1"); }
void GameKernel::showGrade152_1() { runGuideStep("showGrade152_1"); }
void GameKernel::showGrade153_1() { runGuideStep("showGrade153_1"); }
// Run by level 23's row; level 171 has none.
void GameKernel::showGrade171_1() { runGuideStep("showGrade171_1"); }
void GameKernel::showGrade191_1() { runGuideStep("showGrade191_1"); }
// Level 251 puts an information step between two forced moves. The touch that ends the second step
// calls showGrade, which starts the third with the counter at 2.
void GameKernel::showGrade251_1() { runGuideStep("showGrade251_1"); }
void GameKernel::showGrade251_2() { runGuideStep("showGrade251_2"); }
void GameKernel::showGrade251_3() { runGuideStep("showGrade251_3"); }
void GameKernel::showGrade311_1() { runGuideStep("showGrade311_1"); }
void GameKernel::showGrade351_1() { runGuideStep("showGrade351_1"); }
void GameKernel::showGrade431_1() { runGuideStep("showGrade431_1"); }
void GameKernel::showGrade431_2() { runGuideStep("showGrade431_2"); }
// On level 471 gradeTemp3 cuts the guided cells with grade/aa.png, where other levels use
// box/bgdi.png for cells lit by the guide alone.
void GameKernel::showGrade471_1() { runGuideStep("showGrade471_1"); }
void GameKernel::showGrade471_2() { runGuideStep("showGrade471_2"); }
void GameKernel::showGrade471_3() { runGuideStep("showGrade471_3"); }
void GameKernel::showGrade471_4() { runGuideStep("showGrade471_4"); }

// Steps the table does not call.

void GameKernel::showGrade1_1()
{
    // Draws nothing and only counts itself as done. On level 1 the counter goes from 0 to 1, which
    // still finds showGrade1_2 through its advanceTo of 1.
    guideStep += 1;
    showGrade();
}

void GameKernel::showGrade2_2()
{
    // On level 2 this takes the counter from 1 to 2, where the row of showGrade2_3 matches by its
    // advanceTo; no further jump is made, and that step reads layer 3.
    guideStep += 1;
    showGrade();
}

void GameKernel::showGrade5_1()
{
    // Level 5 has no row, so there showGrade returns at once and only the counter has changed.
    guideStep += 1;
    showGrade();
}

// A spotlight lesson over the middle of the board.
void GameKernel::showGrade1_3()
{
    guideStep += 1;
    // Whole-number division picks the cell: 9 columns give column 4, the exact middle, while 8
    // also give 4, the one just past it.
    const engine::Vec2 target = getPoint(cols / 2, rows / 2);
    // guideLook is not set because gradeTemp1 does not read it; place and scale come as arguments.
    // Any touch ends the lesson and calls showGrade.
    gradeTemp1(target, guidePanelPoint(GuidePanel::Top), 1.0f, 1.0f, MyUtils::getChinese("Grade.xml", "showGrade1_3"));
}

// A forced move with its own text.
void GameKernel::showGrade5_2()
{
    // This step does not go through runGuideStep, so it has to set the look, the active flag and
    // the counter itself, all before gradeTemp2 reads the look and the layer.
    guideLook = {GuideGesture::Down, GuidePanel::Default, GuideLit::Guide};
    guideActive = true;
    guideStep += 1;
    gradeTemp2(kFixedForcedText);
}
