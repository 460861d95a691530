/*
 * Registers the calls through which players propose questions and admins deal with them. A
 * submission is parsed into a ProposalInput, handed to the proposals service and answered as the
 * wire record. The admin calls list what is pending, and approve or reject by the id in the path.
 */
#include "server/api/Body.h"
#include "server/api/ProgressRecords.h"
#include "server/api/Router.h"
#include "server/api/Routes.h"
#include "server/core/ApiError.h"
#include "server/core/Services.h"

namespace quizserver {

namespace {
// The picture of a proposal comes inside the body, as a data URL of a photo.
constexpr size_t kProposalBodyMax = 2 * 1024 * 1024;

ProposalInput proposalInput(const Call& c) {
    const Body b = c.body();
    ProposalInput in;
    in.questionId = b.integer("questionId");
    in.category = b.text("category_id");
    // Answers arrive as objects, right and wrong alike, and only their name is read.
    in.correct = b.object("correct_answer").text("name");
    in.countries = b.text("countries");
    in.name = b.text("name");
    in.language = b.text("language");
    in.picture = b.text("picture");
    for (const Body& a : b.objects("incorrect_answers")) in.wrong.push_back(a.text("name"));
    return in;
}
}  // namespace

void addProposalRoutes(Router& r, Services& s) {
    // This call alone passes its own body limit, 2 * 1024 * 1024 = 2097152 bytes. Base64 turns 3
    // bytes into 4 characters, so a base64 picture can hold at most about 1.5 MB.
    r.add(
        "POST", "questions/create", Access::Player,
        [&s](Call& c) {
            const Id me = c.player();
            const ProposalRow p = s.proposals.submit(me, proposalInput(c));
            return Reply::json(records::proposition(p, s.proposals.pictureUrl(p)).dump());
        },
        kProposalBodyMax);
    r.add("GET", "questions", Access::Admin, [&s](Call& c) {
        const Id me = c.player();
        records::Json out = records::Json::array();
        for (const auto& p : s.proposals.pending(me)) out.push_back(records::proposition(p, s.proposals.pictureUrl(p)));
        return Reply::json(out.dump());
    });
    r.add("POST", "questions/{}/approved", Access::Admin, [&s](Call& c) {
        const Id me = c.player();
        c.body();
        s.proposals.approve(me, c.idParam(0));
        return Reply::json("{}");
    });
    r.add("DELETE", "questions/{}", Access::Admin, [&s](Call& c) {
        const Id me = c.player();
        c.body();
        s.proposals.reject(me, c.idParam(0));
        return Reply::json("{}");
    });
}

}  // namespace quizserver
