// The picture collection's progress: loading it, saving it, completing a
// picture, and making damaged stored values sound.
//
// A completed picture is written and flushed in one step, so a kill never
// brings a finished picture back or leaves the next one half-started.
#include "puzzle/PuzzleProgress.h"

#include "app/PropSystem.h"
#include "engine/store/PlayerStore.h"
#include "platform/Log.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace {

engine::PlayerStore& store() { return engine::PlayerStore::getInstance(); }

const std::string& noPieces()
{
    static const std::string none(PuzzleProgress::kPiecesPerPicture, PuzzleProgress::PIECE_MISSING);
    return none;
}

// A corrected value is written and flushed at once, so it is logged only once.
void saveBack() { PropSystem::getInstance()->SaveData(); }

} // namespace

PuzzleProgress::PuzzleProgress()
    : puzzleIndex(1), pieces{}, giftClaimed{}, placedCount(0), ownedCount(0)
{
    std::copy(noPieces().begin(), noPieces().end(), pieces);
}

std::string PuzzleProgress::giftKey(int picture, int gift)
{
    char key[32];
    std::snprintf(key, sizeof key, "puzzle%dgift%d", picture, gift);
    return key;
}

int PuzzleProgress::readIndex()
{
    const int stored = store().getIntegerForKey(kIndexKey, INT_MIN);
    if (stored == INT_MIN) {
        if (!store().hasKey(kIndexKey)) {
            return 1;
        }
        platform::log("PuzzleProgress: stored %s \"%s\" is not a number, picture 1", kIndexKey,
                      store().getStringForKey(kIndexKey).c_str());
        store().setIntegerForKey(kIndexKey, 1);
        saveBack();
        return 1;
    }
    const int index = std::clamp(stored, 1, kAllDoneIndex);
    if (index != stored) {
        platform::log("PuzzleProgress: stored %s %d is outside 1..%d, read as %d", kIndexKey, stored,
                      kAllDoneIndex, index);
        store().setIntegerForKey(kIndexKey, index);
        saveBack();
    }
    return index;
}

std::string PuzzleProgress::repairPieces(const std::string& stored)
{
    std::string out = stored.substr(0, std::min<size_t>(stored.size(), kPiecesPerPicture));
    for (char& c : out) {
        if (c != PIECE_MISSING && c != PIECE_WON && c != PIECE_PLACED) {
            c = PIECE_MISSING;
        }
    }
    out.resize(kPiecesPerPicture, PIECE_MISSING);
    return out;
}

std::string PuzzleProgress::readPieces()
{
    const std::string stored = store().getStringForKey(kPiecesKey, noPieces());
    const std::string pieces = repairPieces(stored);
    if (pieces != stored) {
        platform::log("PuzzleProgress: stored %s \"%s\" is not 16 pieces of 0/1/2, read as \"%s\"", kPiecesKey,
                      stored.c_str(), pieces.c_str());
        store().setStringForKey(kPiecesKey, pieces);
        saveBack();
    }
    return pieces;
}

int PuzzleProgress::countOwned(const std::string& pieces)
{
    return static_cast<int>(std::count_if(pieces.begin(), pieces.end(), [](char c) { return c != PIECE_MISSING; }));
}

int PuzzleProgress::countUnplaced(const std::string& pieces)
{
    return static_cast<int>(std::count(pieces.begin(), pieces.end(), PIECE_WON));
}

void PuzzleProgress::initData()
{
    puzzleIndex = readIndex();
    std::string loaded;
    if (puzzleIndex == kAllDoneIndex) {
        // Every picture is done: the last one stays on show, complete.
        puzzleIndex = kPictureCount;
        loaded.assign(kPiecesPerPicture, PIECE_PLACED);
    } else {
        loaded = readPieces();
    }
    std::copy(loaded.begin(), loaded.end(), pieces);
    pieces[kPiecesPerPicture] = '\0';
    for (int g = 0; g < kGiftCount; ++g) {
        giftClaimed[g] = store().getBoolForKey(giftKey(puzzleIndex, g + 1), false);
    }
    placedCount = static_cast<float>(std::count(loaded.begin(), loaded.end(), PIECE_PLACED));
    ownedCount = countOwned(loaded);
}

void PuzzleProgress::saveData()
{
    for (int g = 0; g < kGiftCount; ++g) {
        store().setBoolForKey(giftKey(puzzleIndex, g + 1), giftClaimed[g]);
    }
    if (giftClaimed[0] && giftClaimed[1] && giftClaimed[2]) {
        // The picture is done. Its flags stay true in the store; the next
        // picture's are cleared here, so a second save does not advance again.
        std::copy(noPieces().begin(), noPieces().end(), pieces);
        std::fill(giftClaimed, giftClaimed + kGiftCount, false);
        puzzleIndex += 1;
    }
    store().setIntegerForKey(kIndexKey, puzzleIndex);
    store().setStringForKey(kPiecesKey, pieces);
    PropSystem::getInstance()->SaveData();
}

bool PuzzleProgress::giftReached(int gift) const
{
    if (gift < 1 || gift > kGiftCount) {
        return false;
    }
    return placedCount >= static_cast<float>(kGiftThreshold[gift - 1]);
}
