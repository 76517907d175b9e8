// Local remeshing around one connector of a bridge: the connector cut back to its section
// between the elements' entry curves, the elements opened inside those curves, and the pieces
// joined by bridging quads between their borders and closed by filling the holes left.
#include <utility>
#include <vector>

#include "coping/CVorlo_GlueTool.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/fillhole/CQNLFillHole2.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

// Finds the entry curves, cuts the connector to the section between them, opens each element
// around its own curve and joins the three pieces. Choice 1 takes the first hit on each meridian.
// The steps form one condition because each needs the output of those before it; the first failure
// skips the rest and returns -1.
int CVorlo_GlueTool::RemeshLocally(CObjTriMesh* connector, CObjTriMesh* first, CObjTriMesh* second,
                                   CObjTriMesh* result)
{
    const int timer = m_pMonitor->StartTimer();
    CObjTriMesh *F = nullptr, *L = nullptr;
    if (!OrderElements(connector, first, second, F, L))
        return -1;
    CObjPtCloud onF, onL;
    CObjTriMesh middle, openF, openL;
    if (FindEntryPoints(F, L, connector, &onF, &onL, 0.01f, 1) != 0 ||
        CutConnectorBands(connector, &onF, &onL, &middle) != 0 || ClipAroundCurve(F, &onF, &openF, 0.1f, 0.2f) != 0 ||
        ClipAroundCurve(L, &onL, &openL, 0.1f, 0.2f) != 0 || JoinAndCloseParts(&openF, &openL, &middle, result) != 0)
        return -1;
    m_pMonitor->LogElapsed(timer, "Local Remeshing");
    return 0;
}

// Works like RemeshLocally, but the surface comes from the united mesh. The two elements serve
// only to find the entry curves. The united mesh is opened at both curves in one step, so there is
// no second part to join and B is null.
int CVorlo_GlueTool::RemeshLocallyUnited(CObjTriMesh* united, CObjTriMesh* connector, CObjTriMesh* first,
                                         CObjTriMesh* second, CObjTriMesh* result)
{
    const int timer = m_pMonitor->StartTimer();
    CObjTriMesh *F = nullptr, *L = nullptr;
    if (!OrderElements(connector, first, second, F, L))
        return -1;
    CObjPtCloud onF, onL;
    CObjTriMesh middle, opened;
    if (FindEntryPoints(F, L, connector, &onF, &onL, 0.01f, 1) != 0 ||
        CutConnectorBands(connector, &onF, &onL, &middle) != 0 ||
        ClipBetweenCurves(united, &onF, &onL, &opened, 1.0f, 0.2f) != 0 ||
        JoinAndCloseParts(&opened, nullptr, &middle, result) != 0)
        return -1;
    m_pMonitor->LogElapsed(timer, "Local Remeshing");
    return 0;
}

// B may be null, in which case A carries the borders at both ends of the connector. Two quads per
// gap turn it from a ring into separate holes, which the filler can close one by one.
int CVorlo_GlueTool::JoinAndCloseParts(CObjTriMesh* A, CObjTriMesh* B, CObjTriMesh* C, CObjTriMesh* result)
{
    *result = *A;
    // The order A, C, B matters. The index cases below count on the borders being listed in the
    // same order as the parts.
    result->Append(C);
    if (B)
        result->Append(B);
    result->CalcBoundingBox();
    result->BuildEdges();
    CQNLMeshFunc meshFunc;
    std::vector<CObjPtCloud*> b;
    meshFunc.GetBorders(result, b);
    RemoveShortCurves(b);
    const int n = static_cast<int>(b.size());
    // Without B the order is two borders of A, then the one of C. The swap puts C's border in the
    // middle, as in the case with B.
    if (!B && n == 3)
        std::swap(b[2], b[1]);
    // Here A's borders are 0 and 1 and C's are 2 and 3. After the first swap C's are in the
    // middle, and the distance test then puts the one nearer to b[0] next to it, so that the
    // bridges do not cross over.
    if (!B && n == 4) {
        std::swap(b[3], b[1]);
        if (MeanNearestDistance(b[0], b[1]) > MeanNearestDistance(b[0], b[2]))
            std::swap(b[1], b[2]);
    }
    std::vector<CQNLPt*> corners;
    // Any border count other than 2, 3 or 4 leaves -1 and fails the join.
    int rc = -1;
    if (n == 2)
        rc = FindBridgeQuads(result, b[1], b[0], corners);
    else if (n == 3)
        rc = FindBridgeQuads(result, b[1], b[0], corners) == 0 && FindBridgeQuads(result, b[1], b[2], corners) == 0 ? 0 : -1;
    else if (n == 4)
        rc = FindBridgeQuads(result, b[1], b[0], corners) == 0 && FindBridgeQuads(result, b[2], b[3], corners) == 0 ? 0 : -1;
    // The triangles are added only after all searches have succeeded. The corners point into the
    // border clouds, so these must not be deleted before this loop is done.
    if (rc == 0)
        for (size_t i = 0; i + 2 < corners.size(); i += 3)
            AddCornerTriangle(result, corners[i], corners[i + 1], corners[i + 2]);
    // The monitor is switched on for this one line, so that it is logged even while other output
    // is silenced.
    const bool enabled = m_pMonitor->m_bEnabled;
    m_pMonitor->m_bEnabled = true;
    m_pMonitor->LogFormat("%d borders, result %d\n", n, rc);
    m_pMonitor->m_bEnabled = enabled;
    for (CObjPtCloud* border : b)
        delete border;
    if (rc != 0)
        return -1;
    // The bridges changed the borders, so the derived data must go before holes are searched.
    result->DropDerivedData();
    CQNLFillHole2 filler;
    filler.m_bIgnoreSmallDihedrals = true;
    filler.m_nSplitDivisor = 400;
    const int holes = filler.FindHoles(result);
    for (int h = 0; h < holes; ++h)
        if (filler.FillHole(h, -1, 1) != 0)
            return -1;
    return 0;
}
