#pragma once
// What a mouse drag of a placed part or library tooth needs of the view: the camera's axes, the
// client size, the part's origin in window pixels and, for a free rotation across the drag
// (dx, dy), the points unprojected at depth 0.1 from (0, 0) and (dy, -dx). Makes the view's
// rendering context current. A null view gives the default camera.

#include "casting/crowns/CCastTelCrown.h"

class CQNLView;

CCastTelCrownView CastViewCamera(CQNLView* view, const float* origin, float dx, float dy);
