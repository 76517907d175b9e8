// Gap patches between a pixel-array hull and the model's border: where the model's border
// leaves the hull's border over a short stretch with a large height difference, a small
// curtain of rays shot at the model closes the gap, the hull behind it is cut away and hull and
// patches are merged. Only with the gap-patch switch (off by default).

#include <algorithm>
#include <cmath>

#include "analysis/undercuts/CQNLUndercuts.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshing/CQNLMeshPoints.h"
#include "objects/CObjTriMesh.h"
#include "objects/CQNLPixelArray.h"

namespace {

constexpr float kOnHull2 = 0.0025f;    // (0.05 mm)^2: a border point on the hull's border
constexpr float kJoin2 = 0.01f;        // (0.1 mm)^2: runs this close join
constexpr float kMaxWidth = 1.5f;      // widest stretch patched (mm)
constexpr float kMinHeight = 0.5f;     // lowest height difference patched (mm)

} // namespace

// Returns 0 once the candidate stretches have been worked through, even if none qualified, and -1
// when a border is missing or no stretch leaves the hull. m_nHullPointCount stays -1 unless
// patches were merged; then it holds the vertex count of the hull part that was kept.
int CQNLUndercuts::PatchHullGaps(CObjTriMesh* model, float c, CObjPtCloud* border, CObjTriMesh* hull)
{
    m_nHullPointCount = -1;
    const int timer = m_pMonitor->StartTimer();
    CObjPtCloud hullBorder;
    if (GetLongestBorder(hull, &hullBorder) != 0)
        return -1;
    const int n = border->GetNumPoints(), m = hullBorder.GetNumPoints();
    if (n == 0)
        return -1;
    CQNLPtCloudFunc cloudFunc;
    std::vector<char> off(static_cast<size_t>(n), 0);
    bool anyOff = false;
    for (int i = 0; i < n; ++i) {
        const CQNLPt& p = border->m_Points[static_cast<size_t>(i)];
        const CQNLPt& next = border->m_Points[static_cast<size_t>((i + 1) % n)];
        float foot[3], arc;
        int s = -1;
        cloudFunc.ClosestPointOnPolyline(&p.x, &hullBorder, foot, arc, s, 0);
        // Without a nearest segment the point stays marked as on the hull.
        if (s < 0)
            continue;
        const CQNLPt& h0 = hullBorder.m_Points[static_cast<size_t>(s)];
        const CQNLPt& h1 = hullBorder.m_Points[static_cast<size_t>((s + 1) % m)];
        // The dot product of the hull border's segment and the model border's step. It is negative
        // where the two run against each other, so a point can be off even when it lies on the
        // hull's border. This needs both borders to be listed in the same sense.
        const float along = (h1.x - h0.x) * (next.x - p.x) + (h1.y - h0.y) * (next.y - p.y) + (h1.z - h0.z) * (next.z - p.z);
        // Distances are compared squared: 0.06 mm gives 0.0036 and is off, 0.04 mm gives 0.0016
        // and is on.
        off[static_cast<size_t>(i)] = m_pMath->SquaredDistance(&p.x, foot) > kOnHull2 || along < 0.0f;
        anyOff = anyOff || off[static_cast<size_t>(i)];
    }
    if (!anyOff)
        return -1;

    // Runs of off points (unwrapped indices), at least four points long.
    int start = 0;
    // Starting at a point on the hull keeps a run across index 0 in one piece. With n = 100 and
    // points 98 to 2 off, start is 3 and the run is stored as (98, 102). If all points are off,
    // start falls back to 0 and the border is one run.
    while (start < n && off[static_cast<size_t>(start)])
        ++start;
    if (start == n)
        start = 0;
    std::vector<std::pair<int, int>> runs;
    for (int k = start; k < start + n; ++k) {
        if (!off[static_cast<size_t>(k % n)])
            continue;
        int e = k;
        while (e + 1 < start + n && off[static_cast<size_t>((e + 1) % n)])
            ++e;
        if (e - k >= 3)
            runs.emplace_back(k, e);
        // Continues behind the run, whether or not it was long enough to keep.
        k = e;
    }
    auto point = [&](int k) -> const CQNLPt& { return border->m_Points[static_cast<size_t>(k % n)]; };
    auto close = [&](int k, int l) { return m_pMath->SquaredDistance(&point(k).x, &point(l).x) < kJoin2; };
    // After a join r stays put, so the lengthened run is compared with its new neighbour and
    // chains of close runs become one.
    for (size_t r = 0; r + 1 < runs.size();) {
        if (close(runs[r].second, runs[r + 1].first)) {
            runs[r].second = runs[r + 1].second;
            runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(r) + 1);
        } else {
            ++r;
        }
    }
    if (runs.size() >= 2 && close(runs.back().second, runs.front().first)) {
        // Joins the last run to the first across the seam. Adding n keeps the end index above the
        // start: with n = 100, (90, 98) and (5, 9) become (90, 109).
        runs.back().second = runs.front().second + n;
        runs.erase(runs.begin());
    }
    if (runs.empty())
        return -1;

    const float a = model->GetAverageEdgeLength();
    model->UpdateMeshGrid(a);
    hull->UpdateMeshGrid(a);
    hull->UpdateEdges();
    // Flags left from earlier work would make the copy of the unmarked triangles drop parts of the
    // hull far from any gap.
    for (CQNLMeshTri& t : hull->m_Triangles)
        t.flag = 0;
    // Three average edge lengths serve as the radius for the normals, as the rim left uncut and as
    // the reach of the cut.
    const float E = 3.0f * a;
    // The vertex search of the model's grid needs states 0; the model's marks are kept.
    std::vector<int> states;
    // The saved states are put back after the loop and ahead of the next return, so the code
    // between must not return early.
    for (CQNLPt& p : model->m_Points) {
        states.push_back(p.state);
        p.state = 0;
    }
    // Slot 0 is reserved for the trimmed hull, so a size of 1 after the loop means that no patch
    // was made.
    std::vector<CObjTriMesh*> patches(1, nullptr);
    std::vector<CQNLPt*> vertices;
    std::vector<CQNLMeshTri*> near;
    for (const auto& [s, e] : runs) {
        // Only x and y are summed, so nh is horizontal: the mean outward direction of the model
        // around this stretch.
        float nh[3] = {0, 0, 0};
        for (int k = s; k <= e; ++k) {
            vertices.clear();
            model->GetMeshGrid()->GetVerticesInRadius(point(k).x, point(k).y, point(k).z, vertices, E);
            for (const CQNLPt* v : vertices)
                nh[0] += v->nx, nh[1] += v->ny;
        }
        m_pMath->Normalize(nh[0], nh[1], nh[2]);
        // Horizontal and square to nh, so t, nh and z span the patch: nh = (1, 0, 0) gives t = (0,
        // -1, 0).
        const float t[3] = {nh[1], -nh[0], 0.0f};
        const float M[3] = {0.5f * (point(s).x + point(e).x), 0.5f * (point(s).y + point(e).y),
                            0.5f * (point(s).z + point(e).z)};
        // The extent is measured along t over all points of the run, as the end points alone could
        // miss a bulge. The height uses just the two ends.
        float lo = 0.0f, hi = 0.0f;
        for (int k = s; k <= e; ++k) {
            float param, foot[3];
            m_pMath->ProjectPointOnLine(&point(k).x, M, t, &param, foot);
            lo = k == s ? param : std::min(lo, param);
            hi = k == s ? param : std::max(hi, param);
        }
        const float width = 1.5f * (hi - lo), height = std::fabs(point(e).z - point(s).z);
        m_pMonitor->LogFormat("rect width = %f, max = %f, rect height = %f, min height = %f\n", width, kMaxWidth,
                              height, kMinHeight);
        m_pMonitor->LogFormat("diff idx = %d, tot = %d, quot = %f%%\n", e - s, n, (e - s) * 100.0f / n);
        // The width already includes the factor 1.5, so a stretch may extend at most 1.0 mm along
        // t.
        if (width > kMaxWidth || height < kMinHeight)
            continue;
        // Margins let the patch reach past the gap: a width of 0.9 and a height of 0.6 give a
        // rectangle of 1.15 x 1.9 mm.
        const float w = width + 0.25f, g = height + 1.3f;
        auto* patch = new CObjTriMesh;
        BuildGapPatch(model, M, t, nh, w, g, c, patch);
        // From here the list owns the patch, even an empty one; it is deleted after the merge.
        patches.push_back(patch);

        CObjPtCloud vertexCloud, thinned;
        CQNLEditFunc().CopyMeshVerticesToPtCloud(patch, &vertexCloud);
        if (vertexCloud.GetNumPoints() == 0)
            continue;
        vertexCloud.CalcAvgPointDistance();
        vertexCloud.BuildGrid(3.0f * vertexCloud.m_fAvgPointDistance);
        // Thinning to 0.6 of an average edge saves searches; the search radius E is five times
        // that spacing, so the areas still overlap.
        CQNLPtCloudFunc().SpaceSample(&vertexCloud, &thinned, 0.2f * E, 0, 0);
        // Rectangle corners: top-left, top-right, bottom-right, bottom-left.
        float corners[4][3];
        const float sides[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 3; ++i)
                corners[k][i] = M[i] + sides[k][0] * 0.5f * w * t[i] + (i == 2 ? sides[k][1] * 0.5f * g : 0.0f);
        for (const CQNLPt& q : thinned.m_Points) {
            float foot[3];
            // The rim test is made in the rectangle's plane, so the patch's relief does not count.
            // Points within E of a side cut nothing, which leaves the hull standing around the
            // rim.
            m_pMath->ProjectPointOnPlane(&q.x, corners[0], nh, foot);
            bool nearEdge = false;
            for (int k = 0; k < 4 && !nearEdge; ++k)
                nearEdge = m_pMath->IsInsideCylinder(foot, corners[k], corners[(k + 1) % 4], E);
            if (nearEdge)
                continue;
            near.clear();
            hull->GetMeshGrid()->GetTrianglesInRadius(q.x, q.y, q.z, near, E);
            for (CQNLMeshTri* h : near)
                h->flag = -1;
        }
    }
    for (size_t i = 0; i < states.size(); ++i)
        model->m_Points[i].state = states[i];
    if (patches.size() == 1)
        return 0;
    // The kept part must be copied before the hull is emptied, because the merge writes its result
    // into that same object.
    auto* kept = new CObjTriMesh;
    hull->CopyUnmarkedTo(kept);
    patches[0] = kept;
    hull->m_Points.clear();
    hull->m_Triangles.clear();
    m_nHullPointCount = kept->GetNumPoints();
    CQNLMeshFunc().MergeMeshes(patches, hull);
    for (CObjTriMesh* patch : patches)
        delete patch;
    hull->BuildEdges();
    // The grid was built for the hull's former triangles and no longer fits the merged mesh.
    hull->DeleteMeshGrid();
    m_pMonitor->LogElapsed(timer, "Complete mesh");
    return 0;
}

