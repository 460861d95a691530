#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace engine {

// Border of a nine-sliced sprite, in the sprite's own pixels.
struct SpriteBorder {
    float left = 0.f;
    float top = 0.f;
    float right = 0.f;
    float bottom = 0.f;
    bool empty() const { return left <= 0.f && top <= 0.f && right <= 0.f && bottom <= 0.f; }
};

// A picture: a decoded raster (PNG, JPEG) or an SVG kept as source so that it can be drawn crisp
// at any size. The renderer turns it into textures on demand and caches them.
class Sprite {
public:
    struct Data;  // decoder state and cached textures (src only)

    // From a file; the kind follows the contents (SVG when it starts with "<", else raster).
    // Returns nullptr when it cannot be read or decoded. A raster larger than `fitWidth` x
    // `fitHeight` (when given) is kept at the largest size within them, its aspect unchanged: a
    // picture only ever drawn that small (a preview of a screenshot) then never holds the whole.
    static std::shared_ptr<Sprite> fromFile(const std::string& path, std::string name = {}, int fitWidth = 0,
                                            int fitHeight = 0);
    // From downloaded or embedded bytes (PNG, JPEG or SVG). nullptr when they do not decode.
    static std::shared_ptr<Sprite> fromBytes(std::string_view bytes, std::string name = {}, int fitWidth = 0,
                                             int fitHeight = 0);
    // The body of a finished image request (WebRequest::bytes()).
    static std::shared_ptr<Sprite> fromBytes(std::span<const std::uint8_t> bytes, std::string name = {}) {
        return fromBytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), std::move(name));
    }
    // A solid-white 1 x 1 picture, for untextured images.
    static std::shared_ptr<Sprite> solid();

    ~Sprite();
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    const std::string& name() const { return name_; }
    float width() const { return width_; }  // natural size in pixels
    float height() const { return height_; }
    bool isVector() const { return vector_; }
    const SpriteBorder& border() const { return border_; }
    void setBorder(const SpriteBorder& border);
    std::uint64_t id() const { return id_; }
    Data& data() const { return *data_; }

private:
    Sprite();
    std::string name_;
    float width_ = 0.f;
    float height_ = 0.f;
    bool vector_ = false;
    SpriteBorder border_;
    std::uint64_t id_ = 0;
    std::unique_ptr<Data> data_;
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace engine
