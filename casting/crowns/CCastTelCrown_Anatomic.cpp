// The anatomic crown: a library tooth trimmed above the wall border line, joined to the inner
// crown below it, smoothed along the joint, closed and thickened wherever it would fall below
// the minimum wall. A failed step is logged by name and kept in m_nAnatomicStep, so that the
// caller can say what to change.
#include <string>

#include "casting/crowns/CCastTelCrown.h"
#include "core/services/CQNLMonitorSilence.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/decimation/CQNLCollapseEdge.h"
#include "meshops/fillhole/CQNLFillHole2.h"
#include "meshops/intersection/CQNLBoole.h"
#include "meshops/repair/CQNLRepairMesh.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "meshops/stitch/CQNLStitchMeshes.h"

namespace {

constexpr float kMaxCapAngle = 2.6179938f; // 150 degrees
// The skirted wall's crossings repaired only while they take no more than one triangle in this.
constexpr int kMaxSkirtCutShare = 200;

// True when the mesh has a border (an open edge).
bool HasBorder(CObjTriMesh* mesh)
{
    CObjPtCloud border;
    const CQNLMonitorSilence quiet;
    return CQNLMeshFunc().GetLongestBorder(mesh, &border) == 0 && border.GetNumPoints() > 0;
}

// The seam of a natural tooth's wavy margin can leave the crown crossing itself in a few
// places: those are cut out and filled. False when the crown stays crossed or open.
bool RepairCrownCrossings(CObjTriMesh* crown)
{
    if (CQNLMeshFunc().FindSelfIntersections(crown, nullptr) != 0) {
        CQNLRepairMesh repair;
        if (repair.RemoveSelfIntersections(crown, crown, -1) != 0 || !repair.LeftClean() || HasBorder(crown))
            return false;
        crown->CalcNormals();
    }
    crown->CalcBoundingBox();
    return true;
}

// True when some edge of the mesh has one triangle only (counted edge by edge: a border the
// border walk cannot follow counts too).
bool HasOpenEdges(CObjTriMesh* mesh)
{
    const CQNLMonitorSilence quiet;
    mesh->UpdateEdges();
    std::string text;
    CObjPtCloud found;
    CQNLMeshFunc().CheckOpenEdges(text, &found, mesh);
    return found.GetNumPoints() > 0;
}

// A skirt that leaves a wavy border across the wall can fold over itself or the wall next to
// the border at a sharp turn of it: those few crossing triangles are cut out and the gaps
// filled, the skirt's lower end kept open. False when it stays crossed.
bool RepairSkirtCrossings(CObjTriMesh* skirted)
{
    if (CQNLMeshFunc().FindSelfIntersections(skirted, nullptr) == 0)
        return true;
    CObjTriMesh repaired;
    CQNLRepairMesh repair;
    if (repair.RemoveSelfIntersections(skirted, &repaired, -1) != 0 || !repair.LeftClean() || !HasBorder(&repaired))
        return false;
    // A fold of the wall itself (a sheet under the border) is no local crossing.
    if (repair.GetDeletedTriangles() * kMaxSkirtCutShare > skirted->GetNumTriangles())
        return false;
    *skirted = repaired;
    skirted->CalcNormals();
    skirted->CalcBoundingBox();
    return true;
}

// Whether no more than one in a thousand of the wall's vertices (away from its border) lies
// outside the closed crown.
bool HoldsWall(const CObjTriMesh& wall, CObjTriMesh& crown)
{
    const std::pair<int, int> outside = CCastTelCrown::WallVerticesOutside(wall, crown);
    return 1000 * outside.first <= outside.second;
}

// A crown made over the wall instead of united with it (raised out of the wall, or made anew
// over it), taken in place of the crown when it is closed (counted edge by edge, before and
// after its crossings are repaired), does not cross itself and holds the wall. True with the
// crown replaced; false with it unchanged.
bool TakeCrownOverWall(CObjTriMesh* crown, CObjTriMesh* wall, CObjTriMesh& made)
{
    if (HasOpenEdges(&made) || !RepairCrownCrossings(&made) || HasOpenEdges(&made) || !HoldsWall(*wall, made))
        return false;
    *crown = std::move(made);
    return true;
}

// The crown raised out of the wall (CCastTelCrown::RaiseOverWall), taken as TakeCrownOverWall
// says.
bool RaiseCrownOverWall(CObjTriMesh* crown, CObjTriMesh* wall)
{
    CObjTriMesh raised;
    return CCastTelCrown::RaiseOverWall(crown, wall, &raised) == 0 && TakeCrownOverWall(crown, wall, raised);
}

} // namespace

