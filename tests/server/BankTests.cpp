// The question bank: checks on load, and the shipped bank itself.
#include "tests/server/Support.h"

#include "server/core/Catalog.h"
#include "server/core/Games.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <thread>

namespace quizserver::test {
namespace {

// One writer adds questions while four readers query the same bank without pause. The readers
// check only what must hold at any moment of the adding; exact counts are compared after they have
// been joined.
TEST(QuestionBank, ReadersSeeWholeQuestionsWhileQuestionsAreAdded) {
    TempDir dir;
    SqliteStore store((dir.path() / "q.sqlite").string());
    QuestionBank bank;
    bank.load(fixtures() + "/questions", store);
    const size_t before = bank.inCategory("history").size();
    constexpr int kAdded = 300;
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            while (!done) {
                // The pool is kept while the writer goes on adding, so its pointers must stay
                // valid, and byNumber must lead to the very same object, not to an equal copy.
                const auto pool = bank.inCategory("history", "fr");
                for (const auto* q : pool)
                    if (q->fr.question.empty() || bank.byNumber(q->number) != q) ++bad;
                // A reader may look at any point of the adding, so its pool can have any size from
                // the starting count up to 300 more.
                if (pool.size() < before || pool.size() > before + kAdded) ++bad;
                // The added questions fill only their French block, so the English pool must not
                // grow with the French one.
                if (!bank.inCategory("history", "en").empty() && bank.inCategory("history", "en").size() != before)
                    ++bad;
            }
        });
    for (int i = 0; i < kAdded; ++i) {
        BankQuestion q;
        q.number = 100000 + i;
        q.textId = "added-" + std::to_string(i);
        q.category = "history";
        q.difficulty = "medium";
        q.fr = {"Question " + std::to_string(i) + " ?", "Oui", {"Non", "Peut-être", "Jamais"}};
        EXPECT_TRUE(bank.add(q));
    }
    // The readers loop until this is set, so joining them first would never return.
    done = true;
    for (auto& r : readers) r.join();
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(bank.inCategory("history", "fr").size(), before + kAdded);
    EXPECT_EQ(bank.inCategory("history", "en").size(), before);
    BankQuestion again;
    again.number = 100000;
    EXPECT_FALSE(bank.add(again));  // a number already there
    // Holds only if each question lies in exactly one of these three categories, the added ones
    // included.
    EXPECT_EQ(bank.size(), bank.inCategory("history").size() + bank.inCategory("geography").size() +
                               bank.inCategory("christmas").size());
}

TEST(QuestionBank, SkipsAndReportsBadOrDuplicatedEntries) {
    TempDir dir;
    SqliteStore store((dir.path() / "q.sqlite").string());
    QuestionBank bank;
    const BankReport report = bank.load(fixtures() + "/bad-questions", store);
    EXPECT_EQ(report.loaded, 2);
    ASSERT_NE(bank.byNumber(bank.inCategory("science").at(0)->number), nullptr);
    // Matched by position, so the order of the reports is checked too. Each entry need only occur
    // somewhere in its report.
    const std::vector<std::string> expected = {
        "broken.json: not JSON",
        "sci-t01: repeated id",
        "sci-t03: repeated question text",
        "sci-t04: the same answer twice",
        "sci-t05: unknown category",
        "sci-t06: bad picture path",
        "sci-t07: difficulty",
        "sci-t08: missing language block",
        "sci-t09: needs exactly three",
        "science.json[9]: not an object",
    };
    // Stops the test on a different count, since the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(report.problems.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NE(report.problems[i].find(expected[i]), std::string::npos) << report.problems[i];
}

// Both banks load the same folder through one store, and a history number from the first must lead
// to the same text id in the second.
TEST(QuestionBank, NumbersStayTheSameAcrossLoads) {
    TempDir dir;
    SqliteStore store((dir.path() / "q.sqlite").string());
    QuestionBank first, second;
    first.load(fixtures() + "/questions", store);
    second.load(fixtures() + "/questions", store);
    for (const auto* q : first.inCategory("history")) EXPECT_EQ(second.byNumber(q->number)->textId, q->textId);
}

TEST(QuestionBank, ShippedBankIsCleanAndLargeEnough) {
    const std::string dir = std::string(QUIZ_ASSETS_DIR) + "/server/questions";
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no question bank in " << dir;
    TempDir tmp;
    SqliteStore store((tmp.path() / "q.sqlite").string());
    QuestionBank bank;
    const BankReport report = bank.load(dir, store);
    for (const auto& p : report.problems) ADD_FAILURE() << p;
    EXPECT_GE(report.loaded, 400);  // every entry carries both languages
    for (const auto& category : Catalog::categoryIds()) {
        for (const auto* q : bank.inCategory(category)) {
            if (!q->picture) continue;
            // A "flags/" picture keeps its whole path under resources. Any other loses its first
            // folder: "x/a.png" is looked up as "a.png" in server/pictures. Without a slash, find
            // gives npos, adding 1 wraps to 0, and the name stays whole.
            const std::string path = q->picture->rfind("flags/", 0) == 0
                                         ? std::string(QUIZ_ASSETS_DIR) + "/resources/" + *q->picture
                                         : std::string(QUIZ_ASSETS_DIR) + "/server/pictures/" +
                                               q->picture->substr(q->picture->find('/') + 1);
            EXPECT_TRUE(std::filesystem::is_regular_file(path)) << q->textId << ": " << *q->picture;
        }
    }
}

// One player plays the largest shipped category through, ten questions a solo game: no question
// comes twice before every one was asked, and then a new round brings them all again.
TEST(QuestionBank, ShippedCategoryIsPlayedThroughBeforeAnyQuestionComesAgain) {
    const std::string dir = std::string(QUIZ_ASSETS_DIR) + "/server/questions";
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no question bank in " << dir;
    World w(fixtureConfig(dir));
    std::string category;
    std::set<Id> all;
    for (const auto& c : Catalog::categoryIds()) {
        std::set<Id> numbers;
        for (const auto* q : w.s().bank.inCategory(c, "fr")) numbers.insert(q->number);
        // Strictly greater, so the first of two equally large categories is kept.
        if (numbers.size() > all.size()) category = c, all = std::move(numbers);
    }
    ASSERT_GE(all.size(), 200u) << category;

    const Id me = w.guest("round");
    std::vector<Id> asked;
    // Collects exactly two rounds. The inner loop tests the same limit, so the last game may stop
    // early: 203 questions give 406 entries, and the 41st game ends after six.
    while (asked.size() < 2 * all.size()) {
        // Lives are set again before every game, so the run does not depend on what earlier games
        // left.
        w.setLives(me, 5);
        const Id sid = w.s().games.createSolo(me, category, "fr").session.id;
        for (int i = 0; i < rules::kSoloQuestions && asked.size() < 2 * all.size(); ++i) {
            asked.push_back(w.s().games.question(me, sid, "fr").number);
            w.answerRight(me, sid);
        }
    }
    // Rounds are cut by count, not by game. With 203 questions, the 21st game asks the last three
    // of round one and the first seven of round two.
    for (const size_t start : {size_t{0}, all.size()}) {
        std::set<Id> round;
        for (size_t i = start; i < start + all.size(); ++i)
            EXPECT_TRUE(round.insert(asked[i]).second) << category << ": question " << asked[i] << " again at " << i;
        // The inserts above catch repeats; this also catches a number from outside the category.
        EXPECT_EQ(round, all) << category << ", round from " << start;
    }
}

}  // namespace
}  // namespace quizserver::test
