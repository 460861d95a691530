#pragma once

#include <utility>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/ui/render/Mesh.h"

namespace engine {

class Renderer;
class UiSystem;

// What a graphic needs to draw itself this frame.
struct DrawContext {
    Renderer& renderer;
    UiSystem& ui;
    Affine2 toPixels;        // the node's local space -> output pixels
    float alpha = 1.f;       // the node's accumulated alpha
    float pixelScale = 1.f;  // output pixels per canvas unit
    Mesh& mesh;              // scratch geometry shared by every graphic (drawn at once)
};

// Layout sizes a component reports to layout groups (min, preferred, flexible per axis).
// Negative values mean "no opinion".
struct LayoutSizes {
    float minWidth = -1.f, preferredWidth = -1.f, flexibleWidth = -1.f;
    float minHeight = -1.f, preferredHeight = -1.f, flexibleHeight = -1.f;
};

// Implemented by components that have an opinion on their node's size in a layout group
// (texts, images, layout elements, nested layout groups).
class LayoutSource {
public:
    virtual ~LayoutSource() = default;
    virtual void layoutSizes(LayoutSizes& sizes) = 0;
    // Higher priority wins over lower for the values both give.
    virtual int layoutPriority() const { return 0; }
};

// Base of everything drawn: a colour (with alpha) and whether it catches the pointer. What
// changes a graphic's looks goes through its setters, which mark the picture for redrawing
// (engine/core/Redraw.h) when the value really changes.
class Graphic : public Component {
public:
    bool raycastTarget = true;

    static void declare(Fields<Graphic>& f) {
        f.value("color", &Graphic::color_);
        f.value("raycastTarget", &Graphic::raycastTarget);
    }

    const Color& color() const { return color_; }
    void setColor(Color c);
    // A multiplier set by buttons and other controls for their pressed / disabled looks.
    const Color& tint() const { return tint_; }
    void setTint(Color c);

    virtual void draw(DrawContext& ctx) = 0;

protected:
    Color drawColor(const DrawContext& ctx) const {
        return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b, color_.a * tint_.a * ctx.alpha};
    }
    // Sets a field that changes the picture, marking it when the value differs.
    template <typename T, typename V>
    static void setLook(T& field, V&& value) {
        if (field == value) return;
        field = std::forward<V>(value);
        lookChanged();
    }
    static void lookChanged();

private:
    Color color_ = Color::white();
    Color tint_ = Color::white();
};

}  // namespace engine
