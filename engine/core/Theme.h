#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Fields.h"

namespace engine {

// The named looks every layout shares, defined once in the resource "ui/Theme" (README.md of
// this folder, "Styles and theme colours"):
//
//   { "kind": "theme",
//     "colors": { "primary": "#FFC400", "coins": "@primary" },
//     "styles": { "PrimaryButton": { "Image": { "sprite": "ui/button_primary", "imageType": "sliced" } },
//                 "Title": { "Text": { "font": "Bold", "fontSize": 64, "color": "@label" } } } }
//
// A layout writes "@name" wherever a colour goes, and "style": "Name" on a node or a component.
// Both are read while the layout is built (Layout.cpp): nothing is looked up per frame.
class Theme {
public:
    static constexpr std::string_view kPath = "ui/Theme";

    // The theme of the resource roots, loaded on first use; nullptr when there is none (then
    // every "@colour" and "style" of a layout is reported). Problems of the file itself are
    // logged once, at load, and kept in problems().
    static std::shared_ptr<const Theme> current();
    static void clearCache();
    static std::shared_ptr<const Theme> fromText(std::string path, std::string_view json);

    const std::string& path() const { return path_; }
    std::optional<Color> color(std::string_view name) const;
    bool hasStyle(std::string_view name) const;
    // The style's entries by type name: a component type and the fields it sets (an object).
    struct Entry {
        std::string type;
        FieldValue fields;
    };
    std::vector<Entry> style(std::string_view name) const;
    std::vector<std::string> styleNames() const;
    std::vector<std::string> colorNames() const;
    const std::vector<std::string>& problems() const { return problems_; }

    ~Theme();

private:
    Theme();
    struct Data;
    std::string path_;
    std::unique_ptr<Data> data_;
    std::vector<std::string> problems_;
};

}  // namespace engine