const char* CCastTelCrown::AnatomicStepName(int step)
{
    switch (step) {
    case kAnatomicTrim: return "trimming the library tooth above the wall border line";
    case kAnatomicJoinLine: return "extending the inner crown to the wall border line";
    case kAnatomicJoinTooth: return "extending the inner crown towards the library tooth";
    case kAnatomicStitch: return "stitching the inner crown to the library tooth";
    case kAnatomicClose: return "closing the anatomic crown";
    case kAnatomicWallSkirt: return "extending the minimum wall below its border";
    case kAnatomicWallUnion: return "uniting the crown with the minimum wall";
    case kAnatomicWallSeam: return "re-meshing the seam of the minimum wall";
    case kAnatomicLabels: return "labelling the crown's vertices";
    default: return "";
    }
}

bool CCastTelCrown::AnatomicStepNeedsMarginLine(int step)
{
    return step == kAnatomicJoinLine || step == kAnatomicWallSkirt;
}

int CCastTelCrown::FailAnatomicStep(int step)
{
    m_nAnatomicStep = step;
    m_pMonitor->LogFormat("Anatomic crown: %s failed\n", AnatomicStepName(step));
    return -1;
}

int CCastTelCrown::CreateAnatomicCrown(CObjTriMesh* inner, CObjTriMesh* library, CObjPtCloud* line, CObjTriMesh* out)
{
    m_nAnatomicStep = kAnatomicDone;
    if (!inner || !library || !line || !out)
        return -1;
    CObjTriMesh trimmed(*library);
    TrimLibraryCrown(&trimmed, line);
    // A tooth wholly above the line keeps no border to join, one wholly below it nothing at all.
    if (trimmed.GetNumTriangles() == 0 || !HasBorder(&trimmed))
        return FailAnatomicStep(kAnatomicTrim);
    if (BuildAnatomicCrown(inner, &trimmed, line, out) != 0)
        return -1;
    if (LabelCrownVertices(out, &m_JoinVertices, &m_OffsetMarginCurve, library) != 0)
        return FailAnatomicStep(kAnatomicLabels);
    return 0;
}

int CCastTelCrown::BuildAnatomicCrown(CObjTriMesh* inner, CObjTriMesh* library, CObjPtCloud* line, CObjTriMesh* out)
{
    m_nAnatomicStep = kAnatomicDone;
    if (!inner || !library || !line || !out)
        return -1;
    CObjTriMesh extended;
    if (ExtendBorderToCurve(inner, line, &extended) != 0)
        return FailAnatomicStep(kAnatomicJoinLine);
    if (ExtendBorderTowards(&extended, library) != 0)
        return FailAnatomicStep(kAnatomicJoinTooth);
    *out = *library;
    CQNLStitchMeshes stitch;
    stitch.m_bFairTransition = 1;
    if (stitch.ConnectLongestBorders(&extended, out) < 0)
        return FailAnatomicStep(kAnatomicStitch);
    CQNLMeshFunc meshFunc;
    CObjPtCloud libraryBorder;
    if (meshFunc.GetLongestBorder(library, &libraryBorder) == 0) {
        std::vector<CQNLPt*> seam;
        CollectVerticesNearCurve(out, &libraryBorder, 0.001f, seam);
        if (!seam.empty())
            CQNLSmoother().SmoothMeshOnSurface(out, out, 3, &seam);
    }
    if (meshFunc.RemoveDegenerateTriangles(out, 0.1f, kMaxCapAngle, out) != 0)
        return FailAnatomicStep(kAnatomicStitch);
    // The union with the wall needs a closed crown: the small holes the stitching and the
    // removal of degenerate triangles leave between the wavy borders of a natural tooth are
    // filled.
    if (HasBorder(out)) {
        CQNLFillHole2 filler;
        const int holes = filler.FindHoles(out);
        for (int i = 0; i < holes; ++i)
            filler.FillHole(i, 0, 1);
        filler.ClearHoles();
        if (HasBorder(out))
            return FailAnatomicStep(kAnatomicClose);
    }
    out->CalcNormals();
    out->CalcBoundingBox();
    return EnsureWallThickness(out, &m_WallMesh);
}

