#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/AsyncOperation.h"

namespace engine {

class Node;

// A layout ("prefab"): a JSON node tree loaded by resource path, instantiated into fresh
// subtrees. Format:
//
//   { "name": "LoadPopup",                      // required for the root
//     "active": true,                           // optional
//     "rect": { "anchor": "stretch",            // preset (RectTransform::applyAnchorPreset),
//               "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
//               "pos": [0, 120], "size": [480, 140],     // anchoredPosition, sizeDelta
//               "scale": [1, 1], "rotation": 0, "alpha": 1 },
//     "components": [ { "type": "LoadPopup", "enabled": true, "load": "#Spinner" } ],
//     "children": [ ...nodes...,
//                   { "layout": "shared/Avatar", "name": "Me", "rect": {...}, "active": false } ] }
//
// A child with "layout" is a nested instance of another layout; "name", "rect" (keys given
// override) and "active" given beside it apply to its root. References ("#Name") resolve inside
// the layout instance that declares them. Component fields are those each class declares
// (Fields); "type", "enabled" and "style" are reserved. "style": "Name" on a node or a component
// and "@name" for a colour come from the theme (Theme.h); an unknown name is a problem.
//
// A JSON resource is a layout unless its top level is not an object or carries a "kind" other
// than "layout" (string tables, clips and other data files say "kind": "strings", "animation"...).
//
// Problems (unknown type, unknown field, wrong value type, unresolved reference, missing
// resource, a nested layout that includes itself) are logged as errors prefixed with the layout
// path and node path; instantiating still builds everything that is valid.
class Layout {
public:
    // Parsed and cached by path; nullptr (logged) when missing or not valid JSON.
    static std::shared_ptr<const Layout> load(std::string_view path);
    static std::shared_ptr<const Layout> fromText(std::string path, std::string_view json);
    static void clearCache();

    const std::string& path() const { return path_; }
    const std::string& rootName() const;

    // A fresh detached tree (no hooks run until it is added under a live node).
    std::unique_ptr<Node> build() const;
    // build() and add as the last child of parent; returns the new root.
    Node& instantiate(Node& parent) const;

    // Shorthands by path; nullptr when the layout cannot be loaded.
    static std::unique_ptr<Node> build(std::string_view path);
    static Node* instantiate(std::string_view path, Node& parent);

    // Builds a throw-away copy and returns every problem found (the same lines that building
    // logs). Components are created but no hook runs.
    std::vector<std::string> check() const;
    static std::vector<std::string> check(std::string_view path);

    // True when the JSON text is a layout by the rule above.
    static bool looksLikeLayout(std::string_view json);

    ~Layout();
    struct Data;  // opaque: the parsed document
    const Data& data() const { return *data_; }

private:
    Layout();
    std::string path_;
    std::unique_ptr<Data> data_;
};

// Asynchronous layout load (a popup): layout() is set once done.
class LayoutRequest final : public AsyncOperation {
public:
    const std::shared_ptr<const Layout>& layout() const { return layout_; }
    static std::shared_ptr<LayoutRequest> start(std::string_view path);

private:
    std::shared_ptr<const Layout> layout_;
};

}  // namespace engine
