/*
 * Appends UI shapes to shared vertex and index lists; nothing here clears them, so several shapes
 * can build up in one mesh. Points are given in local space with y up and transformed in vertex(),
 * while v0 belongs to the top edge. Sliced and linear fills cut the rectangle and its texture
 * range in step and hand the pieces to quad(), whereas a partial radial fill builds its own
 * triangle fan.
 */
#include "engine/ui/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

// Returns the new vertex's index in the whole mesh, so callers can build triangles after earlier
// shapes.
int Mesh::vertex(const Affine2& m, Vec2 p, float u, float v, Color color) {
    const Vec2 o = m.apply(p);
    vertices.push_back({o.x, o.y, u, v, color});
    return static_cast<int>(vertices.size()) - 1;
}

// An empty rectangle adds nothing, which sliced() relies on for borders of zero width.
void Mesh::quad(const Affine2& m, const Rect& r, const UvRect& uv, Color color) {
    if (r.width <= 0.f || r.height <= 0.f) return;
    // y up: the top edge (v0) is at yMax.
    const int a = vertex(m, {r.x, r.yMax()}, uv.u0, uv.v0, color);
    const int b = vertex(m, {r.xMax(), r.yMax()}, uv.u1, uv.v0, color);
    const int c = vertex(m, {r.xMax(), r.y}, uv.u1, uv.v1, color);
    const int d = vertex(m, {r.x, r.y}, uv.u0, uv.v1, color);
    // Two triangles sharing the diagonal from top left to bottom right.
    indices.insert(indices.end(), {a, b, c, a, c, d});
}

void Mesh::sliced(const Affine2& m, const Rect& r, SpriteBorder border, SpriteBorder uvBorder, const UvRect& uv,
                  Color color, bool fillCenter) {
    if (r.width <= 0.f || r.height <= 0.f) return;
    // Borders too wide for the rectangle shrink in proportion: 30 + 30 in a width of 40 become 20
    // each and leave no centre.
    const float sx = border.left + border.right > r.width ? r.width / (border.left + border.right) : 1.f;
    const float sy = border.top + border.bottom > r.height ? r.height / (border.top + border.bottom) : 1.f;
    // Columns left to right, rows top to bottom.
    const float xs[4] = {r.x, r.x + border.left * sx, r.xMax() - border.right * sx, r.xMax()};
    const float ys[4] = {r.yMax(), r.yMax() - border.top * sy, r.y + border.bottom * sy, r.y};
    const float du = uv.u1 - uv.u0;
    const float dv = uv.v1 - uv.v0;
    // The texture borders are fractions of the uv range and are not shrunk with sx, so a squeezed
    // border still shows its whole image.
    const float us[4] = {uv.u0, uv.u0 + uvBorder.left * du, uv.u1 - uvBorder.right * du, uv.u1};
    const float vs[4] = {uv.v0, uv.v0 + uvBorder.top * dv, uv.v1 - uvBorder.bottom * dv, uv.v1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (!fillCenter && i == 1 && j == 1) continue;
            // ys runs downwards, so the cell's lower edge is the next entry.
            quad(m, Rect(xs[i], ys[j + 1], xs[i + 1] - xs[i], ys[j] - ys[j + 1]), {us[i], vs[j], us[i + 1], vs[j + 1]},
                 color);
        }
}

// Crops the texture along with the rectangle, so the image is revealed and not squashed. For u
// from 0 to 1, an amount of 0.25 shows 0 to 0.25 from the left, or 0.75 to 1 from the right.
// Origins that do not match the method fall back to left or bottom.
void Mesh::filledLinear(const Affine2& m, const Rect& r, float amount, FillMethod method, FillOrigin origin,
                        const UvRect& uv, Color color) {
    amount = std::clamp(amount, 0.f, 1.f);
    if (amount <= 0.f) return;
    Rect part = r;
    UvRect puv = uv;
    if (method == FillMethod::Horizontal) {
        part.width = r.width * amount;
        if (origin == FillOrigin::Right) {
            part.x = r.xMax() - part.width;
            puv.u0 = uv.u1 - (uv.u1 - uv.u0) * amount;
        } else {
            puv.u1 = uv.u0 + (uv.u1 - uv.u0) * amount;
        }
    } else {
        part.height = r.height * amount;
        if (origin == FillOrigin::Top) {
            part.y = r.yMax() - part.height;
            puv.v1 = uv.v0 + (uv.v1 - uv.v0) * amount;
        } else {
            puv.v0 = uv.v1 - (uv.v1 - uv.v0) * amount;
        }
    }
    quad(m, part, puv, color);
}

