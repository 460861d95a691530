/*
 * Turns a category id into an illustration and a name on two widgets. The list is fetched afresh
 * on every call and kept in categories, then walked entry by entry, with the matching entry
 * writing both widgets.
 */
#include "client/screens/game/CheckCategory.h"

#include "client/player/CategoryManager.h"
#include "engine/ui/widgets/Image.h"
#include "engine/ui/widgets/Text.h"

namespace orvanel {

namespace {
constexpr const char* kChristmas = "christmas";
}

void CheckCategory::declare(engine::Fields<CheckCategory>& f) {
    f.component("CategoryImage", &CheckCategory::CategoryImage);
    f.component("categoryText", &CheckCategory::categoryText);
}

void CheckCategory::UpdateCategory(const std::string& question_id) {
    const std::string& id = question_id;
    // Without a manager the list is emptied, so the loop below has nothing to walk and the widgets
    // keep what they showed before.
    categories = CategoryManager::Instance ? CategoryManager::Instance->getCategories() : std::vector<Category>{};
    auto show = [this](const std::string& sprite, const std::string& name) {
        // Ids come from the server; Resources refuses any that is not a plain path.
        if (CategoryImage) CategoryImage->setSprite(engine::SpriteRef{"categories_Images/" + sprite});
        if (categoryText) categoryText->setText(name);
    };
    for (const Category& c : categories) {
        if (c.id == id) show(id, c.name.str());
        else if (id == kChristmas) show(kChristmas, "Christmas");
    }
}

}  // namespace orvanel
