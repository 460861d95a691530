#pragma once

#include <string>

namespace engine {

// Implemented by components that show text (engine_ui's Text, input fields). Tests and scripts
// read a node's text through it (engine::testing::TestApp::readText, the "tap-text" step).
class TextLike {
public:
    virtual ~TextLike() = default;
    virtual std::string shownText() const = 0;
};

}  // namespace engine
