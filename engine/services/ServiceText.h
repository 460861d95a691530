#pragma once
// The stand-in dialogs carry their own few texts (a real SDK does too) and follow the app's
// language: settings "language_code", else the device language. English or French.

#include <string>
#include <string_view>

namespace engine {

class Node;

namespace ServiceText {

// True when the dialogs should be drawn in French.
bool french();

// The French form of an English dialog text when the dialogs are in French; otherwise (or for an
// unknown text) the English text itself.
std::string tr(std::string_view english);

// Sets every known label of a freshly built dialog tree to the current language.
void localize(Node& root);

}  // namespace ServiceText

}  // namespace engine
