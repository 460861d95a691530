#pragma once
#include "client/ui/Widget.h"
