/*
 * Fetches the category list and turns the daily category's end date, which DataProvider holds,
 * into a countdown text.
 */
#include "client/player/CategoryManager.h"

#include <optional>

#include <fmt/core.h>

#include "client/foundation/Dates.h"
#include "client/foundation/NetworkManager.h"
#include "client/foundation/Reply.h"
#include "client/player/DataProvider.h"

namespace orvanel {

void CategoryManager::setCategories() {
    startRoutine(NetworkManager::GetRequest("/categories", [this](const engine::WebRequest& r) {
        if (auto list = Reply::readList<Category>("/categories", r, Reply::FailureLine::Bare, Reply::ListForm::Wrapped))
            Categories = std::move(*list);
    }));
}

std::string CategoryManager::UpdateCountdown() {
    return UpdateCountdown(std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()));
}

std::string CategoryManager::UpdateCountdown(std::chrono::sys_seconds now) {
    DataProvider* data = DataProvider::Instance;
    std::optional<std::chrono::sys_seconds> end;
    if (const Category* daily = DataProvider::daily()) end = Dates::parseUtc(daily->end_daily_date.str());
    if (end && *end > now) {
        const long long left = (*end - now).count();
        // Only the remainder of a day is shown: 93784 seconds left (1 day, 2 h, 3 min, 4 s) leaves
        // 7384, printed as "02:03:04".
        const long long inDay = left % 86400;
        return fmt::format("{:02}:{:02}:{:02}", inDay / 3600, inDay / 60 % 60, inDay % 60);
    }
    // An empty callback is enough: GetDailyCategory stores the reply in DailyCategory, where a
    // later call reads the new date.
    if (data) data->GetDailyCategory([](const Category&) {});
    return {};
}

}  // namespace orvanel
