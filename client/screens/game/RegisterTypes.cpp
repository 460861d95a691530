/*
 * Ties the component classes of the game screens to the names layouts use for them. The calls are
 * independent of each other, but they have to run before a layout that names one of these types is
 * built.
 */
#include "client/screens/game/RegisterTypes.h"

#include "client/screens/game/CheckCategory.h"
#include "client/screens/game/EndgameScript.h"
#include "client/screens/game/EndgameSoloController.h"
#include "client/screens/game/GameBase.h"
#include "client/screens/game/GameScript.h"
#include "client/screens/game/PlaySound.h"
#include "client/screens/game/QuestionWithImageUI.h"
#include "client/screens/game/ResultItem.h"
#include "client/screens/game/SingleChoiceQuestionUI.h"
#include "client/screens/game/SoloGamePopupContoller.h"
#include "client/screens/game/StartSoloGameController.h"
#include "engine/core/ComponentRegistry.h"

namespace orvanel {

// Each string is the name written in layouts, so renaming a class leaves layouts working as long
// as its string stays the same.
void registerGameScreenTypes() {
    using engine::ComponentRegistry;
    ComponentRegistry::add<SingleChoiceQuestionUI>("SingleChoiceQuestionUI");
    // Has its own name although it declares just the fields inherited from SingleChoiceQuestionUI.
    ComponentRegistry::add<QuestionWithImageUI>("QuestionWithImageUI");
    ComponentRegistry::add<CheckCategory>("CheckCategory");
    ComponentRegistry::add<PlaySound>("PlaySound");
    ComponentRegistry::add<GameBase>("GameBase");
    ComponentRegistry::add<GameScript>("GameScript");
    ComponentRegistry::add<SoloGamePopupContoller>("SoloGamePopupContoller");
    ComponentRegistry::add<StartSoloGameController>("StartSoloGameController");
    // Declared in StartSoloGameController.h, beside the controller of the daily category.
    ComponentRegistry::add<StartChristmasGameController>("StartChristmasGameController");
    ComponentRegistry::add<EndgameSoloController>("EndgameSoloController");
    ComponentRegistry::add<EndgameScript>("EndgameScript");
    ComponentRegistry::add<ResultItem>("ResultItem");
    // Declared in ResultItem.h, together with the card it fills its list with.
    ComponentRegistry::add<GameResultController>("GameResultController");
}

}  // namespace orvanel
