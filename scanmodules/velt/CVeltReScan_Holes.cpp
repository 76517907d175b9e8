// The re-scan planner's quick mesh, its hole analysis and the bookkeeping of used positions
// and processed holes.

#include <algorithm>
#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLViewMarkers.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "scanmodules/velt/CVeltFilterArtefacts.h"
#include "scanmodules/velt/CVeltMeshing.h"
#include "scanmodules/velt/CVeltReScan.h"
#include "scanmodules/velt/CVeltTools.h"
#include "scanmodules/velt/VeltOptions.h"

namespace {

// Palette colours of the analysis stages (the colour a hole shows is the first stage it fails).
enum HoleColour { kRed = 0, kBlue = 1, kGreen = 2, kYellow = 3, kLightBlue = 5, kOrange = 6 };

// cos 20 degrees: normals of one hole seen twice.
constexpr float kSameNormal = 0.9396926f;

float BorderZMax(CObjPtCloud* border)
{
    float x0, x1, y0, y1, z0, z1;
    border->GetBoundingBox(x0, x1, y0, y1, z0, z1);
    return z1;
}

float BorderZMin(CObjPtCloud* border)
{
    float x0, x1, y0, y1, z0, z1;
    border->GetBoundingBox(x0, x1, y0, y1, z0, z1);
    return z0;
}

} // namespace

CVeltReScan::CVeltReScan() : m_pCurrentHoleCloud(std::make_unique<CObjPtCloud>())
{
    const VeltOptions& o = QnlVeltOptions();
    m_nMinTilt = o.MinTilt;
    m_nMaxTilt = o.MaxTilt;
    m_nDeltaTilt = o.DeltaTilt;
    m_nDeltaRot = o.DeltaRot;
    m_fHoleSize = o.HoleSize;
    m_fHoleHeight = o.HoleHeight;
    m_nHitAngle = o.HitAngle;
    const float c = 0.8660254f;
    // Applied to the direction (1, 0, 0) this gives (0.866, -0.5, 0), a turn of -30 degrees that
    // leaves z unchanged.
    const float rotation[9] = {c, 0.5f, 0.0f, -0.5f, c, 0.0f, 0.0f, 0.0f, 1.0f};
    std::copy(rotation, rotation + 9, m_SecondViewRotation);
    // The current hole always points to this cloud, which lives as long as the planner. It must
    // not be deleted through the element, unlike the borders in a hole list.
    m_CurrentHole.border = m_pCurrentHoleCloud.get();
}

int CVeltReScan::RoundHalfAway(double value)
{
    return static_cast<int>(std::round(value));
}

// Two clouds take turns as source and target of the steps. From the sampling on, each radius is a
// multiple of the average point distance measured just before, so the settings follow the density
// of the scans.
int CVeltReScan::BuildFastMesh()
{
    if (!m_pScans)
        return -1;
    std::vector<CObjPtCloud*> clouds;
    // Objects in the list that are not point clouds are passed over.
    for (CQNLObject* object : *m_pScans)
        if (auto* cloud = dynamic_cast<CObjPtCloud*>(object))
            clouds.push_back(cloud);
    if (clouds.empty())
        return -1;
    CVeltTools tools;
    CObjPtCloud a, b;
    m_pMonitor->Log("\n*** Merging:\n");
    if (tools.MergeClouds(clouds, &a, 0.5f) != 0)
        return -1;
    m_pMonitor->LogFormat("Merge radius: %f\n", 0.5);
    m_pMonitor->LogFormat("Merged cloud contains %d points\n\n", a.GetNumPoints());

    m_pMonitor->Log("*** Filtering:\n");
    if (CVeltFilterArtefacts().SmoothAndRemoveOutliers(&a, &b) != 0)
        return -1;
    m_pMonitor->LogFormat("Filtered cloud contains %d points\n\n", b.GetNumPoints());
    a.Clear();

    m_pMonitor->Log("*** Sampling:\n");
    const float d = b.GetAvgPointDistance();
    // A distance of zero or less offers no usable radius, so the build stops. For d = 0.5 the
    // sample radius is 0.4.
    if (d <= 0.0f || tools.SampleByRadius(&b, &a, 0.8f * d) != 0)
        return -1;
    m_pMonitor->LogFormat("Sample radius: 0.8 * %f = %f\n", d, 0.8f * d);
    m_pMonitor->LogFormat("Sampled cloud contains %d points\n\n", a.GetNumPoints());
    b.Clear();

    m_pMonitor->Log("*** Smoothing:\n");
    // Measured anew because sampling has changed the spacing. With h = 0.6 the smoothing radius is
    // 2.1.
    const float h = a.GetAvgPointDistance();
    if (h <= 0.0f || tools.SmoothScanCloud(&a, &b, 3.5f * h, 5, 0.35f) != 0)
        return -1;
    m_pMonitor->LogFormat("Smoothing radius: %f * %f = %f\n", 3.5, h, 3.5f * h);
    m_pMonitor->LogFormat("Smoothing limited to %f in maximum %d iterations\n\n", 0.35, 5);

    m_pMonitor->Log("*** Meshing ***\n");
    const float t = b.GetAvgPointDistance();
    // Only now is the old mesh given up; a failure in an earlier step leaves it as it was.
    m_QuickMesh.Clear();
    if (t <= 0.0f || CVeltMeshing().Triangulate(&b, &m_QuickMesh, 2.8f * t, 1.2f * t, 1.2f * t, nullptr, true) != 0)
        return -1;
    m_QuickMesh.CalcBoundingBox();
    return 0;
}

