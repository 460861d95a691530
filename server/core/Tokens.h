#pragma once
// Random bearer tokens and the hash under which they are stored; tokens themselves are
// never stored or logged.
#include <string>
#include <string_view>

namespace quizserver {

std::string randomToken();                      // 256 random bits, hex
std::string hashToken(std::string_view token);  // SHA-256, hex
int randomInt(int lo, int hi);                  // uniform in [lo, hi]
double randomUnit();                            // uniform in [0, 1)

}  // namespace quizserver
