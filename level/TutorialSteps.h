#pragma once
// The step table of the guided lessons: which levels have a guide, the steps
// of each in order, and how each step looks. The dispatcher (Tutorial.cpp)
// picks a step by the board's step counter; the step adds 1 to the counter
// and reads the level file's guide values at the new value (its index).
#include "board/GameKernel.h"

#include <vector>

struct TutorialStep {
    enum Kind : char { Forced = 'F', Info = 'I', Tool = 'T' };

    int level;
    // The counter value at which the dispatcher shows the step.
    int counter;
    // The dispatcher first moves the counter to this value (-1: it does not);
    // a counter already there shows the step too.
    int advanceTo;
    // The step function's name, also its text's key in "Grade.xml".
    const char* key;
    Kind kind;
    // The counter after the step's own increment: the guide values it reads.
    int index;
    GameKernel::GuideLit lit;
    GameKernel::GuideGesture gesture;
    GameKernel::GuidePanel panel;
    // The level's "grade_" flag is set with this step.
    bool last;
    // The step turns guideActive on (every forced move and tool step, and
    // one information step).
    bool setsActive;
    // The tool button a tool step points at (-1 for the other kinds).
    int tool;
    void (GameKernel::*run)();
};

// Every step in table order (levels ascending, steps in their order).
const std::vector<TutorialStep>& tutorialSteps();
// The step level shows at counter value `counter` (null: none).
const TutorialStep* tutorialStepAt(int level, int counter);
// The step with that key (null: none in the table).
const TutorialStep* tutorialStepNamed(const char* key);
// Whether the level has a guide at all.
bool tutorialHasGuide(int level);
// The tool the level gives before its first step (-1: none).
int tutorialGiftTool(int level);
