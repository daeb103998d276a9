// The piece a level's first win gives: the table of listed levels, who gets
// a piece, the one draw and its single-precision edge.
#include "support/PuzzleStore.h"

#include "platform/Log.h"
#include "puzzle/LevelAward.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

namespace {

using PieceAwardTest = PuzzleStoreTest;

TEST(PieceLevelsTable, NinetySixRealLevelsInRowsOfSixteenThenNoSuchLevel)
{
    ASSERT_EQ(pieceLevels.size(), 128u);
    // Duplicates across rows collapse in the set, so its size of 96 proves that no level is listed
    // twice.
    std::set<int> real;
    for (int i = 0; i < 96; ++i) {
        EXPECT_GE(pieceLevels[i], 1);
        EXPECT_LE(pieceLevels[i], 600);
        // Levels rise only within a row of 16; nothing is required between entry 15 and entry 16,
        // where a new row starts.
        if (i % 16 != 0) {
            EXPECT_LT(pieceLevels[i - 1], pieceLevels[i]) << "entry " << i;
        }
        real.insert(pieceLevels[i]);
    }
    EXPECT_EQ(real.size(), 96u);
    // The last two rows hold 999, above the highest real level, so they match no win.
    for (int i = 96; i < 128; ++i) {
        EXPECT_EQ(pieceLevels[i], 999);
    }
    EXPECT_EQ(pieceLevels[0], 6);
    EXPECT_EQ(pieceLevels[16], 81);
    EXPECT_EQ(pieceLevels[95], 599);
}

TEST_F(PieceAwardTest, AFirstWinOfAListedLevelGivesAMissingPieceFlushedBeforeTheMapHears)
{
    // One character per piece, counted from 1: 0 is missing, 1 is won but not placed, 2 is placed.
    // The award turns the sixth character from 0 to 1.
    store().setStringForKey("PiecesInf", "2222202221222222"); // only piece 6 missing
    store().flush();
    EXPECT_EQ(awardPiece(81, 0), 6); // a row 2 level gives to picture 1
    // Read from the file, so it passes only if the award flushed its change itself.
    EXPECT_EQ(onDisk("PiecesInf"), "2222212221222222");
    EXPECT_EQ(LevelScene::newPiecesIndex, 6);
    EXPECT_TRUE(LevelScene::popPuzzle);
    EXPECT_TRUE(LevelScene::playNext);
}

TEST_F(PieceAwardTest, NoPieceForAWinBeforeAnUnlistedLevelOrAFullPicture)
{
    struct Row {
        const char* name;
        int level;
        int bestBefore;
        const char* pieces;
    };
    // Each row breaks one condition. 599 and 10 are listed levels, so the first is refused only
    // for its earlier win and the second only for lack of a missing piece.
    const Row rows[] = {{"won before", 6, 1, "0000000000000000"},
                        {"won before with three stars", 599, 3, "0000000000000000"},
                        {"not listed", 7, 0, "0000000000000000"},
                        {"no such level", 600, 0, "0000000000000000"},
                        {"every piece won", 10, 0, "1212121212121212"}};
    for (const Row& r : rows) {
        store().setStringForKey("PiecesInf", r.pieces);
        store().flush();
        // The first draw for this seed is noted and the seed set again. Had the award drawn, the
        // later lrand48 would return the second value.
        srand48(7);
        const long next = lrand48();
        srand48(7);
        EXPECT_EQ(awardPiece(r.level, r.bestBefore), 0) << r.name;
        EXPECT_EQ(onDisk("PiecesInf"), r.pieces) << r.name;
        EXPECT_EQ(lrand48(), next) << r.name << ": no draw is made";
        EXPECT_EQ(LevelScene::newPiecesIndex, -1) << r.name;
        EXPECT_FALSE(LevelScene::popPuzzle || LevelScene::playNext) << r.name;
    }
}

TEST_F(PieceAwardTest, TheAwardDrawsOnceAndReachesEveryMissingPiece)
{
    srand48(12345);
    std::set<int> given;
    // With 16 equally likely pieces, the chance of 400 draws missing one is about 1 in 10^10, and
    // the fixed seed makes the run repeatable.
    for (int round = 0; round < 400; ++round) {
        store().setStringForKey("PiecesInf", "0000000000000000");
        const int piece = awardPiece(6, 0);
        ASSERT_GE(piece, 1);
        ASSERT_LE(piece, 16);
        given.insert(piece);
    }
    EXPECT_EQ(given.size(), 16u);

    // One draw per award: floor(m * r) with r the draw over 2^31.
    srand48(99);
    const long draw = lrand48();
    const long after = lrand48();
    srand48(99);
    store().setStringForKey("PiecesInf", "0000000000000000");
    // With all 16 missing, the index plus 1 is the piece number: a draw of 2^30 gives r = 0.5,
    // index 8 and piece 9.
    const int expected = static_cast<int>(16.0f * (static_cast<float>(draw) * 0x1p-31f)) + 1;
    EXPECT_EQ(awardPiece(6, 0), expected);
    EXPECT_EQ(lrand48(), after);
}

// Sets the generator so that its next value is `value` (the top 31 of 48 bits).
void setNextDraw(long value)
{
    // The generator steps x to a*x + c modulo 2^48 and lrand48 returns the result's top 31 bits.
    // The wanted result is therefore built first and the step undone to find the state before it.
    const uint64_t mask = (uint64_t{1} << 48) - 1;
    const uint64_t a = 0x5DEECE66Dull;
    const uint64_t c = 0xB;
    uint64_t inv = 1; // a^-1 mod 2^48 by Newton's iteration
    // Each pass doubles the number of correct low bits, from at least 1 to at least 64 after six,
    // which covers the 48 needed.
    for (int i = 0; i < 6; ++i) {
        inv = (inv * (2 - a * inv)) & mask;
    }
    // The low 17 bits are dropped by lrand48, so their value does not affect the draw.
    const uint64_t next = (static_cast<uint64_t>(value) << 17) | 0x1FFFF;
    const uint64_t state = ((next - c) * inv) & mask;
    // seed48 takes the state in 16-bit parts, lowest first.
    unsigned short seed[3] = {static_cast<unsigned short>(state), static_cast<unsigned short>(state >> 16),
                              static_cast<unsigned short>(state >> 32)};
    seed48(seed);
}

TEST_F(PieceAwardTest, TheLargestDrawRoundsUpInSinglePrecisionAndTakesTheLastMissingPiece)
{
    setNextDraw(0x7FFFFFFF);
    ASSERT_EQ(lrand48(), 0x7FFFFFFF);
    // The check above used up the prepared draw, so it is set again for the award.
    setNextDraw(0x7FFFFFFF);
    store().setStringForKey("PiecesInf", "0202022222222222"); // pieces 1, 3, 5 missing
    // As a float, 2^31 - 1 rounds to 2^31, so r is exactly 1 and 3 * r gives index 3, one past the
    // three missing pieces. It has to be held to the last index, 2, which is piece 5.
    EXPECT_EQ(awardPiece(6, 0), 5);
    EXPECT_EQ(onDisk("PiecesInf"), "0202122222222222");

    // A draw of 0 gives index 0, the first missing piece; pieces 1 and 3 are still missing after
    // the award above.
    setNextDraw(0);
    EXPECT_EQ(awardPiece(10, 0), 1);
}

TEST_F(PieceAwardTest, TheAwardMendsADamagedPiecesValueFirst)
{
    // Fourteen placed pieces, one unreadable character and no sixteenth: the good ones are kept,
    // and 15 and 16 count as missing.
    store().setStringForKey("PiecesInf", "22222222222222x");
    store().flush();
    platform::LogCapture log;
    // The generator is not seeded here, so either 15 or 16 may be given; the counts below hold for
    // both.
    EXPECT_EQ(awardPiece(6, 0) > 14, true);
    EXPECT_TRUE(log.contains("PiecesInf"));
    const std::string stored = onDisk("PiecesInf");
    EXPECT_EQ(stored.size(), 16u);
    EXPECT_EQ(stored.substr(0, 14), "22222222222222");
    EXPECT_EQ(PuzzleProgress::countUnplaced(stored), 1);
    EXPECT_EQ(PuzzleProgress::countOwned(stored), 15);
}

} // namespace
