// Registration of a separately scanned mesh onto the working model: the crown regions around the
// picks are pre-registered from the pick pairs, fitted, and re-cut from the whole moved scan,
// crown by crown when there are several.

#include <memory>
#include <vector>

#include "casting/preparation/CCastImproveModel.h"
#include "core/math/CQNLMathCore.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/QnlVec3.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "registration/CQNLFixPtMatching.h"
#include "registration/CQNLRegiMatching.h"

namespace {

// Rotation column by column (as the fits give it) to row by row.
void ColumnsToRows(const float* columns, float* rows)
{
    // The element in row 0, column 1 comes from columns[3] and goes to rows[1]. The two arrays
    // must be distinct, as values would otherwise be overwritten before they are read.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rows[3 * r + c] = columns[3 * c + r];
}

} // namespace

// Two pairs leave the rotation about the line joining them open, so a third point off that line is
// added to each cloud. The callers' clouds are changed and come back with three points; clouds of
// another size stay as they are.
void CCastImproveModel::AddThirdPickPair(CObjPtCloud* scanPicks, CObjPtCloud* modelPicks)
{
    for (CObjPtCloud* picks : {scanPicks, modelPicks}) {
        if (picks->GetNumPoints() != 2)
            continue;
        const CQNLPt &a = picks->m_Points[0], &b = picks->m_Points[1];
        float s[3] = {a.nx + b.nx, a.ny + b.ny, a.nz + b.nz};
        const float len2 = s[0] * s[0] + s[1] * s[1] + s[2] * s[2];
        if (len2 > 0.0f)
            m_pMath->Normalize(s[0], s[1], s[2]);
        // The new point lies 10 along the mean normal from the midpoint. Picks at (0,0,0) and
        // (20,0,0), both with normal (0,0,1), give (10,0,10). Normals that cancel out skip the
        // Normalize above and give the midpoint itself.
        const float p[3] = {(a.x + b.x) / 2.0f + 10.0f * s[0], (a.y + b.y) / 2.0f + 10.0f * s[1],
                            (a.z + b.z) / 2.0f + 10.0f * s[2]};
        const float zero[3] = {0.0f, 0.0f, 0.0f};
        picks->AddPoint(Vec3CurvePoint(p, zero, 0));
    }
}

// Brings the crown part roughly into place. One pair offers just a point and a normal, so the
// rotation is searched against the model's surface; from two pairs on the point pairs determine
// it. Negative codes of the matching are passed on unchanged.
int CCastImproveModel::PreRegisterToModel(CObjTriMesh* model, CObjPtCloud* scanPicks, CObjPtCloud* modelPicks,
                                          CObjTriMesh* crownPart)
{
    const int n = scanPicks->GetNumPoints();
    if (n < 1 || modelPicks->GetNumPoints() != n)
        return -1;
    float R[9], t[3];
    if (n == 1) {
        const CQNLPt &s = scanPicks->m_Points[0], &m = modelPicks->m_Points[0];
        const float mp[3] = {m.x, m.y, m.z}, mn[3] = {m.nx, m.ny, m.nz};
        const float sp[3] = {s.x, s.y, s.z}, sn[3] = {s.nx, s.ny, s.nz};
        const int r = CQNLRegiMatching().PreRegisterByRotation(model, crownPart, mp, sp, mn, sn, 32, 10.0f, 100, 40, 3,
                                                                false, true, R, t);
        if (r < 0)
            return r;
    } else {
        if (n == 2)
            AddThirdPickPair(scanPicks, modelPicks);
        float result[12];
        const int r = CQNLFixPtMatching().PreRegister(*scanPicks, *modelPicks, true, result, 0, true);
        if (r < 0)
            return r;
        // The result holds the rotation in elements 0 to 8, column by column, and the translation
        // in 9 to 11.
        ColumnsToRows(result, R);
        for (int c = 0; c < 3; ++c)
            t[c] = result[9 + c];
    }
    // The placement is stored on the part as well as applied to its points. RecutRegisteredPart
    // later reads it back to move the whole scan the same way.
    crownPart->SetRotation(R);
    crownPart->SetTranslation(t);
    CQNLMeshFunc().TransformMesh(crownPart, crownPart, R, t);
    return 0;
}

// Refines a part that is already near its place. The fit yields a movement from the present
// position, so it is applied to the points and also appended to the stored placement.
int CCastImproveModel::BestFitToModel(CObjTriMesh* model, CObjTriMesh* crownPart)
{
    float transform[12];
    float distance = 0.0f;
    int pairs = 0;
    if (CQNLRegiMatching().BestFitLevel1(model, {crownPart}, 10.0f, 500, 200, 15, false, true, transform, distance,
                                         pairs) < 0)
        return -1;
    float R[9];
    ColumnsToRows(transform, R);
    const float* t = transform + 9;
    CQNLMeshFunc().TransformMesh(crownPart, crownPart, R, t);
    float placement[9], shift[3];
    crownPart->GetRotation(placement);
    crownPart->GetTranslation(shift);
    // The stored placement must keep describing the way from the original scan to the present
    // position. A stored shift of (5,0,0) followed by a fit of (0.2,0,0) without rotation becomes
    // (5.2,0,0). Storing the fit alone would lose the pre-registration.
    m_pMath->AppendTransform(placement, shift, R, t);
    crownPart->SetRotation(placement);
    crownPart->SetTranslation(shift);
    return 0;
}

