/*
 * Fills the component registry with the engine's UI components, pairing each C++ class with the
 * name that layout and theme data use for it. Nothing is kept here: the registry holds the result,
 * and lookups by type name, such as the theme check's, depend on this having run first.
 */
#include "engine/ui/RegisterTypes.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/gallery/GalleryController.h"
#include "engine/ui/layout/ContentSizeFitter.h"
#include "engine/ui/layout/GridLayoutGroup.h"
#include "engine/ui/layout/HorizontalLayoutGroup.h"
#include "engine/ui/layout/LayoutElement.h"
#include "engine/ui/layout/VerticalLayoutGroup.h"
#include "engine/ui/media/AudioSource.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/Canvas.h"
#include "engine/ui/widgets/CanvasGroup.h"
#include "engine/ui/widgets/Dropdown.h"
#include "engine/ui/widgets/Image.h"
#include "engine/ui/widgets/InputField.h"
#include "engine/ui/widgets/RectMask.h"
#include "engine/ui/widgets/ScrollRect.h"
#include "engine/ui/widgets/Slider.h"
#include "engine/ui/widgets/Text.h"
#include "engine/ui/widgets/Toggle.h"

namespace engine {

// The strings are part of the data format: changing one breaks the layouts and theme styles that
// use it, even though the code still compiles. A new widget class needs a line here before data
// can name it; until then the theme check reports its type as unknown.
void registerUiTypes() {
    ComponentRegistry::add<AudioSource>("AudioSource");
    ComponentRegistry::add<GridLayoutGroup>("GridLayoutGroup");
    ComponentRegistry::add<HorizontalLayoutGroup>("HorizontalLayoutGroup");
    ComponentRegistry::add<LayoutElement>("LayoutElement");
    ComponentRegistry::add<VerticalLayoutGroup>("VerticalLayoutGroup");
    ComponentRegistry::add<ContentSizeFitter>("ContentSizeFitter");
    ComponentRegistry::add<GalleryController>("GalleryController");
    ComponentRegistry::add<InputField>("InputField");
    ComponentRegistry::add<Image>("Image");
    ComponentRegistry::add<RectMask>("RectMask");
    ComponentRegistry::add<CanvasGroup>("CanvasGroup");
    ComponentRegistry::add<Canvas>("Canvas");
    ComponentRegistry::add<Dropdown>("Dropdown");
    ComponentRegistry::add<Slider>("Slider");
    ComponentRegistry::add<Text>("Text");
    ComponentRegistry::add<ScrollRect>("ScrollRect");
    ComponentRegistry::add<Toggle>("Toggle");
    ComponentRegistry::add<Button>("Button");
}

}  // namespace engine
