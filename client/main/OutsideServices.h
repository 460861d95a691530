#pragma once

#include "client/main/GameEntry.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/SingletonComponent.h"

namespace orvanel {

// Installs the outside services (analytics and push, ads, social login, share sheet, crash
// reports) with the run's data folder and server, and points the game's transport at that
// server. First in the services layout, so every service after it finds them; removed again
// when the run ends, before the stores close.
class OutsideServices : public engine::SingletonComponent<OutsideServices> {
public:
    // What the command line asked for (set by registerGame).
    static inline LaunchOptions launch;

protected:
    void onSingletonAwake() override;
    void onSingletonDestroy() override;

private:
    bool installed_ = false;
};

}  // namespace orvanel
