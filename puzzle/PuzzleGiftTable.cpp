// The gift table of the eight pictures and the grant of one gift's items.
//
// Four booster items are labelled "x2" in their previews; they add 2, so the
// preview and the wallet always agree.
#include "puzzle/PuzzleGiftTable.h"

#include "app/LifeSystem.h"
#include "app/PropSystem.h"
#include "app/SDKUtil.h"
#include "puzzle/PuzzleProgress.h"

#include <array>

namespace puzzlegift {

namespace {

using I = Item;
using Gift = std::vector<Entry>;

// Unlimited lives, in seconds.
constexpr int kLives30 = 1800;
// An hour, shown as "1H" in the table. Lives entries have a count of 1 that is not used as a
// length; addItems picks the seconds by item.
constexpr int kLives60 = 3600;

// Indexed by picture - 1, then gift - 1. A picture's three gifts hold one, two and five entries,
// the last ending with the key. Each entry gives the item, the amount added and the label shown,
// so a changed amount needs its label changed too.
const std::array<std::array<Gift, PuzzleProgress::kGiftCount>, PuzzleProgress::kPictureCount> kGifts = {{
    {{{{I::Coins5, 5, "x5"}},
      {{I::Hammer, 1, "x1"}, {I::Coins5, 5, "x5"}},
      {{I::Booster1, 1, "x1"}, {I::Hammer, 1, "x1"}, {I::Cross, 1, "x1"}, {I::Coins10, 10, "x10"}, {I::Key, 1, "x1"}}}},
    {{{{I::Booster2, 1, "x1"}},
      {{I::Booster3, 1, "x1"}, {I::Booster1, 1, "x1"}},
      {{I::ColourBall, 1, "x1"}, {I::Booster3, 1, "1"}, {I::Lives30, 1, "0.5h"}, {I::Booster2, 1, "x1"},
       {I::Key, 1, "x1"}}}},
    {{{{I::Booster3, 1, "x1"}},
      {{I::Cross, 1, "x1"}, {I::Booster3, 1, "x1"}},
      {{I::Hammer, 1, "x1"}, {I::Cross, 1, "x1"}, {I::Booster1, 1, "x1"}, {I::Lives30, 1, "0.5h"}, {I::Key, 1, "x1"}}}},
    {{{{I::Coins10, 10, "x10"}},
      {{I::Booster2, 1, "x1"}, {I::Hammer, 1, "x1"}},
      {{I::Booster2, 1, "x1"}, {I::Cross, 1, "x1"}, {I::Booster1, 1, "x1"}, {I::Lives30, 1, "0.5h"},
       {I::Key, 1, "x1"}}}},
    {{{{I::Booster1, 1, "x1"}},
      {{I::ColourBall, 1, "x1"}, {I::Booster3, 1, "x1"}},
      {{I::Booster1, 1, "x1"}, {I::Cross, 1, "x1"}, {I::ColourBall, 1, "x1"}, {I::Lives30, 1, "0.5h"},
       {I::Key, 1, "x1"}}}},
    {{{{I::Coins10, 10, "x10"}},
      {{I::Booster3, 1, "x1"}, {I::Booster1, 1, "x1"}},
      {{I::ColourBall, 1, "x1"}, {I::Booster3, 2, "x2"}, {I::Lives60, 1, "1H"}, {I::Booster2, 2, "x2"},
       {I::Key, 1, "x1"}}}},
    {{{{I::Booster2, 1, "x1"}},
      {{I::Hammer, 1, "x1"}, {I::Coins10, 10, "x10"}},
      {{I::Booster1, 2, "x2"}, {I::Hammer, 1, "x1"}, {I::Cross, 1, "x1"}, {I::Lives60, 1, "1H"}, {I::Key, 1, "x1"}}}},
    {{{{I::ColourBall, 1, "x1"}},
      {{I::Booster2, 2, "x2"}, {I::Booster1, 2, "x2"}},
      {{I::ColourBall, 1, "x1"}, {I::Booster3, 2, "x2"}, {I::Lives30, 1, "0.5h"}, {I::Booster2, 2, "x2"},
       {I::Key, 1, "x1"}}}},
}};

// The two images of an item: one for the gift's preview and one for its display.
struct Pictures {
    const char* preview;
    const char* display;
};

// The switch has no default, so a compiler that checks enum switches can warn when a new item has
// no pictures.
Pictures picturesOf(Item item)
{
    switch (item) {
    case I::Coins5: return {"PuzzleLayer/gift/zuan5.png", "PuzzleLayer/zuan5.png"};
    case I::Coins10: return {"PuzzleLayer/gift/zuan10.png", "PuzzleLayer/zuan10.png"};
    case I::Hammer: return {"PuzzleLayer/gift/hammer.png", "PuzzleLayer/hammer1.png"};
    case I::Cross: return {"PuzzleLayer/gift/hengshu.png", "PuzzleLayer/hengshu1.png"};
    case I::ColourBall: return {"PuzzleLayer/gift/tongse.png", "PuzzleLayer/tongse1.png"};
    case I::Booster1: return {"PuzzleLayer/gift/3move.png", "PuzzleLayer/3move1.png"};
    case I::Booster2: return {"PuzzleLayer/gift/zhashu.png", "PuzzleLayer/zhashu1.png"};
    case I::Booster3: return {"PuzzleLayer/gift/liujiao.png", "PuzzleLayer/liujiao1.png"};
    // Both lives items share the preview picture; only their labels, "0.5h" and "1H", tell them
    // apart there.
    case I::Lives30: return {"PuzzleLayer/gift/unlimitedLife.png", "PuzzleLayer/life30.png"};
    case I::Lives60: return {"PuzzleLayer/gift/unlimitedLife.png", "PuzzleLayer/life60.png"};
    case I::Key: return {"PuzzleLayer/gift/key.png", "PuzzleLayer/key.png"};
    }
    // Empty strings rather than null, so displayPictures can build a std::string from the result.
    return {"", ""};
}

// The wallet counter an item adds to and its report name; null for lives and the key.
int* counterOf(Item item, PropSystem* w, const char** name)
{
    switch (item) {
    // Both coin items lead to the same counter, which lets addItems report coins once even if a
    // gift held both.
    case I::Coins5:
    case I::Coins10: *name = "coin"; return &w->coin;
    case I::Hammer: *name = "tool1"; return &w->tool1;
    case I::Cross: *name = "tool2"; return &w->tool2;
    case I::ColourBall: *name = "tool3"; return &w->tool3;
    case I::Booster1: *name = "outTool1"; return &w->outTool1;
    case I::Booster2: *name = "outTool2"; return &w->outTool2;
    case I::Booster3: *name = "outTool3"; return &w->outTool3;
    default: *name = nullptr; return nullptr;
    }
}

} // namespace

// Picture and gift count from 1: items(7, 3) is kGifts[6][2], which starts with two Booster1.
// Numbers out of range give an empty list, so callers that loop over it do nothing.
const std::vector<Entry>& items(int picture, int gift)
{
    // Static because a reference to it is returned and must outlive the call.
    static const Gift none;
    if (picture < 1 || picture > PuzzleProgress::kPictureCount || gift < 1 || gift > PuzzleProgress::kGiftCount) {
        return none;
    }
    return kGifts[picture - 1][gift - 1];
}

const char* previewPicture(Item item) { return picturesOf(item).preview; }
const char* displayPicture(Item item) { return picturesOf(item).display; }

// One picture for each entry, in table order; the amount does not repeat it, so two Booster3 give
// a single path.
std::vector<std::string> displayPictures(int picture, int gift)
{
    std::vector<std::string> out;
    for (const Entry& e : items(picture, gift)) {
        out.emplace_back(displayPicture(e.item));
    }
    return out;
}

// Adds the whole gift first, then reports each changed counter once. Nothing here remembers that a
// gift was given, so a second call adds it again; the caller must make sure it runs once.
void addItems(int picture, int gift)
{
    PropSystem* w = PropSystem::getInstance();
    // Holds pointers to the counters rather than values, so the reports read the totals left after
    // the last item.
    std::vector<std::pair<const char*, int*>> changed;
    for (const Entry& e : items(picture, gift)) {
        switch (e.item) {
        case I::Coins5:
        case I::Coins10: w->coin += e.count; break;
        case I::Hammer: w->addTool1(e.count); break;
        case I::Cross: w->addTool2(e.count); break;
        case I::ColourBall: w->addTool3(e.count); break;
        case I::Booster1: w->addOutTool1(e.count); break;
        case I::Booster2: w->addOutTool2(e.count); break;
        case I::Booster3: w->addOutTool3(e.count); break;
        // Lives are time, not a wallet counter: the item sets the length, e.count is not read, and
        // nothing is reported for them below.
        case I::Lives30: LifeSystem::getInstance()->setTwoHour(kLives30); break;
        case I::Lives60: LifeSystem::getInstance()->setTwoHour(kLives60); break;
        // The key adds nothing to the wallet here. counterOf gives null for it, so it is not
        // reported either.
        case I::Key: break;
        }
        const char* name = nullptr;
        if (int* counter = counterOf(e.item, w, &name)) {
            bool seen = false;
            for (const auto& c : changed) {
                // Compared by counter address, so two items that share a counter count as one
                // change.
                seen = seen || c.second == counter;
            }
            if (!seen) {
                changed.emplace_back(name, counter);
            }
        }
    }
    for (const auto& [name, counter] : changed) {
        // Reports the new total, not the amount added: with 20 coins before, gift 2 of picture 1
        // reports "coin" as 25.
        SDKUtil::UMSaveProps(name, *counter, "task", "");
    }
}

} // namespace puzzlegift
