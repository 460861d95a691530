#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"

namespace orvanel {

// Reusable objects made from a template: the layout `Prefab`, or `makeInstance` when code
// builds them. Instances are children of the pool's node, each with a PooledObject naming the pool.
class ObjectPool : public engine::Component {
public:
    std::string Prefab;                               // layout path; empty: makeInstance
    int InitialSize = 0;                              // made inactive when the pool wakes
    std::vector<engine::Node*> instances;             // idle ones, used as a stack
    std::function<void(engine::Node&)> makeInstance;  // fills a fresh child node

    static void declare(engine::Fields<ObjectPool>& f) {
        f.value("Prefab", &ObjectPool::Prefab);
        f.value("InitialSize", &ObjectPool::InitialSize);
    }

    void awake() override;
    // An idle instance, or a new one when none is idle; active. Null when the template fails.
    engine::Node* GetObject();
    // Deactivates it and keeps it for the next GetObject.
    void ReturnObject(engine::Node* obj);

private:
    engine::Node* make();
};

}  // namespace orvanel
