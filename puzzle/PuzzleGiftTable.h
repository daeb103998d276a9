#pragma once
// What the three gifts of each picture hold: the items in display order, each
// with its preview picture and label and its display picture, and the grant
// of a gift's items into the wallet and the lives.
#include <string>
#include <vector>

namespace puzzlegift {

enum class Item { Coins5, Coins10, Hammer, Cross, ColourBall, Booster1, Booster2, Booster3, Lives30, Lives60, Key };

struct Entry {
    Item item;
    int count;         // tools and boosters added (coins and lives by the item itself)
    const char* label; // the preview's label
};

// The gift's items, empty for a picture or gift outside 1..8 / 1..3.
const std::vector<Entry>& items(int picture, int gift);

const char* previewPicture(Item item);
const char* displayPicture(Item item);

// The gift's display pictures, in its items' order.
std::vector<std::string> displayPictures(int picture, int gift);

// Adds the gift's items to the wallet and the lives and reports each changed
// wallet counter once with reason "task", in the order the items first touch
// it. Saves nothing: the caller writes its records and flushes with them.
void addItems(int picture, int gift);

} // namespace puzzlegift
