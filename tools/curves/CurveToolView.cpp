/*
 * Turns a cursor position into a ray, a ray into a mesh triangle, and a world point back into a
 * cursor position. The pick builds on the ray function, and both conversions call the view's
 * MakeCurrent before they use its camera.
 */
#include "tools/curves/CurveToolView.h"

#include "app/view/CQNLView.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLViewHost.h"

bool QnlCursorRay(CQNLView* view, int x, int y, float* C, float* D)
{
    if (!view)
        return false;
    view->MakeCurrent();
    const COpenGLFunc& camera = view->m_OpenGLFunc;
    // The camera's view axis points towards the viewer; picks look into the scene.
    camera.GetViewDirection(D);
    for (int k = 0; k < 3; ++k)
        D[k] = -D[k];
    camera.UnProject(x, y, 0.1, C[0], C[1], C[2]);
    return true;
}

bool QnlPickFrontTriangle(CQNLView* view, const CObjTriMesh& mesh, int x, int y, int& triangle, float* hit)
{
    triangle = -1;
    float C[3], D[3];
    if (!mesh.GetMeshGrid() || !QnlCursorRay(view, x, y, C, D))
        return false;
    mesh.GetMeshGrid()->FirstHitOnRay(C, D, triangle, hit);
    if (triangle < 0)
        return false;
    const CQNLMeshTri& t = mesh.m_Triangles[static_cast<size_t>(triangle)];
    // A positive product means the normal runs along the look direction: with D (0, 0, -1) a
    // normal (0, 0, 1) gives -1 and passes, while (0, 0, -1) gives 1 and is refused.
    if (t.nx * D[0] + t.ny * D[1] + t.nz * D[2] > 0.0f) {
        triangle = -1;
        return false;
    }
    return true;
}

void QnlMoveCursorTo(CQNLView* view, const float* point)
{
    if (!view || !view->GetHost())
        return;
    int wx = 0, wy = 0;
    view->MakeCurrent();
    view->m_OpenGLFunc.Project(point[0], point[1], point[2], wx, wy);
    view->GetHost()->SetCursorPos(wx, wy);
}
