/*
 * Ties a stencil node to the life of the clipping node that holds it. setStencil takes a reference
 * and sets the parent pointer, and dropStencil undoes both. The overridden lifecycle methods pass
 * each event on, because the stencil is no child and Node's own handling would not reach it.
 */
#include "engine/scene/ClippingNode.h"

#include "platform/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {

ClippingNode* ClippingNode::create()
{
    return createWithInit<ClippingNode>();
}

ClippingNode* ClippingNode::create(Node* stencil)
{
    return createWithInit<ClippingNode>(stencil);
}

bool ClippingNode::init()
{
    return Node::init();
}

bool ClippingNode::init(Node* stencil)
{
    if (!Node::init()) {
        return false;
    }
    setStencil(stencil);
    return true;
}

ClippingNode::~ClippingNode()
{
    // The stencil may live on through other references, so its parent pointer must not be left
    // aimed at this node.
    if (m_stencil) {
        m_stencil->setParent(nullptr);
        m_stencil->release();
        m_stencil = nullptr;
    }
}

void ClippingNode::setStencil(Node* stencil)
{
    if (stencil == m_stencil) {
        return;
    }
    if (stencil) {
        // Walks from this node up to the root: a stencil found on that path would make the tree a
        // loop.
        for (const Node* n = this; n; n = n->getParent()) {
            if (n == stencil) {
                platform::log("ClippingNode::setStencil: the stencil contains the clipping node, ignored");
                return;
            }
        }
        // Retained before it leaves its old parent, whose reference may be the last one.
        stencil->retain();
        if (stencil->getParent()) {
            platform::log("ClippingNode::setStencil: the stencil already has a parent, taken from it");
            stencil->removeFromParentAndCleanup(false);
        }
    }
    dropStencil(true);
    m_stencil = stencil;
    if (m_stencil) {
        m_stencil->setParent(this);
        if (isRunning()) {
            m_stencil->onEnter();
            m_stencil->onEnterTransitionDidFinish();
        }
    }
}

void ClippingNode::dropStencil(bool cleanup)
{
    Node* old = m_stencil;
    if (!old) {
        return;
    }
    // Cleared first, so a call coming back here from onExit or cleanup finds nothing to drop. The
    // release comes last because it may destroy the node.
    m_stencil = nullptr;
    if (old->isRunning()) {
        old->onExit();
    }
    if (cleanup) {
        old->cleanup();
    }
    old->setParent(nullptr);
    old->release();
}

void ClippingNode::setAlphaThreshold(float threshold)
{
    // std::clamp would let NaN through, so it falls back to the default.
    m_alphaThreshold = std::isnan(threshold) ? 1.0f : std::clamp(threshold, 0.0f, 1.0f);
}

void ClippingNode::onEnter()
{
    Node::onEnter();
    // setStencil enters the stencil itself when this node is running, so one set during
    // Node::onEnter may already be running.
    if (m_stencil && !m_stencil->isRunning()) {
        m_stencil->onEnter();
    }
}

void ClippingNode::onEnterTransitionDidFinish()
{
    Node::onEnterTransitionDidFinish();
    if (m_stencil) {
        m_stencil->onEnterTransitionDidFinish();
    }
}

void ClippingNode::onExit()
{
    if (m_stencil && m_stencil->isRunning()) {
        m_stencil->onExit();
    }
    Node::onExit();
}

void ClippingNode::cleanup()
{
    if (m_stencil) {
        m_stencil->cleanup();
    }
    Node::cleanup();
}

void ClippingNode::removeChild(Node* child, bool cleanup)
{
    // Catches the stencil before Node::removeChild, which deals with real children.
    if (child && child == m_stencil) {
        dropStencil(cleanup);
        return;
    }
    Node::removeChild(child, cleanup);
}

} // namespace engine
