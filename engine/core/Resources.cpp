/*
 * Finds resource files by relative path under an ordered list of root folders and reads them into
 * strings. The roots and a cache of loaded texts share one static state, which gets its default
 * roots on first use. A lookup checks the path, then walks the roots in order, trying the path as
 * given and then with each extension of the wanted kind. Changing the roots empties the cache,
 * because another root may now win for the same path.
 */
#include "engine/core/Resources.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "engine/core/Runtime.h"
#include "engine/platform/Log.h"

#ifndef QUIZ_RESOURCES_DIR
#define QUIZ_RESOURCES_DIR "assets/resources"
#endif
#ifndef QUIZ_GENERATED_RESOURCES_DIR
#define QUIZ_GENERATED_RESOURCES_DIR "generated/resources"
#endif

namespace engine {

namespace fs = std::filesystem;

namespace {
struct State {
    std::vector<fs::path> roots;
    bool initialised = false;
    // Keyed by the path as requested, not by the file found, so "a" and "a.json" take separate
    // entries. std::less<> allows lookup by string_view without building a string.
    std::map<std::string, std::string, std::less<>> textCache;
};
State& state() {
    static State s;
    return s;
}

// Empty entries are skipped: "a::b" gives the roots a and b, and a value of only colons falls
// through to the built-in folders.
std::vector<fs::path> defaultRoots() {
    std::vector<fs::path> out;
    if (const char* env = std::getenv("QUIZ_RESOURCES"); env && *env) {
        std::string_view list(env);
        while (!list.empty()) {
            const auto colon = list.find(':');
            const std::string_view one = list.substr(0, colon);
            if (!one.empty()) out.emplace_back(std::string(one));
            // npos + 1 wraps to 0, so without this break the last entry would be read forever.
            if (colon == std::string_view::npos) break;
            list.remove_prefix(colon + 1);
        }
        if (!out.empty()) return out;
    }
    out.emplace_back(QUIZ_RESOURCES_DIR);
    out.emplace_back(QUIZ_GENERATED_RESOURCES_DIR);
    return out;
}

// Fills in the defaults once. setRoots and addRoot also come through here, so a later lookup
// cannot overwrite their roots with the defaults.
State& ready() {
    State& s = state();
    if (!s.initialised) {
        s.roots = defaultRoots();
        s.initialised = true;
    }
    return s;
}

constexpr std::array<std::string_view, 2> kText = {".json", ".txt"};
constexpr std::array<std::string_view, 1> kLayout = {".json"};
constexpr std::array<std::string_view, 4> kSprite = {".png", ".svg", ".jpg", ".jpeg"};
constexpr std::array<std::string_view, 3> kSound = {".wav", ".ogg", ".mp3"};
constexpr std::array<std::string_view, 9> kAny = {".json", ".txt", ".png", ".svg", ".jpg",
                                                  ".jpeg", ".wav", ".ogg", ".mp3"};

// Binary mode keeps the bytes unchanged. An empty file yields an empty string, not none.
std::optional<std::string> readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return std::move(ss).str();
}
}  // namespace

const std::vector<fs::path>& Resources::roots() { return ready().roots; }

void Resources::setRoots(std::vector<fs::path> roots) {
    State& s = ready();
    s.roots = std::move(roots);
    s.textCache.clear();
}

void Resources::addRoot(fs::path root, bool first) {
    State& s = ready();
    if (first) s.roots.insert(s.roots.begin(), std::move(root));
    else s.roots.push_back(std::move(root));
    s.textCache.clear();
}

void Resources::resetRoots() {
    // Skips ready(), since the defaults are worked out here anyway; the environment variable is
    // read again.
    State& s = state();
    s.roots = defaultRoots();
    s.initialised = true;
    s.textCache.clear();
}