void CVeltReScan::DrawHoles(const std::vector<HoleElement>& holes, int colour)
{
    for (const HoleElement& hole : holes)
        QnlViewMarkers().AddDebugCloud(hole.border, 2.0f, colour, 1);
}

// The holes behind i move up by one, so loops that drop holes run from the back.
void CVeltReScan::DropHole(std::vector<HoleElement>& holes, size_t i)
{
    delete holes[i].border;
    holes.erase(holes.begin() + static_cast<std::ptrdiff_t>(i));
}

int CVeltReScan::ClampedTilt(int tilt) const
{
    const int limit = m_nMinTilt - m_nHitAngle;
    // With a minimum tilt of -10 and a hit angle of 30 the limit is -40: -50 is raised to -40,
    // while -60 and below stay as they are and fall to the normal-tilt filter in FindHoles.
    return tilt < limit && tilt > -60 ? limit : tilt;
}

void CVeltReScan::NormalToPosition(const float* normal, int& tilt, int& rotation)
{
    if (CVeltTools().DirectionToTiltRot(normal, tilt, rotation) != 0) {
        // A vertical normal has no rotation: it looks straight up (or down).
        tilt = normal[2] < 0.0f ? -90 : 90;
        rotation = 0;
    }
}

bool CVeltReScan::QuickMeshHeight(float& zmin, float& zmax)
{
    if (m_QuickMesh.GetNumPoints() == 0)
        return false;
    float x0, x1, y0, y1;
    // Recomputed on each call, so the range fits the mesh as it is now.
    m_QuickMesh.CalcBoundingBox();
    m_QuickMesh.GetBoundingBox(x0, x1, y0, y1, zmin, zmax);
    return true;
}

bool CVeltReScan::InTopQuarter(const CObjPtCloud& cloud)
{
    float zmin = 0.0f, zmax = 0.0f;
    if (cloud.m_Points.empty() || !QuickMeshHeight(zmin, zmax))
        return false;
    float lowest = cloud.m_Points.front().z;
    for (const CQNLPt& p : cloud.m_Points)
        lowest = std::min(lowest, p.z);
    // The lowest point decides, so the whole cloud has to lie in the top quarter. For a mesh from
    // 0 to 100 that means from 75 upwards.
    return lowest >= zmax - 0.25f * (zmax - zmin);
}

void CVeltReScan::TurnToMeshSide(const CObjPtCloud& border, float* normal)
{
    // Each border point's state names the border edge starting there (3 x triangle + corner).
    double sum[3] = {0, 0, 0};
    for (const CQNLPt& p : border.m_Points) {
        const int triangle = p.state / 3;
        // The sign is tested on the state itself, since -1 / 3 is 0 in C++ and would name the
        // first triangle.
        if (p.state < 0 || triangle >= m_QuickMesh.GetNumTriangles())
            continue;
        const CQNLMeshTri& t = m_QuickMesh.m_Triangles[static_cast<size_t>(triangle)];
        sum[0] += t.nx, sum[1] += t.ny, sum[2] += t.nz;
    }
    // Only the sign of the product matters, so the summed triangle normals need no scaling. At
    // exactly zero the normal stays as fitted.
    if (sum[0] * normal[0] + sum[1] * normal[1] + sum[2] * normal[2] < 0.0)
        for (int k = 0; k < 3; ++k)
            normal[k] = -normal[k];
}

