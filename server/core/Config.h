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
    int botDelaySeconds = 6;                      // how long a bot waits before playing its turn
};

} // namespace quizserver
