// The closed (two-pole) shape build: the mesh split halfway between the poles, each half
// shaped towards the split line, the halves joined.
#include <algorithm>
#include <cmath>
#include <memory>

#include "coping/CVorlo_ShapeGrid.h"
#include "coping/CVorlo_Shaping.h"
#include "coping/CVorlo_ShapingVectors.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/QnlVec3.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/clip/CQNLClipMesh.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjTriMesh.h"


// Finds the ring midway between two poles of a closed mesh, cuts the mesh along it and builds one
// grid out of both halves. BuildTwoPoleShape settles the poles and passes them to SplitAtMidLine,
// which sections the mesh with planes through the pole axis and takes two halfway points from a
// usable section. That ring then serves twice: as the cutting curve, and, resampled, as the border
// from which both halves are shaped, so the two grids meet along the same line.
int CVorlo_Shaping::SplitAtMidLine(CObjTriMesh* mesh, const float* A, const float* B, CObjPtCloud* midLine,
                                   CObjTriMesh* first, CObjTriMesh* second)
{
    float axis[3], v[3];
    if (!vorlo::UnitFromTo(B, A, axis) || m_pMath->PerpendicularVector(axis, v) != 0)
        return -1;
    const float origin[3] = {0, 0, 0};
    float R[9], t[3];
    m_pMath->RotationAboutAxis(origin, axis, 3.14159265f / 16.0f, R, t);
    mesh->UpdateMeshGrid(0.5f * mesh->GetAverageEdgeLength());
    CQNLMeshFunc meshFunc;
    CQNLPtCloudFunc func;
    CObjPtCloud list1, list2;
    // Sixteen planes at steps of pi/16 (11.25 degrees) cover a half turn, which is enough because
    // a plane yields a point on both sides of the axis. A full set gives 32 points.
    for (int i = 0; i < 16; ++i) {
        if (i > 0) {
            const float w[3] = {R[0] * v[0] + R[1] * v[1] + R[2] * v[2], R[3] * v[0] + R[4] * v[1] + R[5] * v[2],
                                R[6] * v[0] + R[7] * v[1] + R[8] * v[2]};
            std::copy_n(w, 3, v);
        }
        float n[3];
        Vec3Cross(axis, v, n);
        std::vector<CObjPtCloud*> contours;
        meshFunc.PlaneSectionContours(mesh, A, n, contours, false);
        // The contours arrive as raw pointers; wrapping them here frees them on every way out of
        // the round, the breaks included.
        std::vector<std::unique_ptr<CObjPtCloud>> owned(contours.begin(), contours.end());
        for (const auto& contour : owned) {
            const float Lc = func.PolylineLength(contour.get(), 1);
            if (Lc <= 0.0f)
                continue;
            float foot[3], la = 0, lb = 0;
            int segment = 0;
            func.ClosestPointOnPolyline(A, contour.get(), foot, la, segment, 1);
            func.ClosestPointOnPolyline(B, contour.get(), foot, lb, segment, 1);
            const float ta = la / Lc, tb = lb / Lc;
            const float gap = std::fabs(ta - tb);
            // Both poles must lie on this contour roughly opposite each other. A contour that
            // passes them on one side only, or belongs to another part of the mesh, tends to put
            // both feet close together and is passed over.
            if (gap < 0.3f || gap > 0.7f)
                continue;
            // The two points halfway between the poles, one on each side of the axis.
            const float f1 = (ta + tb) / 2;
            // With ta = 0.1 and tb = 0.5, f1 is 0.3 and f2 is 0.8, the middle of the way round
            // through the contour's start. With 0.6 and 1.0, f1 is 0.8 and f2 wraps to 0.3.
            const float f2 = f1 + 0.5f > 1.0f ? f1 - 0.5f : f1 + 0.5f;
            CObjPtCloud halfway;
            std::vector<int> segments;
            func.PointsAtLengthFractions(contour.get(), &halfway, {std::min(f1, f2), std::max(f1, f2)}, segments);
            if (halfway.GetNumPoints() != 2)
                break;
            CQNLPt p = halfway.m_Points[0], q = halfway.m_Points[1];
            float d[3];
            Vec3Sub(&q.x, &p.x, d);
            // After the swap q lies on the side v points to and p on the other. Since v turns
            // steadily, each list then runs round the axis in order.
            if (Vec3Dot(v, d) < 0.0f)
                std::swap(p, q);
            list1.AddPoint(p);
            list2.AddPoint(q);
            break;
        }
    }
    midLine->Clear();
    // list1 covers one half turn and list2 the next, so appending them unsorted gives a single
    // ring in angular order.
    midLine->m_Points = list1.m_Points;
    midLine->m_Points.insert(midLine->m_Points.end(), list2.m_Points.begin(), list2.m_Points.end());
    m_pMonitor->LogFormat("Mid points cloud: %d points\n", midLine->GetNumPoints());
    if (midLine->GetNumPoints() <= 3)
        return -1;
    midLine->CalcBoundingBox();
    CQNLSmoother smoother;
    smoother.SmoothPolyline(midLine, 0, 1, 1, midLine, 1, -1.0f);
    smoother.SmoothPolyline(midLine, 1, 1, 1, midLine, 1, -1.0f);
    CQNLClipMesh clip;
    CObjPtCloud curve(*midLine);
    return clip.SplitMesh(mesh, &curve, true, first, second, midLine, 0, 0, 1.0f) == 0 ? 0 : -1;
}

