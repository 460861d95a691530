#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

// A multicast callback: the "OnPressedEvent" / "onCompleteCallback" kind of field. Layouts bind
// listeners by name (see Fields::event); code adds them with add().
// Invoking is reentrancy-safe: a listener added while the event runs is called from the next
// invocation on; a listener removed while it runs is not called any more.
template <typename... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;
    using Id = std::uint32_t;

    Id add(Listener listener) {
        const Id id = ++lastId_;
        slots_.push_back({id, std::move(listener)});
        return id;
    }
    void remove(Id id) {
        for (auto& s : slots_)
            if (s.id == id) s.id = 0;
        if (depth_ == 0) compact();
    }
    void clear() {
        for (auto& s : slots_) s.id = 0;
        if (depth_ == 0) compact();
    }
    bool hasListeners() const {
        for (const auto& s : slots_)
            if (s.id != 0) return true;
        return false;
    }
    std::size_t size() const {
        std::size_t n = 0;
        for (const auto& s : slots_) n += s.id != 0;
        return n;
    }

    void invoke(Args... args) {
        ++depth_;
        const std::size_t count = slots_.size();
        // In place: a deque keeps elements where they are when listeners are added, and removed
        // ones are only erased once no invocation runs.
        for (std::size_t i = 0; i < count; ++i)
            if (slots_[i].id != 0) slots_[i].fn(args...);
        if (--depth_ == 0) compact();
    }
    void operator()(Args... args) { invoke(args...); }

private:
    struct Slot {
        Id id;
        Listener fn;
    };
    void compact() {
        std::erase_if(slots_, [](const Slot& s) { return s.id == 0; });
    }
    std::deque<Slot> slots_;
    Id lastId_ = 0;
    int depth_ = 0;
};

}  // namespace engine
