#pragma once
// The question bank, read from one JSON file per category and checked on load: a bad or
// duplicated entry is skipped and reported.
#include "server/store/Rows.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quizserver {

class Store;

struct QuestionText {
    std::string question;
    std::string correct;
    std::array<std::string, 3> wrong;
};

struct BankQuestion {
    Id number = 0;         // stable numeric id (kept by the store)
    std::string textId;    // the bank's own id, e.g. "geo-001"
    std::string category;
    std::optional<std::string> picture;  // path under the static root, e.g. "flags/fr.svg"
    std::string difficulty;
    QuestionText fr;
    QuestionText en;

    const QuestionText& text(const std::string& lang) const { return lang == "fr" ? fr : en; }
};

struct BankReport {
    int loaded = 0;
    std::vector<std::string> problems;  // one line per skipped entry or unreadable file
};

class QuestionBank {
public:
    // Reads every *.json of dir; numbers come from the store so they survive restarts.
    BankReport load(const std::string& dir, Store& store);

    const BankQuestion* byNumber(Id number) const;
    const std::vector<const BankQuestion*>& inCategory(const std::string& category) const;
    size_t size() const { return questions_.size(); }

private:
    std::vector<BankQuestion> questions_;
    std::map<Id, size_t> byNumber_;
    std::map<std::string, std::vector<const BankQuestion*>> byCategory_;
};

} // namespace quizserver
