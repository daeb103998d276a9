#pragma once
// The picture collection's progress: which picture is current, the state of
// its 16 pieces and its three gifts, as the store keeps them and as the puzzle
// screen holds them while it is open (the screen derives from this model).
//
// Store keys (each read with its default):
//   "PuzzleIndex"        int, 1: the current picture 1..8, 9 once all are done
//   "PiecesInf"          16 characters, '0' missing, '1' won, '2' placed;
//                        character k is piece k + 1
//   "puzzle%dgift1..3"   bool, false: gift 1..3 of picture %d claimed
//
// A damaged stored value is logged, corrected and saved back, so every reader
// sees 1..9 and exactly 16 characters of '0', '1' and '2'.
#include <string>

class PuzzleProgress {
public:
    static constexpr int kPictureCount = 8;
    static constexpr int kPiecesPerPicture = 16;
    // The index stored once picture 8 is completed.
    static constexpr int kAllDoneIndex = kPictureCount + 1;
    static constexpr int kGiftCount = 3;
    // Pieces placed for gift 1, 2 and 3.
    static constexpr int kGiftThreshold[kGiftCount] = {4, 8, 16};
    // One placed piece on the progress bar, in parts of the whole.
    static constexpr float kPieceShare = 0.0625f;

    static constexpr char PIECE_MISSING = '0';
    static constexpr char PIECE_WON = '1';
    static constexpr char PIECE_PLACED = '2';

    static constexpr const char* kIndexKey = "PuzzleIndex";
    static constexpr const char* kPiecesKey = "PiecesInf";

    int puzzleIndex;                // the picture shown, 1..8
    char pieces[kPiecesPerPicture + 1]; // "PiecesInf" coding, zero-terminated
    bool giftClaimed[kGiftCount];   // gifts 1..3 of puzzleIndex
    float placedCount;              // '2' pieces; +1 on each placing
    int ownedCount;                 // '1' or '2' pieces at opening

    PuzzleProgress();

    // Loads the model from the store. Index 9 shows picture 8 complete.
    void initData();
    // Writes the gift flags; with all three claimed completes the picture
    // (index + 1, no pieces, flags cleared in memory only); writes the index
    // and the pieces; then flushes with the wallet's save.
    void saveData();

    // True when the placed pieces reach gift `gift` (1..3).
    bool giftReached(int gift) const;

    // "puzzle%dgift%d" for picture and gift (1..3).
    static std::string giftKey(int picture, int gift);
    // The stored index, 1..9 (a value outside is logged and saved back).
    static int readIndex();
    // The stored pieces, 16 characters of '0'/'1'/'2' (a damaged value is
    // logged and saved back).
    static std::string readPieces();
    // The stored value made sound: its first 16 characters, any other
    // character read as '0', padded with '0'.
    static std::string repairPieces(const std::string& stored);

    // Pieces other than '0' (owned) and equal to '1' (won, not placed).
    static int countOwned(const std::string& pieces);
    static int countUnplaced(const std::string& pieces);
};
