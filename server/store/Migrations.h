#pragma once
// Numbered schema migrations, one list per engine with the same numbers and meaning: append a
// new step at the end of both (Migrations.cpp, PgMigrations.cpp) with the next number; never
// edit a step that has shipped.
#include <vector>

namespace quizserver {

struct Migration {
    int version;
    const char* sql;
};

const std::vector<Migration>& sqliteMigrations();
const std::vector<Migration>& postgresMigrations();  // the same steps, same numbers

}  // namespace quizserver