std::pair<int, int> CCastTelCrown::WallVerticesOutside(const CObjTriMesh& wall, CObjTriMesh& crown)
{
    CObjTriMesh copy(wall);
    CObjPtCloud border;
    {
        const CQNLMonitorSilence quiet;
        if (CQNLMeshFunc().GetLongestBorder(&copy, &border) != 0 || border.GetNumPoints() == 0)
            return {0, 0};
    }
    border.CalcBoundingBox();
    crown.CalcBoundingBox();
    const CQNLMeshGrid grid(&crown, crown.GetAverageEdgeLength());
    std::vector<CQNLMeshTri*> tris;
    std::vector<int> codes;
    std::vector<float> hits;
    int outside = 0, counted = 0;
    for (const CQNLPt& p : wall.m_Points) {
        const CQNLPt* q = border.FindNearestPoint(p.x, p.y, p.z);
        if (!q || (q->x - p.x) * (q->x - p.x) + (q->y - p.y) * (q->y - p.y) + (q->z - p.z) * (q->z - p.z) < 0.25f)
            continue;
        ++counted;
        const float from[3] = {p.x, p.y, p.z}, to[3] = {p.x + 0.013f, p.y + 0.021f, p.z + 100.0f};
        tris.clear(), codes.clear(), hits.clear();
        grid.GetTrianglesOnSegmentMT(from, to, tris, codes, hits);
        outside += tris.size() % 2 == 0 ? 1 : 0;
    }
    return {outside, counted};
}

// A union whose seam curves cross where the crown crosses itself. The crown crosses itself
// in two ways: the inner crown standing out through the library tooth and the strip that
// joins them (the wall, which lies over it, gets through there too and the union takes it in),
// and the joining strip folded over itself or over the bands the inner crown was extended by,
// where the margin line climbs steeply round a papilla. Such a fold is a small pocket of the
// crown's surface; where the wall comes through it, the union's seam curves cross in it.
// The folds are cut out and filled, the inner crown and its crossings left alone, so that the
// library tooth stays joined to it (a repair of every crossing cuts a ring all round the crown
// and keeps the inner crown alone).
bool CCastTelCrown::MendJointFolds(CObjTriMesh* crown)
{
    if (m_JoinVertices.m_Points.empty() || m_OffsetMarginCurve.m_Points.empty())
        return false;
    constexpr int kInner = 1;
    const CObjTriMesh labelled(*crown);
    std::vector<CQNLPt*> inner, onLine;
    CollectVerticesNearCurve(crown, &m_JoinVertices, 0.001f, inner);
    CollectVerticesNearCurve(crown, &m_OffsetMarginCurve, 0.001f, onLine);
    for (CQNLPt& p : crown->m_Points)
        p.state = 0;
    for (CQNLPt* p : inner)
        p->state = kInner;
    for (CQNLPt* p : onLine)
        p->state = 0;
    CQNLRepairMesh repair;
    const bool mended = repair.RemoveSelfIntersectionsSparing(crown, crown, -1, kInner) == 0 && repair.LeftClean() &&
                        !HasBorder(crown);
    CObjTriMesh source(labelled);
    TransferVertexLabels(&source, crown);
    crown->CalcNormals();
    crown->CalcBoundingBox();
    return mended;
}