// Turns every border of the quick mesh into a hole, then drops those that fail a stage. The cheap
// tests for height and length run first, so that planes are fitted only for the remaining holes.
// Borders of dropped holes are deleted here, the others go to the caller.
void CVeltReScan::FindHoles(std::vector<HoleElement>& holes)
{
    std::vector<CObjPtCloud*> borders;
    CQNLMeshFunc meshFunc;
    CQNLPtCloudFunc cloudFunc;
    meshFunc.GetBorders(&m_QuickMesh, borders);
    if (borders.empty())
        return;
    // The hole normals are turned to the side of the triangles along their borders.
    m_QuickMesh.CalcTriangleNormals();
    holes.reserve(borders.size() + 10);
    for (CObjPtCloud* border : borders) {
        HoleElement hole;
        hole.border = border;
        hole.length = cloudFunc.PolylineLength(border, 1);
        holes.push_back(hole);
    }
    m_pMonitor->LogFormat("Number of holes: %d\n", static_cast<int>(holes.size()));

    // The longest border is the rim of the scanned region, open where the object stands.
    auto longest = [&holes]() {
        size_t best = 0;
        for (size_t i = 1; i < holes.size(); ++i)
            if (holes[i].length > holes[best].length)
                best = i;
        return best;
    };
    // SplitBottomBorder works on the last element, so the longest border has to be moved there
    // first.
    std::swap(holes[longest()], holes.back());
    SplitBottomBorder(holes, m_fHoleHeight);
    // The split appends its runs behind the shortened border, so the last place no longer names
    // it. The list is searched again and its longest border dropped.
    DropHole(holes, longest());
    m_pMonitor->LogFormat("Number of holes after split bottom border: %d\n", static_cast<int>(holes.size()));
    QnlViewMarkers().ClearMarkers();

    auto filter = [&](int colour, const char* line, auto&& drop) {
        // Drawn before the test: a hole that fails keeps this stage's colour, while the survivors
        // are drawn again by the next stage.
        DrawHoles(holes, colour);
        // Going backwards, an erased hole shifts only those already tested.
        for (size_t i = holes.size(); i-- > 0;)
            if (drop(holes[i]))
                DropHole(holes, i);
        if (line)
            m_pMonitor->LogFormat(line, static_cast<int>(holes.size()));
    };
    filter(kRed, "Number of holes high enough: %d\n",
           [&](HoleElement& h) { return BorderZMax(h.border) < m_fHoleHeight; });
    filter(kLightBlue, "Number of holes large enough: %d\n", [&](HoleElement& h) { return h.length < m_fHoleSize; });
    DrawHoles(holes, kOrange);
    for (HoleElement& hole : holes) {
        if (meshFunc.FitPlaneToPolyline(&m_QuickMesh, hole.border, hole.centre, hole.normal) != 0) {
            // When no plane can be fitted the hole is taken to look straight up.
            hole.normal[0] = hole.normal[1] = 0.0f;
            hole.normal[2] = 1.0f;
        }
        // Must come before the tilt and rotation are derived, as a flipped normal points to the
        // opposite position.
        TurnToMeshSide(*hole.border, hole.normal);
        NormalToPosition(hole.normal, hole.tilt, hole.rotation);
    }
    float zmin = 0.0f, zmax = 0.0f;
    // PlanNextScan counts the accepted scans aimed at holes in the top quarter. From the third on,
    // such holes are no longer offered.
    if (m_nTopHoles > 2 && QuickMeshHeight(zmin, zmax)) {
        const float top = zmax - 0.25f * (zmax - zmin);
        for (size_t i = holes.size(); i-- > 0;)
            if (BorderZMin(holes[i].border) >= top)
                DropHole(holes, i);
        m_pMonitor->LogFormat("Number of holes after top-hole-filter: %d\n", static_cast<int>(holes.size()));
    }
    const int limit = m_nMinTilt - m_nHitAngle;
    filter(kBlue, "Number of holes after normal-tilt-filter: %d\n", [&](HoleElement& h) {
        // The predicate also writes the clamped tilt into the holes that stay, so the later search
        // starts from it.
        h.tilt = ClampedTilt(h.tilt);
        return h.tilt < limit;
    });
    filter(kGreen, "Number of unique holes: %d\n", [&](HoleElement& h) {
        const int p = FindProcessedHole(h);
        // RememberHole stores a new hole with count 0, so it is dropped only after it has been
        // remembered three times.
        return p >= 0 && m_ProcessedHoles[static_cast<size_t>(p)].count > 1;
    });
    DrawHoles(holes, kYellow);
}

