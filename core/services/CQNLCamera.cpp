/*
 * Keeps one process-wide cast, so a later install replaces the earlier one for every view.
 */
#include "core/services/CQNLCamera.h"

namespace {
QnlViewCameraCast g_Cast = nullptr;
}

const CQNLCamera* QnlViewCamera(CQNLView* view)
{
    return view && g_Cast ? g_Cast(view) : nullptr;
}

void SetQnlViewCameraCast(QnlViewCameraCast cast)
{
    g_Cast = cast;
}
