#pragma once
// Loads the screens' layouts: a node tree and its timeline, from our JSON
// layout files (docs/layout-format.md), kept at the paths the screens ask for
// ("csb/win_layer.csb" holds JSON).
//
// A missing or malformed file gives a null node (and a log line); a file
// without a timeline, or one that cannot be read, gives an empty timeline, so
// `root->runAction(CSLoader::createTimeline(path))` is always safe. Missing
// pictures leave empty sprites and buttons of the size the file gives.
#include <string>

namespace engine {

class Node;
class Timeline;

class CSLoader {
public:
    // The node tree, autoreleased; null when the file is missing or malformed.
    static Node* createNode(const std::string& path);
    // The same file's timeline, autoreleased; never null.
    static Timeline* createTimeline(const std::string& path);

    // The same from a file's text (tests, the fuzzer). sourceName appears in log lines.
    static Node* createNodeFromString(const std::string& json, const std::string& sourceName = "<string>");
    static Timeline* createTimelineFromString(const std::string& json, const std::string& sourceName = "<string>");

    // Where layout paths are looked up ("assets" unless set).
    static const std::string& assetRoot();
    static void setAssetRoot(const std::string& root);
};

using LayoutLoader = CSLoader;

} // namespace engine