bool CCastTelCrown::RaiseOrRebuildOverWall(CObjTriMesh* crown, CObjTriMesh* wall)
{
    if (RaiseCrownOverWall(crown, wall)) {
        m_pMonitor->Log("Anatomic crown: the crown is raised out of the minimum wall\n");
        return true;
    }
    if (RebuildCrownOverWall(crown, wall)) {
        m_pMonitor->Log("Anatomic crown: the crown's outer surface is made anew over the minimum wall\n");
        return true;
    }
    return false;
}

// The crown made anew over the wall where raising its own vertices leaves it folded.
bool CCastTelCrown::RebuildCrownOverWall(CObjTriMesh* crown, CObjTriMesh* wall)
{
    CObjTriMesh rebuilt;
    return RebuildOverWall(crown, wall, &rebuilt) == 0 && TakeCrownOverWall(crown, wall, rebuilt);
}

int CCastTelCrown::EnsureWallThickness(CObjTriMesh* crown, CObjTriMesh* wall)
{
    if (!crown || !wall)
        return -1;
    // Where the union with the skirted wall cannot be made, or leaves the wall standing out
    // of the crown, the crown is raised out of the wall instead: the same minimum wall,
    // without a skirt or a seam to fail on.
    const CObjTriMesh original(*crown);
    if (UniteWithWall(crown, wall) == 0) {
        // The united crown raised, or else the crown as it came; the union stays when neither
        // holds the wall.
        if (!HoldsWall(*wall, *crown))
            for (const CObjTriMesh* from : {static_cast<const CObjTriMesh*>(crown), &original}) {
                CObjTriMesh raised(*from);
                if (RaiseOrRebuildOverWall(&raised, wall)) {
                    *crown = std::move(raised);
                    break;
                }
            }
        return 0;
    }
    const int failed = m_nAnatomicStep;
    *crown = original;
    if (RaiseOrRebuildOverWall(crown, wall)) {
        m_nAnatomicStep = kAnatomicDone;
        return 0;
    }
    m_nAnatomicStep = failed;
    return -1;
}

