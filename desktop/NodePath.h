#pragma once
// Node paths, as the script's `tapnode PATH` names a node: segments joined
// by "/" ("bg/btnBuy"), each found anywhere in the previous one's subtree
// (the first anywhere in the scene). A segment is a node's name, "#TAG" or
// "@PICTURE": a sprite's picture or frame, a button's normal picture, an
// image view's picture. A picture keeps its own folders
// ("bg/@prop/50.png" is the picture "prop/50.png" under "bg").
#include <string>
#include <vector>

namespace engine {
class Node;
}

namespace host {

class NodePath {
public:
    // False with what is wrong (an empty segment, a tag that is not a whole number, "@" alone).
    bool parse(const std::string& text, std::string& error);
    const std::string& text() const { return m_text; }
    // A single name, the path as the first form of tapnode took it.
    bool isPlainName() const;

    // The topmost shown node on the path under root (it and its parents
    // visible; the last one drawn when several match), or null.
    const engine::Node* findTopmost(const engine::Node* root) const;

private:
    // Whether node matches the segment made of pieces [from, to).
    bool matches(const engine::Node* node, size_t from, size_t to) const;
    // Draw-order walk; `reached` holds how many pieces the ancestors have matched.
    void walk(const engine::Node* node, const std::vector<size_t>& reached, const engine::Node*& found) const;

    std::string m_text;
    std::vector<std::string> m_pieces; // the text cut at every "/"
    std::vector<int> m_tags;           // per piece: the tag of a "#TAG" piece
};

} // namespace host
