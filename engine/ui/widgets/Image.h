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
    SpriteRef sprite;
    ImageType imageType = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    FillOrigin fillOrigin = FillOrigin::Bottom;
    bool fillClockwise = true;
    float fillAmount = 1.f;
    bool fillCenter = true;
    bool preserveAspect = false;
    float pixelsPerUnitMultiplier = 1.f;
    std::vector<float> border;  // optional override: left, top, right, bottom (sprite pixels)
    Material material;

    static void declare(Fields<Image>& f);

    // A picture by resource path, or one decoded from downloaded bytes.
    void setSprite(const SpriteRef& ref);
    void setSprite(SpritePtr picture);
    const SpritePtr& resolvedSprite();
    void setFillAmount(float amount);
    void setType(ImageType t) { imageType = t; }

    void draw(DrawContext& ctx) override;
    void layoutSizes(LayoutSizes& sizes) override;

private:
    SpriteBorder spriteBorder() const;
    SpritePtr resolved_;
    std::string resolvedPath_;
    bool external_ = false;
};

}  // namespace engine
