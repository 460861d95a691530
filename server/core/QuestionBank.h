#pragma once
// The question bank, read from one JSON file per category and checked on load: a bad or
// duplicated entry is skipped and reported. Approved proposals are added while the server
// runs: readers take the current index (an immutable snapshot) without waiting, a writer
// builds the next one and swaps it in. Questions are never removed, so a question pointer
// stays valid for the bank's whole life.
#include "server/store/Rows.h"

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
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
    Id number = 0;       // stable numeric id (kept by the store)
    std::string textId;  // the bank's own id, e.g. "geo-001"
    std::string category;
    std::optional<std::string> picture;  // path under the static root, e.g. "flags/fr.svg"
    std::string difficulty;
    QuestionText fr;
    QuestionText en;

    const QuestionText& text(const std::string& lang) const { return lang == "fr" ? fr : en; }
    // A proposed question exists in one language only.
    bool playableIn(const std::string& lang) const { return !text(lang).question.empty(); }
};

struct BankReport {
    int loaded = 0;
    std::vector<std::string> problems;  // one line per skipped entry or unreadable file
};

class QuestionBank {
    struct Index;

public:
    // Questions of one category, kept alive with the index they were read from.
    class Pool {
    public:
        using List = std::vector<const BankQuestion*>;
        Pool(std::shared_ptr<const Index> index, const List& list) : index_(std::move(index)), list_(&list) {}
        List::const_iterator begin() const { return list_->begin(); }
        List::const_iterator end() const { return list_->end(); }
        size_t size() const { return list_->size(); }
        bool empty() const { return list_->empty(); }
        const BankQuestion* at(size_t i) const { return list_->at(i); }
        const BankQuestion* operator[](size_t i) const { return (*list_)[i]; }
        const List& list() const { return *list_; }

    private:
        std::shared_ptr<const Index> index_;
        const List* list_;
    };

    QuestionBank();
    ~QuestionBank();

    // Reads every *.json of dir; numbers come from the store so they survive restarts.
    // Start-up only: replaces the whole bank.
    BankReport load(const std::string& dir, Store& store);
    // Adds a question while readers run; false (and nothing changes) when its number is
    // already in the bank.
    bool add(BankQuestion question);

    const BankQuestion* byNumber(Id number) const;
    Pool inCategory(const std::string& category) const;
    // The questions of the category that have a text in `lang`.
    Pool inCategory(const std::string& category, const std::string& lang) const;
    size_t size() const;

private:
    std::shared_ptr<const Index> index() const { return index_.load(std::memory_order_acquire); }

    std::mutex writing_;
    std::vector<std::unique_ptr<BankQuestion>> questions_;  // owned here, guarded by writing_
    std::atomic<std::shared_ptr<const Index>> index_;
};

}  // namespace quizserver
