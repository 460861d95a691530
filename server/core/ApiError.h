#pragma once
// A refusal of the rules, carried to the routes, which answer with its status and message.
#include <stdexcept>
#include <string>

namespace quizserver {

class ApiError : public std::runtime_error {
public:
    ApiError(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

    static ApiError badRequest(const std::string& m) { return {400, m}; }
    static ApiError unauthorized(const std::string& m = "unknown or missing access token") { return {401, m}; }
    static ApiError forbidden(const std::string& m) { return {403, m}; }
    static ApiError notFound(const std::string& m) { return {404, m}; }
    static ApiError conflict(const std::string& m) { return {409, m}; }

private:
    int status_;
};

}  // namespace quizserver
