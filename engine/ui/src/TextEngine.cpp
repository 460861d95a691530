/*
 * Breaks text into lines, measures it and renders it with SDL_ttf, taking and returning sizes in
 * units that pixelScale converts to pixels. The measuring calls share one path: resolve the font
 * name to a file, open it at a rounded pixel size, split or size the text in pixels, then divide
 * by the scale. Impl caches paths, open fonts and rendered runs; the runs are shared with the
 * layouts that show them, and trimming spares those in use. Calls also share the scratch, key and
 * ranges buffers, so two calls on one engine must not overlap.
 */
#include "engine/ui/render/TextEngine.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>

#include "engine/platform/Log.h"
#include "engine/ui/Utf8.h"
#include "engine/ui/src/RenderData.h"

namespace engine {

TextRun::TextRun(std::string text, std::string fontPath, int pixelSize, int pixelWidth, int pixelHeight)
    : text_(std::move(text)),
      fontPath_(std::move(fontPath)),
      pixelSize_(pixelSize),
      pixelWidth_(pixelWidth),
      pixelHeight_(pixelHeight),
      data_(std::make_unique<Data>()) {}

TextRun::~TextRun() = default;

namespace {
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
// The limit is soft: it is checked only when a new run is made, and runs still in use may keep the
// cache above it.
constexpr std::size_t kCacheSoftLimit = 4096;
// Pixels of cached runs past which the runs no text shows any more are dropped when a new one is
// made: a closed page's long texts (a list of questions) held their pictures, at four bytes a
// pixel twice over (the glyphs and their texture), into the next page's peak.
constexpr long kCachePixelsSoftLimit = 256 * 1024;

// Half-open byte range of one line in the source text; the newline that ends the line is not part
// of it.
struct Range {
    std::size_t begin;
    std::size_t end;
};
}  // namespace

struct TextEngine::Impl {
    // Declared first so that it is destroyed last, after the fonts opened below are closed.
    sdl::TtfLibrary ttf;
    std::vector<std::string> dirs;
    // Keyed by file and pixel size. Entries are not evicted, so a pointer from font() stays good
    // as long as the engine lives.
    std::map<std::pair<std::string, int>, sdl::Font> fonts;
    std::unordered_map<std::string, std::shared_ptr<TextRun>> runs;
    long runPixels = 0;  // of every cached run
    std::map<std::string, std::string, std::less<>> paths;
    std::vector<Range> ranges;
    std::string scratch;
    std::string key;

    // Returns a borrowed pointer, or null when the file cannot be opened. Failures are not cached,
    // so each later call tries and logs again.
    TTF_Font* font(const std::string& path, int px) {
        auto k = std::make_pair(path, px);
        auto it = fonts.find(k);
        if (it != fonts.end()) return it->second.get();
        sdl::Font f(TTF_OpenFont(path.c_str(), px));
        if (!f) {
            Log::error("font {}: {}", path, TTF_GetError());
            return nullptr;
        }
        TTF_SetFontHinting(f.get(), TTF_HINTING_LIGHT);
        TTF_Font* raw = f.get();
        fonts.emplace(std::move(k), std::move(f));
        return raw;
    }

    int widthOf(TTF_Font* f, std::string_view text) {
        if (text.empty()) return 0;
        // SDL_ttf wants a terminated string, which a view need not be. This overwrites scratch, so
        // callers must refill it after measuring.
        scratch.assign(text);
        int w = 0;
        TTF_SizeUTF8(f, scratch.c_str(), &w, nullptr);
        return w;
    }

