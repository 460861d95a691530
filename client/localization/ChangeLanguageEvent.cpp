/*
 * Keeps an ordered list of callbacks, each paired with the handle that later removes it, and calls
 * them in turn from a snapshot.
 */
#include "client/localization/ChangeLanguageEvent.h"

#include <algorithm>

namespace CGLocalization {

ChangeLanguageEvent::Handle ChangeLanguageEvent::AddListener(Listener listener) {
    // Handles count up and are not reused, even after a removal, so a stale handle cannot remove a
    // later listener.
    const Handle handle = m_next++;
    m_listeners.emplace_back(handle, std::move(listener));
    return handle;
}

bool ChangeLanguageEvent::RemoveListener(Handle handle) {
    const auto it =
        std::find_if(m_listeners.begin(), m_listeners.end(), [&](const auto& l) { return l.first == handle; });
    if (it == m_listeners.end()) return false;
    m_listeners.erase(it);
    return true;
}

void ChangeLanguageEvent::Invoke() {
    // A language change is rare; a copy keeps the walk safe when listeners change the list.
    const auto snapshot = m_listeners;
    for (const auto& entry : snapshot) {
        const bool stillThere =
            std::any_of(m_listeners.begin(), m_listeners.end(), [&](const auto& l) { return l.first == entry.first; });
        // An empty std::function throws when called, so such an entry is skipped.
        if (stillThere && entry.second) entry.second();
    }
}

}  // namespace CGLocalization
