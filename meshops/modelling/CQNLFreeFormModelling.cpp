/*
 * Swaps a source mesh in the document for a working copy, lets a region of that copy be moved step
 * by step, and ends by keeping either the copy or the source. PrepareModelling must come first,
 * since it sets the marks, the displaced points and the boundary grid that the rest relies on.
 * FloodRegion then collects the region, CalcLimits runs the limit computation and sets
 * m_nPrepared, and Commit saves the old positions and applies the new ones. That flag gates both
 * history and move. Undo and Redo walk the snapshots; Finish and Cancel settle the source.
 */
#include "meshops/modelling/CQNLFreeFormModelling.h"

#include <algorithm>

#include "core/model/CQNLDataStructure.h"
#include "core/model/CQNLUndo.h"
#include "core/services/CQNLDocInterface.h"
#include "core/services/CQNLProgress.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"

// A tool closed without OK or Cancel (its window destroyed as the program ends) still holds the
// source it unlinked: it goes back into the document as on Cancel, so that it is neither lost
// from the document nor leaked.
CQNLFreeFormModelling::~CQNLFreeFormModelling()
{
    // A non-null source pointer means the tool is still open: Finish and Cancel both clear it once
    // the source has been handed on.
    if (m_pSourceMesh && QnlDocCalls(m_pDoc))
        Cancel();
}

CObjTriMesh* CQNLFreeFormModelling::PrepareModelling(CObjTriMesh* source, const std::vector<CObjTriMesh*>& boundaries,
                                                     float maximumMaterial)
{
    if (!source)
        return nullptr;
    QnlUI().SetStatusText("Preparing data for modelling", 0);
    CQNLWaitCursor wait;
    m_pWorkingMesh = new CObjTriMesh;
    m_fMaximumMaterial = maximumMaterial;
    *m_pWorkingMesh = *source;
    m_pWorkingMesh->UpdateEdges();
    m_pWorkingMesh->SetDisplayMode(CQNLObject::kFlat);

    m_nSourceDisplayMode = source->GetDisplayMode();
    const int colour = source->GetColor();
    // Red sits in the lowest byte: 0xFF8040 gives r = 0x40/255 = 0.25, g = 0x80/255 = 0.50 and b =
    // 1.
    m_Colour[0] = static_cast<float>(colour & 0xFF) / 255.0f;
    m_Colour[1] = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
    m_Colour[2] = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
    m_Colour[3] = 1.0f;

    // Runs parallel to m_Points, so PointIndex of a selected vertex also finds its displaced
    // position.
    m_DisplacedPoints.assign(m_pWorkingMesh->m_Points.size(), CQNLPt{});
    for (CQNLMeshTri& t : m_pWorkingMesh->m_Triangles)
        t.flag = 1;
    for (CQNLPt& p : m_pWorkingMesh->m_Points)
        p.state = 1;

    m_pSourceMesh = source;
    CQNLDocInterface* doc = QnlDocCalls(m_pDoc);
    if (doc)
        doc->GetObjectList().UnlinkById(source->GetId());

    m_nBoundaryCount = static_cast<int>(boundaries.size());
    // A single boundary mesh is used in place and stays the caller's; several are merged into a
    // mesh owned here.
    if (m_nBoundaryCount == 1) {
        m_pBoundaryMesh = boundaries.front();
    } else if (m_nBoundaryCount > 1) {
        m_pMergedBoundary = std::make_unique<CObjTriMesh>();
        CQNLMeshFunc().MergeMeshes(boundaries, m_pMergedBoundary.get());
        m_pBoundaryMesh = m_pMergedBoundary.get();
    }
    if (m_pBoundaryMesh) {
        // The average edge length must be fresh before the next line, which derives the grid's
        // cell size from it.
        m_pBoundaryMesh->CalcAvgEdgeLength();
        m_pBoundaryMesh->UpdateMeshGrid(3.0f * m_pBoundaryMesh->GetAverageEdgeLength());
    }

    if (doc)
        doc->AddObject(nullptr, m_pWorkingMesh, 0);
    m_pWorkingMesh->SetGroupName("Modeled");
    m_pWorkingMesh->SetName(source->GetName());
    m_pWorkingMesh->SetColor(colour);
    QnlUI().SetStatusText("Ready", 0);
    return m_pWorkingMesh;
}

