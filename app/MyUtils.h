#pragma once
// Shared look-and-feel helpers: button feedback outside pop-ups, the pop-in,
// pop-out and banner actions, text lookup in the text dictionaries, the small
// colon/comma parsers and the full-screen reward show.
#include "engine/actions/Actions.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widget.h"

#include <string>
#include <vector>

#include "app/TargetUtils.h"

class MyUtils {
public:
    // Button feedback; handlers call one for every touch phase and act on ENDED only.
    static void TouchCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    static void TouchCallBack2(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    // Scale pop-ups work at: visible width / 720 on narrow screens, else 1 (never grows).
    static float baseScale();
    // Pop-in of a pop-up panel (runs on the node).
    static void popLayer(engine::Node* node);
    // Pop-out of a panel, ending with its removal; an action put after it in
    // the same sequence still runs.
    static engine::ActionInterval* hideLayer(float delay);
    // The squash-and-fade pop of the turn banners.
    static engine::ActionInterval* showAction();

    // The text under key in a plist text dictionary, read afresh each call;
    // "" (and a log line) when the file or the key is missing.
    static std::string getChinese(const std::string& file, const std::string& key);

    // Pieces between delimiters, empty ones included ("a," -> "a", "");
    // none for an empty text or delimiter.
    static std::vector<std::string> split(const std::string& text, const std::string& delimiter);
    // Number of comma-separated pieces.
    static int getTargetNum(const std::string& text);
    // "type:count,type:count..." into out (at most capacity entries; the rest
    // of out up to capacity is zeroed), read as the catalogue reads its
    // "condition": a piece without ':' is a count of type 0 ("20" is (0, 20));
    // an empty piece after a trailing comma is dropped; pieces beyond capacity
    // are dropped with a log line. Returns the entries written.
    static int getTarget(const std::string& text, CollectTarget* out, int capacity = 4);
    // "a:b:c..." into out, with the same bounds and rules.
    static int getShow(const std::string& text, int* out, int capacity = 10);
    static int getStar(const std::string& text, int* out, int capacity = 3);

    // The reward show: up to 8 items one after another, 3 s each, over a dark
    // touch-swallowing panel on the running scene.
    static void createSingleReward(const std::string& icon, const std::string& label);
    static void showRewards(const std::vector<std::string>& icons, const std::vector<std::string>& labels, int count);
    static constexpr int kMaxRewards = 8;

    // Less used helpers.
    static engine::Label* gradeLabel(const std::string& text);
    static engine::ActionInterval* throwFruit();
    static int getAllStars();
    static void leafAni(engine::Node* node);
    static void getCoin();
    // A light sweep clipped to the picture image, laid over button at offset;
    // kind 1 also makes the button pulse.
    static void videoGuang(engine::Node* button, const std::string& image, const engine::Vec2& offset, int kind);

private:
    static int readNumbers(const std::string& text, int* out, int capacity, const char* who);
};
