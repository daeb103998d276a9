#pragma once
// Type-10 item boxes with a kind: the egg (kind 1, cracks over three hits)
// and the jelly (kind 2).
#include "board/BaseBox.h"

class NutBox : public BaseBox {
public:
    static NutBox* create(int kind, int x, int y);
    using BaseBox::init;
    bool init(int kind, int x, int y);
    // The egg's picture follows its level; a jelly has none.
    void setLevel() override;
    const char* getKind() const override { return "NutBox"; }
};
