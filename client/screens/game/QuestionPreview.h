#pragma once

#include <string_view>

namespace engine {
class Scene;
}

namespace orvanel::QuestionPreview {

// A question view drawn on its own (`quiz --render-layout game/SingleChoiceQuestion`) shows
// nothing to look at: its texts and answers come with a question. When `layoutPath` is a
// question view, this shows it on a game screen of its own with one sample question in French or
// English (answers, their entrance and the countdown as in a game; taps answer nothing) and
// returns true; otherwise it adds nothing and returns false.
bool show(std::string_view layoutPath, engine::Scene& scene, bool french);

}  // namespace orvanel::QuestionPreview
