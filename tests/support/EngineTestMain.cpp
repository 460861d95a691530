// The main of the engine's test programs: the engine's own component types are registered once
// before any test builds a layout.
#include <gtest/gtest.h>

#include "engine/core/RegisterTypes.h"
#include "engine/services/RegisterTypes.h"
#include "engine/ui/RegisterTypes.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    engine::registerCoreTypes();
    engine::registerUiTypes();
    engine::registerServiceTypes();
    return RUN_ALL_TESTS();
}
