/*
 * Keeps idle nodes on a stack and hands them out again before building new ones. awake() fills the
 * stack, GetObject() pops from it or calls make(), and ReturnObject() pushes a node back. make()
 * ties each node to this pool through its PooledObject.
 */
#include "client/foundation/ObjectPool.h"

#include <algorithm>
#include <string>

#include "client/foundation/PooledObject.h"
#include "engine/core/Layout.h"
#include "engine/platform/Log.h"

namespace orvanel {

void ObjectPool::awake() {
    for (int i = 0; i < InitialSize; ++i) {
        engine::Node* obj = make();
        if (!obj) break;
        obj->setActive(false);
        instances.push_back(obj);
    }
}

engine::Node* ObjectPool::make() {
    engine::Node* obj = nullptr;
    if (!Prefab.empty()) {
        obj = engine::Layout::instantiate(Prefab, node());
        if (!obj) {
            engine::Log::error("ObjectPool {}: cannot make \"{}\"", node().name(), Prefab);
            return nullptr;
        }
    } else {
        obj = &node().createChild(node().name() + "Item");
        // With InitialSize above 0 and no Prefab, makeInstance must be set before awake(), or the
        // first nodes are left unfilled.
        if (makeInstance) makeInstance(*obj);
    }
    auto* pooled = obj->getComponent<PooledObject>();
    if (!pooled) pooled = &obj->addComponent<PooledObject>();
    pooled->Pool = this;
    return obj;
}

engine::Node* ObjectPool::GetObject() {
    engine::Node* obj = nullptr;
    while (!instances.empty() && !obj) {
        obj = instances.back();
        instances.pop_back();
        if (obj->isDestroyed()) obj = nullptr;
    }
    if (!obj) obj = make();
    if (obj) obj->setActive(true);
    return obj;
}

void ObjectPool::ReturnObject(engine::Node* obj) {
    if (!obj) return;
    obj->setActive(false);
    // A node returned twice is kept once; otherwise two GetObject() calls would hand out the same
    // node.
    if (std::find(instances.begin(), instances.end(), obj) == instances.end()) instances.push_back(obj);
}

}  // namespace orvanel
