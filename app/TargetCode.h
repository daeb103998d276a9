#pragma once
// What a collection target counts. A level names its targets by these codes
// (the catalogue's "condition"); the board passes a code for every thing it
// removes. Families, in the order the board tests them:
//
//   10..19  candies: 10 + piece type (1..9)
//   20..29  item boxes (the board only ever passes 21, the haystack)
//   30..39  floor tiles: 30 + floor kind
//   40..49  obstacles: 40 + obstacle type
//   50..59  task pictures: 50 + tens digit of the picture number
//   61      kala obstacles          62  milk
//   70      sugar-coated candies of any colour (the board passes 70 + type)
//   81      popcorn items           82  fired stripes
//   83      big obstacles           84  jellies
//   90..99  gift boxes: 90 + group
//
// 60, 63..69, 71..79, 80, 85..89 and anything below 10 are never counted: a
// level naming one can only end by running out of moves.
enum TargetCode : int {
    TARGET_CANDY = 10,
    TARGET_ITEM_BOX = 20,
    TARGET_HAYSTACK = 21,
    TARGET_FLOOR = 30,
    TARGET_JAM_FLOOR = 31,
    TARGET_OBSTACLE = 40,
    TARGET_TASK_PICTURE = 50,
    TARGET_KALA = 61,
    TARGET_MILK = 62,
    TARGET_SUGAR = 70,
    TARGET_POPCORN = 81,
    TARGET_STRIPE = 82,
    TARGET_BIG_OBSTACLE = 83,
    TARGET_JELLY = 84,
    TARGET_GIFT_BOX = 90,
};

// Whether some family accepts `target` as a level's target code.
constexpr bool isCountableTarget(int target)
{
    return (target >= 10 && target <= 59) || target == TARGET_KALA || target == TARGET_MILK ||
           target == TARGET_SUGAR || (target >= TARGET_POPCORN && target <= TARGET_JELLY) ||
           (target >= 90 && target <= 99);
}
