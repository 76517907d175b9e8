// Curve-aligned inlay detection: the vertical sections laid across the guide curve.

#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "prepline/CQNLPLDetectionInlay3.h"
#include "prepline/PLGuideCurve.h"

namespace {

constexpr float kSectionReach = 5.0f; // sections keep the surface within 5 mm of the centre
constexpr float kInnerMargin = 1.0f;  // and from 1 mm inside the guide curve outward

// The horizontal unit normal of section i (its tangent without z); false when vertical.
bool SectionNormal(const CQNLPt& tangent, float* n)
{
    n[0] = tangent.x;
    n[1] = tangent.y;
    n[2] = 0.0f;
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1]);
    // A vertical tangent has no horizontal part to normalise, so the division is skipped and the
    // caller gets no cutting plane. Otherwise the tilt is simply dropped: tangent (3, 4, 12) gives
    // length 5 and normal (0.6, 0.8, 0).
    if (length <= 0.0f)
        return false;
    n[0] /= length;
    n[1] /= length;
    return true;
}

// Lays the sections (section(c, n, work) cuts the model) and fills the records in their frames.
template <class Cut>
int LaySections(CQNLPLDetectionInlay3& detection, const CObjPtCloud* guide, int count,
                std::vector<CQNLPLInlaySlice>& slices, Cut cut)
{
    // Clearing before the resize gives default-constructed records, so no section or label from an
    // earlier run survives.
    slices.clear();
    slices.resize(static_cast<size_t>(count));
    CObjPtCloud centres, tangents;
    detection.ResampleGuideCurve(guide, count, &centres, &tangents);
    // The loop below indexes the centres up to count - 1, so a resampling that yields another
    // number of points ends the pass here.
    if (centres.GetNumPoints() != count)
        return -1;
    CQNLPtCloudFunc func;
    for (int i = 0; i < count; ++i) {
        QnlProgress().SetProgress(i * 1000 / count);
        const CQNLPt& C = centres.m_Points[static_cast<size_t>(i)];
        const float c[3] = {C.x, C.y, C.z};
        float n[3];
        auto clipped = std::make_unique<CObjPtCloud>();
        // With a vertical tangent nothing is cut and clipped stays empty, which the point count
        // check below then treats as a failure.
        if (SectionNormal(tangents.m_Points[static_cast<size_t>(i)], n)) {
            CObjPtCloud work;
            cut(c, n, work);
            CQNLPLDetectionInlay3::ClipSectionToOuterSide(work, *clipped, c, n, kInnerMargin);
        }
        // One section with fewer than three points fails the whole pass. The records before it are
        // already filled and those after it still have no section, so a caller must not use the
        // slices after -1.
        if (clipped->GetNumPoints() < 3) {
            QnlProgress().SetProgress(0);
            return -1;
        }
        CQNLPLInlaySlice& slice = slices[static_cast<size_t>(i)];
        // The frame is built from the same c and n as the cut, so the cutting plane becomes z = 0
        // and the centre becomes the origin.
        CQNLPLDetectionInlay3::SectionFrame(c, n, slice.m_Rotation, slice.m_Translation);
        func.TransformCloud(clipped.get(), clipped.get(), slice.m_Rotation, slice.m_Translation);
        // The record takes ownership of the section; each round of the loop allocates a new one.
        slice.m_pSection = std::move(clipped);
    }
    return 0;
}

} // namespace

void CQNLPLDetectionInlay3::ResampleGuideCurve(const CObjPtCloud* guide, int count, CObjPtCloud* centres,
                                               CObjPtCloud* tangents)
{
    PLResampleGuideCurve(guide, count, centres, tangents);
}

