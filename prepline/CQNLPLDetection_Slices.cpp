// Stump detection, the geometry before the analysis: the partial-model marker, the local frame,
// the crop of a partial model, the radial slicing and the height band.

#include <algorithm>
#include <cmath>

#include "core/model/CQNLDataStructure.h"
#include "core/services/CQNLDocInterface.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "fitting/CCalcFitCircle.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "prepline/CQNLPLDetection.h"
#include "prepline/PLCentreMark.h"

namespace {

// Radius around the local z axis kept from a partial model, in model units. The crop has no limit
// in height.
constexpr float kCropRadius = 10.0f;
constexpr float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Frame from the section at three quarters of the box height: identity rotation, the origin
// moved onto the centre of the circle fitted to the section.
int FrameFromSection(CObjPtCloud& section, float* R, float* t)
{
    float centre[3], radius = 0.0f;
    CCalcFitCircle fit;
    if (section.m_Points.size() < 3 || fit.FitCircle2D(&section, centre, radius) != 0)
        return -1;
    // Summed in double so that adding many float heights does not lose precision. The division is
    // defined because fewer than three points were already turned away.
    double z = 0.0;
    for (const CQNLPt& p : section.m_Points)
        z += p.z;
    std::copy(kIdentity, kIdentity + 9, R);
    // With an identity rotation, the negated centre moves the axis onto x = y = 0. A centre of
    // (12, -3) and a mean height of 8 give t = (-12, 3, -8).
    t[0] = -centre[0];
    t[1] = -centre[1];
    t[2] = -static_cast<float>(z / section.m_Points.size());
    return 0;
}

// Gives a point in the middle of the box in x and y and at three quarters of its height. A box
// from z = 2 to z = 10 gives 2 + 0.75 * 8 = 8.
void SectionPlane(const CQNLObject& model, float* point)
{
    float xmin, xmax, ymin, ymax, zmin, zmax;
    model.GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
    point[0] = 0.5f * (xmin + xmax);
    point[1] = 0.5f * (ymin + ymax);
    point[2] = zmin + 0.75f * (zmax - zmin);
}

// The frame of a partial model moves the origin onto its marker; that of a closed model onto
// the axis of its section at three quarters of the height (section(point, normal, out)).
template <class Section>
int LocalFrame(bool partial, const float* centre, const CQNLObject& model, float* R, float* t, Section section)
{
    // The centre comes from m_PartialCenter, which IsPartialModel fills, so that has to run before
    // a frame is computed for a partial model.
    if (partial) {
        std::copy(kIdentity, kIdentity + 9, R);
        for (int k = 0; k < 3; ++k)
            t[k] = -centre[k];
        return 0;
    }
    float point[3];
    SectionPlane(model, point);
    const float normal[3] = {0, 0, 1};
    CObjPtCloud cut;
    // An empty or tiny cut needs no check here: FrameFromSection returns -1 for fewer than three
    // points.
    section(point, normal, cut);
    return FrameFromSection(cut, R, t);
}

// Rotation of slice k (own half, opposite = false) or k + P (opposite half) at angle theta.
void SliceRotation(float c, float s, bool opposite, float* R)
{
    const float sign = opposite ? -1.0f : 1.0f;
    // Maps the radial direction to x, the height z to y and the distance from the plane to z. At
    // theta = 0 the own half turns (5, 0, 2) into (5, 2, 0), and the opposite half turns (-5, 0,
    // 2) into the same point. Both halves thus have x growing outwards, as the maximum test and
    // the angle signs need. Flipping the first and third rows together keeps this a rotation, not
    // a mirror image.
    const float rows[9] = {sign * c, sign * s, 0, 0, 0, 1, sign * s, -sign * c, 0};
    std::copy(rows, rows + 9, R);
}

void ReportSlicingEnd()
{
    QnlProgress().SetProgress(0);
    QnlProgress().SetStatusText("Ready", 0);
}

} // namespace

// Looks for the centre mark and stores its position as a side effect. Without a model or a mark it
// returns false and m_PartialCenter keeps its former value.
bool CQNLPLDetection::IsPartialModel(CQNLObject* model)
{
    const CQNLPt* mark = model ? FindCentreMark(m_pDoc, *model) : nullptr;
    if (!mark)
        return false;
    m_PartialCenter[0] = mark->x;
    m_PartialCenter[1] = mark->y;
    m_PartialCenter[2] = mark->z;
    return true;
}

