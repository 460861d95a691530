#pragma once

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace orvanel {

class ObjectPool;

// Marks an object that came from a pool, so it can go back to it.
class PooledObject : public engine::Component {
public:
    ObjectPool* Pool = nullptr;
};

}  // namespace orvanel
