#pragma once
// The sugar box (kind 1) and the popcorn item (kind 2): type-9 pieces that
// fall like candies but never match.
#include "board/BaseBox.h"

class SugarBox : public BaseBox {
public:
    static SugarBox* create(int kind, int x, int y);
    using BaseBox::init;
    bool init(int kind, int x, int y);
    const char* getKind() const override { return "SugarBox"; }
};
