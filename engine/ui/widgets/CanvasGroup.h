#pragma once

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"

namespace engine {

// Alpha and input for a whole subtree: alpha multiplies into everything drawn under it;
// interactable false turns the controls under it off; blocksRaycasts false lets the pointer
// through to what lies below.
//
//   { "type": "CanvasGroup", "alpha": 0, "interactable": false, "blocksRaycasts": false }
class CanvasGroup : public Component {
public:
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    static void declare(Fields<CanvasGroup>& f);

    float alpha() const;
    void setAlpha(float a);

    void awake() override;

    // True when every group from `node` up (to one that ignores its parents) allows it.
    static bool groupsAllowInteraction(const Node& node);
    static bool groupsBlockRaycasts(const Node& node);

private:
    float initialAlpha_ = -1.f;  // from the layout; < 0 leaves the node's alpha alone
    friend struct CanvasGroupFields;
};

}  // namespace engine
