// Drawing and picking of the triangulated cloud. The view has set the object colour and
// material before Draw is called.
#include <GL/gl.h>
#include <cmath>

#include "core/services/CQNLDisplaySwitches.h"
#include "objects/CObjTriangCloud.h"
#include "objects/io/CSTLDuplexPoint.h"
#include "objects/io/CSTLDuplexTriangle.h"

namespace {

void Vertex(const CSTLDuplexPoint* p)
{
    glVertex3f(p->x, p->y, p->z);
}

} // namespace

void CObjTriangCloud::Draw(int mode, int labelPass)
{
    if (labelPass)
        return;
    if (mode == kDrawHighlight) {
        DrawBoundingBox();
        return;
    }
    if (mode == kDrawReduced) {
        DrawBoundingBox();
        DrawPoints(10);
        return;
    }
    if (mode != kDrawFull)
        return;
    switch (m_nDisplayMode) {
    case kPoints: DrawPoints(1); break;
    case kWireframe: DrawWireframe(); break;
    case kFlat:
    case kTransparent:
    case kGouraud:
    case kFlatWireframe: DrawFlat(); break;
    default: break;
    }
}

void CObjTriangCloud::DrawPoints(int step)
{
    const int base = QnlDisplaySwitches().defaultPtSize;
    glPointSize(m_fPointSize + static_cast<float>(base));
    glBegin(GL_POINTS);
    for (size_t i = 0; i < m_Points.size(); i += static_cast<size_t>(step))
        Vertex(m_Points[i]);
    glEnd();
    glPointSize(static_cast<float>(base + 1));
}

void CObjTriangCloud::DrawWireframe()
{
    glLineWidth(m_fPointSize);
    for (const CSTLDuplexTriangle* t : m_Triangles) {
        glBegin(GL_LINE_LOOP);
        for (int k = 0; k < 3; ++k)
            Vertex(t->GetPoint(k));
        glEnd();
    }
    glLineWidth(1.0f);
}

void CObjTriangCloud::DrawFlat()
{
    const GLboolean depthWasOn = glIsEnabled(GL_DEPTH_TEST);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glBegin(GL_TRIANGLES);
    for (const CSTLDuplexTriangle* t : m_Triangles) {
        glNormal3fv(t->GetNormal());
        for (int k = 0; k < 3; ++k)
            Vertex(t->GetPoint(k));
    }
    glEnd();
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHTING);
    if (!depthWasOn)
        glDisable(GL_DEPTH_TEST);
}

float CObjTriangCloud::PickDistance(const float* origin, const float* dir, float /*tol2*/, int& element, int& second,
                                    float* hit)
{
    NumberPoints();
    if (m_Triangles.empty())
        return -1.0f;
    int best = -1;
    float best2 = 0.0f;
    float bestHit[3] = {0, 0, 0};
    for (size_t i = 0; i < m_Triangles.size(); ++i) {
        const CSTLDuplexTriangle* t = m_Triangles[i];
        const float A[3] = {t->GetPoint0()->x, t->GetPoint0()->y, t->GetPoint0()->z};
        const float B[3] = {t->GetPoint1()->x, t->GetPoint1()->y, t->GetPoint1()->z};
        const float C[3] = {t->GetPoint2()->x, t->GetPoint2()->y, t->GetPoint2()->z};
        float X[3];
        int code = 0;
        if (!m_pMath->IntersectLineTriangle(origin, dir, A, B, C, t->GetNormal(), X, &code))
            continue;
        const float dx = X[0] - origin[0], dy = X[1] - origin[1], dz = X[2] - origin[2];
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (best < 0 || d2 < best2) {
            best = static_cast<int>(i);
            best2 = d2;
            bestHit[0] = X[0];
            bestHit[1] = X[1];
            bestHit[2] = X[2];
        }
    }
    if (best < 0)
        return -1.0f;
    const CSTLDuplexTriangle* t = m_Triangles[best];
    int corner = 0;
    float corner2 = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const CSTLDuplexPoint* p = t->GetPoint(k);
        const float dx = p->x - bestHit[0], dy = p->y - bestHit[1], dz = p->z - bestHit[2];
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (k == 0 || d2 < corner2) {
            corner = k;
            corner2 = d2;
        }
    }
    element = t->GetPoint(corner)->flag;
    second = best;
    hit[0] = bestHit[0];
    hit[1] = bestHit[1];
    hit[2] = bestHit[2];
    return std::sqrt(best2);
}
