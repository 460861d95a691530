#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/widgets/ScrollRect.h"
#include "engine/ui/widgets/Text.h"

namespace engine {

// The widget gallery's controller (gallery/WidgetGallery): shows what the controls report, so
// scripts and tests can check that taps, drags and typing arrive. Also the smallest example of
// a controller: fields bound to nodes by the layout, handlers bound to events by name.
class GalleryController : public Component {
public:
    Text* tapLabel = nullptr;
    Text* volumeLabel = nullptr;
    Text* scrollLabel = nullptr;
    ScrollRect* list = nullptr;
    int taps = 0;

    static void declare(Fields<GalleryController>& f) {
        f.component("tapLabel", &GalleryController::tapLabel);
        f.component("volumeLabel", &GalleryController::volumeLabel);
        f.component("scrollLabel", &GalleryController::scrollLabel);
        f.component("list", &GalleryController::list);
        f.handler("Count", &GalleryController::Count);
        f.handler("OnVolume", &GalleryController::OnVolume);
        f.handler("OnScrolled", &GalleryController::OnScrolled);
    }

    void Count();
    void OnVolume(float value);
    void OnScrolled();
};

}  // namespace engine
