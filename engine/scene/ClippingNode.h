#pragma once
// Shows its children only where its stencil is drawn (or only where it is not,
// when inverted). With an alpha threshold below 1, only the stencil's pixels
// whose alpha is above the threshold count; at 1 the stencil's whole shapes do.
//
// The stencil is a node subtree hung under the clipping node without being one
// of its children: its parent pointer is the clipping node, so its transforms
// (getNodeToWorldTransform, convertToNodeSpace, getBoundingBox) are relative to
// the clipping node, like a child's; but it is not in getChildren(), so child
// counts, lookups and dumps of children do not see it. It is retained, entered,
// exited and cleaned up with the clipping node, so its actions and timers run.
// stencil->removeFromParent() drops it, like setStencil(nullptr). Touch
// listeners attached to stencil nodes are not dispatched (the dispatcher walks
// children); hit-test them with their transforms instead.
//
// The window draws the stencil (getStencil) into the clip mask, never as content.
#include "engine/scene/Node.h"

namespace engine {

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    bool init() override;
    bool init(Node* stencil);
    ~ClippingNode() override;
    const char* getKind() const override { return "ClippingNode"; }

    // A stencil that already has a parent is taken from it. The old stencil exits and is cleaned up.
    void setStencil(Node* stencil);
    Node* getStencil() const { return m_stencil; }
    // Clamped to [0, 1]; default 1.
    void setAlphaThreshold(float threshold);
    float getAlphaThreshold() const { return m_alphaThreshold; }
    void setInverted(bool inverted) { m_inverted = inverted; }
    bool isInverted() const { return m_inverted; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void cleanup() override;
    void removeChild(Node* child, bool cleanup = true) override;

private:
    void dropStencil(bool cleanup);

    Node* m_stencil = nullptr;
    float m_alphaThreshold = 1;
    bool m_inverted = false;
};

} // namespace engine