    // Splits `text` into lines no wider than maxWidth pixels (wrap), breaking at spaces where it can.
    void breakLines(TTF_Font* f, std::string_view text, bool wrap, float maxWidth) {
        // There is always at least one range, which preferredHeight() relies on for its n - 1. An
        // empty text gives {0, 0}, and "a\n" gives {0, 1} and {2, 2}.
        ranges.clear();
        std::size_t start = 0;
        while (true) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            if (!wrap || !std::isfinite(maxWidth)) {
                ranges.push_back({start, end});
            } else {
                std::size_t pos = start;
                if (pos == end) ranges.push_back({pos, end});
                while (pos < end) {
                    const std::string_view rest = text.substr(pos, end - pos);
                    if (widthOf(f, rest) <= maxWidth) {
                        ranges.push_back({pos, end});
                        break;
                    }
                    scratch.assign(rest);
                    int extent = 0;
                    int count = 0;
                    TTF_MeasureUTF8(f, scratch.c_str(), static_cast<int>(maxWidth), &extent, &count);
                    // SDL_ttf counts characters while ranges count bytes, so the count is
                    // converted before it is used as an offset.
                    std::size_t fit = utf8::offsetOf(rest, static_cast<std::size_t>(std::max(count, 0)));
                    std::size_t cut = std::string_view::npos;
                    // For "hello world", a fit of 5 lands on the space and cuts there; a fit of 8
                    // searches back from byte 7 and finds the same space.
                    if (fit < rest.size() && rest[fit] == ' ') cut = fit;
                    else if (fit > 0) cut = rest.rfind(' ', fit - 1);
                    // A cut at 0 is a leading space; taking it would emit an empty line, so the
                    // piece is split at the fit instead.
                    if (cut != std::string_view::npos && cut > 0) {
                        ranges.push_back({pos, pos + cut});
                        // Spaces at the break belong to neither line, which leaves gaps between
                        // ranges. If only spaces remain, no further line is made.
                        pos += cut;
                        while (pos < end && text[pos] == ' ') ++pos;
                    } else {
                        // One word wider than the box: break it where it stops fitting.
                        if (fit == 0) fit = utf8::next(rest, 0);
                        ranges.push_back({pos, pos + fit});
                        pos += fit;
                    }
                }
            }
            if (end >= text.size()) break;
            start = end + 1;
        }
    }

    // Returns the shared run for this text, font file and size, or null when rendering fails.
    // Glyphs are rendered white and tinted when drawn, so colour is not part of the key.
    std::shared_ptr<TextRun> run(TTF_Font* f, const std::string& path, int px, std::string_view text) {
        key.clear();
        // The separators keep fields from running together: size 1 with text "2a" would otherwise
        // share a key with size 12 and text "a".
        key.append(path).push_back('\x1f');
        key.append(std::to_string(px)).push_back('\x1f');
        key.append(text);
        auto it = runs.find(key);
        if (it != runs.end()) return it->second;
        scratch.assign(text);
        sdl::Surface s(TTF_RenderUTF8_Blended(f, scratch.c_str(), SDL_Color{255, 255, 255, 255}));
        if (!s) return nullptr;
        auto r = std::make_shared<TextRun>(scratch, path, px, s->w, s->h);
        r->data().surface = std::move(s);
        if (runs.size() > kCacheSoftLimit) trim(kCacheSoftLimit / 2);
        // Seventeen idle runs of 400 by 40 pixels come to 272000, past the limit of 262144, and
        // the next new run drops them.
        if (runPixels > kCachePixelsSoftLimit) trim(0);
        runs.emplace(key, r);
        runPixels += pixels(*r);
        return r;
    }

    static long pixels(const TextRun& r) { return static_cast<long>(r.pixelWidth()) * r.pixelHeight(); }

    // Erases runs that only the cache still holds until `keep` remain or the map is exhausted. The
    // map has no order of age, so which idle runs go first is arbitrary. runPixels must drop with
    // each erased run.
    void trim(std::size_t keep) {
        for (auto it = runs.begin(); it != runs.end() && runs.size() > keep;) {
            if (it->second.use_count() == 1) {
                runPixels -= pixels(*it->second);
                it = runs.erase(it);
            } else {
                ++it;
            }
        }
    }
};

TextEngine::TextEngine(std::vector<std::string> fontDirs) : impl_(std::make_unique<Impl>()) {
    impl_->dirs = std::move(fontDirs);
    if (!impl_->ttf.ok()) Log::error("SDL_ttf: {}", TTF_GetError());
}

// Defined after Impl is complete, because destroying the unique_ptr needs the full type.
TextEngine::~TextEngine() = default;

bool TextEngine::available() const { return impl_->ttf.ok() && !fontPath("Regular").empty(); }