int CQNLPLDetection::CalcLocalFrameMesh(CObjTriMesh* mesh, float* R, float* t)
{
    return LocalFrame(m_bPartialModel, m_PartialCenter, *mesh, R, t,
                      [&](const float* point, const float* normal, CObjPtCloud& section) {
                          CQNLMeshFunc().PlaneSectionJoined(mesh, point, normal, &section);
                      });
}

// Differs from the mesh version in how the section is cut: scattered points rarely lie exactly on
// a plane, so a half thickness is passed along.
int CQNLPLDetection::CalcLocalFrameCloud(CObjPtCloud* cloud, float halfThickness, float* R, float* t)
{
    return LocalFrame(m_bPartialModel, m_PartialCenter, *cloud, R, t,
                      [&](const float* point, const float* normal, CObjPtCloud& section) {
                          CQNLEditFunc().PlaneSection(cloud, &section, point, normal, halfThickness);
                      });
}

// Moves the model into the local frame first, so that the distance from the axis is simply the
// length of (x, y), and then copies the part near the axis to local.
void CQNLPLDetection::CropMeshToAxis(CObjTriMesh* model, CObjTriMesh* local, const float* R, const float* t)
{
    CObjTriMesh moved;
    CQNLMeshFunc meshFunc;
    meshFunc.TransformMesh(model, &moved, R, t);
    for (CQNLPt& p : moved.m_Points)
        p.state = std::sqrt(p.x * p.x + p.y * p.y) < kCropRadius ? 1 : -1;
    for (CQNLMeshTri& tri : moved.m_Triangles) {
        // One vertex inside the radius is enough to keep a triangle. Border triangles therefore
        // stay whole and reach somewhat beyond the radius, and local can hold vertices outside it.
        const bool near = moved.m_Points[tri.v[0]].state == 1 || moved.m_Points[tri.v[1]].state == 1 ||
                          moved.m_Points[tri.v[2]].state == 1;
        tri.flag = near ? 0 : -1;
    }
    moved.CopyUnmarkedTo(local);
    local->CalcBoundingBox();
}

// Keeps the transformed points that lie less than kCropRadius from the z axis. It appends to local
// without emptying it, so the caller must pass an empty cloud.
void CQNLPLDetection::CropCloudToAxis(CObjPtCloud* model, CObjPtCloud* local, const float* R, const float* t)
{
    CQNLPtCloudFunc cloudFunc;
    for (const CQNLPt& p : model->m_Points) {
        CQNLPt q;
        cloudFunc.TransformPoint(&p, &q, R, t);
        if (std::sqrt(q.x * q.x + q.y * q.y) < kCropRadius)
            local->m_Points.push_back(q);
    }
    local->CalcBoundingBox();
}

// Sorts section points by the sign of their coordinate along (cosTheta, sinTheta), the radial
// direction within the plane. Points exactly on the axis go to own. The indices come out
// ascending, and AppendHalfProfile relies on that to find breaks.
void CQNLPLDetection::SplitSectionByPlane(const CObjPtCloud& section, float cosTheta, float sinTheta,
                                          std::vector<int>& opposite, std::vector<int>& own)
{
    for (int i = 0; i < static_cast<int>(section.m_Points.size()); ++i) {
        const CQNLPt& p = section.m_Points[i];
        (p.x * cosTheta + p.y * sinTheta < 0.0f ? opposite : own).push_back(i);
    }
}

// Appends one half of a contour in an unbroken order. Fewer than three indices append nothing,
// which SliceRadially then treats as a failed slice.
void CQNLPLDetection::AppendHalfProfile(const CObjPtCloud& section, const std::vector<int>& L, CObjPtCloud& out)
{
    const int c = static_cast<int>(L.size());
    if (c < 3)
        return;
    // Ascending distinct indices have no break exactly when last minus first equals the count
    // minus one, so such a half is copied as it stands.
    if (L[c - 1] - L[0] == c - 1) {
        for (int index : L)
            out.m_Points.push_back(section.m_Points[index]);
        return;
    }
    m_pMonitor->LogText("Closed model, re-ordering slice\n");
    // A closed contour can start in the middle of this half, which splits the half in two. For the
    // indices 0 1 2 7 8 9, b stops at 2 and the output is 2 1 0 9 8 7: the first piece backwards
    // down to the contour start, then the second piece backwards from the contour end. Points 0
    // and 9 meet at the seam, so the profile has no jump there.
    int b = 0;
    while (b + 1 < c && L[b] + 1 == L[b + 1])
        ++b;
    for (int i = b; i >= 0; --i)
        out.m_Points.push_back(section.m_Points[L[i]]);
    for (int i = c - 1; i > b; --i)
        out.m_Points.push_back(section.m_Points[L[i]]);
}