void CQNLUndercuts::BuildGapPatch(CObjTriMesh* model, const float* M, const float* t, const float* nh, float w,
                                  float g, float c, CObjTriMesh* out)
{
    // At least three columns and rows, whatever the cell size. For 1.15 x 1.9 mm and c = 0.2 this
    // gives 6 columns and 10 rows.
    const int k = std::max(3, static_cast<int>(std::ceil(w / c)));
    const int u = std::max(3, static_cast<int>(std::ceil(g / c)));
    // The top corner of a grid centred on M, moved out by the unit vector nh, so the rays start 1
    // mm in front of the gap and run back towards the model.
    const float x0 = M[0] - (k - 1) * 0.5f * c * t[0] + nh[0];
    const float y0 = M[1] - (k - 1) * 0.5f * c * t[1] + nh[1];
    const float z0 = M[2] + (u - 1) * 0.5f * c + nh[2];
    const float ray[3] = {-nh[0], -nh[1], -nh[2]};
    const CQNLMeshGrid* grid = model->GetMeshGrid();
    CObjPtCloud pixels;
    for (int i = 0; i < k; ++i) {
        float first = -1.0f;
        for (int j = 0; j < u; ++j) {
            const float O[3] = {x0 + i * c * t[0], y0 + i * c * t[1], z0 - j * c};
            int triangle = -1;
            float hit[3];
            const float distance = grid ? grid->FirstHitOnRay(O, ray, triangle, hit) : -1.0f;
            // Also covers a model without a grid: the triangle stays -1, no pixel is added and out
            // is left as it was passed in.
            if (triangle < 0)
                continue;
            const CQNLMeshTri& T = model->m_Triangles[static_cast<size_t>(triangle)];
            // The triangle faces along the ray, so it was struck from behind and gives no surface
            // point.
            if (T.nx * ray[0] + T.ny * ray[1] + T.nz * ray[2] > 0.0f)
                continue;
            CQNLPt p{};
            p.colour = 0xC0C0C0;
            if (first < 0.0f) {
                first = distance;
                p.x = hit[0], p.y = hit[1], p.z = hit[2];
            } else if (distance > first) {
                // Each column is scanned from the top, and a hit may not lie deeper than the
                // column's first one; deeper hits are pulled forward, which blocks out recesses
                // below. With a first distance of 1.0, a hit at 1.3 is placed at 1.0, while one at
                // 0.8 stays. The reference remains the first hit, not the nearest.
                p.x = O[0] + first * ray[0], p.y = O[1] + first * ray[1], p.z = O[2] + first * ray[2];
            } else {
                p.x = hit[0], p.y = hit[1], p.z = hit[2];
            }
            // Row in the upper 16 bits, column in the lower: row 2, column 5 gives 131077. The
            // scan id below packs the grid's size the same way, so both must change together.
            p.state = (j << 16) + i;
            pixels.AddPoint(p);
        }
    }
    pixels.m_nScanId = (u << 16) + k;
    pixels.CalcBoundingBox();
    CQNLPixelArray array;
    if (pixels.GetNumPoints() > 0 && array.BuildFromCloud(&pixels, true)) {
        CQNLMeshPoints mesher;
        mesher.m_bShowProgress = 0;
        mesher.MeshPixelArray(&array, out, -1.0f);
        out->CalcBoundingBox();
        CQNLMeshFunc().InvertNormals(out);
    }
}
