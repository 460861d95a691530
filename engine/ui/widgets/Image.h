#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SpriteRef.h"
#include "engine/ui/render/Mesh.h"
#include "engine/ui/render/Sprite.h"
#include "engine/ui/widgets/Graphic.h"
#include "engine/ui/widgets/Material.h"

namespace engine {

enum class ImageType { Simple, Sliced, Filled };

// A picture or a plain coloured rectangle (no sprite).
//
//   { "type": "Image", "sprite": "ui/card", "color": "#1D4E89", "imageType": "sliced" }
//   { "type": "Image", "sprite": "ui/ring", "imageType": "filled", "fillMethod": "radial360",
//     "fillOrigin": "top", "fillClockwise": true, "fillAmount": 0.25 }
//
// Sliced images keep their corners at the sprite's size (border from the SVG's data-slice
// attribute "left top right bottom", or the "border" field), scaled by pixelsPerUnitMultiplier.
class Image : public Graphic, public LayoutSource {
public:
    static void declare(Fields<Image>& f);

    // A picture by resource path, or one decoded from downloaded bytes.
    const SpriteRef& sprite() const { return sprite_; }
    void setSprite(const SpriteRef& ref);
    void setSprite(SpritePtr picture);
    const SpritePtr& resolvedSprite();

    ImageType type() const { return imageType_; }
    void setType(ImageType t) { setLook(imageType_, t); }
    FillMethod fillMethod() const { return fillMethod_; }
    void setFillMethod(FillMethod m) { setLook(fillMethod_, m); }
    FillOrigin fillOrigin() const { return fillOrigin_; }
    void setFillOrigin(FillOrigin o) { setLook(fillOrigin_, o); }
    bool fillClockwise() const { return fillClockwise_; }
    void setFillClockwise(bool clockwise) { setLook(fillClockwise_, clockwise); }
    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float amount);  // clamped to 0..1
    bool preserveAspect() const { return preserveAspect_; }
    void setPreserveAspect(bool keep) { setLook(preserveAspect_, keep); }

    const Material& material() const { return material_; }
    // The material to change in place (a scrolling offset, an effect's properties); the picture
    // is marked for redrawing by the call, so take it again for each change.
    Material& editMaterial() {
        lookChanged();
        return material_;
    }

    void draw(DrawContext& ctx) override;
    // Whether drawing it would paint every pixel of `area` with fully opaque colour: a plain
    // stretched picture (or a plain rectangle), upright, with opaque texels and colour. What is
    // drawn before it there cannot show.
    bool coversOpaquely(DrawContext& ctx, const PixelRect& area);
    void layoutSizes(LayoutSizes& sizes) override;

private:
    SpriteBorder spriteBorder() const;

    SpriteRef sprite_;
    ImageType imageType_ = ImageType::Simple;
    FillMethod fillMethod_ = FillMethod::Radial360;
    FillOrigin fillOrigin_ = FillOrigin::Bottom;
    bool fillClockwise_ = true;
    float fillAmount_ = 1.f;
    bool fillCenter_ = true;
    bool preserveAspect_ = false;
    float pixelsPerUnitMultiplier_ = 1.f;
    std::vector<float> border_;  // optional override: left, top, right, bottom (sprite pixels)
    Material material_;

    SpritePtr resolved_;
    std::string resolvedPath_;
    bool external_ = false;
};

}  // namespace engine
