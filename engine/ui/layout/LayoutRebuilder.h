#pragma once

namespace engine {

class Node;

// Lays out a subtree now: sizes measured children first, then placed parents first, the
// horizontal axis before the vertical one (so wrapped text knows its width before its height).
class LayoutRebuilder {
public:
    static void forceRebuildLayoutImmediate(Node& root);
    // The highest ancestor (or the node itself) whose layout controllers place this node.
    static Node& layoutRoot(Node& node);
};

}  // namespace engine