int CCastTelCrown::UniteWithWall(CObjTriMesh* crown, CObjTriMesh* wall)
{
    m_nAnatomicStep = kAnatomicDone;
    CObjTriMesh down;
    if (AddBorderSkirt(wall, &down) != 0)
        return FailAnatomicStep(kAnatomicWallSkirt);
    // A wall whose border overhangs the wall below it (a wavy border round a natural tooth's
    // neck) hangs its skirt through itself: the skirt then leaves the border across it, along
    // the wall. A wall that neither skirt clears cannot be united: the fault lies with the line
    // the wall ends at, not with the library tooth. The skirt across ends just outside the
    // crown; where the crown folds there (a wavy margin line drawn over the gum), its open edge
    // grazes the crown and the union's seam curves run into that edge and do not close. The
    // skirt straight down, whose open edge lies far below the crown, is then tried as well:
    // where it crosses itself only outside the crown, it still unites; where the union then
    // takes the wrong parts, the wall is left outside the result, which is refused.
    CQNLMeshFunc meshFunc;
    std::vector<CObjTriMesh> skirts;
    const bool downCrosses = meshFunc.FindSelfIntersections(&down, nullptr) != 0;
    if (downCrosses) {
        CObjTriMesh across;
        if (AddBorderSkirtAcross(wall, crown, &across) != 0 || !RepairSkirtCrossings(&across)) {
            m_pMonitor->Log("Anatomic crown: the minimum wall's skirt runs through the wall below its border\n");
            return FailAnatomicStep(kAnatomicWallSkirt);
        }
        skirts.push_back(std::move(across));
    }
    skirts.push_back(std::move(down));
    CQNLBoole boole;
    boole.m_nTries = 10;
    boole.m_bDropLowestCurve = true;
    CObjTriMesh united;
    // Whether the first skirt tried crosses itself where the seam curves cross, and whether a
    // try found the crown doing so.
    bool crossesItself = false, crownCrosses = false;
    const auto unite = [&](CObjTriMesh* body) {
        int result = -1;
        for (CObjTriMesh& skirted : skirts) {
            // The skirt's lower end is the wall's only opening the union may meet: a hole the
            // offset left in the wall would end a seam curve there.
            {
                CQNLFillHole2 filler;
                const int holes = filler.FindHoles(&skirted);
                if (holes > 1)
                    filler.FillHoles(0, holes - 1, 0);
                filler.ClearHoles();
            }
            const CQNLMonitorSilence quiet;
            result = boole.Union(body, &skirted, &united);
            // A union that took the wrong parts (a skirt through itself can make it do so)
            // leaves most of the wall outside a closed, clean-looking crown.
            if (result == 0) {
                const std::pair<int, int> outside = WallVerticesOutside(*wall, united);
                if (2 * outside.first > outside.second)
                    result = -1;
            }
            if (result >= 0)
                break;
            crossesItself = crossesItself || (&skirted == &skirts.front() && boole.m_bCrossesItself[1]);
            crownCrosses = crownCrosses || boole.m_bCrossesItself[0];
        }
        return result;
    };
    int result = unite(crown);
    if (result < 0 && crownCrosses) {
        CObjTriMesh mended(*crown);
        if (MendJointFolds(&mended) && (result = unite(&mended)) >= 0)
            *crown = mended;
    }
    if (result < 0) {
        if (crossesItself) {
            m_pMonitor->Log("Anatomic crown: the minimum wall's skirt runs through the wall below its border\n");
            return FailAnatomicStep(kAnatomicWallSkirt);
        }
        return FailAnatomicStep(kAnatomicWallUnion);
    }
    if (result == 1) {
        // The crown does not cut the wall: it stays as it is, but for the crossings the
        // stitching may have left.
        *crown = united;
        return RepairCrownCrossings(crown) ? 0 : FailAnatomicStep(kAnatomicWallSeam);
    }
    std::vector<CObjPtCloud> curves;
    boole.GetIntersectionCurves(curves);
    CObjPtCloud seamPoints;
    for (const CObjPtCloud& c : curves)
        seamPoints.Append(&c);
    std::vector<CQNLPt*> collapse, fixed;
    if (!seamPoints.m_Points.empty()) {
        seamPoints.CalcBoundingBox();
        seamPoints.UpdateGrid(3.0f * seamPoints.GetAvgPointDistance());
        for (CQNLPt& p : united.m_Points)
            if (seamPoints.GetGrid()->FindNearestPoint(p.x, p.y, p.z, 0.001f))
                collapse.push_back(&p);
    }
    CollectVerticesNearCurve(&united, &m_OffsetMarginCurve, 0.001f, fixed);
    const float half = 0.5f * crown->GetAverageEdgeLength();
    crown->Clear();
    if (CQNLCollapseEdge().CollapseShortEdgesMarked(&united, crown, half, collapse, fixed, -1) != 0 ||
        meshFunc.RemoveDegenerateTriangles(crown, 0.1f, kMaxCapAngle, crown) != 0)
        return FailAnatomicStep(kAnatomicWallSeam);
    PushOutOfSurface(crown, wall);
    std::vector<CQNLPt*> region;
    CollectContactRegion(crown, &seamPoints, &m_JoinVertices, 0.7f, region);
    if (!region.empty())
        CQNLSmoother().SmoothMeshOutwardOnly(crown, crown, 10, &region);
    return RepairCrownCrossings(crown) ? 0 : FailAnatomicStep(kAnatomicWallSeam);
}