// With h = 10 and heights 12, 3, 4, 15, 16 along the border, the bottom keeps 3 and 4. The runs 12
// and 15, 16 are joined to 15, 16, 12, because the border closes from its last point to its first.
void CVeltReScan::SplitBottomBorder(std::vector<HoleElement>& holes, float h)
{
    if (holes.empty() || !holes.back().border)
        return;
    CObjPtCloud* border = holes.back().border;
    auto* bottom = new CObjPtCloud;
    std::vector<CObjPtCloud*> runs;
    bool inRun = false;
    bool firstRunAtStart = false;
    for (size_t i = 0; i < border->m_Points.size(); ++i) {
        const CQNLPt& p = border->m_Points[i];
        if (p.z < h) {
            bottom->AddPoint(p);
            inRun = false;
            continue;
        }
        if (!inRun) {
            runs.push_back(new CObjPtCloud);
            // Can become true only at the first point, so it tells whether the first run begins
            // where the border's list begins.
            firstRunAtStart = firstRunAtStart || i == 0;
            inRun = true;
        }
        runs.back()->AddPoint(p);
    }
    // A run across the start of the closed border is one gap: the first run joins the last.
    const bool lastRunAtEnd = inRun;
    // At least two runs are needed: a border lying entirely at or above h is one single run, which
    // must not be appended to itself.
    if (firstRunAtStart && lastRunAtEnd && runs.size() >= 2) {
        // The first run goes behind the last, which keeps the points in their order along the
        // border.
        runs.back()->Append(runs.front());
        delete runs.front();
        runs.erase(runs.begin());
    }
    CQNLPtCloudFunc cloudFunc;
    bottom->CalcBoundingBox();
    // The bottom part takes over the element before the old border is deleted, so the list never
    // holds a dangling pointer.
    holes.back().border = bottom;
    holes.back().length = cloudFunc.PolylineLength(bottom, 1);
    delete border;
    for (CObjPtCloud* run : runs) {
        run->CalcBoundingBox();
        HoleElement hole;
        hole.border = run;
        hole.length = cloudFunc.PolylineLength(run, 1);
        holes.push_back(hole);
    }
}

int CVeltReScan::FindProcessedHole(const HoleElement& hole) const
{
    for (size_t i = 0; i < m_ProcessedHoles.size(); ++i) {
        const HoleElement& p = m_ProcessedHoles[i];
        const float dot = Dot(hole.normal, p.normal);
        float d2 = 0.0f;
        for (int k = 0; k < 3; ++k)
            d2 += (hole.centre[k] - p.centre[k]) * (hole.centre[k] - p.centre[k]);
        // The 4.0 is the square of 2 mm. The length tolerance refers to the stored hole: a stored
        // length of 50 matches lengths from 40 to 60.
        if (dot >= kSameNormal && d2 <= 4.0f && std::fabs(hole.length - p.length) <= 0.2f * p.length)
            return static_cast<int>(i);
    }
    return -1;
}

void CVeltReScan::RememberHole(const HoleElement& hole)
{
    const int found = FindProcessedHole(hole);
    if (found >= 0) {
        ++m_ProcessedHoles[static_cast<size_t>(found)].count;
        return;
    }
    // The border is left out, since the caller's cloud is overwritten with the next hole. Matching
    // needs only length, centre and normal.
    HoleElement copy;
    copy.length = hole.length;
    std::copy(hole.centre, hole.centre + 3, copy.centre);
    std::copy(hole.normal, hole.normal + 3, copy.normal);
    m_ProcessedHoles.push_back(copy);
}

bool CVeltReScan::IsBlocked(int tilt, int rotation) const
{
    // An exact comparison in which 0 and 360 are different rotations, so callers have to pass
    // snapped or wrapped values.
    return std::any_of(m_BlockedList.begin(), m_BlockedList.end(),
                       [&](const CScan& s) { return s.tilt == tilt && s.rotation == rotation; });
}

void CVeltReScan::BlockDirection(int tilt, int rotation)
{
    if (IsBlocked(tilt, rotation))
        return;
    CScan scan;
    scan.tilt = tilt;
    scan.rotation = rotation;
    m_BlockedList.push_back(scan);
}

void CVeltReScan::LogBlocked()
{
    m_pMonitor->Log("** Blocked:\n");
    for (size_t i = 0; i < m_BlockedList.size(); ++i)
        m_pMonitor->LogFormat("%d: Tilt %d, Rot %d\n", static_cast<int>(i) + 1, m_BlockedList[i].tilt,
                              m_BlockedList[i].rotation);
}
