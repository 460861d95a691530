// The server's request body reader on any text: Body::parse, then every accessor on the keys the
// routes read. A refusal is an ApiError (a 400 to the caller); nothing else may escape.

#include "fuzz/Fuzz.h"

#include "server/api/Body.h"
#include "server/core/ApiError.h"

#include <string>

namespace {

using quizserver::ApiError;
using quizserver::Body;

constexpr const char* kKeys[] = {"name", "id", "picture", "answers", "player", "games", "coins", "seen", "", "array"};

template <class F>
void refusedOrRead(F&& read) {
    try {
        read();
    } catch (const ApiError& e) {
        fuzz::require(e.status() == 400);
    }
}

void readAll(const Body& body, int depth) {
    for (const char* key : kKeys) {
        refusedOrRead([&] { body.text(key); });
        refusedOrRead([&] { body.integer(key); });
        refusedOrRead([&] { body.boolean(key); });
        refusedOrRead([&] { body.integers(key); });
        if (depth < 3) {
            refusedOrRead([&] { readAll(body.object(key), depth + 1); });
            refusedOrRead([&] {
                for (const auto& inner : body.objects(key)) readAll(inner, depth + 1);
            });
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(fuzz::text(data, size));
    refusedOrRead([&] { readAll(Body::parse(text), 0); });
    return 0;
}
