/*
 * Holds two pieces of data shared between screens: the daily category, filled by a request, and a
 * proposal converted locally into an editable request.
 */
#include "client/player/DataProvider.h"

#include "client/foundation/NetworkManager.h"
#include "client/foundation/Reply.h"

namespace orvanel {

void DataProvider::GetDailyCategory(std::function<void(const Category&)> callback) {
    startRoutine(NetworkManager::GetRequest(
        "categories/daily", [this, callback = std::move(callback)](const engine::WebRequest& r) {
            auto category = Reply::read<Category>("categories/daily", r, Reply::FailureLine::Bare);
            if (!category) return;
            DailyCategory = std::move(*category);
            // Stored first, so the callback receives a reference to the held record and not to a
            // temporary.
            if (callback) callback(*DailyCategory);
        }));
}

void DataProvider::SetPropositionRequest(const Proposition& p) {
    // The prefix is needed: inside the class, the bare name means the member.
    orvanel::PropositionRequest copy;
    copy.name = p.name;
    copy.category_id = p.category_id;
    copy.language = p.language;
    copy.countries = p.countries;
    copy.picture = p.picture;
    copy.questionId = p.questionId;
    // Answers are plain Text in the proposition but Answer records in the request.
    copy.correct_answer = Answer{p.correct_answer};
    copy.incorrect_answers.reserve(p.incorrect_answers.size());
    for (const Text& a : p.incorrect_answers) copy.incorrect_answers.push_back(Answer{a});
    PropositionRequest = std::move(copy);
}

}  // namespace orvanel
