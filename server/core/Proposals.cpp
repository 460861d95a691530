/*
 * Takes questions from players, keeps them as pending rows, and moves them into the question bank
 * once an administrator approves. Submitting checks the fields first, then writes the picture
 * file, then the row; approving and rejecting change the row in a transaction and touch the bank
 * or the picture directory after it. Files and the in-memory bank are outside the store's
 * transactions, so this order keeps them in step with the rows. Approved rows are turned into bank
 * questions again by restoreApproved.
 */
#include "server/core/Proposals.h"

#include "server/core/ApiError.h"
#include "server/core/Catalog.h"
#include "server/core/Clock.h"
#include "server/core/Config.h"
#include "server/core/Countries.h"
#include "server/core/Players.h"
#include "server/core/QuestionBank.h"
#include "server/core/Text.h"
#include "server/core/Tokens.h"
#include "server/store/Store.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

namespace quizserver {

namespace {

// Returns the trimmed text, and it is this form that gets measured and stored. A text for which
// printableLength gives no length is refused with the same message as one that is too short or too
// long; `what` opens that message.
std::string checkedText(const std::string& raw, size_t most, const char* what) {
    const std::string s = text::trim(raw);
    const auto len = text::printableLength(s, false);
    if (!len || *len < 1 || *len > most)
        throw ApiError::badRequest(std::string(what) + " must hold 1 to " + std::to_string(most) + " characters");
    return s;
}

// Unicode case folding, used for comparing answers: "É" and "é" become equal. The stored answers
// keep the case they were typed in.
std::string folded(const std::string& s) {
    std::string out;
    icu::UnicodeString::fromUTF8(s).foldCase().toUTF8String(out);
    return out;
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// The key under which the store numbers this question, for example "proposal-12" for id 12.
// approve and restoreApproved must build the same key for the same proposal, so changing the
// format would cut approved questions off from their numbers.
std::string bankId(const ProposalRow& p) { return "proposal-" + std::to_string(p.id); }

// Fills one language block, French for "fr" and English for anything else, and leaves the other
// empty. The row holds a bare file name, so the folder is put in front here just as pictureUrl
// does.
BankQuestion bankQuestion(const ProposalRow& p, Id number) {
    BankQuestion q;
    q.number = number;
    q.textId = bankId(p);
    q.category = p.category;
    if (!p.picture.empty()) q.picture = "proposals/" + p.picture;
    q.difficulty = "medium";  // a proposal states none
    QuestionText& t = p.language == "fr" ? q.fr : q.en;
    t.question = p.name;
    t.correct = p.correct;
    for (size_t i = 0; i < t.wrong.size() && i < p.wrong.size(); ++i) t.wrong[i] = p.wrong[i];
    return q;
}

}  // namespace

Proposals::Proposals(Store& store, const Clock& clock, Players& players, const Countries& countries,
                     const Config& config, QuestionBank& bank)
    : store_(store), clock_(clock), players_(players), countries_(countries), config_(config), bank_(bank) {}

std::string Proposals::pictureUrl(const ProposalRow& p) const {
    return p.picture.empty() ? std::string() : players_.staticUrl("proposals/" + p.picture);
}

bool Proposals::isAdmin(Id player) { return players_.isAdmin(player); }

void Proposals::requireAdmin(Id me) {
    if (!isAdmin(me)) throw ApiError::forbidden("only administrators review proposals");
}

// Writes under a temporary name and renames when done, so the final name does not show a
// half-written picture. Both names are in the same directory, which keeps the rename within one
// file system. The name comes from a random token and owes nothing to the player's input.
std::string Proposals::storePicture(const DecodedPicture& picture) {
    namespace fs = std::filesystem;
    if (config_.proposalsDir.empty()) throw ApiError(503, "this server keeps no pictures");
    fs::create_directories(config_.proposalsDir);
    const std::string file = randomToken().substr(0, 32) + "." + picture.extension;
    const fs::path tmp = fs::path(config_.proposalsDir) / ("." + file + ".part");
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(picture.bytes.data(), static_cast<std::streamsize>(picture.bytes.size()));
        if (!out) throw std::runtime_error("cannot write a proposal picture");
    }
    fs::rename(tmp, fs::path(config_.proposalsDir) / file);
    return file;
}

// Uses the error_code form of remove, so a file that is missing or cannot be deleted is ignored.
// submit calls this while handling another exception, which must reach the caller unchanged.
void Proposals::dropPicture(const std::string& file) {
    if (file.empty() || config_.proposalsDir.empty()) return;
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(config_.proposalsDir) / file, ec);
}

