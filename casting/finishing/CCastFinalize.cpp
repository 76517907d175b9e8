#include "casting/finishing/CCastFinalize.h"

#include <algorithm>
#include <numbers>

#include "analysis/parts/QnlCastingParts.h"
#include "analysis/parts/QnlPiecesOfNoVolume.h"
#include "casting/finishing/CCastMeshHealing.h"
#include "objects/QnlFiniteObject.h"
#include "core/services/CQNLMonitorSilence.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/fillhole/CQNLFillHole.h"
#include "meshops/intersection/CQNLBoole.h"
#include "meshops/repair/CQNLRepairMesh.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/PointPositionSet.h"
#include "platform/StrFormat.h"

namespace {

// Fold-overs are normals turned by 150 degrees or more.
constexpr float kFoldOverAngle = static_cast<float>(5.0 * std::numbers::pi / 6.0);

bool IsRetentionOffset(const CObjTriMesh* extra)
{
    return extra->GetName() == "RetentionOffset";
}

// One Boolean step of a merge; the work mesh becomes the new result.
int MergeStep(CObjTriMesh* result, CObjTriMesh* other, int operation, CObjTriMesh* work)
{
    CQNLBoole boole;
    boole.m_nTries = CCastFinalize::kMergeTries;
    const int code = boole.Run(result, other, operation, work);
    if (code != 0)
        return -1;
    result->Swap(work);
    work->Clear();
    return 0;
}

} // namespace

int CCastFinalize::Merge(CObjTriMesh* model, const std::vector<CObjTriMesh*>& elements,
                         const std::vector<CObjTriMesh*>& extras, CObjTriMesh* result)
{
    if (elements.empty())
        return -1;
    bool merged = MergeByBoolean(model, elements, extras, result) == 0 && CCastMeshHealing().HealUntilClean(result, kSmallPartLimit);
    if (!merged) {
        result->Clear();
        merged = MergeVolumetric(model, elements, extras, result) == 0 && CCastMeshHealing().HealUntilClean(result, kSmallPartLimit);
    }
    if (!merged)
        return -1;
    // Where an element grazes another or a retention offset, the Booleans leave slivers of no
    // volume: they are no part of the casting.
    QnlRemovePiecesOfNoVolume(*result, "Merge Elements");
    return 0;
}

int CCastFinalize::MergeByBoolean(CObjTriMesh* model, const std::vector<CObjTriMesh*>& elements,
                                  const std::vector<CObjTriMesh*>& extras, CObjTriMesh* result)
{
    if (elements.empty())
        return -1;
    CQNLMonitorSilence silence;
    // The repairs work on copies: the document's elements keep their shape.
    std::vector<CObjTriMesh> parts;
    parts.reserve(elements.size());
    for (CObjTriMesh* element : elements)
        parts.emplace_back(*element);
    CQNLRepairMesh repair;
    for (CObjTriMesh& part : parts)
        repair.RemoveSelfIntersections(&part, &part, kSmallPartLimit);
    // The fold-over correction is the one nested step whose log lines are written.
    silence.Voiced([&parts] {
        CQNLMeshFunc meshFunc;
        for (CObjTriMesh& part : parts)
            meshFunc.CorrectFoldOvers(&part, kFoldOverAngle, &part);
    });

    *result = parts.front();
    CObjTriMesh work;
    CObjPtCloud seams;
    for (size_t i = 1; i < parts.size(); ++i) {
        silence.Speak(StrFormat("Adding element %d: ", static_cast<int>(i)));
        if (MergeStep(result, &parts[i], 1, &work) != 0)
            return -1;
        // The vertices on the union's intersection curves carry a state of 0 or more.
        for (const CQNLPt& p : result->m_Points)
            if (p.state >= 0)
                seams.AddPoint(p);
    }
    for (size_t j = 0; j < extras.size(); ++j) {
        const bool offset = IsRetentionOffset(extras[j]);
        silence.Speak(StrFormat(offset ? "Removing element %d (Retention Offset): " : "Removing element %d (Cement Gap): ",
                                static_cast<int>(j + 1)));
        CObjTriMesh shifted(*extras[j]);
        OffsetAlongNormals(&shifted, offset ? kRetentionOffsetShift : kCementGapShift);
        if (MergeStep(result, &shifted, 3, &work) != 0)
            return -1;
    }
    result->CalcBoundingBox();
    ReduceSeams(model, result, &seams);
    result->CalcBoundingBox();
    result->CalcNormals();
    return 0;
}

void CCastFinalize::OffsetAlongNormals(CObjTriMesh* mesh, float distance)
{
    for (CQNLPt& p : mesh->m_Points) {
        p.x += distance * p.nx;
        p.y += distance * p.ny;
        p.z += distance * p.nz;
    }
    mesh->DeleteMeshGrid();
    mesh->CalcBoundingBox();
}

