#include "engine/platform/SharedLibrary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace {

using engine::SharedLibrary;
using namespace std::chrono_literals;

TEST(SharedLibrary, LoadsResolvesOrSaysWhyNot) {
    const struct {
        const char* file;
        std::vector<std::string> symbols;
        const char* setupError;  // what the set-up returns (null: no set-up)
        const char* errorHas;    // "" when the library is usable
    } cases[] = {
        {"libm.so.6", {"cos", "sqrt"}, nullptr, ""},
        {"libm.so.6", {"cos", "sqrt"}, "", ""},
        {"libquiz-no-such-library.so.1", {"cos"}, nullptr, "libquiz-no-such-library.so.1"},
        {"libm.so.6", {"cos", "quiz_no_such_function"}, nullptr, "no symbol quiz_no_such_function"},
        {"libm.so.6", {"cos"}, "global init failed", "global init failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.errorHas);
        std::vector<void*> seen;
        SharedLibrary::Setup setup;
        if (c.setupError)
            setup = [&](const std::vector<void*>& addresses) {
                seen = addresses;
                return std::string(c.setupError);
            };
        const auto library = SharedLibrary::load(c.file, c.symbols, setup);
        const bool usable = *c.errorHas == '\0';
        EXPECT_EQ(library->wait(), usable);
        EXPECT_TRUE(library->finished());
        EXPECT_EQ(library->ok(), usable);
        EXPECT_NE(library->error().find(c.errorHas), std::string::npos) << library->error();
        if (c.setupError) {
            EXPECT_EQ(seen.size(), c.symbols.size());
        }
        if (!usable) {
            EXPECT_EQ(library->symbol(0), nullptr);  // nothing half-resolved to call by mistake
            continue;
        }
        double (*cosine)(double) = nullptr;
        SharedLibrary::bind(library->symbol(0), cosine);
        ASSERT_NE(cosine, nullptr);
        EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
        if (c.setupError) {
            EXPECT_EQ(seen[1], library->symbol(1));
        }
        EXPECT_EQ(library->symbol(2), nullptr);  // past the list
    }
}

TEST(SharedLibrary, HeldLoadsBeginOnReleaseOrWhenWaitedFor) {
    SharedLibrary::holdLoads();
    const auto released = SharedLibrary::load("libm.so.6", {"cos"});
    const auto wanted = SharedLibrary::load("libm.so.6", {"sin"});
    EXPECT_FALSE(released->waitFor(50ms));  // held: it has not begun
    EXPECT_EQ(released->symbol(0), nullptr);
    EXPECT_TRUE(wanted->wait());  // a caller that needs it now does not wait for the release
    EXPECT_FALSE(released->finished());
    SharedLibrary::releaseLoads();
    EXPECT_TRUE(released->waitFor(10s));
    EXPECT_TRUE(released->ok());
    // Released: loads begin at once again.
    EXPECT_TRUE(SharedLibrary::load("libm.so.6", {"tan"})->waitFor(10s));
    // A held load that nobody ever wanted ends with its owner.
    SharedLibrary::holdLoads();
    { const auto dropped = SharedLibrary::load("libm.so.6", {"cos"}); }
    SharedLibrary::releaseLoads();
}

}  // namespace
