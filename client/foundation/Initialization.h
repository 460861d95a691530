#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SingletonComponent.h"

namespace orvanel {

// Start-up: the sound switches at the first start, then the language and the string tables.
class Initialization : public engine::SingletonComponent<Initialization> {
public:
    void start() override;

protected:
    void onSingletonAwake() override;
};

}  // namespace orvanel
