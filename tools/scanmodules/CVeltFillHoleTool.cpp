/*
 * Carries the fill-hole dialogs from the source cloud to the stored mesh. MeshSource builds
 * m_pMeshed from the first selected object, copies it to m_pResult and lists the holes. Derived
 * dialogs fill holes and register each patch through AddPatch, and OnOK merges them and hands
 * m_pResult to the document. PostNcDestroy deletes what is still owned, relying on pointers being
 * null once given away.
 */
#include "tools/scanmodules/CVeltFillHoleTool.h"

#include "app/document/CQNLDoc.h"
#include "meshing/mc/CMCGrid.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "scanmodules/velt/CVeltMeshing.h"
#include "scanmodules/velt/VeltOptions.h"
#include "tools/editing/EditToolDrawing.h"

CVeltFillHoleTool::CVeltFillHoleTool(int templateId) : CInteractionDlg(templateId) {}

CVeltFillHoleTool::~CVeltFillHoleTool()
{
    // The borders in the object list belong to the filler, which deletes them.
    m_Objects.clear();
}

void CVeltFillHoleTool::UpdateViews()
{
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

bool CVeltFillHoleTool::MeshSource()
{
    m_pSource = m_Objects.empty() ? nullptr : m_Objects.front();
    // The list is emptied even when meshing fails; from here on m_pSource alone refers to the
    // cloud.
    m_Objects.clear();
    auto* cloud = dynamic_cast<CObjPtCloud*>(m_pSource);
    if (!cloud || m_pSource->GetType() != CQNLObject::kPtCloud)
        return false;
    CQNLWaitCursor wait;
    const float avg = cloud->GetAvgPointDistance();
    m_pMeshed = new CObjTriMesh;
    // The negated test also rejects a NaN distance. An average of 0.1 gives the lengths 0.28 and
    // 0.12. After a failure m_pMeshed stays allocated until PostNcDestroy deletes it.
    if (!(avg > 0.0f) || CVeltMeshing().Triangulate(cloud, m_pMeshed, 2.8f * avg, 1.2f * avg,
                                                     QnlVeltOptions().EnlHoles, &m_pGrid, false) != 0)
        return false;
    EnableDlgItem(IDOK, true);
    m_pResult = new CObjTriMesh;
    *m_pResult = *m_pMeshed;
    m_pMeshed->BuildEdges();
    m_FillHoles.BuildHoleList(m_pMeshed);
    m_pSource->SetVisible(0);
    m_pMeshed->SetDisplayMode(CQNLObject::kGouraud);
    return true;
}

void CVeltFillHoleTool::AddPatch(int hole)
{
    CObjTriMesh* patch = m_FillHoles.GetPatch(hole);
    // Null patches are kept out because DrawPatches dereferences every entry.
    if (!patch)
        return;
    patch->SetDisplayMode(CQNLObject::kGouraud);
    m_Patches.push_back(patch);
}

void CVeltFillHoleTool::DrawMeshed()
{
    QnlSetDrawColorRef(m_pMeshed->GetColor());
    m_pMeshed->Draw(1, 0);
}

void CVeltFillHoleTool::DrawPatches()
{
    QnlSetDrawColor(0.0f, 1.0f, 0.0f);
    for (CObjTriMesh* patch : m_Patches)
        patch->Draw(1, 0);
}

bool CVeltFillHoleTool::GetExtents(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax)
{
    if (!m_nActive || !m_pMeshed)
        return false;
    m_pMeshed->GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
    return true;
}

void CVeltFillHoleTool::OnOK()
{
    // Without an active mesh, a document or a result, OK neither stores anything nor closes the
    // dialog.
    if (!m_nActive || !m_pDoc || !m_pResult)
        return;
    {
        CQNLWaitCursor wait;
        // Opened before AddObject so that the replacement belongs to this undo step.
        m_pDoc->m_Undo.Begin("Meshing");
        if (!m_Patches.empty()) {
            m_FillHoles.MergePatches(m_pMeshed, m_pGrid, m_Patches, m_pResult);
            // Box, edges and normals are derived from the geometry, which the merge has just
            // changed.
            m_pResult->CalcBoundingBox();
            m_pResult->BuildEdges();
            m_pResult->CalcNormals();
        } else {
            *m_pResult = *m_pMeshed;
        }
        m_pDoc->AddObject(m_pSource, m_pResult, 0);
        m_pResult->SetGroupName("Meshed");
        m_pResult->SetDisplayMode(CQNLObject::kGouraud);
        // The document owns the mesh now; left set, the pointer would be deleted again in
        // PostNcDestroy.
        m_pResult = nullptr;
    }
    CInteractionDlg::OnOK();
}

void CVeltFillHoleTool::PostNcDestroy()
{
    delete m_pResult;
    m_pResult = nullptr;
    delete m_pMeshed;
    m_pMeshed = nullptr;
    delete m_pGrid;
    m_pGrid = nullptr;
    if (m_pSource)
        m_pSource->SetVisible(1);
    // Comes before the redraw, so that overlay drawing and GetExtents no longer reach for the
    // deleted mesh.
    m_nActive = 0;
    UpdateViews();
    CInteractionDlg::PostNcDestroy();
}
