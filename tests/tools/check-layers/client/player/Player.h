#pragma once
#include "client/game/Session.h"
#include "client/ui/Widget.h"