namespace {

// Common frame of the two slicings: blank records, states reset, one plane per half turn through
// the origin; section(normal, cut) cuts the model with the plane of that normal into cut (room for
// 1000 points, emptied before each plane) and halve(cut, c, s, own, opposite) divides the cut.
template <class Model, class Section, class Halve>
int SliceRadially(CQNLMonitor* monitor, Model* local, int count, std::vector<PLSlice>& slices, Section section,
                  Halve halve)
{
    CObjPtCloud cut;
    cut.m_Points.reserve(1000);
    QnlProgress().SetStatusText("Slicing cloud...", 0);
    const int timer = monitor->StartTimer();
    // A plane serves two opposite slices, so an odd count is raised by one: 7 becomes 8, giving
    // four planes.
    if (count % 2 != 0)
        ++count;
    slices.clear();
    slices.resize(std::max(count, 0));
    // State has other uses: mesh cropping marks points with 1 and -1, and AddContourEndCandidates
    // reads 1 as a contour end. Old values must not be carried into the slicing.
    for (CQNLPt& p : local->m_Points)
        p.state = 0;
    const int P = count / 2;
    CQNLPtCloudFunc cloudFunc;
    for (int k = 0; k < P; ++k) {
        // ESC at a plane stops the slicing.
        if (QnlProgress().SetProgress(k * 1000 / P)) {
            ReportSlicingEnd();
            return kQnlStopped;
        }
        // The planes cover half a turn. With P = 4 they stand at 0, 45, 90 and 135 degrees, and
        // slice k + 4 looks the opposite way from slice k.
        const float theta = static_cast<float>(k) * (3.1415927f / static_cast<float>(P));
        const float c = std::cos(theta), s = std::sin(theta);
        auto own = std::make_unique<CObjPtCloud>();
        auto opposite = std::make_unique<CObjPtCloud>();
        // Perpendicular to the radial direction (c, s, 0) and to the z axis, so the plane contains
        // both.
        const float normal[3] = {-s, c, 0};
        cut.m_Points.clear();
        section(normal, cut);
        halve(cut, c, s, *own, *opposite);
        // One half with fewer than three points ends the whole slicing. The slices before k are
        // already filled by then, so the caller should use the vector only after a return of 0.
        if (own->m_Points.size() < 3 || opposite->m_Points.size() < 3) {
            ReportSlicingEnd();
            return -1;
        }
        SliceRotation(c, s, false, slices[k].m_Rotation);
        SliceRotation(c, s, true, slices[k + P].m_Rotation);
        // Input and output are the same cloud, so the half is moved into its slice frame in place.
        // The bounding boxes are computed after this, as they would otherwise describe the old
        // position.
        cloudFunc.TransformCloud(own.get(), own.get(), slices[k].m_Rotation, slices[k].m_Translation);
        cloudFunc.TransformCloud(opposite.get(), opposite.get(), slices[k + P].m_Rotation,
                                 slices[k + P].m_Translation);
        own->CalcBoundingBox();
        opposite->CalcBoundingBox();
        slices[k].m_pSection = std::move(own);
        slices[k + P].m_pSection = std::move(opposite);
    }
    monitor->LogElapsed(timer, "Slicing cloud");
    ReportSlicingEnd();
    return 0;
}

} // namespace