ProposalRow Proposals::submit(Id me, const ProposalInput& in) {
    ProposalRow p;
    p.creatorId = me;
    p.name = checkedText(in.name, proposal::kStatementMax, "the question");
    p.correct = checkedText(in.correct, proposal::kAnswerMax, "the correct answer");
    if (in.wrong.size() != 3) throw ApiError::badRequest("a question needs exactly three wrong answers");
    // Starts with the correct answer, so a wrong answer equal to it is caught as well as two equal
    // wrong ones: "Paris" and "PARIS" collide.
    std::set<std::string> answers{folded(p.correct)};
    for (const auto& w : in.wrong) {
        p.wrong.push_back(checkedText(w, proposal::kAnswerMax, "a wrong answer"));
        if (!answers.insert(folded(p.wrong.back())).second) throw ApiError::badRequest("the same answer twice");
    }
    if (!Catalog::knownCategory(in.category)) throw ApiError::badRequest("unknown category");
    p.category = in.category;
    std::vector<std::string> codes;
    size_t start = 0;
    // With <= the loop also sees the empty piece after a trailing separator, so "FR;" and an empty
    // list are both refused. With known codes, "FR;BE;FR" becomes "FR;BE": repeats are dropped and
    // the first order is kept.
    while (start <= in.countries.size()) {
        const auto end = in.countries.find(';', start);
        const std::string code = text::trim(in.countries.substr(start, end == std::string::npos ? end : end - start));
        if (code.empty() || !countries_.known(code))
            throw ApiError::badRequest("countries must be known codes joined by ;");
        if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    for (const auto& c : codes) p.countries += (p.countries.empty() ? "" : ";") + c;
    if (in.language != "fr" && in.language != "en") throw ApiError::badRequest("language must be fr or en");
    p.language = in.language;
    if (in.questionId < 0) throw ApiError::badRequest("questionId must be 0 or a proposal's id");

    std::optional<ProposalRow> old;
    if (in.questionId > 0) {
        old = store_.findProposal(in.questionId);
        if (!old || old->status != "pending") throw ApiError::notFound("no such proposal waiting for review");
        if (old->creatorId != me && !isAdmin(me))
            throw ApiError::forbidden("only its author or an administrator may change it");
    }
    // The picture: a new one, none, or (when replacing) the one the proposal has. The edit
    // form sends the bare data-URL prefix for a picture it shows but cannot encode.
    std::optional<DecodedPicture> picture;
    bool keepOld = false;
    if (startsWith(in.picture, "data:")) {
        picture = decodePicture(in.picture);
        // On a new proposal the bare prefix means no picture. When replacing, an empty field
        // removes the old picture, because keepOld then stays false and file is empty.
        keepOld = !picture && old;
    } else if (!in.picture.empty()) {
        if (!old || in.picture != pictureUrl(*old)) throw ApiError::badRequest("picture must be a data URL");
        keepOld = true;
    }
    // The file is written before the row that names it, and the catch block below deletes it if
    // the transaction fails.
    const std::string file = picture ? storePicture(*picture) : std::string();
    try {
        store_.transaction([&] {
            const Time now = clock_.now();
            if (old) {
                p.id = old->id;
                // The first author and creation time survive an edit, even when an administrator
                // makes it.
                p.creatorId = old->creatorId;
                p.created = old->created;
                p.picture = keepOld ? old->picture : file;
                store_.updateProposal(p);
            } else {
                // Replacing does not add to the queue, so the limit applies to new proposals
                // alone. With 20 waiting, the next one is refused unless an administrator sends
                // it.
                if (store_.countPendingProposalsBy(me) >= proposal::kPendingPerPlayer && !isAdmin(me))
                    throw ApiError(429, "too many of your proposals are waiting for review");
                p.created = now;
                p.picture = file;
                p.id = store_.insertProposal(p);
            }
        });
    } catch (...) {
        dropPicture(file);
        throw;
    }
    // Deleted only after the commit: earlier, a failed update would leave the old row naming a
    // missing file. With keepOld both names are equal and nothing is removed.
    if (old && old->picture != p.picture) dropPicture(old->picture);
    return p;
}

std::vector<ProposalRow> Proposals::pending(Id me) {
    requireAdmin(me);
    return store_.pendingProposals();
}

void Proposals::approve(Id me, Id id) {
    requireAdmin(me);
    std::optional<BankQuestion> question;
    store_.transaction([&] {
        auto p = store_.findProposal(id);
        // Tested inside the transaction that changes the status, so a proposal already approved or
        // rejected is reported as not found.
        if (!p || p->status != "pending") throw ApiError::notFound("no such proposal waiting for review");
        p->status = "approved";
        store_.updateProposal(*p);
        question = bankQuestion(*p, store_.questionNumber(bankId(*p)));
    });
    bank_.add(std::move(*question));  // after the commit: never a question the store does not keep
}

// Must run after QuestionBank::load, which replaces the whole bank. Questions whose number is
// already in the bank are refused by add and left out of the returned count.
int Proposals::restoreApproved() {
    std::vector<BankQuestion> questions;
    store_.transaction([&] {
        for (const auto& p : store_.approvedProposals())
            questions.push_back(bankQuestion(p, store_.questionNumber(bankId(p))));
    });
    int added = 0;
    for (auto& q : questions) added += bank_.add(std::move(q)) ? 1 : 0;
    return added;
}

void Proposals::reject(Id me, Id id) {
    requireAdmin(me);
    std::string picture;
    store_.transaction([&] {
        auto p = store_.findProposal(id);
        if (!p || p->status != "pending") throw ApiError::notFound("no such proposal waiting for review");
        // The name is saved before the row forgets it, so that the file can go once the rejection
        // is committed.
        picture = p->picture;
        p->status = "rejected";
        p->picture.clear();
        store_.updateProposal(*p);
    });
    dropPicture(picture);
}

}  // namespace quizserver
