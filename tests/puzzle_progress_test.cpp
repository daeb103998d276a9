// The picture collection's progress: load, save and completion, and damaged
// stored values.
#include "support/PuzzleStore.h"

#include "platform/Log.h"
#include "puzzle/PuzzleProgress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

namespace {

// With no keys stored, every field takes its starting value and nothing needs to be set up
// beforehand.
TEST_F(PuzzleStoreTest, FreshInstallOpensPictureOneEmpty)
{
    const PuzzleProgress p = opened();
    EXPECT_EQ(p.puzzleIndex, 1);
    EXPECT_STREQ(p.pieces, "0000000000000000");
    EXPECT_FALSE(p.giftClaimed[0] || p.giftClaimed[1] || p.giftClaimed[2]);
    EXPECT_EQ(p.placedCount, 0.0f);
    EXPECT_EQ(p.ownedCount, 0);
}

TEST_F(PuzzleStoreTest, LoadCountsPlacedAndOwnedPiecesAndReadsTheCurrentPicturesGifts)
{
    store().setIntegerForKey("PuzzleIndex", 3);
    // The text holds four 2s and three 1s. A 2 counts as placed and owned, a 1 as owned only,
    // which gives 4 placed and 7 owned.
    store().setStringForKey("PiecesInf", "2210000200001102");
    store().setBoolForKey("puzzle3gift1", true);
    store().setBoolForKey("puzzle2gift2", true); // another picture's flag
    const PuzzleProgress p = opened();
    EXPECT_EQ(p.puzzleIndex, 3);
    EXPECT_STREQ(p.pieces, "2210000200001102");
    EXPECT_EQ(p.placedCount, 4.0f);
    EXPECT_EQ(p.ownedCount, 7);
    EXPECT_TRUE(p.giftClaimed[0]);
    EXPECT_FALSE(p.giftClaimed[1]);
    EXPECT_FALSE(p.giftClaimed[2]);
}

TEST_F(PuzzleStoreTest, AllPicturesDoneShowsPictureEightCompleteWithoutReadingThePieces)
{
    // Index 9 means that all eight pictures are done. The screen has no ninth picture, so it shows
    // the eighth as full, and the unusable pieces text must not even cause a log line.
    store().setIntegerForKey("PuzzleIndex", 9);
    store().setStringForKey("PiecesInf", "broken");
    for (int g = 1; g <= 3; ++g) {
        store().setBoolForKey(PuzzleProgress::giftKey(8, g), true);
    }
    platform::LogCapture log;
    PuzzleProgress p = opened();
    EXPECT_EQ(p.puzzleIndex, 8);
    EXPECT_STREQ(p.pieces, "2222222222222222");
    EXPECT_TRUE(p.giftClaimed[0] && p.giftClaimed[1] && p.giftClaimed[2]);
    EXPECT_EQ(p.placedCount, 16.0f);
    EXPECT_EQ(p.ownedCount, 16);
    EXPECT_FALSE(log.contains("PiecesInf"));

    // Closing the screen keeps the game at 9, however often it is saved.
    p.saveData();
    // The loaded progress says picture 8 with three gifts, which saves as 9. Loading and saving
    // again has to repeat 8 to 9 and not climb to 10.
    p = opened();
    p.saveData();
    EXPECT_EQ(onDisk("PuzzleIndex"), "9");
    EXPECT_EQ(onDisk("PiecesInf"), "0000000000000000");
    EXPECT_EQ(onDisk("puzzle8gift3"), "true");
    // Empty text is what onDisk gives for a key that was never written: finishing the game creates
    // no gift flag for a ninth picture.
    EXPECT_EQ(onDisk("puzzle9gift1"), "");
}

// The index is the picture being saved and storedIndex what ends up on disk; they differ when all
// three gifts are claimed.
struct SaveCase {
    const char* name;
    int index;
    const char* pieces;
    bool gifts[3];
    int storedIndex;
    const char* storedPieces;
};

// Lets a failed test print the row's name instead of its raw bytes.
std::ostream& operator<<(std::ostream& os, const SaveCase& c) { return os << c.name; }

class PuzzleSaveTest : public PuzzleStoreTest, public ::testing::WithParamInterface<SaveCase> {};

// Every save is on disk when it returns: no later flush is needed.
TEST_P(PuzzleSaveTest, WritesFlagsIndexAndPiecesAndFlushes)
{
    const SaveCase& c = GetParam();
    PuzzleProgress p;
    p.puzzleIndex = c.index;
    // Copies 17 characters, the 16 pieces and the terminating null, so each row's text must be
    // exactly 16 long.
    std::copy(c.pieces, c.pieces + 17, p.pieces);
    std::copy(c.gifts, c.gifts + 3, p.giftClaimed);
    p.saveData();

    EXPECT_EQ(onDisk("PuzzleIndex"), std::to_string(c.storedIndex));
    EXPECT_EQ(onDisk("PiecesInf"), c.storedPieces);
    for (int g = 0; g < 3; ++g) {
        // The flags belong under the picture that was saved, even when the stored index has moved
        // on: the third row checks puzzle3, not puzzle4.
        EXPECT_EQ(onDisk(PuzzleProgress::giftKey(c.index, g + 1)), c.gifts[g] ? "true" : "false") << "gift " << g + 1;
    }
}

// The third claimed gift moves the index up by one and clears the pieces, for picture 8 as well,
// where 9 marks the finished game. With two gifts both stay as they are. Row names become test
// names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, PuzzleSaveTest,
    ::testing::Values(
        SaveCase{"NoGifts", 1, "1200000000000000", {false, false, false}, 1, "1200000000000000"},
        SaveCase{"TwoGiftsKeepThePicture", 2, "2222222222112222", {true, true, false}, 2, "2222222222112222"},
        SaveCase{"ThirdGiftCompletesPictureThree", 3, "2222222222222222", {true, true, true}, 4, "0000000000000000"},
        SaveCase{"PictureEightCompletesTheGame", 8, "2222222222222222", {true, true, true}, 9, "0000000000000000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PuzzleStoreTest, ACompletedPictureOpensTheNextOneEmptyAndASecondSaveDoesNotAdvance)
{
    store().setIntegerForKey("PuzzleIndex", 3);
    store().setStringForKey("PiecesInf", "2222222222222222");
    PuzzleProgress p = opened();
    std::fill(p.giftClaimed, p.giftClaimed + 3, true);
    p.saveData(); // the story's end
    p.saveData(); // the screen's destructor
    // The object still holds picture 3 after the first save, so the second writes 4 again;
    // counting up from the stored index would give 5 and skip a picture.
    EXPECT_EQ(onDisk("PuzzleIndex"), "4");
    EXPECT_EQ(onDisk("puzzle3gift1"), "true");
    // The text is "false" and not empty, so completing a picture also writes out the next one's
    // flag.
    EXPECT_EQ(onDisk("puzzle4gift1"), "false");

    const PuzzleProgress next = opened();
    EXPECT_EQ(next.puzzleIndex, 4);
    EXPECT_STREQ(next.pieces, "0000000000000000");
    EXPECT_FALSE(next.giftClaimed[0] || next.giftClaimed[1] || next.giftClaimed[2]);
    EXPECT_EQ(next.placedCount, 0.0f);
}

TEST_F(PuzzleStoreTest, GiftsAreReachedAtFourEightAndSixteenPlacedPieces)
{
    struct Row {
        float placed;
        bool gift1, gift2, gift3;
    };
    // The rows sit on both sides of each threshold, such as 3 and 4 or 15 and 16, so a limit that
    // is off by one fails.
    const Row rows[] = {{0, false, false, false}, {3, false, false, false}, {4, true, false, false},
                        {7, true, false, false},  {8, true, true, false},   {15, true, true, false},
                        {16, true, true, true}};
    PuzzleProgress p;
    for (const Row& r : rows) {
        p.placedCount = r.placed;
        EXPECT_EQ(p.giftReached(1), r.gift1) << r.placed;
        EXPECT_EQ(p.giftReached(2), r.gift2) << r.placed;
        EXPECT_EQ(p.giftReached(3), r.gift3) << r.placed;
    }
    // Gift numbers run from 1 to 3; others are never reached, even with every piece placed.
    p.placedCount = 16;
    EXPECT_FALSE(p.giftReached(0));
    EXPECT_FALSE(p.giftReached(4));
}

// --- damaged stored values: a log line, a sound value, saved back at once ---

struct IndexCase {
    const char* name;
    const char* stored; // written as text
    int read;
    const char* logged; // "" when nothing is wrong
};

std::ostream& operator<<(std::ostream& os, const IndexCase& c) { return os << c.name; }

class PuzzleIndexValueTest : public PuzzleStoreTest, public ::testing::WithParamInterface<IndexCase> {};

TEST_P(PuzzleIndexValueTest, ReadsWithinOneToNine)
{
    const IndexCase& c = GetParam();
    // Stored as text, since a number could not express the "abc" row, and flushed so that the disk
    // holds the damaged value before the read.
    store().setStringForKey("PuzzleIndex", c.stored);
    store().flush();
    platform::LogCapture log;
    EXPECT_EQ(PuzzleProgress::readIndex(), c.read);
    if (*c.logged) {
        EXPECT_TRUE(log.contains(c.logged)) << ::testing::PrintToString(log.lines());
        // The read itself repairs the disk. That is why the second read below finds a sound value
        // and logs nothing.
        EXPECT_EQ(onDisk("PuzzleIndex"), std::to_string(c.read));
        log.clear();
        EXPECT_EQ(PuzzleProgress::readIndex(), c.read);
        EXPECT_TRUE(log.lines().empty()) << "a corrected value is logged once";
    } else {
        EXPECT_TRUE(log.lines().empty());
        // A sound value comes through unchanged and without a log line.
        EXPECT_EQ(onDisk("PuzzleIndex"), c.stored);
    }
}

// Values that are too low or not numeric become 1, and those that are too high become 9: -4 reads
// as 1, 10 as 9. The largest int is clamped the same way.
INSTANTIATE_TEST_SUITE_P(Cases, PuzzleIndexValueTest,
                         ::testing::Values(IndexCase{"One", "1", 1, ""}, IndexCase{"Nine", "9", 9, ""},
                                           IndexCase{"Zero", "0", 1, "PuzzleIndex 0 is outside 1..9, read as 1"},
                                           IndexCase{"Negative", "-4", 1, "PuzzleIndex -4 is outside 1..9"},
                                           IndexCase{"Ten", "10", 9, "PuzzleIndex 10 is outside 1..9, read as 9"},
                                           IndexCase{"Huge", "2147483647", 9, "outside 1..9, read as 9"},
                                           IndexCase{"NotANumber", "abc", 1, "PuzzleIndex \"abc\" is not a number"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PiecesCase {
    const char* name;
    const char* stored;
    const char* read;
};

std::ostream& operator<<(std::ostream& os, const PiecesCase& c) { return os << c.name; }

class PuzzlePiecesValueTest : public PuzzleStoreTest, public ::testing::WithParamInterface<PiecesCase> {};

TEST_P(PuzzlePiecesValueTest, ReadsSixteenPiecesOfZeroOneTwo)
{
    const PiecesCase& c = GetParam();
    store().setStringForKey("PiecesInf", c.stored);
    store().flush();
    platform::LogCapture log;
    const PuzzleProgress p = opened();
    EXPECT_STREQ(p.pieces, c.read);
    // Damage is worked out from the row itself: if reading changes the text, a log line is due,
    // otherwise none may appear.
    const bool damaged = std::string(c.stored) != c.read;
    EXPECT_EQ(log.contains("PiecesInf"), damaged) << ::testing::PrintToString(log.lines());
    // Holds for both kinds of row, because a repaired text is written back during loading without
    // a save.
    EXPECT_EQ(onDisk("PiecesInf"), c.read);
}

// Each byte keeps its place: 0, 1 and 2 stay, others become 0, short text is filled up with 0 and
// long text is cut at 16. So "17" turns into a 1 followed by fifteen zeros. The accented letter is
// two bytes and takes two places; its literal is split so that the digits after it are not read as
// part of the hex escape.
INSTANTIATE_TEST_SUITE_P(Cases, PuzzlePiecesValueTest,
                         ::testing::Values(PiecesCase{"Sound", "0120120120120122", "0120120120120122"},
                                           PiecesCase{"Empty", "", "0000000000000000"},
                                           PiecesCase{"Short", "1212", "1212000000000000"},
                                           PiecesCase{"Long", "22222222222222221111", "2222222222222222"},
                                           PiecesCase{"OtherCharacters", "2x1 3A2-\xc3\xa9" "0002", "2010002000000200"},
                                           PiecesCase{"Number", "17", "1000000000000000"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
