#pragma once
#include <SDL.h>
#include "client/player/Player.h"