int CQNLFreeFormModelling::PointIndex(const CQNLPt* point) const
{
    // Valid only for pointers into m_Points. The selection holds such pointers too, so the point
    // array must not be reallocated while a region exists.
    return static_cast<int>(point - m_pWorkingMesh->m_Points.data());
}

// Resets only what the two lists name, so the cost follows the region and not the mesh. The marks
// have to be restored before the lists are cleared, as nothing else records which elements were
// touched.
void CQNLFreeFormModelling::ResetRegion()
{
    for (CQNLMeshTri* t : m_VisitedTriangles)
        t->flag = 1;
    for (CQNLPt* p : m_SelectedVertices)
        p->state = 1;
    m_VisitedTriangles.clear();
    m_SelectedVertices.clear();
}

// Depth-first search with its own stack. It expects marks of 1, as ResetRegion leaves them. The
// test may be called several times for one point, once for each visited triangle that has it as a
// corner.
void CQNLFreeFormModelling::FloodRegion(int startTriangle, const std::function<bool(const CQNLPt&, int)>& inside)
{
    if (!m_pWorkingMesh || startTriangle < 0 || startTriangle >= m_pWorkingMesh->GetNumTriangles())
        return;
    if (!m_pWorkingMesh->GetEdges())
        m_pWorkingMesh->UpdateEdges();
    CQNLMeshTri* const first = m_pWorkingMesh->m_Triangles.data();
    std::vector<CQNLMeshTri*> stack{first + startTriangle};
    // Marked when pushed, not when popped, so that no neighbour can push the triangle a second
    // time.
    first[startTriangle].flag = 0;
    m_VisitedTriangles.push_back(first + startTriangle);
    std::vector<CQNLMeshTri*> neighbours;
    while (!stack.empty()) {
        CQNLMeshTri* t = stack.back();
        stack.pop_back();
        bool expand = false;
        for (int corner : t->v) {
            CQNLPt& p = m_pWorkingMesh->m_Points[corner];
            if (!inside(p, corner))
                continue;
            expand = true;
            // The state mark keeps a vertex shared by several triangles from entering the
            // selection twice.
            if (p.state == 1) {
                p.state = 0;
                m_SelectedVertices.push_back(&p);
            }
        }
        // A triangle with no corner inside stays in the visited list but is not crossed; such
        // triangles form the rim of the region.
        if (!expand)
            continue;
        neighbours.clear();
        m_pWorkingMesh->GetEdges()->GetTriangleNeighbours(static_cast<int>(t - first), neighbours);
        for (CQNLMeshTri* n : neighbours)
            if (n && n->flag == 1) {
                n->flag = 0;
                stack.push_back(n);
                m_VisitedTriangles.push_back(n);
            }
    }
}

float CQNLFreeFormModelling::RayLimit(const float* origin, const float* direction, bool* hit) const
{
    if (hit)
        *hit = false;
    if (!m_pBoundaryMesh || !m_pBoundaryMesh->GetMeshGrid())
        return m_fMaximumMaterial;
    int triangle = -1;
    float point[3];
    const float distance = m_pBoundaryMesh->GetMeshGrid()->FirstHitOnRay(origin, direction, triangle, point);
    if (triangle < 0)
        return m_fMaximumMaterial;
    if (hit)
        *hit = true;
    // A hit distance is returned as it is, even where it exceeds the maximum material.
    return distance;
}

