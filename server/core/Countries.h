#pragma once
// Country codes and names from ICU, in French and English.
#include <string>
#include <vector>

namespace quizserver {

struct CountryEntry {
    std::string code;  // lower case
    std::string name;
    std::string currency;
};

class Countries {
public:
    Countries();
    bool known(const std::string& lowerCode) const;
    // All countries named in `lang` ("fr" or "en"), sorted by name in that language.
    const std::vector<CountryEntry>& list(const std::string& lang) const;
    std::string name(const std::string& lowerCode, const std::string& lang) const;

private:
    std::vector<std::string> codes_;
    std::vector<CountryEntry> fr_;
    std::vector<CountryEntry> en_;
};

}  // namespace quizserver
