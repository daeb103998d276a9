#pragma once
// The story cut-scene: a dialogue over a background picture. The grandpa and
// the cat speak in a dialog box, a narrator speaks with both portraits hidden,
// and each line is typed out in the box.
//
// The layer only stages lines. The script that drives it gives the two buttons
// their touch handlers and counts the continue taps in `step`.
#include "app/BaseLayer.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"

#include <string>

class StoryLayer : public BaseLayer {
public:
    PRALINOR_CREATE(StoryLayer)
    ~StoryLayer() override;
    // Null from create() when the layout lacks one of the named nodes.
    bool init() override;
    bool initUi();

    void grandpaSays(std::string text);
    void catSays(std::string text);
    void asideSays(std::string text);

    // A new picture for the background; its scale and running zoom stay.
    void setBg(std::string file);
    // The background's scale back to its start, any zoom stopped where it stands.
    void resetBG();
    // A slow zoom into the background.
    void getCloser();
    void setPieceVisible(bool visible);
    // Removes a "label" child of the background, if there is one.
    void destroyletter();

    static constexpr const char* kLayout = "csb/StoryLayer.csb";
    static constexpr const char* kLabelName = "label";
    // Above the dialog box's own picture and its piece icon.
    static constexpr int kLabelZ = 1;
    // The narrator's lines are centred and wrap wider than the speakers'.
    static constexpr float kAsideTextWidth = 600;

    // Taps counted by the driving script.
    int step = 0;
    engine::ui::Button* btnContinue = nullptr;
    engine::ui::Button* btnSkip = nullptr;
    engine::Node* root = nullptr;
    engine::Sprite* bg = nullptr;
    engine::Node* grandpa = nullptr;
    engine::Node* cat = nullptr;
    engine::Node* dialog = nullptr;
    engine::Node* sanjiao = nullptr;
    engine::Node* piece = nullptr;

private:
    enum class Speaker { Grandpa, Cat, Aside };
    void say(Speaker who, std::string text);
    void showText(Speaker who, const std::string& text);
    // The first child named "label" of parent, removed with clean-up; none: nothing.
    static void removeLabel(engine::Node* parent);
};