// Exchanges the small part used for fitting for a wider cut from the whole scan, moved by the
// part's placement. Placement and centre are read first because crownPart is also the output.
int CCastImproveModel::RecutRegisteredPart(CObjTriMesh* /*model*/, CObjTriMesh* scan, CObjPtCloud* scanPicks,
                                           CObjTriMesh* crownPart)
{
    float R[9], t[3];
    crownPart->GetRotation(R);
    crownPart->GetTranslation(t);
    CObjTriMesh moved;
    CQNLMeshFunc().TransformMesh(scan, &moved, R, t);
    CObjPtCloud picks;
    CQNLPtCloudFunc().TransformCloud(scanPicks, &picks, R, t);
    if (picks.m_Points.empty())
        return -1;
    crownPart->CalcBoundingBox();
    float centre[3];
    crownPart->CalcCenter();
    crownPart->GetCenter(centre);
    size_t best = 0;
    float bestDistance = -1.0f;
    for (size_t i = 0; i < picks.m_Points.size(); ++i) {
        const CQNLPt& q = picks.m_Points[i];
        float p[3] = {q.x, q.y, q.z}, n[3] = {q.nx, q.ny, q.nz}, foot[3], s = 0.0f;
        m_pMath->Normalize(n[0], n[1], n[2]);
        // The pick is chosen by the distance from the part's centre to the line through the pick
        // along its normal. The centre may lie well below the picked surface, so the distance to
        // the pick itself would say less about which crown this is.
        const float d = m_pMath->ProjectPointOnLine(centre, p, n, &s, foot);
        if (bestDistance < 0.0f || d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    CObjPtCloud chosen;
    chosen.AddPoint(picks.m_Points[best]);
    // The cut uses 10 here against 5 for the fitting piece in RegisterScanToModel: fitting works
    // on the close surroundings of the picks, the final part takes in more of the crown.
    CutCrownCylinders(&moved, &chosen, 10.0f, crownPart);
    CQNLMeshFunc().RemoveSmallParts(crownPart, crownPart, -1);
    crownPart->CalcBoundingBox();
    return crownPart->GetNumTriangles() > 0 ? 0 : -1;
}

// Runs pre-registration, fit and re-cut, and replaces scan by the registered parts only once they
// have all succeeded. On failure scan keeps its mesh, though two-point pick clouds may already
// have gained their third point.
int CCastImproveModel::RegisterScanToModel(CObjTriMesh* scan, CObjTriMesh* model, CObjPtCloud* scanPicks,
                                           CObjPtCloud* modelPicks)
{
    if (!scan || !model || !scanPicks || !modelPicks || scanPicks->GetNumPoints() < 1 ||
        scanPicks->GetNumPoints() != modelPicks->GetNumPoints())
        return -1;
    const bool vertexColours = scan->m_bVertexColors;
    CObjTriMesh work(*scan);
    CutCrownCylinders(scan, scanPicks, 5.0f, &work);
    // Picks away from the scan's surface leave nothing to register.
    if (work.GetNumTriangles() == 0)
        return -1;
    const bool onePick = scanPicks->GetNumPoints() == 1;
    int r = PreRegisterToModel(model, scanPicks, modelPicks, &work);
    if (r < 0)
        return r;
    if (BestFitToModel(model, &work) != 0)
        return -1;
    if (onePick) {
        if (RecutRegisteredPart(model, scan, scanPicks, &work) != 0)
            return -1;
        *scan = work;
        scan->m_bVertexColors = vertexColours;
        return 0;
    }
    std::vector<CObjTriMesh*> raw;
    // The parts come as raw pointers and belong to the caller; the unique_ptrs free them on each
    // return below.
    CQNLMeshFunc().SplitIntoParts(&work, raw);
    std::vector<std::unique_ptr<CObjTriMesh>> parts(raw.begin(), raw.end());
    if (parts.empty())
        return -1;
    float R[9], t[3];
    work.GetRotation(R);
    work.GetTranslation(t);
    // Each part starts from the common placement and is then fitted on its own, so crowns whose
    // mutual distance differs between scan and model can each find their place. The placement is
    // set explicitly because both calls read it from the part.
    for (auto& part : parts) {
        part->SetRotation(R);
        part->SetTranslation(t);
        if (BestFitToModel(model, part.get()) != 0 || RecutRegisteredPart(model, scan, scanPicks, part.get()) != 0)
            return -1;
    }
    *scan = *parts[0];
    // Only now may scan be overwritten: each re-cut in the loop above needed it whole and unmoved.
    for (size_t i = 1; i < parts.size(); ++i)
        scan->Append(parts[i].get());
    scan->CalcBoundingBox();
    scan->m_bVertexColors = vertexColours;
    return 0;
}
