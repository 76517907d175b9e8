/*
 * Turns a pick into one line of text and a marked point. OnPick finds the concrete type of the
 * object, copies the position into m_Marker and formats m_Text. DrawOverlay works from these
 * members alone, so a repaint does not need the picked object again.
 */
#include "tools/measuring/CEditPointInfoDlg.h"

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "core/services/CQNLMonitor.h"
#include "ct/CQNLCTImageStack.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/CObjTriangCloud.h"
#include "objects/io/CSTLDuplexPoint.h"
#include "platform/CQNLStringTable.h"
#include "platform/StrFormat.h"
#include "tools/editing/EditToolDrawing.h"

CEditPointInfoDlg::CEditPointInfoDlg() : CInteractionDlg(357)
{
    m_nInteractionKind = 1;
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(129), 1);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CEditPointInfoDlg::OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags)
{
    // Stored before the type is known, because DrawOverlay tests it for all kinds of object; a
    // negative index hides the point but not the banner.
    m_nPickedIndex = index;
    // Stays -1 unless a CObjPtCloud point supplies its own value, so the other types are logged
    // without CX and CY.
    int state = -1;
    auto setMarker = [&](float x, float y, float z) { m_Marker[0] = x, m_Marker[1] = y, m_Marker[2] = z; };
    // A CT image stack's pick gives the pixel's column as the index and its row as the code:
    // the banner shows the grey value there, nothing is logged.
    if (auto* stack = dynamic_cast<CQNLCTImageStack*>(object)) {
        // Without a hit position the marker keeps its former place.
        if (hit)
            setMarker(hit[0], hit[1], hit[2]);
        const double grey = stack->GetGreyValue(index, code);
        const int absolute = stack->GetGreyValueInt(index, code);
        m_Text = StrFormat("Cloud name: %s,  Point Idx: %d/%d,  Greyval: %f, Abs: %d", stack->GetName().c_str(), index,
                           code, grey, absolute);
        if (m_pDoc)
            m_pDoc->UpdateAllViews(1);
        return;
    }
    // The index comes from the object's own pick; one outside its points moves no marker.
    if (auto* cloud = dynamic_cast<CObjPtCloud*>(object); cloud && index >= 0 && index < cloud->GetNumPoints()) {
        const CQNLPt& p = cloud->m_Points[index];
        setMarker(p.x, p.y, p.z);
        state = p.state;
    } else if (auto* mesh = dynamic_cast<CObjTriMesh*>(object); mesh && index >= 0 && index < mesh->GetNumPoints()) {
        const CQNLPt& p = mesh->m_Points[index];
        setMarker(p.x, p.y, p.z);
    } else if (auto* triang = dynamic_cast<CObjTriangCloud*>(object);
               triang && index >= 0 && index < triang->GetNumVertices()) {
        const CSTLDuplexPoint* p = triang->GetPoint(index);
        setMarker(p->x, p->y, p->z);
    } else if (auto* indexed = dynamic_cast<CObjPointCloud*>(object);
               indexed && index >= 0 && index < indexed->GetNumPoints()) {
        const CQNLPoint* p = indexed->GetPoint(index);
        setMarker(p->x, p->y, p->z);
    }
    const std::string name = object->GetName();
    const double x = m_Marker[0], y = m_Marker[1], z = m_Marker[2];
    m_Text = StrFormat("Cloud name: %s,  Point Idx: %i  X: %f  Y: %f  Z: %f", name.c_str(), index, x, y, z);
    // The low 16 bits hold CX and the high 16 bits CY: a state of 0x00030005 logs CX 5 and CY 3. A
    // negative state counts as no grid position.
    if (state >= 0)
        m_pMonitor->LogFormat("Cloud name: %s,  Point Idx: %i  X: %.6lf  Y: %.6lf  Z: %.6lf CX: %d CY: %d\n",
                              name.c_str(), index, x, y, z, state & 0xFFFF, (state >> 16) & 0xFFFF);
    else
        m_pMonitor->LogFormat("Cloud name: %s,  Point Idx: %i  X: %.6lf  Y: %.6lf  Z: %.6lf\n", name.c_str(), index,
                              x, y, z);
}

void CEditPointInfoDlg::DrawOverlay()
{
    // The initial -1 keeps a point from being drawn at the origin before the first pick.
    if (m_nPickedIndex >= 0)
        QnlDrawToolPoint(m_Marker);
    DrawHintBanner(m_Text);
}
