// Giving a piece for a level's first win. The new "PiecesInf" is flushed
// before the map's flags are raised, so an app killed after the win either
// has the piece saved or never announced it.
#include "puzzle/LevelAward.h"

#include "app/PropSystem.h"
#include "engine/store/PlayerStore.h"
#include "map/LevelScene.h"
#include "puzzle/PuzzleProgress.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

bool isPieceLevel(int level)
{
    return std::find(pieceLevels.begin(), pieceLevels.end(), level) != pieceLevels.end();
}

int awardPiece(int level, int bestStarsBefore)
{
    if (bestStarsBefore != 0 || !isPieceLevel(level)) {
        return 0;
    }
    std::string pieces = PuzzleProgress::readPieces();
    std::vector<int> missing;
    for (int i = 0; i < PuzzleProgress::kPiecesPerPicture; ++i) {
        if (pieces[i] == PuzzleProgress::PIECE_MISSING) {
            missing.push_back(i);
        }
    }
    if (missing.empty()) {
        return 0;
    }
    // The draw is scaled in single precision, where the largest values of
    // lrand48 round up to 1.0; they take the last missing piece rather than
    // one past the end.
    const float r = static_cast<float>(lrand48()) * 0x1p-31f;
    const int m = static_cast<int>(missing.size());
    const int k = std::min(static_cast<int>(static_cast<float>(m) * r), m - 1);
    const int position = missing[k];
    pieces[position] = PuzzleProgress::PIECE_WON;
    engine::PlayerStore::getInstance().setStringForKey(PuzzleProgress::kPiecesKey, pieces);
    PropSystem::getInstance()->SaveData();

    LevelScene::newPiecesIndex = position + 1;
    LevelScene::popPuzzle = true;
    LevelScene::playNext = true;
    return position + 1;
}
