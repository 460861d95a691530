#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SingletonComponent.h"

namespace orvanel {

// Start-up: the sound switches at the first start, then the language and the string tables.
// It also tells the outside-service stand-ins which language their dialogs speak, at once and
// again whenever the string tables change language.
class Initialization : public engine::SingletonComponent<Initialization> {
public:
    void start() override;

protected:
    void onSingletonAwake() override;
    void onSingletonDestroy() override;

private:
    unsigned long long languageListener_ = 0;
};

}  // namespace orvanel
