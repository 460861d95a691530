/*
 * Turns image bytes into sprites: an SVG is kept as text with its size and a few facts about its
 * shapes, while other pictures become ARGB8888 surfaces, shrunk if a fit size asks for it.
 * fromBytes() is the centre: it tells the two apart by content, reads an SVG's size through
 * SvgRoot or else by rasterising, and for a fitted picture tries a row-by-row PNG decode before
 * the general decoder. fromFile() only loads the bytes for it, and solid() builds a one-pixel
 * sprite without any. Every sprite takes a fresh id from one shared counter.
 */
#include "engine/ui/render/Sprite.h"

#include <png.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Redraw.h"
#include "engine/platform/Log.h"
#include "engine/ui/src/RenderData.h"

namespace engine {
namespace {

// Ids start at 1, and the atomic increment keeps them distinct when sprites are made on several
// threads.
std::atomic<std::uint64_t> nextId{1};

// Goes by content, not by file name. After an optional UTF-8 byte order mark and white space the
// text must open with '<', but the <svg tag may come later, behind an XML declaration or a
// comment.
bool looksLikeSvg(std::string_view bytes) {
    std::size_t i = 0;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
    while (i < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[i]))) ++i;
    if (i >= bytes.size() || bytes[i] != '<') return false;
    return bytes.find("<svg", i) != std::string_view::npos;
}

// A length in user units as nanosvg reads it: a number, optionally in "px". Other units (and
// percentages) are left to nanosvg.
std::optional<float> pixels(std::string_view value) {
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.remove_suffix(1);
    if (value.ends_with("px")) value.remove_suffix(2);
    // strtof() needs a terminated string, which a view does not promise.
    const std::string text(value);
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    if (end == text.c_str()) return std::nullopt;
    while (*end && std::isspace(static_cast<unsigned char>(*end))) ++end;
    // Text left over means a unit not handled here: "12px" gives 12, while "50%" and "2em" give
    // nothing. Infinity and NaN are refused as well.
    if (*end || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Every element is one that draws axis-aligned rectangles or gradients, or nothing.
bool onlyRectsAndGradients(std::string_view svg) {
    static constexpr std::string_view kAllowed[] = {"svg",  "defs",  "g",   "rect", "linearGradient", "radialGradient",
                                                    "stop", "title", "desc"};
    // A scan for '<', not an XML parse. Tags inside comments are looked at too, which can only
    // turn the answer to false.
    for (std::size_t at = svg.find('<'); at != std::string_view::npos; at = svg.find('<', at + 1)) {
        const std::string_view rest = svg.substr(at + 1);
        if (rest.starts_with('/') || rest.starts_with('?') || rest.starts_with('!')) continue;
        std::size_t end = 0;
        while (end < rest.size() && (std::isalnum(static_cast<unsigned char>(rest[end])) || rest[end] == ':')) ++end;
        // The name keeps its prefix, so "svg:rect" is not in the list and gives false.
        const std::string_view name = rest.substr(0, end);
        if (std::find(std::begin(kAllowed), std::end(kAllowed), name) == std::end(kAllowed)) return false;
        const std::string_view tag = rest.substr(0, rest.find('>'));
        // Rounded corners are curves; a transform may turn the edges.
        if (tag.find("transform") != std::string_view::npos ||
            (name == "rect" &&
             (tag.find(" rx") != std::string_view::npos || tag.find(" ry") != std::string_view::npos)))
            return false;
    }
    return true;
}

// The value of an attribute in a tag ("" when absent).
std::string_view attribute(std::string_view tag, std::string_view name) {
    for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
        // White space must come before the name, so that a search for "x" does not stop at the end
        // of "rx".
        if (at == 0 || !std::isspace(static_cast<unsigned char>(tag[at - 1]))) continue;
        std::size_t i = at + name.size();
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        // An equals sign must follow, so that "x" is not found in "x1".
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        // A value without quotes reads the same as an absent attribute.
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) return {};
        const std::size_t close = tag.find(tag[i], i + 1);
        return close == std::string_view::npos ? std::string_view{} : tag.substr(i + 1, close - i - 1);
    }
    return {};
}

