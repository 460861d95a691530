/*
 * Ties the names used in layouts to the component classes of the UI layer. Each add() call pairs a
 * class with a string that matches its class name here, and the class headers are included because
 * the template needs the complete types.
 */
#include "client/ui/RegisterTypes.h"

#include "client/ui/ChristmasScrollSnapRect.h"
#include "client/ui/FlatButton.h"
#include "client/ui/LoadPopup.h"
#include "client/ui/LoadingUIControl.h"
#include "client/ui/Popup.h"
#include "client/ui/PopupAnimation.h"
#include "client/ui/SafeArea.h"
#include "client/ui/ScrollSnapRect.h"
#include "client/ui/ScrollSnapRectManyObj.h"
#include "client/ui/TableText.h"
#include "client/ui/VisualEffects.h"
#include "client/ui/anim/GameAnimations.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/widgets/CanvasGroup.h"  // the animations' fields need it complete

namespace orvanel {

// A new component needs its include and a line here before a layout can name it. The string is
// what layouts refer to, so renaming a class does not by itself call for a new string. BaseScreen
// has no entry: AfterClose() is pure virtual, so only its subclasses can be created.
void registerUiTypes() {
    using engine::ComponentRegistry;
    ComponentRegistry::add<ScrollingBackground>("ScrollingBackground");
    ComponentRegistry::add<BlurInteractive>("BlurInteractive");
    ComponentRegistry::add<CanvasGroupFix>("CanvasGroupFix");
    ComponentRegistry::add<LoadingUIControl>("LoadingUIControl");
    ComponentRegistry::add<MenuUIControl>("MenuUIControl");
    // Their shared base PressableButton is not registered; a layout picks one of these two.
    ComponentRegistry::add<ImageButton>("ImageButton");
    ComponentRegistry::add<FlatButton>("FlatButton");
    ComponentRegistry::add<SafeArea>("SafeArea");
    ComponentRegistry::add<SafeAreaTop>("SafeAreaTop");
    ComponentRegistry::add<PopupAnimation>("PopupAnimation");
    ComponentRegistry::add<AnswersAnimation>("AnswersAnimation");
    ComponentRegistry::add<QuestionAnimation>("QuestionAnimation");
    ComponentRegistry::add<PlayerInfoAnimation>("PlayerInfoAnimation");
    ComponentRegistry::add<TextDisplayAnimations>("TextDisplayAnimations");
    ComponentRegistry::add<AvatarLeftAnimation>("AvatarLeftAnimation");
    ComponentRegistry::add<AvatarRightAnimation>("AvatarRightAnimation");
    ComponentRegistry::add<VersusSymbolAnimation>("VersusSymbolAnimation");
    ComponentRegistry::add<LoadPopup>("LoadPopup");
    ComponentRegistry::add<ConfirmPopupScript>("ConfirmPopupScript");
    // Registered beside its subclasses, so a popup that needs nothing beyond opening and closing
    // can use the base directly.
    ComponentRegistry::add<Popup>("Popup");
    ComponentRegistry::add<TableText>("TableText");
    ComponentRegistry::add<ScrollSnapRect>("ScrollSnapRect");
    ComponentRegistry::add<ScrollSnapRectManyObj>("ScrollSnapRectManyObj");
    ComponentRegistry::add<ChristmasScrollSnapRect>("ChristmasScrollSnapRect");
}

}  // namespace orvanel
