#pragma once
// Numbered schema migrations of the SQLite store. Append new steps at the end of the list in
// Migrations.cpp with the next number; never edit a step that has shipped.
#include <vector>

namespace quizserver {

struct Migration {
    int version;
    const char* sql;
};

const std::vector<Migration>& sqliteMigrations();

} // namespace quizserver
