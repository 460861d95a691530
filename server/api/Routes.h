#pragma once
// One file per domain adds its routes; addAllRoutes lists them. A new domain adds its
// file and one line in Routes.cpp.
namespace quizserver {

class Router;
class Services;

void addPlayerRoutes(Router& r, Services& s);
void addReferenceRoutes(Router& r, Services& s);
void addGameRoutes(Router& r, Services& s);
void addChatRoutes(Router& r, Services& s);
void addPushRoutes(Router& r, Services& s);
void addEventRoutes(Router& r, Services& s);
void addStaticRoutes(Router& r, Services& s);
void addSocialRoutes(Router& r, Services& s);
void addProgressionRoutes(Router& r, Services& s);
void addProposalRoutes(Router& r, Services& s);

void addAllRoutes(Router& r, Services& s);

}  // namespace quizserver
