/*
 * Builds the JSON trees that the social, league and proposal calls answer with; each function
 * returns a tree and leaves dumping it to the caller.
 */
#include "server/api/ProgressRecords.h"

#include "server/core/Dates.h"

namespace quizserver::records {

Json players(const std::vector<PlayerView>& list) {
    Json out = Json::array();
    for (const auto& v : list) out.push_back(player(v));
    return out;
}

Json badgeId(const std::string& id) { return Json{{"id", id}}; }

Json leagueInfo(const LeagueInfoView& l) { return Json{{"end_date", isoDate(l.endDate)}, {"id", l.id}}; }

Json versus(const VersusTally& v) { return Json{{"game", v.games}, {"win", v.won}, {"lost", v.lost}}; }

Json categoryPerformance(const CategoryPerformance& c) {
    return Json{{"category_id", c.categoryId}, {"percent", c.percent}};
}

// The empty approvers list and the "medium" difficulty are the same for whatever row comes in. A
// proposal without a picture goes out with an empty string here, not with null as in question().
Json proposition(const ProposalRow& p, const std::string& pictureUrl) {
    Json j;
    j["questionId"] = p.id;
    j["category_id"] = p.category;
    j["correct_answer"] = p.correct;
    j["approvers"] = Json::array();
    j["incorrect_answers"] = p.wrong;
    j["countries"] = p.countries;
    j["creator"] = playerIdentifier(p.creatorId);
    j["difficulty"] = "medium";
    j["name"] = p.name;
    j["language"] = p.language;
    j["picture"] = pictureUrl;
    return j;
}

}  // namespace quizserver::records