// Maps a font name to a file: "Bold" becomes "Roboto-Bold.ttf", a name with a hyphen only gains
// ".ttf", and a name with a dot is used as it is. An absolute path that exists wins, then the
// first directory that has the file.
std::string TextEngine::fontPath(std::string_view font) const {
    auto it = impl_->paths.find(font);
    if (it != impl_->paths.end()) return it->second;
    std::string file(font);
    if (file.empty()) file = "Regular";
    if (file.find('.') == std::string::npos) {
        if (file.find('-') == std::string::npos) file = "Roboto-" + file;
        file += ".ttf";
    }
    std::string found;
    std::error_code ec;
    if (std::filesystem::path(file).is_absolute() && std::filesystem::exists(file, ec)) found = file;
    for (const auto& d : impl_->dirs) {
        if (!found.empty()) break;
        auto p = std::filesystem::path(d) / file;
        if (std::filesystem::exists(p, ec)) found = p.string();
    }
    if (found.empty()) Log::warning("font {} not found", font);
    // Misses are cached as empty paths too, so the warning appears once per name and a font added
    // later is not noticed.
    impl_->paths.emplace(std::string(font), found);
    return found;
}

void TextEngine::layout(std::string_view text, const TextStyle& style, float boxWidth, float boxHeight,
                        float pixelScale, TextLayout& out) {
    // Resetting first means that each early return leaves an empty layout. It also lets go of the
    // old runs, which can then be trimmed while new ones are made.
    out.lines.clear();
    out.width = out.height = out.lineHeight = 0.f;
    out.truncated = false;
    if (pixelScale <= 0.f) pixelScale = 1.f;
    const std::string path = fontPath(style.font);
    if (path.empty() || !impl_->ttf.ok()) return;
    // Size 14 at scale 1.25 is 17.5 and opens the font at 18 pixels; 1 is the floor.
    const int px = std::max(1, static_cast<int>(std::lround(style.size * pixelScale)));
    TTF_Font* f = impl_->font(path, px);
    if (!f) return;
    // lineHeight is the step from one line top to the next, while glyphHeight is what a single
    // line occupies.
    const float lineHeight = TTF_FontLineSkip(f) * style.lineSpacing / pixelScale;
    const float glyphHeight = TTF_FontHeight(f) / pixelScale;
    out.lineHeight = lineHeight;
    const float maxWidthPx = boxWidth > 0.f ? boxWidth * pixelScale : std::numeric_limits<float>::infinity();
    impl_->breakLines(f, text, style.wrap, maxWidthPx);

    std::size_t keep = impl_->ranges.size();
    if (style.overflow != TextOverflow::Overflow && boxHeight > 0.f && lineHeight > 0.f) {
        // The half unit absorbs rounding: a box of 39.6 with lines of 20 keeps two lines, where
        // 1.98 would floor to one. At least one line is kept.
        const auto fit = static_cast<std::size_t>(std::max(1.f, std::floor((boxHeight + 0.5f) / lineHeight)));
        if (fit < keep) {
            keep = fit;
            out.truncated = true;
        }
    }
    std::string ellipsized;
    const bool ellipsis = style.overflow == TextOverflow::Ellipsis;
    for (std::size_t i = 0; i < keep; ++i) {
        const Range r = impl_->ranges[i];
        std::string_view line = text.substr(r.begin, r.end - r.begin);
        const bool last = i + 1 == keep;
        const bool tooWide = impl_->widthOf(f, line) > maxWidthPx;
        if (ellipsis && last && (out.truncated || tooWide)) {
            // Shorten until the line and its ellipsis fit.
            std::size_t n = line.size();
            while (true) {
                ellipsized.assign(line.substr(0, n));
                while (!ellipsized.empty() && ellipsized.back() == ' ') ellipsized.pop_back();
                ellipsized.append(kEllipsis);
                // With every character removed the ellipsis stays alone, even if it is wider than
                // the box, so the loop ends.
                if (n == 0 || impl_->widthOf(f, ellipsized) <= maxWidthPx) break;
                n = utf8::previous(line, n);
            }
            out.truncated = true;
            line = ellipsized;
        }
        TextLine tl;
        // The range still names source bytes when an ellipsis has replaced some of them, since
        // Text::caretPosition() compares text offsets with it.
        tl.byteBegin = static_cast<int>(r.begin);
        tl.byteEnd = static_cast<int>(r.end);
        // An empty line gets no run but still takes its place in the vertical stepping.
        if (!line.empty()) {
            tl.run = impl_->run(f, path, px, line);
            if (tl.run) tl.width = tl.run->pixelWidth() / pixelScale;
        }
        tl.height = glyphHeight;
        tl.y = i * lineHeight;
        out.width = std::max(out.width, tl.width);
        out.lines.push_back(std::move(tl));
    }
    // Three lines with a step of 20 and glyphs 18 high measure 2 * 20 + 18 = 58.
    out.height = keep == 0 ? 0.f : (keep - 1) * lineHeight + glyphHeight;
    // Without a box size, lines are aligned against the text's own extent. Text larger than its
    // box gets a negative offset when centred: 60 high in 40 starts at -10.
    const float boxW = boxWidth > 0.f ? boxWidth : out.width;
    const float boxH = boxHeight > 0.f ? boxHeight : out.height;
    float top = 0.f;
    if (style.verticalAlign == VerticalAlign::Middle) top = (boxH - out.height) * 0.5f;
    else if (style.verticalAlign == VerticalAlign::Bottom) top = boxH - out.height;
    for (auto& l : out.lines) {
        l.y += top;
        if (style.align == HorizontalAlign::Center) l.x = (boxW - l.width) * 0.5f;
        else if (style.align == HorizontalAlign::Right) l.x = boxW - l.width;
    }
}

