#pragma once
// Winning certain levels for the first time gives the player one piece of
// the picture they are collecting, chosen at random among the pieces they
// still lack. The piece is saved before the map is told to reveal it.
#include <array>

// The levels that give a piece, written sixteen to a row. Whichever picture is
// being collected when such a level is won gets the piece. The 999 entries
// pad the table; no level has that number.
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

// Called when a level is won, with the level's best stars as stored before
// this win: a level never won before (0) gives its piece, a replay nothing.
// Returns the piece's number 1..16, or 0 when none was given.
int awardPiece(int level, int bestStarsBefore);
