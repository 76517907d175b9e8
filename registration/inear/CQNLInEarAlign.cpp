/*
 * Aligns in-ear scan meshes by two routes. AlignScan has CastRays sample the scan and merge the
 * references, FindRayHits turn the samples into point pairs, and a translation-only fit work on
 * those pairs. MatchAllScans uses no rays: it hands spaced samples of every scan to one
 * simultaneous matching. Both routes get their result as 12-float records, which
 * QnlUnpackTransform splits into R and t.
 */
#include "registration/inear/CQNLInEarAlign.h"

#include <cmath>

#include "core/math/CQNLMathCore.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "registration/CQNLFixPtMatching.h"
#include "registration/CQNLMultiMatching.h"
#include "registration/RegistrationSupport.h"

namespace {
constexpr float kQuarterPi = 0.7853982f;
// AlignScan gives up below this number of ray hits; exactly 10 is still accepted.
constexpr int kMinPairs = 10;
// Parameter mask of the fit: the three rotations frozen, the translation free.
constexpr uint8_t kTranslationOnly = 0x38;
} // namespace

// Both output clouds grow by one point in the same pass, so entry i of one pairs with entry i of
// the other. A rejected sample leaves no entry in either, which keeps the indices in step.
void CQNLInEarAlign::FindRayHits(CObjPtCloud* samples, CObjTriMesh* reference, CObjPtCloud* samplesOut,
                                 CObjPtCloud* hits, const float* direction)
{
    for (const CQNLPt& p : samples->m_Points) {
        // The index stays -1 when the ray misses; hit is uninitialised until then, so the index is
        // tested before hit is read.
        int triangle = -1;
        float hit[3];
        reference->ProjectPoint(&p.x, direction, triangle, hit);
        if (triangle < 0)
            continue;
        const CQNLMeshTri& t = reference->m_Triangles[static_cast<size_t>(triangle)];
        const float n[3] = {t.nx, t.ny, t.nz};
        // The angle is compared in radians: normals 30 degrees apart (0.52) pass, 60 degrees apart
        // (1.05) do not. This drops hits on a wall that faces another way, such as the far side of
        // a thin shell.
        if (m_pMath->AngleBetween(n, &p.nx) > kQuarterPi)
            continue;
        samplesOut->AddPoint(p);
        CQNLPt q;
        q.x = hit[0], q.y = hit[1], q.z = hit[2];
        q.colour = 0xC0C0C0;
        hits->AddPoint(q);
    }
}

void CQNLInEarAlign::CastRays(CObjTriMesh* scan, const std::vector<CObjTriMesh*>& references, int count,
                              const float* direction, CObjPtCloud* samplesOut, CObjPtCloud* hits)
{
    CQNLMeshFunc meshFunc;
    CObjPtCloud samples;
    meshFunc.RandomSampleMesh(scan, &samples, count);
    // Normals and search grid are built on a local merged mesh, so the references keep their own.
    // FindRayHits reads the triangle normals and the grid, so both must exist before it is called.
    CObjTriMesh merged;
    meshFunc.MergeMeshes(references, &merged);
    merged.CalcBoundingBox();
    merged.CalcNormals();
    merged.UpdateMeshGrid(0.5f * merged.GetAverageEdgeLength());
    FindRayHits(&samples, &merged, samplesOut, hits, direction);
    m_pMonitor->LogFormat("%d Rays along %.5f/%.5f/%.5f: %d hits\n", samples.GetNumPoints(), direction[0],
                          direction[1], direction[2], hits->GetNumPoints());
}

int CQNLInEarAlign::AlignScan(CObjTriMesh* scan, const std::vector<CObjTriMesh*>& references, int count,
                              const float* direction, CObjTriMesh* destination, bool placementOnly)
{
    const int timer = m_pMonitor->StartTimer();
    CObjPtCloud samples, hits;
    CastRays(scan, references, count, direction, &samples, &hits);
    if (hits.GetNumPoints() < kMinPairs)
        return -1;
    CQNLWaitCursor wait;
    float record[12];
    // The mask 0x38 has bits 3 to 5 set and bits 0 to 2 clear, one bit per fit parameter with the
    // rotations first. The record is read only after a non-negative return.
    if (CQNLFixPtMatching().PreRegister(samples, hits, true, record, kTranslationOnly, true) < 0)
        return -1;
    float R[9], t[3];
    QnlUnpackTransform(record, R, t);
    if (placementOnly) {
        *destination = *scan;
        destination->SetRotation(R);
        destination->SetTranslation(t);
    } else {
        CQNLMeshFunc().TransformMesh(scan, destination, R, t);
    }
    m_pMonitor->LogElapsed(timer, "Aligning Scan");
    return 0;
}

int CQNLInEarAlign::MatchAllScans(const std::vector<CObjTriMesh*>& scans, std::vector<CObjTriMesh*>& results)
{
    CQNLMeshFunc meshFunc;
    // Sized once up front because clouds keeps the address of each element; growing this vector
    // later would move the elements and leave those pointers dangling.
    std::vector<CObjPtCloud> samples(scans.size());
    std::vector<CQNLObject*> clouds;
    for (size_t i = 0; i < scans.size(); ++i) {
        meshFunc.SampleMeshSpaced(scans[i], 0.1f, &samples[i]);
        samples[i].m_nScanId = 0;
        clouds.push_back(&samples[i]);
    }
    std::vector<float> records(12 * scans.size());
    float distance = 0.0f;
    int pairs = 0;
    // A failure returns before any mesh is allocated, so results is left as it was. On success
    // record i starts at float 12 * i, for example 24 for the third scan.
    if (CQNLMultiMatching().UniversalMatching(clouds, 3.0f, -1.0f, 100, 1, 10, false, true, records.data(), distance,
                                              pairs) < 0)
        return -1;
    for (size_t i = 0; i < scans.size(); ++i) {
        float R[9], t[3];
        QnlUnpackTransform(&records[12 * i], R, t);
        // Ownership of each new mesh passes to the caller through results; the meshes are appended
        // in the order of scans, behind entries already there.
        auto* moved = new CObjTriMesh;
        meshFunc.TransformMesh(scans[i], moved, R, t);
        results.push_back(moved);
    }
    return 0;
}
