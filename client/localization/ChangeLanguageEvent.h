#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace CGLocalization {

// Parameterless listeners, called in the order they were added. A listener may add or remove
// listeners while it runs: removed ones are not called any more, added ones wait for the next call.
class ChangeLanguageEvent {
public:
    using Listener = std::function<void()>;
    using Handle = std::uint64_t;  // never 0

    Handle AddListener(Listener listener);
    bool RemoveListener(Handle handle);  // false when the handle is not (or no longer) registered
    void RemoveAllListeners() { m_listeners.clear(); }
    std::size_t size() const { return m_listeners.size(); }
    void Invoke();

private:
    std::vector<std::pair<Handle, Listener>> m_listeners;
    Handle m_next = 1;
};

}  // namespace CGLocalization
