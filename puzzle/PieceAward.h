#pragma once
// The piece a level's first win gives to the current picture.
//
// A level listed in pieceLevels gives, on its first win, one random missing
// piece: "PiecesInf" is written and flushed at once, and the map is told which
// piece to reveal (LevelScene::newPiecesIndex, popPuzzle, playNext).
#include <array>

// The levels whose first win gives a piece: 16 per picture row for rows 1 to
// 6, then 32 entries 999, a level that does not exist. Only membership counts;
// the rows only group the levels.
inline constexpr std::array<int, 128> pieceLevels = {
    6, 10, 16, 20, 27, 33, 39, 43, 46, 49, 56, 60, 65, 70, 75, 80,
    81, 87, 94, 100, 103, 109, 114, 118, 125, 132, 138, 140, 144, 149, 154, 159,
    162, 170, 177, 184, 195, 205, 210, 219, 226, 234, 246, 254, 268, 275, 284, 294,
    306, 313, 316, 323, 328, 335, 343, 344, 360, 363, 364, 381, 384, 391, 397, 400,
    407, 416, 425, 428, 432, 437, 442, 454, 460, 465, 472, 479, 485, 490, 496, 500,
    508, 519, 522, 533, 538, 539, 541, 551, 559, 561, 563, 576, 587, 592, 594, 599,
    999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999,
    999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999,
};

bool isPieceLevel(int level);

// Run by the level-won pop-up. `bestStarsBefore` is the level's stored best
// before this win; only a first win (0) of a listed level gives a piece.
// Returns the piece's number 1..16, or 0 when none was given.
int awardPiece(int level, int bestStarsBefore);
