/*
 * Gathers the registration flags of the UI and game animation components in one function, so that
 * a single call ties them all into the program.
 */
#include "client/ui/UiComponents.h"

#include "client/ui/FlatButton.h"
#include "client/ui/LoadPopup.h"
#include "client/ui/LoadingUIControl.h"
#include "client/ui/Popup.h"
#include "client/ui/PopupAnimation.h"
#include "client/ui/SafeArea.h"
#include "client/ui/TabGroup.h"
#include "client/ui/TableText.h"
#include "client/ui/VisualEffects.h"
#include "client/ui/anim/GameAnimations.h"
#include "engine/ui/Widgets.h"

namespace orvanel {

// A new component needs its header included above and its flag added to this chain to be kept in
// the same way. GameAnimation and AvatarFadeAnimation do not appear because they are only bases,
// without an ENGINE_COMPONENT of their own. The combined value has no further use; the cast to
// void just avoids a warning about an unused variable.
void RegisterUiComponents() {
    // The registrations are the inline variables of the headers above; reading them here keeps
    // them alive.
    const bool all = engineRegistered_Popup && engineRegistered_LoadPopup && engineRegistered_ConfirmPopupScript &&
                     engineRegistered_PopupAnimation && engineRegistered_ImageButton &&
                     engineRegistered_FlatButton && engineRegistered_TabGroup && engineRegistered_TabButon && engineRegistered_TableText &&
                     engineRegistered_TopNavBarTabGroup && engineRegistered_TopNavBarTabButon &&
                     engineRegistered_SafeArea && engineRegistered_SafeAreaTop &&
                     engineRegistered_ScrollingBackground && engineRegistered_BlurInteractive &&
                     engineRegistered_CanvasGroupFix && engineRegistered_LoadingUIControl &&
                     engineRegistered_MenuUIControl && engineRegistered_AnswersAnimation &&
                     engineRegistered_QuestionAnimation && engineRegistered_PlayerInfoAnimation &&
                     engineRegistered_TextDisplayAnimations && engineRegistered_AvatarLeftAnimation &&
                     engineRegistered_AvatarRightAnimation && engineRegistered_VersusSymbolAnimation;
    (void)all;
}

}  // namespace orvanel
