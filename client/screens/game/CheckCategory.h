#pragma once

#include <string>
#include <vector>

#include "client/foundation/Records.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace orvanel {

// The category shown with each question: its illustration and its name.
class CheckCategory : public engine::Component {
public:
    std::vector<Category> categories;  // the list last used
    engine::Image* CategoryImage = nullptr;
    engine::Text* categoryText = nullptr;

    static void declare(engine::Fields<CheckCategory>& f);

    // Shows the category of that id (the parameter is a category id) from CategoryManager's
    // list; "christmas" shows the seasonal category when the list is not empty. Any other
    // unknown id leaves the view as it is.
    void UpdateCategory(const std::string& question_id);
};

}  // namespace orvanel