// Empty text stands for an absent attribute and gives the default. Text that is not a number to
// its end, such as "10%", gives nothing, so the caller can tell it from a real value.
std::optional<float> number(std::string_view text, float absent) {
    if (text.empty()) return absent;
    const std::string copy(text);
    char* end = nullptr;
    const float v = std::strtof(copy.c_str(), &end);
    if (end == copy.c_str() || *end) return std::nullopt;
    return v;
}

// Of a picture of rectangles and gradients (onlyRectsAndGradients): every rectangle spans the
// whole viewBox across and every gradient is linear and runs straight down, so each row is one
// colour.
bool sameAlongRows(std::string_view svg, const SvgRoot& root) {
    const float left = root.viewBox ? root.box[0] : 0.f;
    const float right = left + (root.viewBox ? root.box[2] : root.width);
    // Written as a negation so that NaN is refused along with an empty width.
    if (!(right > left)) return false;
    for (std::size_t at = svg.find('<'); at != std::string_view::npos; at = svg.find('<', at + 1)) {
        const std::string_view tag = svg.substr(at, svg.find('>', at) - at);
        if (tag.starts_with("<rect")) {
            const auto x = number(attribute(tag, "x"), 0.f);
            const std::string_view widthText = attribute(tag, "width");
            // A rectangle has to start at or before the left edge and reach the right one. With a
            // viewBox of "0 0 100 40", x 0 and width 100 pass, while x 10 fails. A missing width
            // counts as 0 and fails too.
            if (!x || *x > left) return false;
            if (widthText == "100%") continue;
            const auto width = number(widthText, 0.f);
            if (!width || *x + *width < right) return false;
        } else if (tag.starts_with("<radialGradient")) {
            return false;
        } else if (tag.starts_with("<linearGradient")) {
            const std::string_view x1 = attribute(tag, "x1"), x2 = attribute(tag, "x2");
            // Equal ends make the gradient vertical. They are compared as text, so "0" and "0%"
            // count as different and give false.
            if (x1.empty() || x1 != x2) return false;  // x2 is 100% when not given
        }
    }
    return true;
}

}  // namespace

// Splits the opening <svg tag into width, height and viewBox, and gathers everything else
// unchanged in others, each with a leading space. begin and end give the place of the tag in svg,
// end being its '>'. An unclosed tag, an unquoted value or a size that pixels() refuses gives
// nothing.
std::optional<SvgRoot> SvgRoot::parse(std::string_view svg) {
    SvgRoot root;
    root.begin = svg.find("<svg");
    if (root.begin == std::string_view::npos) return std::nullopt;
    root.end = svg.find('>', root.begin);
    if (root.end == std::string_view::npos) return std::nullopt;
    const std::string_view tag = svg.substr(root.begin, root.end - root.begin);
    std::size_t i = 4;  // past "<svg"
    while (i < tag.size()) {
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        const std::size_t nameStart = i;
        while (i < tag.size() && tag[i] != '=' && !std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        const std::string_view name = tag.substr(nameStart, i - nameStart);
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        // A name without a value is kept as well, including the slash of a self-closing tag.
        if (i >= tag.size() || tag[i] != '=') {
            if (name.empty()) ++i;
            else root.others.append(" ").append(name);
            continue;
        }
        ++i;
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) return std::nullopt;
        const char quote = tag[i++];
        // The closing quote must be of the same kind as the opening one, so the other kind may
        // occur inside the value.
        const std::size_t close = tag.find(quote, i);
        if (close == std::string_view::npos) return std::nullopt;
        const std::string_view value = tag.substr(i, close - i);
        i = close + 1;
        if (name == "width" || name == "height") {
            const auto v = pixels(value);
            // A size such as "100%" gives up on the whole tag; fromBytes() then rasterises the
            // picture to learn its size.
            if (!v) return std::nullopt;
            if (name == "width") {
                root.width = *v;
                root.widthText = std::string(value);
            } else {
                root.height = *v;
                root.heightText = std::string(value);
            }
        } else if (name == "viewBox") {
            std::string list(value);
            // With commas turned into spaces, "0,0,24,24" and "0 0 24 24" read alike.
            std::replace(list.begin(), list.end(), ',', ' ');
            if (std::sscanf(list.c_str(), "%f %f %f %f", &root.box[0], &root.box[1], &root.box[2], &root.box[3]) != 4)
                return std::nullopt;
            root.viewBox = true;
        } else {
            root.others.append(" ").append(tag.substr(nameStart, i - nameStart));
        }
    }
    return root;
}

