#pragma once
// Every widget and layout component of engine_ui, for code that uses many of them (registering
// them is engine::registerUiTypes()).

#include "engine/ui/gallery/GalleryController.h"
#include "engine/ui/layout/ContentSizeFitter.h"
#include "engine/ui/layout/GridLayoutGroup.h"
#include "engine/ui/layout/HorizontalLayoutGroup.h"
#include "engine/ui/layout/LayoutElement.h"
#include "engine/ui/layout/LayoutRebuilder.h"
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
