#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {

// The platform share sheet: shares a text, optionally with one picture file, and tells the
// caller whether it was shared (true) or not (cancelled, failed). The answer comes on the main
// thread, once.
class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual void share(std::string text, std::string picturePath, std::function<void(bool shared)> done) = 0;

    // The process-wide service (the bootstrap installs one); null until then.
    static ShareSheet* instance();
    // Installs the service (null removes it) and returns the previous one.
    static std::shared_ptr<ShareSheet> setInstance(std::shared_ptr<ShareSheet> service);
};

}  // namespace engine
