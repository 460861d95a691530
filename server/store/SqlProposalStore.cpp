// Proposed questions.
#include "server/store/SqlStore.h"
#include "server/store/Tables.h"

namespace quizserver {

Id SqlStore::insertProposal(const ProposalRow& row) {
    Conn c(*this);
    return proposalsTable().insert(*c, row);
}

void SqlStore::updateProposal(const ProposalRow& row) {
    Conn c(*this);
    proposalsTable().update(*c, row);
}

std::optional<ProposalRow> SqlStore::findProposal(Id id) {
    Conn c(*this);
    return proposalsTable().one(*c, "WHERE id=?", id);
}

// Lowest id first, so the list keeps its order while proposals are decided.
std::vector<ProposalRow> SqlStore::pendingProposals() {
    Conn c(*this);
    return proposalsTable().rows(*c, "WHERE status='pending' ORDER BY id");
}

// Only proposals still pending count, so the number drops as soon as one gets another status.
int SqlStore::countPendingProposalsBy(Id creatorId) {
    Conn c(*this);
    return c->count("SELECT COUNT(*) FROM proposals WHERE creator_id=? AND status='pending'", creatorId);
}

// The status text must match the one in badgeFactsSql, where the creator's approved proposals are
// counted.
std::vector<ProposalRow> SqlStore::approvedProposals() {
    Conn c(*this);
    return proposalsTable().rows(*c, "WHERE status='approved' ORDER BY id");
}

}  // namespace quizserver
