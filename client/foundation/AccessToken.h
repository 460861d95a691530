#pragma once

#include <string>
#include <string_view>

namespace orvanel {

// The stored "access_token": the credential the server knows the player by. It lives in the
// platform's protected store (engine::SecretStore), never in the settings file, and the store
// keeps it out of every log line. All reads and writes of the token go through here.
class AccessToken {
public:
    // The empty text when none is stored (or the store is closed).
    static std::string get();
    // False (after an error line from the store) when it could not be written.
    static bool set(std::string_view token);
    // Sign-out.
    static bool clear();
};

}  // namespace orvanel
