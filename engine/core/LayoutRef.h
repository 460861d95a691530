#pragma once

#include <memory>
#include <string>

namespace engine {

class Node;

// A layout by resource path, instantiable any number of times (list rows, popups, templates).
struct LayoutRef {
    std::string path;

    bool empty() const { return path.empty(); }
    // A fresh copy of the layout as the last child of `parent` (its hooks run if parent is
    // live). nullptr when the layout cannot be loaded (logged).
    Node* instantiate(Node& parent) const;
    // A fresh detached copy (no hooks until it is added to a live node).
    std::unique_ptr<Node> build() const;
    bool operator==(const LayoutRef& o) const { return path == o.path; }
};

}  // namespace engine
