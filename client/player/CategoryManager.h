#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "client/foundation/Records.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/SingletonComponent.h"

namespace orvanel {

// The question categories, named in the language of the requests, and the countdown to the end
// of the daily category's period.
class CategoryManager : public engine::SingletonComponent<CategoryManager> {
public:
    std::vector<Category> Categories;  // empty until the first reply

    // GET "/categories"; a failed or unreadable reply keeps the list. No callback.
    void setCategories();
    const std::vector<Category>& getCategories() const { return Categories; }

    // Time left until the daily category's end date as "HH:MM:SS" (whole days dropped). Once the
    // date has passed (or there is none to read) it asks DataProvider for the daily category
    // again and returns "": every call repeats the request until the new category arrives.
    std::string UpdateCountdown();
    std::string UpdateCountdown(std::chrono::sys_seconds now);
};

}  // namespace orvanel