// As SDL_image's rasteriser works it out: the width and height attributes, each falling back on
// the viewBox's; rounded up to whole pixels.
std::optional<std::pair<float, float>> SvgRoot::naturalSize() const {
    // Each side falls back by itself and the ratio is not carried over: a width of 47 with a
    // viewBox of 23.5 x 9.2 gives 47 x 10.
    const float w = width > 0.f ? width : (viewBox ? box[2] : 0.f);
    const float h = height > 0.f ? height : (viewBox ? box[3] : 0.f);
    if (!(w > 0.f) || !(h > 0.f)) return std::nullopt;
    return std::make_pair(std::ceil(w), std::ceil(h));
}

Sprite::Sprite() : id_(nextId++), data_(std::make_unique<Data>()) {}
// Defined here, where Data is a complete type, as unique_ptr needs in order to delete it.
Sprite::~Sprite() = default;

void Sprite::setBorder(const SpriteBorder& border) {
    border_ = border;
    Redraw::mark();  // images that show it slice it anew
}

namespace {

// Shrinks a picture fed a row at a time to w x h (ARGB8888), each pixel the mean of the source
// pixels it covers: the whole picture is never held at its full size.
class Shrinker {
public:
    // Check ok() before add() or finish(), because both may write into out_. The callers take w
    // and h from fitted(), so they are at least 1 and no larger than the source.
    Shrinker(int sourceWidth, int sourceHeight, int w, int h)
        : sw_(sourceWidth),
          sh_(sourceHeight),
          w_(w),
          h_(h),
          out_(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)),
          sums_(static_cast<std::size_t>(w) * 4),
          counts_(static_cast<std::size_t>(w)) {}

    bool ok() const { return out_ != nullptr; }

    // Row y of the source, in ARGB8888.
    void add(int y, const std::uint8_t* row) {
        // Shrinking 1000 rows to 250 sends source rows 0 to 3 to row 0 and 4 to 7 to row 1. The
        // product is taken in 64 bits so that large pictures do not overflow it.
        const int dy = std::min(h_ - 1, static_cast<int>(static_cast<long long>(y) * h_ / sh_));
        // Source rows must come in ascending order: a new target row writes out the one before and
        // starts the sums afresh, so going back would overwrite finished pixels.
        if (dy != current_) {
            flush();
            current_ = dy;
        }
        for (int x = 0; x < sw_; ++x) {
            const int dx = std::min(w_ - 1, static_cast<int>(static_cast<long long>(x) * w_ / sw_));
            for (int c = 0; c < 4; ++c) sums_[dx * 4 + c] += row[x * 4 + c];
            ++counts_[dx];
        }
    }

    // No later row triggers the flush of the last one, so it happens here. The surface is moved
    // out, so this is the final call on the object.
    sdl::Surface finish() {
        flush();
        return std::move(out_);
    }

private:
    void flush() {
        // Rows are found by pitch, which may be larger than w * 4.
        auto* dst = static_cast<std::uint8_t*>(out_->pixels) + static_cast<std::ptrdiff_t>(current_) * out_->pitch;
        // A column that no source pixel fell into gets 0 instead of a division by zero.
        for (int dx = 0; dx < w_; ++dx)
            for (int c = 0; c < 4; ++c)
                dst[dx * 4 + c] = static_cast<std::uint8_t>(counts_[dx] ? sums_[dx * 4 + c] / counts_[dx] : 0);
        std::fill(sums_.begin(), sums_.end(), 0u);
        std::fill(counts_.begin(), counts_.end(), 0u);
    }

