#pragma once
// Reference data that does not change while the server runs: categories, languages, avatars.
#include "server/store/Rows.h"

#include <optional>
#include <string>
#include <vector>

namespace quizserver {

struct CategoryEntry {
    std::string id;
    std::string name;
    std::optional<Time> endDailyDate;  // set for the daily category only
};

struct AvatarEntry {
    std::string id;    // file stem
    std::string file;  // file name under the avatar root
};

class Catalog {
public:
    explicit Catalog(const std::string& avatarsDir);

    static const std::vector<std::string>& categoryIds();  // the eight rotating ones, then "christmas"
    static const std::vector<std::string>& rotatingCategoryIds();
    static bool knownCategory(const std::string& id);
    static std::string categoryName(const std::string& id, const std::string& lang);

    std::vector<CategoryEntry> categories(const std::string& lang, Time now) const;
    CategoryEntry daily(const std::string& lang, Time now) const;
    static std::string dailyId(Time now);

    const std::vector<AvatarEntry>& avatars() const { return avatars_; }
    const AvatarEntry* avatarById(const std::string& id) const;
    const AvatarEntry* avatarByFile(const std::string& file) const;

private:
    std::vector<AvatarEntry> avatars_;
};

// "fr" or "en" from a request's language header; English for anything else.
std::string normaliseLanguage(const std::string& header);

}  // namespace quizserver
