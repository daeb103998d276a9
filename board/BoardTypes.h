#pragma once
// Shared vocabulary of the match-3 board. Everything is stored as plain int
// in the board's grids, so these are unscoped enums and constants.
//
// Coordinates: a cell is (x, y), x the column from the left, y the row from
// the BOTTOM. Every per-cell grid is [kBoardCols][kBoardRows], indexed [x][y];
// cells beyond the level's size keep their constructor value.
#include "app/TargetCode.h"

// What the clear pass does with a cell.
enum ClearMark : int {
    MARK_HELD = 0,      // an area bomb waiting for its second blast; while loading: the cell starts empty
    MARK_IDLE = 1,
    MARK_CLEAR = 3,     // clear the piece
    MARK_SQUARE = 4,    // clear, and a comet builds a square special
    MARK_COLUMN = 5,    // make a column stripe
    MARK_ROW = 6,       // make a row stripe
    MARK_AREA = 7,      // make an area bomb
    MARK_COLOR = 8,     // make a colour bomb
};

// A mark that clears the cell's piece: MARK_CLEAR and the marks that also
// build a special.
constexpr bool clearsPiece(int mark)
{
    return mark >= MARK_CLEAR;
}

// Kind of a cell, from the level file. Only 0 and negative values occur.
enum CellType : int {
    CELL_PLAYABLE = 0,
    CELL_SPAWN = -2, // a spawn opening: new pieces enter the cell below it
    CELL_WALL = -3,  // stops pieces falling from above
    // any other negative value: a hole that falling pieces pass through
};

enum LevelMode : int {
    MODE_COLLECT = 1, // collect every target within the moves
    MODE_DUEL = 2,
};

// A piece's type. Only 1..9 take part in matches.
enum BoxType : int {
    BOX_COLOR_BOMB = -1, // set by setSpecial(4)
    BOX_FIRST_COLOR = 1,
    BOX_LAST_COLOR = 8,
    BOX_JAM = 9,         // also the sugar box and the popcorn item (told apart by kind)
    BOX_ITEM = 10,       // haystack, egg, jelly
};

// With BOX_JAM: 0 jam, 1 sugar box, 2 popcorn item. With BOX_ITEM: 0 haystack,
// 1 egg, 2 jelly. Candies: 0.
enum BoxKind : int {
    KIND_PLAIN = 0,
    KIND_JAM = 0,
    KIND_SUGAR_BOX = 1,
    KIND_POPCORN_ITEM = 2,
    KIND_HAYSTACK = 0,
    KIND_EGG = 1,
    KIND_JELLY = 2,
};

enum SpecialKind : int {
    SPECIAL_NONE = 0,
    SPECIAL_ROW = 1,
    SPECIAL_COLUMN = 2,
    SPECIAL_AREA = 3,
    SPECIAL_COLOR = 4,
};

// The in-level tools (GameKernel::selectedTool, -1 none).
enum ToolId : int {
    TOOL_HAMMER = 0,
    TOOL_CROSS = 1,
    TOOL_COLOR_BALL = 2,
};

enum ObstacleKind : int {
    OBSTACLE_PLAIN = 0,
    OBSTACLE_KALA = 1, // kala or milk bottle
    OBSTACLE_POPCORN = 2,
    OBSTACLE_BOTTLE = 3,
    OBSTACLE_GIFT_BOX = 4,
    OBSTACLE_BIG = 5,
    OBSTACLE_SUGAR_BOTTLE = 6,
};

constexpr int kBoardCols = 9;
constexpr int kBoardRows = 11;
constexpr int kCellSize = 78;
constexpr int kTakenTag = 10086; // a piece an area blast already took this pass

// Z-orders on the board root.
constexpr int kMapZ = 0;
constexpr int kSwapShadowZ = 3;
constexpr int kClipZ = 5;

// Z-orders inside the board clip.
constexpr int kDuelTileZ = 2;
constexpr int kBubbleMachineZ = 3;
constexpr int kFloorZ = 4;
constexpr int kPieceZ = 5;
constexpr int kTouchedZ = 6;
constexpr int kCageZ = 6;
constexpr int kObstacleZ = 7;
constexpr int kBubbleZ = 8;

constexpr int kMaxTargets = 4;
constexpr int kMaxPortals = 20;
constexpr int kMaxConveyors = 20;
constexpr int kMaxSteps = 81;
constexpr int kMaxTasks = 20;
constexpr int kGuideSteps = 9;
