#pragma once
// A view's camera as a list of its seventeen stored numbers (axes, zoom, scene size, centre and
// rotation point), so that a test can say whether a step left the camera as it was.
#include <array>

#include "app/view/CQNLView.h"
#include "core/model/CStorableVP.h"

using CCameraNumbers = std::array<float, 17>;

inline CCameraNumbers CameraOf(const CQNLView& view)
{
    CStorableVP vp;
    view.m_OpenGLFunc.GetViewport(vp);
    CCameraNumbers n{};
    size_t k = 0;
    for (const float* part : {vp.m_Right, vp.m_Up, vp.m_View})
        for (int i = 0; i < 3; ++i)
            n[k++] = part[i];
    n[k++] = vp.m_fZoom;
    n[k++] = vp.m_fSceneSize;
    for (const float* part : {vp.m_Center, vp.m_RotPoint})
        for (int i = 0; i < 3; ++i)
            n[k++] = part[i];
    return n;
}