    int sw_, sh_, w_, h_;
    sdl::Surface out_;
    // Four channel sums per target pixel, for the row in progress only. 32 bits hold about 16.8
    // million source pixels of value 255.
    std::vector<std::uint32_t> sums_;
    std::vector<std::uint32_t> counts_;
    // The first source row belongs to target row 0, so the first add() has nothing to flush.
    int current_ = 0;
};

// The largest size within fitWidth x fitHeight with the aspect of w x h (never larger than it).
std::pair<int, int> fitted(int w, int h, int fitWidth, int fitHeight) {
    // 4000 x 3000 into 1000 x 1000: the factors are 0.25 and 0.33, the smaller one wins and gives
    // 1000 x 750. The 1.0 rules out enlarging, and the lower bound of 1 keeps a thin strip from
    // vanishing, as with 2000 x 2 into 100 x 100.
    const double fit = std::min({1.0, static_cast<double>(fitWidth) / w, static_cast<double>(fitHeight) / h});
    return {std::max(1, static_cast<int>(std::lround(w * fit))), std::max(1, static_cast<int>(std::lround(h * fit)))};
}

// A decoded surface shrunk to w x h.
sdl::Surface shrunk(SDL_Surface* source, int w, int h) {
    Shrinker shrinker(source->w, source->h, w, h);
    if (!shrinker.ok()) return nullptr;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(source->w) * 4);
    // Some surfaces, such as RLE-encoded ones, must be locked while their pixels are read. The
    // loop below stops by a flag, not a return, so that the unlock is always reached.
    if (SDL_MUSTLOCK(source) && SDL_LockSurface(source) != 0) return nullptr;
    bool converted = true;
    for (int y = 0; y < source->h && converted; ++y) {
        const auto* src =
            static_cast<const std::uint8_t*>(source->pixels) + static_cast<std::ptrdiff_t>(y) * source->pitch;
        // Converting a single row at a time avoids a second copy at full size.
        converted = SDL_ConvertPixels(source->w, 1, source->format->format, src, source->pitch,
                                      SDL_PIXELFORMAT_ARGB8888, row.data(), source->w * 4) == 0;
        if (converted) shrinker.add(y, row.data());
    }
    if (SDL_MUSTLOCK(source)) SDL_UnlockSurface(source);
    return converted ? shrinker.finish() : nullptr;
}

// Holds the read position for libpng and owns its structs, which the destructor frees on every way
// out of pngFitted(), the error jump included. bytes is only a view, so the source must outlive
// the reader.
struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::string_view bytes;
    std::size_t at = 0;
    ~PngReader() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

void readPngBytes(png_structp png, png_bytep out, png_size_t n) {
    auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
    // at never passes the end, so the subtraction cannot wrap, as at + n could. png_error() does
    // not return; it jumps back to the setjmp() in pngFitted().
    if (r->bytes.size() - r->at < n) png_error(png, "truncated");
    std::memcpy(out, r->bytes.data() + r->at, n);
    r->at += n;
}

