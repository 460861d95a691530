/*
 * Serves pages and pictures from configured directories to callers who need not sign in. The first
 * URL segment only selects a directory from a fixed set, and the file name must pass plainName
 * before it is joined to that directory. An empty directory or content type means refusal, which
 * fileReply turns into a 404.
 */
#include "server/api/Router.h"
#include "server/api/Routes.h"
#include "server/core/ApiError.h"
#include "server/core/Services.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace quizserver {

namespace {
// A single plain file name: no separators, no leading dot.
bool plainName(const std::string& name) {
    // Names arrive percent-decoded, so "a%2Fb" is "a/b" here and fails on the slash. The leading
    // dot rule also excludes "..".
    if (name.empty() || name[0] == '.' || name.size() > 128) return false;
    for (char ch : name) {
        const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' ||
                        ch == '_' || ch == '.';
        if (!ok) return false;
    }
    return true;
}

// A plain file name of a known picture type.
std::string contentTypeOf(const std::string& name) {
    if (!plainName(name)) return {};
    // The last dot decides: "a.b.PNG" is a PNG, while "a." has an empty extension and no type.
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    std::string ext = name.substr(dot + 1);
    for (auto& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (ext == "svg") return "image/svg+xml";
    if (ext == "png") return "image/png";
    if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
    return {};
}

bool isPageName(const std::string& name) {
    // Case matters here, unlike for pictures: "a.HTML" is not a page name.
    return plainName(name) && name.size() > 5 && name.compare(name.size() - 5, 5, ".html") == 0;
}

Reply fileReply(const std::string& dir, const std::string& file, const std::string& type, const char* missing) {
    if (dir.empty() || type.empty()) throw ApiError::notFound(missing);
    const std::filesystem::path path = std::filesystem::path(dir) / file;
    std::error_code ec;
    // With an error_code this overload returns false instead of throwing, so a failed lookup is a
    // 404 and not a 500.
    if (!std::filesystem::is_regular_file(path, ec)) throw ApiError::notFound(missing);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream data;
    data << in.rdbuf();
    Reply reply;
    reply.body = data.str();
    reply.contentType = type;
    return reply;
}
}  // namespace

void addStaticRoutes(Router& r, Services& s) {
    // Pages the game links to (the privacy policy): static/<name>.html.
    r.add("GET", "static/{}", Access::Public, [&s](Call& c) {
        const std::string& file = c.param(0);
        return fileReply(s.config.pagesDir, file, isPageName(file) ? "text/html; charset=utf-8" : "", "no such page");
    });
    r.add("GET", "static/{}/{}", Access::Public, [&s](Call& c) {
        const std::string& root = c.param(0);
        const std::string& file = c.param(1);
        // Stays empty for an unknown root, which fileReply refuses.
        std::string dir;
        if (root == "avatars") dir = s.config.avatarsDir;
        else if (root == "flags") dir = s.config.flagsDir;
        else if (root == "pictures") dir = s.config.picturesDir;
        else if (root == "proposals") dir = s.config.proposalsDir;
        return fileReply(dir, file, contentTypeOf(file), "no such picture");
    });
}

}  // namespace quizserver
