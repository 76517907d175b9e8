/*
 * Draws the engine's working mesh as one immediate-mode batch of triangles, in the object colour
 * or in the colour the callback gives for a point. With moved set, the first loop keeps just the
 * triangles with flag 1, and a second loop in the same batch adds the visited triangles with their
 * state 0 corners taken from the displaced points.
 */
#include "tools/modelling/FreeFormDrawing.h"

#include <GL/gl.h>

#include "meshops/modelling/CQNLFreeFormModelling.h"
#include "objects/CObjTriMesh.h"

namespace {

void Corner(const CQNLPt& p, const float* rgba)
{
    glColor4fv(rgba);
    glVertex3f(p.x, p.y, p.z);
}

} // namespace

void QnlDrawModellingMesh(const CQNLFreeFormModelling& engine, bool moved,
                          const std::function<void(int point, float* rgba)>& weight)
{
    const CObjTriMesh* mesh = engine.m_pWorkingMesh;
    if (!mesh)
        return;
    float colour[4], w[4];
    engine.GetObjectColour(colour);
    // Under lighting, glColor reaches the material only while GL_COLOR_MATERIAL is enabled.
    glEnable(GL_COLOR_MATERIAL);
    glBegin(GL_TRIANGLES);
    for (const CQNLMeshTri& t : mesh->m_Triangles) {
        // The skipped triangles would otherwise appear at their undisplaced positions too.
        if (moved && t.flag != 1)
            continue;
        glNormal3f(t.nx, t.ny, t.nz);
        for (int v : t.v) {
            const CQNLPt& p = mesh->m_Points[v];
            if (t.flag == 1 || p.state == 1) {
                Corner(p, colour);
            } else {
                weight(v, w);
                Corner(p, w);
            }
        }
    }
    if (moved)
        for (const CQNLMeshTri* t : engine.m_VisitedTriangles) {
            const CQNLPt* corners[3];
            for (int k = 0; k < 3; ++k) {
                const CQNLPt& p = mesh->m_Points[t->v[k]];
                // m_DisplacedPoints is indexed by mesh point number, so it must reach every state
                // 0 point of a visited triangle.
                corners[k] = p.state == 0 ? &engine.m_DisplacedPoints[t->v[k]] : &p;
            }
            const float p0[3] = {corners[0]->x, corners[0]->y, corners[0]->z};
            const float p1[3] = {corners[1]->x, corners[1]->y, corners[1]->z};
            const float p2[3] = {corners[2]->x, corners[2]->y, corners[2]->z};
            float n[3] = {0, 0, 0};
            mesh->CalcNormal(p0, p1, p2, n);
            glNormal3fv(n);
            for (int k = 0; k < 3; ++k) {
                if (mesh->m_Points[t->v[k]].state == 0) {
                    weight(t->v[k], w);
                    Corner(*corners[k], w);
                } else {
                    Corner(*corners[k], colour);
                }
            }
        }
    glEnd();
    glDisable(GL_COLOR_MATERIAL);
}
