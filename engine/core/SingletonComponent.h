#pragma once

#include "engine/core/Component.h"

namespace engine {

// The long-lived service pattern: the first instance becomes T::Instance and moves to the
// persistent scene (it survives every load); a later instance destroys its node at once (it gets
// no onEnable, start or update; the end of the frame frees it) and leaves Instance alone.
// Instance is cleared when the instance is destroyed.
//
//     class PlayerManager : public engine::SingletonComponent<PlayerManager> {
//         void onSingletonAwake() override { ... }
//     };
//
// Set `persistent` to false in the constructor for a singleton that dies with its scene.
template <typename T>
class SingletonComponent : public Component {
public:
    static inline T* Instance = nullptr;

    void awake() final {
        if (Instance != nullptr && Instance != this) {
            duplicate_ = true;
            node().destroy();
            return;
        }
        Instance = static_cast<T*>(this);
        if (persistent_) node().dontDestroyOnLoad();
        onSingletonAwake();
    }
    void onDestroy() final {
        if (duplicate_) return;
        onSingletonDestroy();
        if (Instance == this) Instance = nullptr;
    }
    bool isDuplicate() const { return duplicate_; }

protected:
    virtual void onSingletonAwake() {}
    virtual void onSingletonDestroy() {}
    bool persistent_ = true;

private:
    bool duplicate_ = false;
};

}  // namespace engine
