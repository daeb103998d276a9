#pragma once
// The action library: timed changes of a node, one header per kind.
//
//   ActionInterval.h   the timed base, DelayTime
//   PositionActions.h  moves, jumps, Bezier curves
//   Tweens.h           scale, rotation, opacity, tint, progress (PropertyTween.h)
//   Blink.h            blinking
//   Animate.h          frame animation
//   ActionInstant.h    callbacks, show/hide, place, flips, removal
//   Composites.h       sequence, spawn, repeat
//   ActionEase.h       eases (curves in EaseCurves.h)
//
// Every create() returns an autoreleased object; Node::runAction hands it to
// the ActionManager, which retains it (and the node) while it runs. An action
// object runs on one node at a time.
//
// Timing rules the game relies on:
//  - Time is kept as elapsed seconds (double); an action is done once its
//    elapsed time reaches its duration within kActionTimeTolerance.
//  - Composites work on elapsed time, and a sub-action's overshoot carries
//    into the next (Composites.h).
//  - runAction() from a callback inside a step is stepped by the frame
//    remainder in the same frame (FrameRemainder.h).
//  - Position actions move the node by their own change since their
//    previous step, so several of them on one node add up.
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animate.h"
#include "engine/actions/Blink.h"
#include "engine/actions/Composites.h"
#include "engine/actions/PositionActions.h"
#include "engine/actions/Tweens.h"

#include "engine/actions/ActionEase.h"
