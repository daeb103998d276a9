/*
 * Finds a shown node by a slash-separated path of names, tags and pictures. parse() splits the
 * text into pieces, and findTopmost() walks the scene tree with the set of piece indexes a node
 * may continue from. Nodes between two matched ones may be left out of the path.
 */
#include "desktop/NodePath.h"

#include "desktop/Parse.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneDump.h"

#include <algorithm>

namespace host {

// "menu/#12/@a/b.png" becomes four pieces with the tags 0, 12, 0, 0. The members change only at
// the end, so a failed parse leaves the earlier path in place.
bool NodePath::parse(const std::string& text, std::string& error)
{
    std::vector<std::string> pieces;
    std::vector<int> tags;
    size_t start = 0;
    while (true) {
        const size_t slash = text.find('/', start);
        std::string piece = text.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        int tag = 0;
        // Refuses an empty text and a leading, trailing or doubled slash, which also guarantees
        // that each stored piece has a first character to test.
        if (piece.empty()) {
            error = "expected a node path (NAME, #TAG or @PICTURE joined by /) without empty segments, got '" + text +
                    "'";
            return false;
        }
        if (piece[0] == '#' && !parseInt(piece.substr(1), tag)) {
            error = "expected a whole number after '#', got '" + piece + "'";
            return false;
        }
        if (piece == "@") {
            error = "expected a picture after '@' in '" + text + "'";
            return false;
        }
        pieces.push_back(std::move(piece));
        tags.push_back(tag);
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    m_text = text;
    m_pieces = std::move(pieces);
    m_tags = std::move(tags);
    return true;
}

bool NodePath::isPlainName() const
{
    return m_pieces.size() == 1 && m_pieces[0][0] != '#' && m_pieces[0][0] != '@';
}

// Tests one node against the pieces from `from` up to but not including `to`; only a picture may
// span more than one.
bool NodePath::matches(const engine::Node* node, size_t from, size_t to) const
{
    const std::string& first = m_pieces[from];
    if (first[0] == '@') {
        // A picture takes the pieces after it as its folders and file.
        std::string picture = first.substr(1);
        for (size_t i = from + 1; i < to; ++i) {
            picture += "/" + m_pieces[i];
        }
        return engine::shownPictureName(node) == picture;
    }
    if (to != from + 1) {
        return false;
    }
    return first[0] == '#' ? node->getTag() == m_tags[from] : node->getName() == first;
}

// Hidden nodes cut off their whole subtree. Children inherit the indexes this node started with
// plus those it reached, so a match can skip levels.
void NodePath::walk(const engine::Node* node, const std::vector<size_t>& reached, const engine::Node*& found) const
{
    if (!node->isVisible()) {
        return;
    }
    const size_t n = m_pieces.size();
    std::vector<size_t> below = reached;
    bool whole = false;
    for (size_t from : reached) {
        // Where a picture's name ends is unknown, so each length is tried: "@a/b.png/x" is tested
        // as "a", "a/b.png" and "a/b.png/x".
        const size_t last = m_pieces[from][0] == '@' ? n : from + 1;
        for (size_t to = from + 1; to <= last; ++to) {
            if (!matches(node, from, to)) {
                continue;
            }
            if (to == n) {
                whole = true;
            } else if (std::find(below.begin(), below.end(), to) == below.end()) {
                below.push_back(to);
            }
        }
    }
    // Drawing order: children below the node (z < 0), the node, the rest.
    const std::vector<engine::Node*>& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        walk(children[i], below, found);
    }
    // Overwrites earlier finds: the walk follows drawing order, so the last match is the one on
    // top.
    if (whole) {
        found = node;
    }
    for (; i < children.size(); ++i) {
        walk(children[i], below, found);
    }
}

// Starts at piece 0; a null root or an unparsed path finds nothing.
const engine::Node* NodePath::findTopmost(const engine::Node* root) const
{
    const engine::Node* found = nullptr;
    if (root && !m_pieces.empty()) {
        walk(root, {0}, found);
    }
    return found;
}

} // namespace host
