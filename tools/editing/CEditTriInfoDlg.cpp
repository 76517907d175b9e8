/*
 * Turns a pick on a triangle into text, log lines and a marked triangle on the view. OnPick tests
 * the object's kind and the index range, then copies the hit point and the three corners into
 * members. DrawOverlay draws from these copies alone, so it needs no pointer to the picked object.
 * m_nPickedTriangle links the two methods: at -1 the triangle and the hit point are not drawn,
 * while the banner is drawn in either case.
 */
#include "tools/editing/CEditTriInfoDlg.h"

#include <GL/gl.h>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "core/services/CQNLMonitor.h"
#include "objects/CObjTriMesh.h"
#include "objects/CObjTriangCloud.h"
#include "objects/io/CSTLDuplexPoint.h"
#include "objects/io/CSTLDuplexTriangle.h"
#include "platform/CQNLStringTable.h"
#include "platform/StrFormat.h"
#include "tools/editing/EditToolDrawing.h"

CEditTriInfoDlg::CEditTriInfoDlg() : CInteractionDlg(357)
{
    m_nInteractionKind = 1;
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(129), 1);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CEditTriInfoDlg::OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags)
{
    // Stored before the object is checked; the last branch sets it back to -1 when neither kind of
    // object accepts the index.
    m_nPickedTriangle = code;
    for (int k = 0; k < 3; ++k)
        m_Hit[k] = hit[k];
    // The index must lie in 0 to count - 1, because it is used directly to read the triangle
    // array.
    if (auto* mesh = dynamic_cast<CObjTriMesh*>(object); mesh && code >= 0 && code < mesh->GetNumTriangles()) {
        const CQNLMeshTri& t = mesh->m_Triangles[code];
        m_Text = StrFormat("triangle %d, vertices: %d  %d  %d", code, t.v[0], t.v[1], t.v[2]);
        m_pMonitor->Log(m_Text + "\n");
        for (int c = 0; c < 3; ++c) {
            const CQNLPt& p = mesh->m_Points[t.v[c]];
            m_Corners[c][0] = p.x, m_Corners[c][1] = p.y, m_Corners[c][2] = p.z;
        }
        const float *A = m_Corners[0], *B = m_Corners[1], *C = m_Corners[2];
        float h[3];
        m_pMath->TriangleHeights(A, B, C, &h[0], &h[1], &h[2]);
        m_pMonitor->LogFormat("area = %f, heights = %f, %f, %f\n", static_cast<double>(m_pMath->TriangleArea(A, B, C)),
                              static_cast<double>(h[0]), static_cast<double>(h[1]), static_cast<double>(h[2]));
        const double toDegrees = 57.295776;
        // The middle argument runs through A, B and C, so the angles follow the vertex order of
        // the banner. The factor turns radians into degrees: 1.5708 prints as 90.00. The bytes C2
        // B0 are the degree sign in UTF-8.
        m_pMonitor->LogFormat("Angles = %.2f\xC2\xB0, %.2f\xC2\xB0, %.2f\xC2\xB0\n",
                              m_pMath->AngleAtVertex(B, A, C) * toDegrees, m_pMath->AngleAtVertex(A, B, C) * toDegrees,
                              m_pMath->AngleAtVertex(A, C, B) * toDegrees);
        m_pMonitor->LogFormat("Flag = %d\n", t.flag);
    } else if (auto* triang = dynamic_cast<CObjTriangCloud*>(object);
               triang && code >= 0 && code < triang->GetNumTriangles()) {
        m_Text = StrFormat("Cloud name: %s  Triangle Idx: %d", object->GetName().c_str(), code);
        const CSTLDuplexTriangle* t = triang->GetTriangle(code);
        for (int c = 0; c < 3; ++c) {
            const CSTLDuplexPoint* p = t->GetPoint(c);
            m_Corners[c][0] = p->x, m_Corners[c][1] = p->y, m_Corners[c][2] = p->z;
        }
    } else {
        m_nPickedTriangle = -1;
    }
}

void CEditTriInfoDlg::DrawOverlay()
{
    if (m_nPickedTriangle >= 0) {
        QnlDrawMarkedTriangle(m_Corners[0], m_Corners[1], m_Corners[2]);
        QnlDrawToolPoint(m_Hit, 5, 0.0f, 1.0f, 0.0f);
    }
    DrawHintBanner(m_Text);
}