void CQNLFreeFormModelling::VertexLimits(const float* direction, int progressFirst, std::vector<float>& limits) const
{
    const size_t n = m_SelectedVertices.size();
    limits.assign(n, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        // With n = 4 and a first value of 500, vertex 1 reports 500 + 500 * 1 / 4 = 625.
        QnlProgress().SetProgress(progressFirst + static_cast<int>(500 * i / n));
        if (m_nBoundaryCount == 0) {
            limits[i] = m_fMaximumMaterial;
            continue;
        }
        const CQNLPt& p = *m_SelectedVertices[i];
        const float origin[3] = {p.x, p.y, p.z};
        // The margin also comes off when the ray misses: a maximum of 2 then gives 1.995, while
        // without boundary meshes the full 2 is kept.
        limits[i] = RayLimit(origin, direction) - kBoundaryMargin;
    }
}

void CQNLFreeFormModelling::CalcLimits(const std::function<void()>& body)
{
    QnlUI().SetStatusText("Calculation of 3D Boundaries", 0);
    {
        CQNLWaitCursor wait;
        body();
    }
    // Set only after the body has returned, so a body that throws does not release the move.
    m_nPrepared = 1;
    QnlProgress().SetProgress(0);
    QnlUI().SetStatusText("Ready", 0);
}

void CQNLFreeFormModelling::ApplyDisplacement()
{
    if (m_nPrepared != 1 || !m_pWorkingMesh)
        return;
    for (CQNLPt* p : m_SelectedVertices) {
        const CQNLPt& moved = m_DisplacedPoints[PointIndex(p)];
        p->x = moved.x;
        p->y = moved.y;
        p->z = moved.z;
    }
    m_pWorkingMesh->CalcBoundingBox();
    m_pWorkingMesh->CalcNormals();
}

void CQNLFreeFormModelling::Commit()
{
    // The order matters: the history needs the positions from before the move, and both calls do
    // nothing unless m_nPrepared is 1, so it is cleared last.
    PushHistory();
    ApplyDisplacement();
    m_nPrepared = 0;
}

void CQNLFreeFormModelling::Snapshot(std::vector<float>& slot) const
{
    slot.clear();
    slot.reserve(3 * m_pWorkingMesh->m_Points.size());
    for (const CQNLPt& p : m_pWorkingMesh->m_Points)
        slot.insert(slot.end(), {p.x, p.y, p.z});
}

void CQNLFreeFormModelling::Restore(const std::vector<float>& slot)
{
    // A slot that was never filled has size 0 and leaves a mesh with points unchanged.
    if (slot.size() != 3 * m_pWorkingMesh->m_Points.size())
        return;
    for (size_t i = 0; i < m_pWorkingMesh->m_Points.size(); ++i) {
        CQNLPt& p = m_pWorkingMesh->m_Points[i];
        p.x = slot[3 * i];
        p.y = slot[3 * i + 1];
        p.z = slot[3 * i + 2];
    }
    m_pWorkingMesh->CalcBoundingBox();
    m_pWorkingMesh->CalcNormals();
}

void CQNLFreeFormModelling::PushHistory()
{
    if (m_nPrepared != 1 || !m_pWorkingMesh)
        return;
    std::vector<float> state;
    Snapshot(state);
    if (m_nHistoryTop < kHistoryDepth) {
        m_History[m_nHistoryTop] = std::move(state);
        ++m_nHistoryTop;
    } else {
        // The oldest state is dropped.
        m_nHistoryTop = kHistoryDepth;
        // With ten states stored, slots 1 to 9 move to 0 to 8 and the new state takes slot 9. Slot
        // 10 is left out, as Undo refills it when leaving the newest state.
        std::move(m_History.begin() + 1, m_History.begin() + kHistoryDepth, m_History.begin());
        m_History[kHistoryDepth - 1] = std::move(state);
    }
    // Pulling the mark down to the top drops the states that could still be redone.
    m_nHistoryMark = m_nHistoryTop;
}

void CQNLFreeFormModelling::SaveCurrentState()
{
    if (m_pWorkingMesh)
        Snapshot(m_History[m_nHistoryTop]);
}

