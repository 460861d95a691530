/*
 * Abstract interface for keeping proposed questions: a row starts as "pending" by default, a
 * decision is written back through updateProposal, and separate reads list the pending and the
 * approved ones, with none for rejected ones.
 */
#pragma once
// Questions proposed by players, and their review.
#include "server/store/ProgressRows.h"
#include "server/store/Rows.h"

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quizserver {

class ProposalStore {
public:
    virtual ~ProposalStore() = default;

    // Proposed questions
    virtual Id insertProposal(const ProposalRow& row) = 0;
    virtual void updateProposal(const ProposalRow& row) = 0;
    virtual std::optional<ProposalRow> findProposal(Id id) = 0;
    virtual std::vector<ProposalRow> pendingProposals() = 0;
    virtual int countPendingProposalsBy(Id creatorId) = 0;
    virtual std::vector<ProposalRow> approvedProposals() = 0;  // by id
};

}  // namespace quizserver
