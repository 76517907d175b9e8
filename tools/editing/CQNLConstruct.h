#pragma once
// Construction of a plane object from a point and a unit normal: the plane's rectangle is just
// large enough to cover the visible objects seen along the normal. Made on the caller's stack.

#include "core/model/CQNLBase.h"

class CQNLConstruct : public CQNLBase {
public:
    CQNLConstruct() = default;
    ~CQNLConstruct() override = default;

    // Projects the eight box corners of every visible object (or, with none visible, the four
    // points (-10, -10, -10), (10, 10, 10), (10, -10, -10), (-10, -10, 10)) onto the plane and
    // adds the rectangle fitted to them as plane object "Plane", group "Construced", display
    // mode 13, in one undo step "Construct Plane". Nothing is added when the fit fails. The
    // views are redrawn, or refitted when nothing was visible.
    void ConstructPlane(const float* point, const float* normal);
};