bool CQNLFreeFormModelling::Undo()
{
    if (!m_pWorkingMesh)
        return false;
    // The shown state is in no slot yet when Undo leaves the newest one, so it is saved for Redo.
    // After two commits top and mark are 2: the first Undo fills slot 2 and restores slot 1, the
    // second restores slot 0 and returns false, although it did change the mesh.
    if (m_nHistoryTop == m_nHistoryMark)
        SaveCurrentState();
    --m_nHistoryTop;
    bool more = true;
    if (m_nHistoryTop <= 0) {
        m_nHistoryTop = 0;
        more = false;
    }
    Restore(m_History[m_nHistoryTop]);
    return more;
}

bool CQNLFreeFormModelling::Redo()
{
    if (!m_pWorkingMesh)
        return false;
    // Continuing that case from slot 0: the first Redo restores slot 1 and returns true, the
    // second restores slot 2, the state Undo saved, and returns false.
    ++m_nHistoryTop;
    bool more = true;
    if (m_nHistoryTop >= m_nHistoryMark) {
        m_nHistoryTop = m_nHistoryMark;
        more = false;
    }
    Restore(m_History[m_nHistoryTop]);
    return more;
}

void CQNLFreeFormModelling::Finish(const std::string& undoName)
{
    ApplyDisplacement();
    if (!m_pWorkingMesh)
        return;
    m_pWorkingMesh->SetDisplayMode(m_nSourceDisplayMode);
    CQNLDocInterface* doc = QnlDocCalls(m_pDoc);
    if (!doc || !m_pSourceMesh)
        return;
    CQNLUndo& undo = doc->GetUndoStep();
    undo.Begin(undoName);
    doc->GetObjectList().UnlinkById(m_pSourceMesh->GetId());
    undo.StoreObject(m_pSourceMesh);
    undo.RecordCreatedId(static_cast<unsigned>(m_pWorkingMesh->GetId()));
    // The undo step holds the source now; clearing the pointer keeps the destructor from
    // cancelling a finished session.
    m_pSourceMesh = nullptr;
}

void CQNLFreeFormModelling::Cancel()
{
    CQNLDocInterface* doc = QnlDocCalls(m_pDoc);
    if (!doc)
        return;
    if (m_pWorkingMesh)
        doc->GetObjectList().DeleteById(m_pWorkingMesh->GetId());
    m_pWorkingMesh = nullptr;
    // The lists point into the mesh just deleted, so they are emptied directly; ResetRegion would
    // write through dangling pointers.
    m_SelectedVertices.clear();
    m_VisitedTriangles.clear();
    // The source comes back as the object it was (same id), and whatever the user could undo
    // before the tool opened stays undoable.
    if (m_pSourceMesh)
        doc->InsertObject(m_pSourceMesh);
    m_pSourceMesh = nullptr;
}

void CQNLFreeFormModelling::GetObjectColour(float* rgba) const
{
    std::copy(m_Colour, m_Colour + 4, rgba);
}

void CQNLFreeFormModelling::WeightColour(float w, float* rgba) const
{
    // Weight 1 gives (0.26, 1.3, 0.26) whatever the object colour, and the scaling below turns it
    // into (0.2, 1, 0.2). Weight 0 on a grey of 0.5 gives (0.56, 0.8, 0.56).
    const float base = (w + 0.3f) * 0.2f;
    rgba[0] = (1.0f - w) * m_Colour[0] + base;
    rgba[1] = w + 0.3f + (1.0f - w) * m_Colour[1];
    rgba[2] = (1.0f - w) * m_Colour[2] + base;
    rgba[3] = 1.0f;
    // Dividing by the largest channel keeps the ratio between the channels, which clamping each
    // one would shift.
    const float largest = std::max({rgba[0], rgba[1], rgba[2]});
    if (largest > 1.0f)
        for (int i = 0; i < 3; ++i)
            rgba[i] /= largest;
}
