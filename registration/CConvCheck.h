#pragma once
// The stop criterion lives in core/ so that the fits below this layer can use it too.
#include "core/math/CConvCheck.h"