// Builds the row-major rotation R and translation t that take a model point p to R p + t. The
// normal must be horizontal and of unit length, otherwise the rows are not orthonormal. For n =
// (1, 0, 0) the rows are (0, -1, 0), (0, 0, 1) and (-1, 0, 0), so a point 2 mm from the centre
// towards -y gets x = 2.
void CQNLPLDetectionInlay3::SectionFrame(const float* c, const float* n, float* R, float* t)
{
    // Rows: the outward side (0, 0, 1) x (-n), up, and -n.
    const float rows[9] = {n[1], -n[0], 0.0f, 0.0f, 0.0f, 1.0f, -n[0], -n[1], -n[2]};
    for (int i = 0; i < 9; ++i)
        R[i] = rows[i];
    // t = -R c sends the centre exactly to the origin.
    for (int r = 0; r < 3; ++r)
        t[r] = -(R[3 * r] * c[0] + R[3 * r + 1] * c[1] + R[3 * r + 2] * c[2]);
}

// Keeps the points whose signed distance along the outward side is at least -margin. That side is
// the x axis of SectionFrame, so with margin 1 a point at x = -0.4 stays and one at x = -1.2 goes.
// Points are appended to out, which must be a different cloud from section because section is
// being iterated.
void CQNLPLDetectionInlay3::ClipSectionToOuterSide(const CObjPtCloud& section, CObjPtCloud& out,
                                                   const float* centre, const float* normal, float margin)
{
    // side = unit(n x (0, 0, 1)) = unit(ny, -nx, 0)
    float side[3] = {normal[1], -normal[0], 0.0f};
    const float length = std::sqrt(side[0] * side[0] + side[1] * side[1]);
    if (length > 0.0f) {
        side[0] /= length;
        side[1] /= length;
    }
    for (const CQNLPt& p : section.m_Points) {
        const float d = (p.x - centre[0]) * side[0] + (p.y - centre[1]) * side[1] + (p.z - centre[2]) * side[2];
        if (d >= -margin)
            out.AddPoint(p);
    }
    out.CalcBoundingBox();
}

int CQNLPLDetectionInlay3::SliceMeshAlongCurve(CObjTriMesh* mesh, const CObjPtCloud* guide, int count,
                                               std::vector<CQNLPLInlaySlice>& slices)
{
    QnlProgress().SetStatusText("Slicing cloud...", 0);
    const int timer = m_pMonitor->StartTimer();
    mesh->UpdateMeshGrid(3.0f * mesh->GetAverageEdgeLength());
    // Resets the point states so that the sections start from the same values whatever an earlier
    // step left there.
    for (CQNLPt& p : mesh->m_Points)
        p.state = 0;
    CQNLMeshFunc meshFunc;
    // The callback borrows the mesh and meshFunc by reference; it runs only while LaySections
    // does, and receives a new, empty work cloud for each section.
    const int result = LaySections(*this, guide, count, slices, [&](const float* c, const float* n, CObjPtCloud& work) {
        meshFunc.PlaneSectionNearPlane(mesh, c, n, &work, kSectionReach, false);
    });
    if (result != 0)
        return -1;
    m_pMonitor->LogElapsed(timer, "Slicing cloud");
    QnlProgress().SetProgress(0);
    return 0;
}

// Differs from the mesh variant only in its preparation and its cut: points have no edges to
// intersect with a plane, so the section call is also given halfWidth.
int CQNLPLDetectionInlay3::SliceCloudAlongCurve(CObjPtCloud* cloud, const CObjPtCloud* guide, int count,
                                                float halfWidth, std::vector<CQNLPLInlaySlice>& slices)
{
    QnlProgress().SetStatusText("Slicing cloud...", 0);
    const int timer = m_pMonitor->StartTimer();
    cloud->CalcBoundingBox();
    cloud->UpdateGrid(3.0f * cloud->GetAvgPointDistance());
    for (CQNLPt& p : cloud->m_Points)
        p.state = 0;
    CQNLPtCloudFunc func;
    const int result = LaySections(*this, guide, count, slices, [&](const float* c, const float* n, CObjPtCloud& work) {
        func.CloudPlaneSection(cloud, &work, c, n, halfWidth, kSectionReach);
    });
    // Set before the result is checked, so the status text is restored on failure too.
    QnlProgress().SetStatusText("Ready", 0);
    if (result != 0)
        return -1;
    m_pMonitor->LogElapsed(timer, "Slicing cloud");
    QnlProgress().SetProgress(0);
    return 0;
}