bool Resources::isValidPath(std::string_view path) {
    // Joining an absolute path to a root with operator/ would discard the root, hence no leading
    // slash.
    if (path.empty() || path.front() == '/') return false;
    for (char c : path)
        if (c == '\\' || c == '\0' || c == ':') return false;
    std::string_view rest = path;
    while (true) {
        const auto slash = rest.find('/');
        const std::string_view seg = rest.substr(0, slash);
        // Whole segments are compared, so "a/../b" is refused but "a..b" passes. "a//b" and "a/"
        // fail on their empty segment.
        if (seg.empty() || seg == "." || seg == "..") return false;
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    return true;
}

std::span<const std::string_view> Resources::extensions(ResourceKind kind) {
    switch (kind) {
        case ResourceKind::Text: return kText;
        case ResourceKind::Layout: return kLayout;
        case ResourceKind::Animation: return kLayout;
        case ResourceKind::Sprite: return kSprite;
        case ResourceKind::Sound: return kSound;
        case ResourceKind::Any: return kAny;
    }
    return kAny;
}

std::optional<fs::path> Resources::resolveFile(std::string_view path, std::span<const std::string_view> exts) {
    if (!isValidPath(path)) return std::nullopt;
    std::error_code ec;
    // Root order outranks extension order: for a sprite "x", x.jpg in the first root wins over
    // x.png in the second.
    for (const fs::path& root : roots()) {
        fs::path given = root / fs::path(std::string(path));
        // Only regular files match, so a folder "popup" does not hide popup.json beside it. With
        // ec, a file system error counts as no match instead of throwing.
        if (fs::is_regular_file(given, ec)) return given;
        for (std::string_view ext : exts) {
            fs::path p = root / fs::path(std::string(path) + std::string(ext));
            if (fs::is_regular_file(p, ec)) return p;
        }
    }
    return std::nullopt;
}

std::optional<fs::path> Resources::resolveFile(std::string_view path, ResourceKind kind) {
    return resolveFile(path, extensions(kind));
}

bool Resources::exists(std::string_view path, ResourceKind kind) { return resolveFile(path, kind).has_value(); }

std::optional<std::string> Resources::loadText(std::string_view path) {
    State& s = ready();
    // Looking here before the path check is fine, as only paths that passed it are ever stored.
    // Failures are not stored, so a missing file is searched for again on each call.
    if (auto it = s.textCache.find(path); it != s.textCache.end()) return it->second;
    if (!isValidPath(path)) {
        Log::error("Resources: refused path \"{}\"", path);
        return std::nullopt;
    }
    auto file = resolveFile(path, ResourceKind::Text);
    if (!file) {
        Log::error("Resources: no resource \"{}\"", path);
        return std::nullopt;
    }
    auto text = readFile(*file);
    if (!text) {
        Log::error("Resources: cannot read \"{}\"", file->string());
        return std::nullopt;
    }
    s.textCache.emplace(std::string(path), *text);
    return text;
}

std::optional<std::string> Resources::loadBytes(std::string_view path, ResourceKind kind) {
    if (!isValidPath(path)) {
        Log::error("Resources: refused path \"{}\"", path);
        return std::nullopt;
    }
    auto file = resolveFile(path, kind);
    if (!file) {
        Log::error("Resources: no resource \"{}\"", path);
        return std::nullopt;
    }
    return readFile(*file);
}

std::shared_ptr<TextRequest> Resources::loadTextAsync(std::string_view path) {
    auto req = std::make_shared<TextRequest>();
    State& s = ready();
    if (auto it = s.textCache.find(path); it != s.textCache.end()) {
        req->text_ = it->second;
        req->finish(true);
        return req;
    }
    // The lambda shares ownership of the request, so it outlives a caller that drops it, and
    // copies the path, whose view may be gone by the next frame.
    auto work = [req, p = std::string(path)] {
        req->text_ = loadText(p);
        req->finish(req->text_.has_value(), req->text_ ? std::string() : "missing resource");
    };
    // Without a current Runtime there is no queue to wait in, so the load runs now and the request
    // comes back finished.
    if (Runtime* rt = Runtime::current()) rt->nextFrameWork.push_back(std::move(work));
    else work();
    return req;
}

void Resources::clearCache() { state().textCache.clear(); }

}  // namespace engine