// A PNG decoded a row at a time straight into a picture that fits fitWidth x fitHeight (a
// screenshot read back for a preview never exists whole in memory); null when it is no PNG, does
// not decode, or needs no shrinking.
sdl::Surface pngFitted(std::string_view bytes, int fitWidth, int fitHeight) {
    // The signature is tested first, so other formats leave before any libpng struct is made.
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) return nullptr;
    PngReader in;
    in.bytes = bytes;
    in.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    in.info = in.png ? png_create_info_struct(in.png) : nullptr;
    if (!in.info) return nullptr;
    // The buffers and the shrinker are declared ahead of setjmp(), so an error jump skips no
    // destructor and the return there frees them.
    std::vector<std::uint8_t> rgba;
    std::vector<std::uint8_t> argb;
    std::unique_ptr<Shrinker> shrinker;
    if (setjmp(png_jmpbuf(in.png))) return nullptr;  // libpng's errors land here
    png_set_read_fn(in.png, &in, &readPngBytes);
    png_read_info(in.png, in.info);
    const int w = static_cast<int>(png_get_image_width(in.png, in.info));
    const int h = static_cast<int>(png_get_image_height(in.png, in.info));
    // An interlaced picture comes in several passes over its rows, which Shrinker cannot take in
    // ascending order. Null leaves it to the general decoder.
    if (w <= 0 || h <= 0 || png_get_interlace_type(in.png, in.info) != PNG_INTERLACE_NONE) return nullptr;
    const auto size = fitted(w, h, fitWidth, fitHeight);
    // The picture already fits, so fromBytes() decodes it in the ordinary way.
    if (size.first >= w && size.second >= h) return nullptr;
    // Whatever the file holds, rows come as 8-bit RGBA.
    png_set_expand(in.png);
    // After the expansion of palettes and low bit depths, 16-bit channels are cut to 8, grey is
    // spread to RGB, and a picture without alpha gets an opaque 0xFF after each colour.
    png_set_strip_16(in.png);
    png_set_gray_to_rgb(in.png);
    png_set_filler(in.png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(in.png, in.info);
    // png_read_row() writes as many bytes as this reports, so it must match the w * 4 of the
    // buffers.
    if (png_get_rowbytes(in.png, in.info) != static_cast<std::size_t>(w) * 4) return nullptr;
    rgba.resize(static_cast<std::size_t>(w) * 4);
    argb.resize(rgba.size());
    shrinker = std::make_unique<Shrinker>(w, h, size.first, size.second);
    if (!shrinker->ok()) return nullptr;
    for (int y = 0; y < h; ++y) {
        png_read_row(in.png, rgba.data(), nullptr);
        // RGBA32 names the byte order in memory on any machine, which is how libpng delivers it,
        // while ARGB8888 is a packed 32-bit value; hence the conversion.
        if (SDL_ConvertPixels(w, 1, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4, SDL_PIXELFORMAT_ARGB8888, argb.data(),
                              w * 4) != 0)
            return nullptr;
        shrinker->add(y, argb.data());
    }
    return shrinker->finish();
}

}  // namespace