float TextEngine::preferredWidth(std::string_view text, const TextStyle& style, float pixelScale) {
    if (pixelScale <= 0.f) pixelScale = 1.f;
    const std::string path = fontPath(style.font);
    if (path.empty()) return 0.f;
    TTF_Font* f = impl_->font(path, std::max(1, static_cast<int>(std::lround(style.size * pixelScale))));
    if (!f) return 0.f;
    // Wrapping is off, so only newlines split the text and the width argument is not used.
    impl_->breakLines(f, text, false, 0.f);
    int widest = 0;
    for (const Range& r : impl_->ranges)
        widest = std::max(widest, impl_->widthOf(f, text.substr(r.begin, r.end - r.begin)));
    return widest / pixelScale;
}

float TextEngine::preferredHeight(std::string_view text, const TextStyle& style, float width, float pixelScale) {
    if (pixelScale <= 0.f) pixelScale = 1.f;
    const std::string path = fontPath(style.font);
    if (path.empty()) return 0.f;
    TTF_Font* f = impl_->font(path, std::max(1, static_cast<int>(std::lround(style.size * pixelScale))));
    if (!f) return 0.f;
    const bool wrap = style.wrap && width > 0.f;
    impl_->breakLines(f, text, wrap, wrap ? width * pixelScale : std::numeric_limits<float>::infinity());
    const std::size_t n = impl_->ranges.size();
    // Three lines with a skip of 20, spacing 1.5 and glyph height 18 give 2 * 20 * 1.5 + 18 = 78
    // pixels, or 39 at scale 2.
    return ((n - 1) * TTF_FontLineSkip(f) * style.lineSpacing + TTF_FontHeight(f)) / pixelScale;
}

// Measures the text as one line without splitting it, so callers pass a piece that lies within a
// single line.
float TextEngine::lineWidth(std::string_view text, const TextStyle& style, float pixelScale) {
    if (pixelScale <= 0.f) pixelScale = 1.f;
    const std::string path = fontPath(style.font);
    if (path.empty()) return 0.f;
    TTF_Font* f = impl_->font(path, std::max(1, static_cast<int>(std::lround(style.size * pixelScale))));
    if (!f) return 0.f;
    return impl_->widthOf(f, text) / pixelScale;
}

std::size_t TextEngine::cachedRuns() const { return impl_->runs.size(); }
void TextEngine::trimCache(std::size_t keep) { impl_->trim(keep); }

}  // namespace engine
