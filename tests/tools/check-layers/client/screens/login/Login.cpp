#include <nlohmann/json.hpp>
#include "client/player/Player.h"
