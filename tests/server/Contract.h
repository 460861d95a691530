#pragma once
// The records the client reads, key by key, and a checker for exact key sets and types.
#include <nlohmann/json.hpp>

#include <string>

namespace quizserver::test {

// Empty when `value` is exactly the record `name` (every key, no other, right types);
// otherwise the first difference, with its path.
std::string contractProblem(const nlohmann::json& value, const std::string& name);
std::string listProblem(const nlohmann::json& value, const std::string& name);

}  // namespace quizserver::test
