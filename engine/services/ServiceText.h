#pragma once
// The stand-in dialogs carry their own few texts (a real SDK does too) in the language the game
// tells them (setLanguage: at start-up and whenever the player changes it). English or French;
// English until told.

#include <string>
#include <string_view>

namespace engine {

class Node;

namespace ServiceText {

enum class Language { English, French };

void setLanguage(Language language);
Language language();

// True when the dialogs should be drawn in French.
bool french();

// The French form of an English dialog text when the dialogs are in French; otherwise (or for an
// unknown text) the English text itself.
std::string tr(std::string_view english);

// Sets every known label of a freshly built dialog tree to the current language.
void localize(Node& root);

}  // namespace ServiceText

}  // namespace engine
