/*
 * Reads quiz questions from JSON files, checks them, and serves them from memory by number,
 * category and language. questions_ owns the question objects, while an Index of pointers into
 * them answers the lookups. Writers hold writing_, build a fresh Index and publish it in one
 * atomic store; an Index is not changed after that, so lookups work on one consistent snapshot
 * without taking the lock. load replaces the whole content, and add extends it by one question.
 */
#include "server/core/QuestionBank.h"

#include "server/core/Catalog.h"
#include "server/store/Store.h"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

namespace quizserver {

// Holds pointers alone, so copying it for add does not copy question texts. The pointed-to
// questions belong to questions_ and must outlive their use through the index.
struct QuestionBank::Index {
    using List = std::vector<const BankQuestion*>;
    std::map<Id, const BankQuestion*> byNumber;
    std::map<std::string, List> byCategory;
    std::map<std::string, std::map<std::string, List>> playable;  // language, category
    size_t size = 0;

    // The caller makes sure the number is new: a repeat would replace the entry in byNumber yet
    // appear twice in the category lists. A question may land in the playable lists of both
    // languages, one, or neither.
    void insert(const BankQuestion* q) {
        byNumber[q->number] = q;
        byCategory[q->category].push_back(q);
        for (const char* lang : {"fr", "en"})
            if (q->playableIn(lang)) playable[lang][q->category].push_back(q);
        ++size;
    }
};

namespace {

using nlohmann::json;

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

std::string folded(const std::string& s) {
    std::string out = trim(s);
    // The cast matters: tolower is undefined for negative values, which bytes of UTF-8 text can be
    // where char is signed.
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Accepts slash-separated paths whose parts are non-empty and do not start with a dot.
// "flags/fr.png" passes; "../x", "/x", "a//b", "a/" and ".hidden/x" do not, so a picture path
// cannot climb out of its folder by its text.
bool safeRelativePath(const std::string& p) {
    if (p.empty() || p.front() == '/' || p.find('\\') != std::string::npos) return false;
    size_t start = 0;
    while (start <= p.size()) {
        const auto end = p.find('/', start);
        const std::string part = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part == "." || part == ".." || part[0] == '.') return false;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return true;
}

// Returns the reason for a refusal, and nullopt when the block is good. On a refusal `out` may be
// partly filled, so the caller must drop the question.
std::optional<std::string> readText(const json& lang, QuestionText& out) {
    if (!lang.is_object()) return "missing language block";
    auto str = [&](const char* key, std::string& dst) -> bool {
        auto it = lang.find(key);
        if (it == lang.end() || !it->is_string()) return false;
        dst = trim(it->get<std::string>());
        return !dst.empty();
    };
    if (!str("question", out.question)) return "no question text";
    if (!str("correct", out.correct)) return "no correct answer";
    auto w = lang.find("wrong");
    if (w == lang.end() || !w->is_array() || w->size() != 3) return "needs exactly three wrong answers";
    for (size_t i = 0; i < 3; ++i) {
        if (!(*w)[i].is_string()) return "a wrong answer is not text";
        out.wrong[i] = trim((*w)[i].get<std::string>());
        if (out.wrong[i].empty()) return "an empty wrong answer";
    }
    // Compares ignoring case and outer spaces, starting from the correct answer, so a wrong answer
    // may repeat neither that nor another wrong one.
    std::set<std::string> answers{folded(out.correct)};
    for (const auto& a : out.wrong)
        if (!answers.insert(folded(a)).second) return "the same answer twice";
    return std::nullopt;
}

}  // namespace

// Starts with an empty index, so lookups before load find nothing instead of meeting a null
// pointer.
QuestionBank::QuestionBank() : index_(std::make_shared<const Index>()) {}
QuestionBank::~QuestionBank() = default;

// A bad file or entry is noted in the report and skipped, and the rest still loads. Entries are
// collected locally and published only at the end, so lookups see the previous content until then.
BankReport QuestionBank::load(const std::string& dir, Store& store) {
    namespace fs = std::filesystem;
    BankReport report;
    std::vector<BankQuestion> loaded;

    std::vector<fs::path> files;
    // With an error code, a missing directory does not throw; it ends up as the "no question
    // files" problem.
    std::error_code ec;
    if (fs::is_directory(dir, ec))
        for (const auto& e : fs::directory_iterator(dir, ec))
            if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    // Directory order is unspecified. Sorting makes it repeatable which of two duplicates is kept
    // and in what order questions ask the store for numbers.
    std::sort(files.begin(), files.end());
    if (files.empty()) report.problems.push_back(fmt::format("no question files in {}", dir));

    std::set<std::string> ids;
    std::set<std::string> texts;  // language + question text + picture
    for (const auto& path : files) {
        json doc;
        try {
            std::ifstream in(path);
            doc = json::parse(in);
        } catch (const std::exception& e) {
            report.problems.push_back(fmt::format("{}: not JSON ({})", path.filename().string(), e.what()));
            continue;
        }
        if (!doc.is_array()) {
            report.problems.push_back(fmt::format("{}: not a JSON array", path.filename().string()));
            continue;
        }
        size_t index = 0;
        for (const auto& entry : doc) {
            // The position advances for skipped entries too, so a report such as "geo.json[3]"
            // points at the fourth entry of that file.
            const std::string where = fmt::format("{}[{}]", path.filename().string(), index++);
            auto skip = [&](const std::string& why) { report.problems.push_back(where + ": " + why); };
            if (!entry.is_object()) {
                skip("not an object");
                continue;
            }
            BankQuestion q;
            auto id = entry.find("id");
            if (id == entry.end() || !id->is_string() || id->get<std::string>().empty()) {
                skip("no id");
                continue;
            }
            q.textId = id->get<std::string>();
            auto cat = entry.find("category");
            if (cat == entry.end() || !cat->is_string() || !Catalog::knownCategory(cat->get<std::string>())) {
                skip(q.textId + ": unknown category");
                continue;
            }
            q.category = cat->get<std::string>();
            auto pic = entry.find("picture");
            if (pic != entry.end() && !pic->is_null()) {
                if (!pic->is_string() || !safeRelativePath(pic->get<std::string>())) {
                    skip(q.textId + ": bad picture path");
                    continue;
                }
                q.picture = pic->get<std::string>();
            }
            auto diff = entry.find("difficulty");
            q.difficulty = diff != entry.end() && diff->is_string() ? diff->get<std::string>() : "";
            if (q.difficulty != "easy" && q.difficulty != "medium" && q.difficulty != "hard") {
                skip(q.textId + ": difficulty must be easy, medium or hard");
                continue;
            }
            std::optional<std::string> bad;
            // File questions need both languages, unlike a proposal, which brings one. A missing
            // block is passed on as JSON null, which readText refuses as not an object.
            for (const char* lang : {"fr", "en"}) {
                auto it = entry.find(lang);
                auto& target = std::string(lang) == "fr" ? q.fr : q.en;
                if (auto why = readText(it == entry.end() ? json() : *it, target)) {
                    bad = fmt::format("{}: {} ({})", q.textId, *why, lang);
                    break;
                }
            }
            if (bad) {
                skip(*bad);
                continue;
            }
            // Duplicates are checked last and recorded only for accepted entries, so a refused
            // entry does not block a later good one with the same id or text.
            if (ids.count(q.textId)) {
                skip(q.textId + ": repeated id");
                continue;
            }
            // The picture is part of the key: "Which flag is this?" may appear once per picture. A
            // repeat in either language is enough to refuse the entry.
            const std::string pictureKey = q.picture.value_or("");
            const std::string frKey = "fr\n" + folded(q.fr.question) + "\n" + pictureKey;
            const std::string enKey = "en\n" + folded(q.en.question) + "\n" + pictureKey;
            if (texts.count(frKey) || texts.count(enKey)) {
                skip(q.textId + ": repeated question text");
                continue;
            }
            ids.insert(q.textId);
            texts.insert(frKey);
            texts.insert(enKey);
            loaded.push_back(std::move(q));
        }
    }

    // One transaction fetches the numbers for the whole load, and it ends before writing_ is
    // taken, so the lock is not held during store work.
    store.transaction([&] {
        for (auto& q : loaded) q.number = store.questionNumber(q.textId);
    });
    std::lock_guard lock(writing_);
    questions_.clear();
    auto next = std::make_shared<Index>();
    for (auto& q : loaded) {
        // Each question has its own allocation, so its address stays the same when the vector
        // grows and the pointers in the index stay good.
        questions_.push_back(std::make_unique<BankQuestion>(std::move(q)));
        next->insert(questions_.back().get());
    }
    // Release order publishes the finished index: a reader that acquires the pointer also sees the
    // maps filled above.
    index_.store(std::move(next), std::memory_order_release);
    report.loaded = static_cast<int>(loaded.size());
    return report;
}

// Returns false and changes nothing when the number is already taken, which is how restoreApproved
// counts real additions. The current index is read under writing_; otherwise two adds could copy
// the same one and the later store would lose the other's question.
bool QuestionBank::add(BankQuestion question) {
    std::lock_guard lock(writing_);
    const auto current = index();
    if (current->byNumber.count(question.number)) return false;
    auto next = std::make_shared<Index>(*current);  // copies lists of pointers only
    questions_.push_back(std::make_unique<BankQuestion>(std::move(question)));
    next->insert(questions_.back().get());
    index_.store(std::move(next), std::memory_order_release);
    return true;
}

// The pointer leads into questions_ and is not kept alive by the snapshot. add leaves it valid,
// but load clears questions_, so it must not be kept across a load.
const BankQuestion* QuestionBank::byNumber(Id number) const {
    const auto current = index();
    auto it = current->byNumber.find(number);
    return it == current->byNumber.end() ? nullptr : it->second;
}

QuestionBank::Pool QuestionBank::inCategory(const std::string& category) const {
    static const Index::List none;
    auto current = index();
    auto it = current->byCategory.find(category);
    const Index::List& list = it == current->byCategory.end() ? none : it->second;
    // The list lives inside the index, so the Pool is given the shared pointer along with it. The
    // reference is bound before the move, and moving the pointer does not move the index itself.
    return Pool(std::move(current), list);
}

// Covers just the questions playable in the language; anything but "fr" counts as English. A
// language has no entry until its first playable question, so both lookups can miss, and each miss
// gives the shared empty list.
QuestionBank::Pool QuestionBank::inCategory(const std::string& category, const std::string& lang) const {
    static const Index::List none;
    auto current = index();
    auto byLang = current->playable.find(lang == "fr" ? "fr" : "en");
    if (byLang == current->playable.end()) return Pool(std::move(current), none);
    auto it = byLang->second.find(category);
    const Index::List& list = it == byLang->second.end() ? none : it->second;
    return Pool(std::move(current), list);
}

size_t QuestionBank::size() const { return index()->size; }

}  // namespace quizserver
