#include "client/screens/game/RegisterTypes.h"

#include "client/screens/game/CheckCategory.h"
#include "client/screens/game/GameBase.h"
#include "client/screens/game/PlaySound.h"
#include "client/screens/game/QuestionWithImageUI.h"
#include "client/screens/game/SingleChoiceQuestionUI.h"
#include "engine/core/ComponentRegistry.h"

namespace orvanel {

void registerGameScreenTypes() {
    using engine::ComponentRegistry;
    ComponentRegistry::add<SingleChoiceQuestionUI>("SingleChoiceQuestionUI");
    ComponentRegistry::add<QuestionWithImageUI>("QuestionWithImageUI");
    ComponentRegistry::add<CheckCategory>("CheckCategory");
    ComponentRegistry::add<PlaySound>("PlaySound");
    ComponentRegistry::add<GameBase>("GameBase");
}

}  // namespace orvanel