// Returns null when the bytes cannot be used. The fit size applies to raster pictures, and only
// when both sides are above 0; an SVG ignores it.
std::shared_ptr<Sprite> Sprite::fromBytes(std::string_view bytes, std::string name, int fitWidth, int fitHeight) {
    if (bytes.empty()) return nullptr;
    std::shared_ptr<Sprite> s(new Sprite());
    s->name_ = std::move(name);
    // Reads the caller's bytes in place, so it is valid only as long as they are, which covers
    // this call.
    sdl::RW rw(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())));
    if (!rw) return nullptr;
    if (looksLikeSvg(bytes)) {
        // SDL_image leaks on an SVG without a size; such a picture cannot be drawn anyway.
        const std::size_t open = bytes.find("<svg");
        const std::size_t close = bytes.find('>', open);
        const std::string_view tag =
            close == std::string_view::npos ? std::string_view{} : bytes.substr(open, close - open);
        if (tag.find("width") == std::string_view::npos && tag.find("viewBox") == std::string_view::npos) {
            Log::warning("sprite {}: an SVG without a size", s->name_);
            return nullptr;
        }
        // The size comes from the tag: rasterising here only to learn it cost a third of start-up.
        // The renderer rasterises at the drawn size.
        const auto root = SvgRoot::parse(bytes);
        if (auto size = root ? root->naturalSize() : std::nullopt) {
            s->width_ = size->first;
            s->height_ = size->second;
        } else {
            // Reached when the tag could not be read or gives no positive size. The surface serves
            // only to learn the size and is freed at the end of the block.
            sdl::Surface natural(IMG_LoadSVG_RW(rw.get()));
            if (!natural || natural->w <= 0 || natural->h <= 0) {
                Log::warning("sprite {}: not a readable SVG", s->name_);
                return nullptr;
            }
            s->width_ = static_cast<float>(natural->w);
            s->height_ = static_cast<float>(natural->h);
        }
        s->vector_ = true;
        s->data_->svg.assign(bytes);
        s->data_->rectsAndGradients = onlyRectsAndGradients(bytes);
        // The order matters: sameAlongRows() relies on what onlyRectsAndGradients() has
        // established, and root may be read only if the tag was parsed.
        s->data_->sameAlongRows = s->data_->rectsAndGradients && root && sameAlongRows(bytes, *root);
        // Nine-slice borders travel inside the SVG: data-slice="left top right bottom".
        if (auto at = bytes.find("data-slice=\""); at != std::string_view::npos) {
            float v[4] = {0, 0, 0, 0};
            // 12 is the length of data-slice=" with its quote, so the list starts right after it.
            const std::string list(bytes.substr(at + 12, bytes.find('"', at + 12) - (at + 12)));
            const int n = std::sscanf(list.c_str(), "%f %f %f %f", &v[0], &v[1], &v[2], &v[3]);
            // A single number stands for all sides: "8" gives 8, 8, 8, 8. Two or three numbers
            // leave the border as it was.
            if (n == 1) v[1] = v[2] = v[3] = v[0];
            if (n == 1 || n == 4) s->border_ = {v[0], v[1], v[2], v[3]};
        }
        return s;
    }
    if (fitWidth > 0 && fitHeight > 0) {
        // Null is no error here: it also stands for other formats, interlaced files and pictures
        // that already fit. pngFitted() reads bytes directly, so rw is still at its start for the
        // decoder below.
        if (sdl::Surface small = pngFitted(bytes, fitWidth, fitHeight)) {
            s->width_ = static_cast<float>(small->w);
            s->height_ = static_cast<float>(small->h);
            s->data_->raster = std::move(small);
            return s;
        }
    }
    // The 0 leaves rw open, since its owner closes it; a 1 would close it twice.
    sdl::Surface decoded(IMG_Load_RW(rw.get(), 0));
    if (!decoded) {
        Log::warning("sprite {}: cannot decode: {}", s->name_, IMG_GetError());
        return nullptr;
    }
    const auto [w, h] = fitWidth > 0 && fitHeight > 0 ? fitted(decoded->w, decoded->h, fitWidth, fitHeight)
                                                      : std::make_pair(decoded->w, decoded->h);
    if (w < decoded->w || h < decoded->h) {
        // Both branches end in ARGB8888, so a raster sprite has the same pixel format whatever the
        // file held.
        s->data_->raster = shrunk(decoded.get(), w, h);
    } else {
        s->data_->raster.reset(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    }
    if (!s->data_->raster) return nullptr;
    // Taken from the final surface, so a shrunk picture reports its shrunk size.
    s->width_ = static_cast<float>(s->data_->raster->w);
    s->height_ = static_cast<float>(s->data_->raster->h);
    return s;
}

// Null when the file cannot be opened, and also for an empty one, which fromBytes() turns down.
// Without a name the path takes its place.
std::shared_ptr<Sprite> Sprite::fromFile(const std::string& path, std::string name, int fitWidth, int fitHeight) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return fromBytes(bytes, name.empty() ? path : std::move(name), fitWidth, fitHeight);
}

// One sprite shared by all callers, built on the first call; the static initialisation runs once
// even with several threads. A border set on it would therefore show for everyone.
std::shared_ptr<Sprite> Sprite::solid() {
    static const std::shared_ptr<Sprite> white = [] {
        std::shared_ptr<Sprite> s(new Sprite());
        s->name_ = "<solid>";
        s->data_->raster.reset(SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888));
        // All four channels are at 0xFF, an opaque white pixel.
        if (s->data_->raster) SDL_FillRect(s->data_->raster.get(), nullptr, 0xFFFFFFFFu);
        s->width_ = 1.f;
        s->height_ = 1.f;
        return s;
    }();
    return white;
}

}  // namespace engine
