/*
 * Registers the routes of each domain on one router, which tries them in this order when patterns
 * overlap.
 */
#include "server/api/Routes.h"

namespace quizserver {

void addAllRoutes(Router& r, Services& s) {
    addPlayerRoutes(r, s);
    addReferenceRoutes(r, s);
    addGameRoutes(r, s);
    addChatRoutes(r, s);
    addPushRoutes(r, s);
    addEventRoutes(r, s);
    addStaticRoutes(r, s);
    addSocialRoutes(r, s);
    addProgressionRoutes(r, s);
    addProposalRoutes(r, s);
}

}  // namespace quizserver
