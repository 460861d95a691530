#pragma once

#include <vector>

#include "engine/core/Affine2.h"
#include "engine/core/Rect.h"
#include "engine/ui/render/Renderer.h"
#include "engine/ui/render/Sprite.h"

namespace engine {

// Texture coordinates: u across from the left, v down from the top of the picture.
struct UvRect {
    float u0 = 0.f, v0 = 0.f, u1 = 1.f, v1 = 1.f;
};

enum class FillMethod { Horizontal, Vertical, Radial360 };
// Where a radial fill starts; the edge a horizontal (Left/Right) or vertical (Bottom/Top) fill grows from.
enum class FillOrigin { Bottom, Right, Top, Left };

// Triangles for the image kinds. Geometry is given in a node's local space (canvas units, y up)
// and mapped to output pixels by `m` (which carries scale, rotation, position and the flip to
// screen y). The storage is reused between frames.
class Mesh {
public:
    void clear() {
        vertices.clear();
        indices.clear();
    }
    bool empty() const { return indices.empty(); }

    void quad(const Affine2& m, const Rect& r, const UvRect& uv, Color color);
    // Nine-slice: `border` in local units (corners keep that size), `uvBorder` in fractions of
    // the texture. Corners shrink evenly when the box is smaller than two borders.
    void sliced(const Affine2& m, const Rect& r, SpriteBorder border, SpriteBorder uvBorder, const UvRect& uv,
                Color color, bool fillCenter = true);
    // Linear fill: origin Left/Right for horizontal, Bottom/Top for vertical.
    void filledLinear(const Affine2& m, const Rect& r, float amount, FillMethod method, FillOrigin origin,
                      const UvRect& uv, Color color);
    // A pie of amount x 360 degrees around the centre, starting at `origin`.
    void filledRadial(const Affine2& m, const Rect& r, float amount, FillOrigin origin, bool clockwise,
                      const UvRect& uv, Color color);

    void draw(Renderer& renderer, Renderer::Texture* texture) const {
        if (!indices.empty())
            renderer.drawTriangles(texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                                   static_cast<int>(indices.size()));
    }

    // Drawn as rectangle copies (see Renderer::uprightQuads).
    bool uprightQuads() const {
        return Renderer::uprightQuads(vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                                      static_cast<int>(indices.size()));
    }

    std::vector<Vertex> vertices;
    std::vector<int> indices;

private:
    int vertex(const Affine2& m, Vec2 p, float u, float v, Color color);
};

}  // namespace engine
