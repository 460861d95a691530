#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {
class Text;
}

namespace CGLocalization {
class Localization;
}

namespace orvanel {

// Shows one text key of the string tables in the Text on its node and follows language changes,
// so that fixed texts of layouts need no code:
//
//     { "type": "Text", "text": "OK", ... }, { "type": "TableText", "key": 1279 }
//
// The layout's own text stays until the tables are there; a missing key leaves it too.
class TableText : public engine::Component {
public:
    int key = 0;

    static void declare(engine::Fields<TableText>& f);

    void start() override;
    void onDestroy() override;
    void Refresh();

private:
    engine::Text* text_ = nullptr;
    CGLocalization::Localization* tables_ = nullptr;
    std::uint64_t listener_ = 0;
};

}  // namespace orvanel