void CCastFinalize::CloseAllHoles(CObjTriMesh* mesh)
{
    CQNLFillHole filler;
    filler.m_bSmoothingOnly = true;
    const int holes = filler.FindHoles(mesh, -1.0f, true);
    for (int h = 0; h < holes; ++h)
        filler.FillHole(h, -1, 1);
    filler.ClearHoles();
}

int CCastFinalize::RemovePenetrationFromElement(CObjTriMesh* antagonist, CObjTriMesh* element, CObjTriMesh* result,
                                                std::string* why, CCastPenetration* removed)
{
    // A closed antagonist faces out when the volume it encloses is positive; its normals sum
    // to about nothing in every direction, so their z sum decides by rounding. An open one
    // (an occlusal scan) faces the element when its normals point down on the whole.
    bool flipNeeded = false;
    if (IsClosedSurface(antagonist)) {
        flipNeeded = QnlSignedVolume6(*antagonist) < 0.0;
    } else {
        float zSum = 0.0f;
        for (const CQNLPt& p : antagonist->m_Points)
            zSum += p.nz;
        flipNeeded = zSum > 0.0f;
    }
    CQNLMeshFunc meshFunc;
    // Flipped back on every way out, a cancelled difference included.
    struct FlipBack {
        CQNLMeshFunc& meshFunc;
        CObjTriMesh* mesh;
        bool flipped;
        ~FlipBack()
        {
            if (flipped)
                meshFunc.InvertNormals(mesh);
        }
    } flip{meshFunc, antagonist, flipNeeded};
    if (flip.flipped)
        meshFunc.InvertNormals(antagonist);
    // The holes are closed on a copy, so a failure leaves the element as it was.
    CObjTriMesh filled(*element);
    CloseAllHoles(&filled);
    filled.CalcBoundingBox();
    filled.CalcNormals();
    CQNLBoole boole;
    boole.m_nTries = kPenetrationTries;
    const int code = boole.Difference(&filled, antagonist, result);
    // Where the antagonist only grazes the element, the difference leaves slivers of no volume.
    if (code >= 0)
        QnlRemovePiecesOfNoVolume(*result, "Remove Penetration");
    if (code >= 0 && removed)
        *removed = code == 0 ? MeasureRemoved(filled, *result, *antagonist) : CCastPenetration();
    if (code < 0 && why) {
        const char* cause = !QnlHasFiniteCoordinates(*element)      ? "its coordinates are not all numbers"
                            : !QnlHasFiniteCoordinates(*antagonist) ? "the antagonist's coordinates are not all numbers"
                                                                    : "the Boolean difference found no sound result "
                                                                      "where the two surfaces cross";
        *why = StrFormat("The antagonist could not be subtracted from the element \"%s\": %s.",
                         element->GetName().c_str(), cause);
    }
    return code;
}

CCastPenetration CCastFinalize::MeasureRemoved(const CObjTriMesh& element, const CObjTriMesh& result,
                                               const CObjTriMesh& antagonist, float reach)
{
    CCastPenetration removed;
    removed.volume = (QnlSignedVolume6(element) - QnlSignedVolume6(result)) / 6.0;
    // The element's points that the result lacks lay inside the antagonist: the difference keeps
    // every other point where it was.
    const CQNLPositionSet kept(result.m_Points.begin(), result.m_Points.end());
    // A copy searched in cubes of 1 mm, so that a search of a few millimetres stays short and
    // the document's antagonist keeps its own grid.
    CObjTriMesh surface(antagonist);
    surface.CalcBoundingBox();
    surface.UpdateMeshGrid(1.0f);
    const CQNLMeshGrid* grid = surface.GetMeshGrid();
    for (const CQNLPt& p : element.m_Points) {
        if (!grid || kept.count(p))
            continue;
        const float at[3] = {p.x, p.y, p.z};
        float s = 0, t = 0, d = reach;
        int code = 0;
        if (!grid->FindClosestTriangle(at, reach, s, t, d, code, 0))
            d = reach;
        if (d > removed.depth) {
            removed.depth = d;
            std::copy(at, at + 3, removed.at);
        }
    }
    return removed;
}

bool CCastFinalize::IsClosedSurface(CObjTriMesh* mesh)
{
    if (!mesh || mesh->m_Triangles.empty())
        return false;
    mesh->UpdateEdges();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    if (!edges)
        return false;
    for (int t = 0; t < mesh->GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k)
            if (edges->GetNeighbourIndex(t, k) < 0)
                return false;
    return true;
}