// Draws a pie slice as a fan around the centre, cut off at the rectangle's edges.
void Mesh::filledRadial(const Affine2& m, const Rect& r, float amount, FillOrigin origin, bool clockwise,
                        const UvRect& uv, Color color) {
    amount = std::clamp(amount, 0.f, 1.f);
    if (amount <= 0.f || r.width <= 0.f || r.height <= 0.f) return;
    if (amount >= 1.f) {
        quad(m, r, uv, color);
        return;
    }
    constexpr float pi = std::numbers::pi_v<float>;
    const Vec2 c = r.center();
    const float hw = r.width * 0.5f;
    const float hh = r.height * 0.5f;
    // Local space has y up: angles grow counter-clockwise.
    float start = 0.f;
    switch (origin) {
        case FillOrigin::Right: start = 0.f; break;
        case FillOrigin::Top: start = pi * 0.5f; break;
        case FillOrigin::Left: start = pi; break;
        case FillOrigin::Bottom: start = -pi * 0.5f; break;
    }
    const float dir = clockwise ? -1.f : 1.f;
    const float sweep = amount * 2.f * pi;
    // Finds where a ray from the centre leaves the rectangle: the nearer of the vertical and
    // horizontal sides. A ray almost parallel to a side gets a huge distance, which avoids
    // dividing by zero.
    auto edge = [&](float angle) {
        const float cs = std::cos(angle);
        const float sn = std::sin(angle);
        const float tx = std::abs(cs) > 1e-6f ? hw / std::abs(cs) : 1e30f;
        const float ty = std::abs(sn) > 1e-6f ? hh / std::abs(sn) : 1e30f;
        const float t = std::min(tx, ty);
        return Vec2{c.x + cs * t, c.y + sn * t};
    };
    // Takes the texture position from the point's place in the rectangle, with fy measured from
    // the top to match v0.
    auto emit = [&](Vec2 p) {
        const float fx = (p.x - r.x) / r.width;
        const float fy = (r.yMax() - p.y) / r.height;
        return vertex(m, p, uv.u0 + (uv.u1 - uv.u0) * fx, uv.v0 + (uv.v1 - uv.v0) * fy, color);
    };
    const int centre = emit(c);
    int prev = emit(edge(start));
    // The rectangle's corners the pie sweeps past, by angle from the start in the sweep direction.
    const float corners[4] = {std::atan2(hh, hw), std::atan2(hh, -hw), std::atan2(-hh, -hw), std::atan2(-hh, hw)};
    float rel[4];
    for (int i = 0; i < 4; ++i) {
        // Turns each corner into a distance travelled from the start in the sweep direction,
        // wrapped to above 0 and up to a full turn.
        float a = (corners[i] - start) * dir;
        while (a <= 0.f) a += 2.f * pi;
        while (a > 2.f * pi) a -= 2.f * pi;
        rel[i] = a;
    }
    // Corners must be joined in the order they are passed, or the triangles would overlap.
    std::sort(rel, rel + 4);
    for (float a : rel) {
        // For a square filled a quarter clockwise from the top, the sweep is 90 degrees and the
        // corners lie at 45, 135, 225 and 315. Only the first is added, giving two triangles.
        // Without it, a straight edge would cut the corner off.
        if (a >= sweep) break;
        const int v = emit(edge(start + dir * a));
        indices.insert(indices.end(), {centre, prev, v});
        prev = v;
    }
    const int last = emit(edge(start + dir * sweep));
    indices.insert(indices.end(), {centre, prev, last});
}

}  // namespace engine
