// The main of every client test program: the game's component types are registered once, as
// the game's own start-up does, before any test builds a layout.
#include <gtest/gtest.h>

#include "client/main/RegisterTypes.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    orvanel::registerAllTypes();
    return RUN_ALL_TESTS();
}
