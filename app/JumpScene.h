#pragma once
// The cover every change of screen goes behind: the leaving screen closes it
// and shows a random tip, the scene is replaced, and the new screen starts
// with the closed cover, which then opens while the same tip slides away.
#include "engine/actions/Action.h"
#include "engine/scene/Scene.h"

class JumpScene : public engine::Layer {
public:
    // The tip (1 to 3) chosen by the last leaveUi and shown again by enterUi.
    static int tipIndex;

    // Closes the cover over the running scene, then runs next (a callback
    // action, normally the scene replace) 0.7 s later.
    static void leaveUi(engine::FiniteTimeAction* next);
    // The closed cover on node (the new screen's root, from its init), opening.
    static void enterUi(engine::Node* node);
    // The whole cover once over the running scene, without a scene change.
    static void leaveAndEnter();
    static void playTipOut(int i);
    static void playTipIn(int i, engine::Node* node);
    static void releaseUnuserCache();

    static constexpr const char* kCover = "csb/jump_scene.csb";
    static constexpr int kClosedFrame = 30;
    static constexpr int kZ = 1000;

    // A debug scene with a caption; nothing shows it.
    static engine::Scene* createScene();
    PRALINOR_CREATE(JumpScene)
    bool init() override;
};
