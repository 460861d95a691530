#pragma once
#include <set>
#include <string>

namespace quizserver {

// Settings the rules read; filled from the command line.
struct Config {
    std::string publicUrl = "http://127.0.0.1/";  // base of picture URLs, ends in "/"
    std::string defaultCountry = "global";        // country lookup answer for local callers
    std::string questionsDir;                     // <category>.json files
    std::string avatarsDir;                       // served as static/avatars/
    std::string flagsDir;                         // served as static/flags/
    std::string picturesDir;                      // served as static/pictures/ (optional)
    std::string proposalsDir;                     // pictures of proposals, written here, served as static/proposals/
    std::string pagesDir;                         // web pages (privacy policy), served as static/<name>.html
    int botDelaySeconds = 6;                      // how long a bot waits before playing its turn
    // Against coin and experience farming: an answer sooner than this after its question was
    // served earns nothing (0: no such rule); Christmas games, which need no life, are so
    // many a UTC day; a solo game is in the category of the day (or Christmas).
    int minAnswerSeconds = 1;
    int christmasGamesPerDay = 5;
    bool soloInDailyCategory = true;
    bool welcomeDuels = false;  // a new guest finds duels with bots (the seeded world)
};

}  // namespace quizserver
