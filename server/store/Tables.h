#pragma once
// The tables whose whole rows the stores read and write, each declared once.
#include "server/store/ProgressRows.h"
#include "server/store/Rows.h"
#include "server/store/Table.h"

namespace quizserver {

const Table<PlayerRow>& playersTable();
const Table<SessionRow>& sessionsTable();
const Table<GameRow>& gamesTable();
const Table<AnswerRow>& answersTable();
const Table<MessageRow>& messagesTable();
const Table<ProposalRow>& proposalsTable();

}  // namespace quizserver
