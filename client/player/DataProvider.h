#pragma once

#include <functional>
#include <optional>

#include "client/foundation/Records.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/SingletonComponent.h"

namespace orvanel {

// The category of the day, and the proposal handed from the review list to the question form.
class DataProvider : public engine::SingletonComponent<DataProvider> {
public:
    // A proposal copied from the review list for editing; none otherwise.
    std::optional<orvanel::PropositionRequest> PropositionRequest;
    std::optional<Category> DailyCategory;  // none until the first reply

    // True while the question form was opened from the review list; the form's back action
    // reopens the list and clears it.
    static inline bool propositionOpen = false;

    // GET "categories/daily": on success DailyCategory is replaced and the callback gets it; on
    // failure (or an unreadable reply) a debug line and no callback.
    void GetDailyCategory(std::function<void(const Category&)> callback);
    const std::optional<Category>& getDailyCategory() const { return DailyCategory; }
    // The category of the day of the running DataProvider; none without one or before the first reply.
    static const Category* daily() { return Instance && Instance->DailyCategory ? &*Instance->DailyCategory : nullptr; }

    // Stores the edit copy of a reviewed proposal.
    void SetPropositionRequest(const Proposition& proposition);
};

}  // namespace orvanel
