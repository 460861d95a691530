#pragma once
// The wire records of the social and progression calls.
#include "server/api/Records.h"
#include "server/core/Leagues.h"
#include "server/core/Rankings.h"
#include "server/store/ProgressRows.h"

#include <string>
#include <vector>

namespace quizserver::records {

Json players(const std::vector<PlayerView>& list);
Json badgeId(const std::string& id);
Json leagueInfo(const LeagueInfoView& l);
Json versus(const VersusTally& v);
Json categoryPerformance(const CategoryPerformance& c);
// pictureUrl: the absolute URL of the proposal's picture, empty when it has none
Json proposition(const ProposalRow& p, const std::string& pictureUrl);

}  // namespace quizserver::records
