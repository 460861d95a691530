#pragma once
// Questions proposed by players and their review by administrators. A proposal is checked
// as the question bank checks its own questions; its picture, sent as a data URL, must be a
// PNG or JPEG and is kept under the server's data directory, served under static/proposals/.
#include "server/store/ProgressRows.h"

#include <optional>
#include <string>
#include <vector>

namespace quizserver {

class Store;
class Clock;
class Players;
class Countries;
class QuestionBank;
struct Config;

namespace proposal {
constexpr size_t kStatementMax = 80;  // code points, after trimming
constexpr size_t kAnswerMax = 23;
constexpr size_t kPictureMaxBytes = 2 * 1024 * 1024;
constexpr int kPendingPerPlayer = 20;  // waiting for review at once; more is refused (429)
}  // namespace proposal

struct ProposalInput {
    int questionId = 0;  // an existing proposal to replace, or 0
    std::string category;
    std::string correct;
    std::vector<std::string> wrong;
    std::string countries;  // codes joined with ";"
    std::string name;
    std::string language;
    std::string picture;  // a data URL, the proposal's own picture URL, or empty
};

struct DecodedPicture {
    std::string bytes;
    std::string extension;  // "png" or "jpg"
};

class Proposals {
public:
    Proposals(Store& store, const Clock& clock, Players& players, const Countries& countries, const Config& config,
              QuestionBank& bank);

    // A new proposal, or the replacement of the caller's own (an administrator may replace
    // any). 400 for a proposal that does not pass the checks.
    ProposalRow submit(Id me, const ProposalInput& in);
    // Administrators only (403 for anyone else).
    std::vector<ProposalRow> pending(Id me);
    // Approving puts the question in the bank, playable in the proposal's language.
    void approve(Id me, Id proposal);
    // Puts every approved proposal in the bank (at start-up); returns how many.
    int restoreApproved();
    void reject(Id me, Id proposal);

    // The absolute URL of the proposal's picture, empty when it has none.
    std::string pictureUrl(const ProposalRow& p) const;
    bool isAdmin(Id player);
    void requireAdmin(Id me);  // 403 for anyone but an administrator

    // The picture of a "data:image/...;base64," URL: none for the bare prefix; 400 when the
    // text is not such a URL or does not hold a PNG or JPEG picture.
    static std::optional<DecodedPicture> decodePicture(const std::string& dataUrl);

private:
    std::string storePicture(const DecodedPicture& picture);
    void dropPicture(const std::string& file);

    Store& store_;
    const Clock& clock_;
    Players& players_;
    const Countries& countries_;
    const Config& config_;
    QuestionBank& bank_;
};

}  // namespace quizserver
