/*
 * Serves the fixed category table and the avatar files found at start-up. The category of the day
 * is computed from the UTC day number alone, so nothing is stored and every caller gets the same
 * answer for the same day. Avatars are scanned once in the constructor and only read afterwards.
 */
#include "server/core/Catalog.h"

#include "server/core/Dates.h"

#include <algorithm>
#include <filesystem>

namespace quizserver {

namespace {
struct Names {
    const char* id;
    const char* fr;
    const char* en;
};
// Order matters: the first eight take turns as the daily category, so a new rotating one goes
// before christmas and the 8s below change with it.
const Names kCategories[] = {
    {"geography", "Géographie", "Geography"},
    {"history", "Histoire", "History"},
    {"science", "Sciences", "Science"},
    {"sports", "Sport", "Sports"},
    {"entertainment", "Divertissement", "Entertainment"},
    {"music", "Musique", "Music"},
    {"arts_literature", "Art et littérature", "Arts & Literature"},
    {"nature", "Nature", "Nature"},
    {"christmas", "Noël", "Christmas"},
};

// Compares case-sensitively, so a file ending in .PNG is left out.
bool pictureExtension(const std::string& ext) {
    return ext == ".svg" || ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}
}  // namespace

// Looks at the first two characters only: "fr-CA" and "FR" give "fr", while an empty header gives
// "en".
std::string normaliseLanguage(const std::string& header) {
    std::string l = header.substr(0, 2);
    for (auto& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return l == "fr" ? "fr" : "en";
}

Catalog::Catalog(const std::string& avatarsDir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // An empty path or a missing directory leaves the avatar list empty instead of failing.
    if (!avatarsDir.empty() && fs::is_directory(avatarsDir, ec)) {
        for (const auto& e : fs::directory_iterator(avatarsDir, ec)) {
            if (!e.is_regular_file()) continue;
            const auto name = e.path().filename().string();
            if (name.empty() || name[0] == '.' || !pictureExtension(e.path().extension().string())) continue;
            avatars_.push_back({e.path().stem().string(), name});
        }
    }
    // Directory iteration has no defined order; sorting by file name makes the list the same on
    // each start.
    std::sort(avatars_.begin(), avatars_.end(), [](const auto& a, const auto& b) { return a.file < b.file; });
}

const std::vector<std::string>& Catalog::categoryIds() {
    static const std::vector<std::string> ids = [] {
        std::vector<std::string> v;
        for (const auto& c : kCategories) v.push_back(c.id);
        return v;
    }();
    return ids;
}

const std::vector<std::string>& Catalog::rotatingCategoryIds() {
    static const std::vector<std::string> ids(categoryIds().begin(), categoryIds().begin() + 8);
    return ids;
}

bool Catalog::knownCategory(const std::string& id) {
    const auto& ids = categoryIds();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

std::string Catalog::categoryName(const std::string& id, const std::string& lang) {
    for (const auto& c : kCategories)
        if (id == c.id) return lang == "fr" ? c.fr : c.en;
    // An unknown id comes back unchanged as its own name.
    return id;
}

std::string Catalog::dailyId(Time now) {
    const auto& ids = rotatingCategoryIds();
    const long long day = utcDay(now);
    // The double modulo keeps the index in 0 to 7 for days before 1970 too: day -1 gives 7, where
    // a plain % would give -1. Day 20 gives 4, entertainment.
    return ids[static_cast<size_t>(((day % 8) + 8) % 8)];
}

std::vector<CategoryEntry> Catalog::categories(const std::string& lang, Time now) const {
    std::vector<CategoryEntry> out;
    const std::string today = dailyId(now);
    for (const auto& id : categoryIds()) {
        CategoryEntry e{id, categoryName(id, lang), std::nullopt};
        if (id == today) e.endDailyDate = nextUtcMidnight(now);
        out.push_back(std::move(e));
    }
    return out;
}

CategoryEntry Catalog::daily(const std::string& lang, Time now) const {
    const std::string id = dailyId(now);
    return {id, categoryName(id, lang), nextUtcMidnight(now)};
}

// Null when no avatar matches. The pointer refers into avatars_, so it must not outlive the
// catalog. If two files share a stem, such as a.png and a.svg, the first by file name is returned.
const AvatarEntry* Catalog::avatarById(const std::string& id) const {
    for (const auto& a : avatars_)
        if (a.id == id) return &a;
    return nullptr;
}

const AvatarEntry* Catalog::avatarByFile(const std::string& file) const {
    for (const auto& a : avatars_)
        if (a.file == file) return &a;
    return nullptr;
}

}  // namespace quizserver