// Returns 0 with the joined grid in shape, or -1. The border is read only when polesFromBorder is
// set, its first two points being the poles; otherwise they are the centres of the top and bottom
// faces of the bounding box.
int CVorlo_Shaping::BuildTwoPoleShape(CObjTriMesh* mesh, const CObjPtCloud* border, int polesFromBorder,
                                      CObjPtCloud* shape, float D)
{
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(D > 0.0f))
        return -1;
    float pole1[3], pole2[3];
    if (polesFromBorder) {
        if (!border || border->GetNumPoints() < 2)
            return -1;
        std::copy_n(&border->m_Points[0].x, 3, pole1);
        std::copy_n(&border->m_Points[1].x, 3, pole2);
    } else {
        float b[6];
        mesh->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        pole1[0] = pole2[0] = (b[0] + b[1]) / 2;
        pole1[1] = pole2[1] = (b[2] + b[3]) / 2;
        pole1[2] = b[5];
        pole2[2] = b[4];
    }
    float axis[3];
    if (!vorlo::UnitFromTo(pole2, pole1, axis))
        return -1;
    // The pole search follows the axis as a line through each pole.
    int triangle = -1;
    FindNorthPole(mesh, pole1, D, axis, triangle);
    FindNorthPole(mesh, pole2, D, axis, triangle);
    CObjPtCloud midLine;
    CObjTriMesh firstPart, secondPart;
    if (SplitAtMidLine(mesh, pole1, pole2, &midLine, &firstPart, &secondPart) != 0)
        return -1;
    CQNLPtCloudFunc func;
    const float length = func.PolylineLength(&midLine, 1);
    // Clamped as a float before the cast, so a tiny D cannot overflow the int. A length of 100
    // with D = 0.5 gives 200; a length of 10 gives 20, raised to 50.
    const int h = static_cast<int>(std::clamp(std::floor(length / D), 50.0f, 300.0f));
    CObjPtCloud P;
    func.ResampleBySpacing(&midLine, &P, D, h);
    CQNLPt pole;
    pole.x = pole1[0];
    pole.y = pole1[1];
    pole.z = pole1[2];
    P.AddPoint(pole);
    // The pole was appended last, so reversing brings it to index 0, where the second build
    // replaces it.
    P.ReverseOrder();
    CObjPtCloud second;
    if (BuildShape(&firstPart, &P, 2, shape, D) != 0)
        return -1;
    // Only the pole changes; the ring points stay the same and in the same order for both halves.
    P.m_Points[0].x = pole2[0];
    P.m_Points[0].y = pole2[1];
    P.m_Points[0].z = pole2[2];
    if (BuildShape(&secondPart, &P, 2, &second, D) != 0)
        return -1;
    // Read before the join, while shape still holds the first half alone: its ring count tells
    // where the seam will lie. With m = 40 the smoothing gets the bounds 37 and 43.
    const int m = vorlo::GridRings(shape->m_nScanId);
    JoinShapes(shape, &second);
    SmoothRings(mesh, shape, m - 3, m + 3, 10);
    return 0;
}