// Slices through the contour points in their sequence: the halves are split by index, so that a
// half broken by the contour start can be joined again by AppendHalfProfile.
int CQNLPLDetection::SliceMesh(CObjTriMesh* local, int count, std::vector<PLSlice>& slices)
{
    const float origin[3] = {0, 0, 0};
    CQNLMeshFunc meshFunc;
    return SliceRadially(
        m_pMonitor, local, count, slices,
        [&](const float* normal, CObjPtCloud& cut) {
            meshFunc.PlaneSectionNearPlane(local, origin, normal, &cut, -1.0f, false);
        },
        [&](const CObjPtCloud& cut, float c, float s, CObjPtCloud& own, CObjPtCloud& opposite) {
            std::vector<int> oppositeIndices, ownIndices;
            SplitSectionByPlane(cut, c, s, oppositeIndices, ownIndices);
            AppendHalfProfile(cut, oppositeIndices, opposite);
            AppendHalfProfile(cut, ownIndices, own);
        });
}

// Cloud sections have no contour order, so the points are divided by side alone.
// AnalyzeSlicesCloud sorts them into a profile later.
int CQNLPLDetection::SliceCloud(CObjPtCloud* local, int count, float halfThickness, std::vector<PLSlice>& slices)
{
    const float origin[3] = {0, 0, 0};
    CQNLPtCloudFunc cloudFunc;
    return SliceRadially(
        m_pMonitor, local, count, slices,
        [&](const float* normal, CObjPtCloud& cut) {
            cloudFunc.CloudPlaneSection(local, &cut, origin, normal, halfThickness, -1.0f);
        },
        [](const CObjPtCloud& cut, float c, float s, CObjPtCloud& own, CObjPtCloud& opposite) {
            for (const CQNLPt& p : cut.m_Points)
                (p.x * c + p.y * s < 0.0f ? opposite : own).m_Points.push_back(p);
        });
}

// Finds the height range over all slices, so that they share one band, and trims 1.0 at the top
// and 0.3 at the bottom. Heights from -4 to 6 give upper = 5 and lower = -3.7. It reads y as
// height, which holds only after the slices were turned into their own frames. Without any points
// lower ends up above upper and CalcProfileAngles measures nothing.
void CQNLPLDetection::CalcHeightBand(const std::vector<PLSlice>& slices, float& upper, float& lower)
{
    float lowest = 1e30f, highest = -1e30f;
    for (const PLSlice& slice : slices) {
        if (!slice.m_pSection)
            continue;
        for (const CQNLPt& p : slice.m_pSection->m_Points) {
            lowest = std::min(lowest, p.y);
            highest = std::max(highest, p.y);
        }
    }
    upper = highest - 1.0f;
    lower = lowest + 0.3f;
}

// Copies the clouds by value, because a slice owns them through unique_ptr and the two slices must
// not share them. A missing cloud stays missing. Angles, maximum flags and end candidate indices
// are not transferred, nor are the average point distances of the clouds.
void CQNLPLDetection::CopyAnalysedSlice(const PLSlice& from, PLSlice& to)
{
    auto copyCloud = [](const std::unique_ptr<CObjPtCloud>& cloud) {
        std::unique_ptr<CObjPtCloud> copy;
        if (cloud) {
            copy = std::make_unique<CObjPtCloud>();
            copy->m_Points = cloud->m_Points;
            copy->CalcBoundingBox();
        }
        return copy;
    };
    to.m_pSection = copyCloud(from.m_pSection);
    to.m_pProfile = copyCloud(from.m_pProfile);
    to.m_pCandidates = copyCloud(from.m_pCandidates);
    std::copy(from.m_Rotation, from.m_Rotation + 9, to.m_Rotation);
    std::copy(from.m_Translation, from.m_Translation + 3, to.m_Translation);
    to.m_TrackedPt = from.m_TrackedPt;
    to.m_LinePt = from.m_LinePt;
    to.m_Marks = from.m_Marks;
    to.m_CandidateTypes = from.m_CandidateTypes;
}

// Replaces the kept slices with independent copies, so the caller may go on changing or destroy
// its own. CopyKeptSlices hands them out in the same way, in the same order.
void CQNLPLDetection::KeepSlices(const std::vector<PLSlice>& slices)
{
    m_KeptSlices.clear();
    m_KeptSlices.resize(slices.size());
    for (size_t i = 0; i < slices.size(); ++i)
        CopyAnalysedSlice(slices[i], m_KeptSlices[i]);
}

void CQNLPLDetection::CopyKeptSlices(std::vector<PLSlice>& slices) const
{
    slices.clear();
    slices.resize(m_KeptSlices.size());
    for (size_t i = 0; i < m_KeptSlices.size(); ++i)
        CopyAnalysedSlice(m_KeptSlices[i], slices[i]);
}
