#pragma once

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"

namespace engine {

// Marks the top of a screen's drawing. The canvas is drawn at the reference resolution
// (1080 x 1920) scaled to the window; `match` picks what the scaling keeps: 0 the width, 1 the
// height, between them a blend (the app's default comes from its settings).
//
//   { "type": "Canvas", "match": 0 }
class Canvas : public Component {
public:
    float match = -1.f;  // < 0: leave the app's setting alone

    static void declare(Fields<Canvas>& f) { f.value("match", &Canvas::match); }
    void awake() override;
};

}  // namespace engine
