/*
 * Builds the strips that join a crown mesh to a line, and splits a crown along a closed line. The
 * joining steps work together through the point states: LongestBorderVertices writes mesh vertex
 * indices into them, MarkNewPoints writes -1, StripBetween passes both kinds on to the strip, and
 * WeldStrip reads them to tell shared vertices from new ones. The target's vertices must therefore
 * keep their numbers between taking the border and welding.
 */
#include "casting/crowns/CastCrownStrips.h"

#include <algorithm>
#include <set>
#include <utility>

#include "core/services/CQNLMonitorSilence.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/clip/CQNLClipMesh.h"
#include "meshops/stitch/CQNLStitchMeshes.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

int LongestBorderVertices(CObjTriMesh* mesh, CObjPtCloud* border)
{
    border->Clear();
    if (CQNLMeshFunc().GetLongestBorder(mesh, border) != 0)
        return -1;
    // State 7, for example, is triangle 2, corner 1. An id out of range ends the loop early, with
    // the points before it already converted.
    for (CQNLPt& p : border->m_Points) {
        const int corner = p.state;
        if (corner < 0 || corner / 3 >= mesh->GetNumTriangles())
            return -1;
        p.state = mesh->m_Triangles[static_cast<size_t>(corner / 3)].v[corner % 3];
    }
    border->CalcBoundingBox();
    return 0;
}

void MarkNewPoints(CObjPtCloud* line)
{
    for (CQNLPt& p : line->m_Points)
        p.state = -1;
}

int StripBetween(CObjPtCloud* a, CObjPtCloud* b, CObjTriMesh* strip)
{
    strip->Clear();
    if (a->GetNumPoints() < 3 || b->GetNumPoints() < 3)
        return -1;
    CQNLStitchMeshes stitch;
    stitch.m_bRefineStrip = 0;
    return stitch.BuildStrip(a, b, strip) == 0 ? 0 : -1;
}

int WeldStrip(CObjTriMesh* strip, CObjTriMesh* target)
{
    const int existing = target->GetNumPoints();
    // Two triangles that face the same way run through their shared edge in opposite directions,
    // so edges are stored with their direction.
    std::set<std::pair<int, int>> directed;
    for (const CQNLMeshTri& t : target->m_Triangles)
        for (int k = 0; k < 3; ++k)
            directed.insert({t.v[k], t.v[(k + 1) % 3]});
    int with = 0, against = 0;
    // Checked before anything is merged, so that a failure leaves the target as it was.
    for (const CQNLPt& p : strip->m_Points)
        if (p.state >= existing)
            return -1;
    for (const CQNLMeshTri& t : strip->m_Triangles)
        for (int k = 0; k < 3; ++k) {
            const int a = strip->m_Points[static_cast<size_t>(t.v[k])].state;
            const int b = strip->m_Points[static_cast<size_t>(t.v[(k + 1) % 3])].state;
            // An edge with a new vertex cannot be in the target yet and says nothing about
            // orientation.
            if (a < 0 || b < 0)
                continue;
            with += directed.count({a, b}) != 0;
            against += directed.count({b, a}) != 0;
        }
    // The majority decides: 40 edges with and 2 against turn the strip over, while a tie leaves
    // it.
    if (with > against)
        CQNLMeshFunc().InvertNormals(strip);
    CObjTriMesh nothing;
    {
        const CQNLMonitorSilence quiet;
        CQNLStitchMeshes().MergeIntoMesh(&nothing, target, strip);
    }
    target->BuildEdges();
    target->CalcNormals();
    return 0;
}

int ResampleCounterClockwise(const CObjPtCloud* line, float spacing, CObjPtCloud* out)
{
    out->Clear();
    if (!line || line->GetNumPoints() < 3)
        return -1;
    CQNLPtCloudFunc cloudFunc;
    CObjPtCloud turned;
    turned.m_Points = line->m_Points;
    if (!cloudFunc.HasPositiveAreaXY(&turned)) {
        // Reversed about the first point, which stays first.
        std::reverse(turned.m_Points.begin() + 1, turned.m_Points.end());
    }
    cloudFunc.ResampleBySpacing(&turned, out, spacing, 0);
    // Checked again, since the spacing decides how many points come out.
    return out->GetNumPoints() >= 3 ? 0 : -1;
}

int SplitCrownAlong(CObjTriMesh* mesh, CObjPtCloud* line, CObjTriMesh* inside, CObjTriMesh* outside)
{
    CObjPtCloud work, projected;
    if (ResampleCounterClockwise(line, 0.1f, &work) != 0)
        return -1;
    return CQNLClipMesh().SplitMesh(mesh, &work, true, inside, outside, &projected, -1, -1,
                                    5.0f * mesh->GetAverageEdgeLength()) == 0
               ? 0
               : -1;
}
