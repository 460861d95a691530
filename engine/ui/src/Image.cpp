/*
 * Turns a box, a sprite and a colour into textured triangles, as a plain, border-sliced or partly
 * filled picture. draw() settles the colour, the sprite, the box and the mesh in that order, and
 * last the texture, whose choice depends on the mesh. resolvedSprite() caches the picture for the
 * current path, and spriteBorder() reads that cache, so it has to be called second.
 * coversOpaquely() repeats the colour and texture decisions of draw() without drawing, and
 * layoutSizes() reports the picture's natural size to layout.
 */
#include "engine/ui/widgets/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Redraw.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/render/Renderer.h"
#include "engine/ui/src/RenderData.h"

namespace engine {

void Image::declare(Fields<Image>& f) {
    f.inherit<Graphic>();
    f.sprite("sprite", &Image::sprite_);
    f.choice("imageType", &Image::imageType_,
             {{"simple", ImageType::Simple}, {"sliced", ImageType::Sliced}, {"filled", ImageType::Filled}});
    f.choice("fillMethod", &Image::fillMethod_,
             {{"horizontal", FillMethod::Horizontal},
              {"vertical", FillMethod::Vertical},
              {"radial360", FillMethod::Radial360}});
    f.choice("fillOrigin", &Image::fillOrigin_,
             {{"bottom", FillOrigin::Bottom},
              {"right", FillOrigin::Right},
              {"top", FillOrigin::Top},
              {"left", FillOrigin::Left}});
    f.value("fillClockwise", &Image::fillClockwise_);
    f.value("fillAmount", &Image::fillAmount_);
    f.value("fillCenter", &Image::fillCenter_);
    f.value("preserveAspect", &Image::preserveAspect_);
    f.value("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier_);
    f.value("border", &Image::border_);
    // A bad entry is reported and skipped while the rest are still applied, so the result can be
    // false with part of the material already set.
    f.custom("material", [](Image& self, const FieldValue& v, FieldContext& ctx) {
        if (!v.isObject()) return ctx.typeError("an object {\"offset\", \"floats\", \"colors\", \"textures\"}", v);
        bool ok = true;
        if (v.has("offset")) ok = readValue(v.get("offset"), ctx, self.material_.mainTextureOffset) && ok;
        // Named properties as lists of pairs: "floats": [["_Size", 2]], "colors": [["_Main Color", "#fff"]].
        for (const char* group : {"floats", "colors", "textures"}) {
            FieldValue g = v.get(group);
            if (g.isNull()) continue;
            if (!g.isArray()) {
                ok = ctx.typeError("a list of [name, value] pairs", g);
                continue;
            }
            for (std::size_t i = 0; i < g.size(); ++i) {
                FieldValue pair = g.at(i);
                if (!pair.isArray() || pair.size() != 2 || !pair.at(0).isString()) {
                    ok = ctx.typeError("a [name, value] pair", pair);
                    continue;
                }
                const std::string name = pair.at(0).asString();
                if (group[0] == 'f') {
                    float x = 0.f;
                    if (readValue(pair.at(1), ctx, x)) self.material_.setFloat(name, x);
                    else ok = false;
                } else if (group[0] == 'c') {
                    Color c;
                    if (readValue(pair.at(1), ctx, c)) self.material_.setColor(name, c);
                    else ok = false;
                } else {
                    std::string path;
                    if (readValue(pair.at(1), ctx, path) && ctx.checkResource(path, ResourceKind::Sprite))
                        self.material_.setTexture(name, SpriteRef{path});
                    else ok = false;
                }
            }
        }
        return ok;
    });
}

void Graphic::lookChanged() { Redraw::mark(); }

void Graphic::setColor(Color c) { setLook(color_, c); }

void Graphic::setTint(Color c) { setLook(tint_, c); }

void Image::setSprite(const SpriteRef& ref) {
    if (ref == sprite_ && !external_) return;
    sprite_ = ref;
    external_ = false;
    lookChanged();
}

// A picture handed over directly outranks path lookup through external_. Clearing resolvedPath_
// makes a later non-empty path differ from it and so be looked up. A null picture leaves external_
// false, which lets the material's main texture show again.
void Image::setSprite(SpritePtr picture) {
    resolved_ = std::move(picture);
    external_ = resolved_ != nullptr;
    sprite_ = {};
    resolvedPath_.clear();
    lookChanged();
}

void Image::setFillAmount(float amount) { setLook(fillAmount_, std::clamp(amount, 0.f, 1.f)); }

// Looks the path up only when it differs from the one last tried, so repeated calls during drawing
// and layout are cheap. The reference is to resolved_ itself and follows later changes.
const SpritePtr& Image::resolvedSprite() {
    // Without a sprite of its own, an image shows its material's main texture (localized textures).
    const std::string* path = &sprite_.path;
    if (path->empty()) {
        auto it = material_.textures.find("_MainTex");
        if (it != material_.textures.end()) path = &it->second.path;
    }
    if (!external_ && *path != resolvedPath_) {
        resolvedPath_ = *path;
        UiSystem* ui = UiSystem::current();
        resolved_ = ui && !path->empty() ? ui->sprite(*path) : nullptr;
    }
    return resolved_;
}

// A border_ of four numbers is left, top, right, bottom; a single number serves all sides, so [8]
// gives 8 everywhere. Other lengths leave the sprite's own border. resolved_ is read as it stands,
// hence the need to call resolvedSprite() first.
SpriteBorder Image::spriteBorder() const {
    SpriteBorder b = resolved_ ? resolved_->border() : SpriteBorder{};
    if (border_.size() == 4) b = {border_[0], border_[1], border_[2], border_[3]};
    else if (border_.size() == 1) b = {border_[0], border_[0], border_[0], border_[0]};
    return b;
}

void Image::draw(DrawContext& ctx) {
    const Rect r = rect().rect();
    if (r.width <= 0.f || r.height <= 0.f) return;
    Color c = drawColor(ctx);
    for (const char* key : {"_Color", "_Main Color"}) {
        if (material_.hasColor(key)) {
            const Color m = material_.getColor(key);
            c = {c.r * m.r, c.g * m.g, c.b * m.b, c.a * m.a};
        }
    }
    if (c.a <= 0.f) return;
    const SpritePtr& s = resolvedSprite();
    const Affine2& m = ctx.toPixels;
    // Lengths of the transformed unit axes, so the pixel scale comes out right under rotation too:
    // a = 0, b = 2 still gives 2.
    const float sx = std::sqrt(m.a * m.a + m.b * m.b);
    const float sy = std::sqrt(m.c * m.c + m.d * m.d);
    const float ppu = pixelsPerUnitMultiplier_ > 0.f ? pixelsPerUnitMultiplier_ : 1.f;

    Rect box = r;
    if (s && preserveAspect_ && imageType_ != ImageType::Sliced && s->width() > 0.f && s->height() > 0.f) {
        const float aspect = s->width() / s->height();
        // A 200 by 100 sprite has aspect 2; in a 300 by 100 box, ratio 3, the width shrinks to 200
        // and x moves by 50 to stay centred. A box that is too tall loses height in the same way.
        if (box.width / box.height > aspect) {
            const float w = box.height * aspect;
            box.x += (box.width - w) * 0.5f;
            box.width = w;
        } else {
            const float h = box.width / aspect;
            box.y += (box.height - h) * 0.5f;
            box.height = h;
        }
    }

    ctx.mesh.clear();
    const bool sliced = s && imageType_ == ImageType::Sliced && !spriteBorder().empty();
    const UvRect uv;
    switch (imageType_) {
        case ImageType::Sliced:
            if (sliced) {
                const SpriteBorder b = spriteBorder();
                // The same border twice: in box units for where the cuts fall in the box, and as a
                // share of the texture for where they fall in the picture. A border of 16 with ppu
                // 2 on a sprite 64 wide gives 8 units and 0.25.
                const SpriteBorder units{b.left / ppu, b.top / ppu, b.right / ppu, b.bottom / ppu};
                const SpriteBorder fractions{b.left / s->width(), b.top / s->height(), b.right / s->width(),
                                             b.bottom / s->height()};
                ctx.mesh.sliced(m, box, units, fractions, uv, c, fillCenter_);
            } else {
                ctx.mesh.quad(m, box, uv, c);
            }
            break;
        case ImageType::Filled:
            if (fillMethod_ == FillMethod::Radial360)
                ctx.mesh.filledRadial(m, box, fillAmount_, fillOrigin_, fillClockwise_, uv, c);
            else ctx.mesh.filledLinear(m, box, fillAmount_, fillMethod_, fillOrigin_, uv, c);
            break;
        case ImageType::Simple: {
            const Vec2 off = material_.mainTextureOffset;
            // Just the fraction of the offset counts, and floor keeps it from 0 up to 1 for
            // negative values: -0.25 becomes 0.75.
            const float ou = off.x - std::floor(off.x);
            // Texture v runs down; a positive offset moves the picture up through the box.
            const float ov = -off.y - std::floor(-off.y);
            if (!s || (ou == 0.f && ov == 0.f)) {
                ctx.mesh.quad(m, box, uv, c);
                break;
            }
            // The texture wraps: split the box where the shifted coordinates pass 1.
            const float xs[3] = {box.x, box.x + box.width * (1.f - ou), box.xMax()};
            const float us[2][2] = {{ou, 1.f}, {0.f, ou}};
            const float ys[3] = {box.yMax(), box.yMax() - box.height * (1.f - ov), box.y};
            const float vs[2][2] = {{ov, 1.f}, {0.f, ov}};
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i)
                    ctx.mesh.quad(m, Rect(xs[i], ys[j + 1], xs[i + 1] - xs[i], ys[j] - ys[j + 1]),
                                  {us[i][0], vs[j][0], us[i][1], vs[j][1]}, c);
            break;
        }
    }
    // Asked for once the triangles are known: how they are drawn decides which rasters will do.
    Renderer::Texture* tex = nullptr;
    if (s) {
        const bool upright = ctx.mesh.uprightQuads();
        if (sliced) {
            // Corners keep their natural size however far the box stretches, so the raster is
            // asked for at the sprite's own size in pixels, not the box's.
            tex = ctx.renderer.spriteTexture(*s, s->width() * sx / ppu, s->height() * sy / ppu, upright);
        } else {
            tex = ctx.renderer.spriteTexture(*s, box.width * sx, box.height * sy, upright);
        }
        // Without a texture for the sprite the draw is skipped, because a null tex below would
        // mean a plain coloured box.
        if (!tex) return;
    }
    ctx.mesh.draw(ctx.renderer, tex);
}

// Each test that cannot prove full cover returns false, so a true answer means the picture hides
// the whole area. Sliced and filled images are refused outright, as is preserveAspect_, which may
// leave margins.
bool Image::coversOpaquely(DrawContext& ctx, const PixelRect& area) {
    if (imageType_ != ImageType::Simple || preserveAspect_) return false;
    const Rect r = rect().rect();
    if (r.width <= 0.f || r.height <= 0.f) return false;
    Color c = drawColor(ctx);
    for (const char* key : {"_Color", "_Main Color"})
        if (material_.hasColor(key)) c.a *= material_.getColor(key).a;
    if (c.a < 1.f) return false;
    const Affine2& m = ctx.toPixels;
    if (m.b != 0.f || m.c != 0.f) return false;  // turned: its corners are not where the box's are
    const Vec2 p0 = m.apply({r.x, r.y});
    const Vec2 p1 = m.apply({r.xMax(), r.yMax()});
    if (std::min(p0.x, p1.x) > static_cast<float>(area.x) || std::min(p0.y, p1.y) > static_cast<float>(area.y) ||
        std::max(p0.x, p1.x) < static_cast<float>(area.x + area.w) ||
        std::max(p0.y, p1.y) < static_cast<float>(area.y + area.h))
        return false;
    const SpritePtr& s = resolvedSprite();
    if (!s) return true;  // a plain rectangle of an opaque colour
    // The texture it is about to be drawn with: asking for it makes nothing that drawing would not.
    const float sx = std::sqrt(m.a * m.a + m.b * m.b);
    const float sy = std::sqrt(m.c * m.c + m.d * m.d);
    ctx.mesh.clear();
    // The quad is built just to learn whether it counts as upright, which spriteTexture() needs to
    // pick the same raster as for draw(). The mesh is left empty, so whatever ctx.mesh held before
    // is lost.
    ctx.mesh.quad(m, r, UvRect{}, c);
    const bool upright = ctx.mesh.uprightQuads();
    ctx.mesh.clear();
    const Renderer::Texture* tex = ctx.renderer.spriteTexture(*s, r.width * sx, r.height * sy, upright);
    return tex && tex->opaque;
}

void Image::layoutSizes(LayoutSizes& sizes) {
    const SpritePtr& s = resolvedSprite();
    const float ppu = pixelsPerUnitMultiplier_ > 0.f ? pixelsPerUnitMultiplier_ : 1.f;
    sizes.minWidth = 0.f;
    sizes.minHeight = 0.f;
    if (s && imageType_ == ImageType::Sliced) {
        // A sliced picture stretches: it asks only for room for its corners.
        const SpriteBorder b = spriteBorder();
        sizes.preferredWidth = (b.left + b.right) / ppu;
        sizes.preferredHeight = (b.top + b.bottom) / ppu;
        return;
    }
    // Without a sprite the answer is 0, not negative, and resolveLayoutSizes() counts that as a
    // real value.
    sizes.preferredWidth = s ? s->width() / ppu : 0.f;
    sizes.preferredHeight = s ? s->height() / ppu : 0.f;
}

}  // namespace engine
