#pragma once
#include "client/player/Player.h"
#include <nlohmann/json.hpp>
