/*
 * Cuts clouds and meshes with a stack of parallel planes and collects the resulting sections per
 * plane. CalcCrossSections measures the objects along the direction, sizes the list of planes and
 * lets m_Array sort the elements of one object at a time into the planes they touch. Each filled
 * table entry is then cut on its own, from a small work cloud or work mesh, and the sections land
 * in the list entry of their plane. List position and plane index differ by a fixed offset, which
 * trimming the empty ends must adjust as well.
 */
#include "meshing/CQNLSlicing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"

namespace {

constexpr int kSectionColorIndex = 15;
constexpr int kPolylineDisplayMode = 5;

// A new section of object j.
void MarkSection(CObjPtCloud& section, const std::string& group, int j)
{
    section.SetGroupName(group);
    section.SetColorIndex(kSectionColorIndex);
    section.m_nScanId = j;
    // The box is taken from the points present now, so a section must be complete before it is
    // marked.
    section.CalcBoundingBox();
}

} // namespace

CQNLSlicing::~CQNLSlicing() = default;

float CQNLSlicing::DefaultSliceDistance(float extent)
{
    // An extent of 60 gives 0.5. An extent that is not a number fails the comparison and gets 0.1
    // too.
    return extent > 1e-6f ? extent / 120.0f : 0.1f;
}

long long CQNLSlicing::PlaneCount(float minimum, float maximum, float s)
{
    if (!(s > 0.0f) || !std::isfinite(s))
        return -1;
    // Truncation counts the whole steps on either side of P, and the 1 is the plane through P:
    // -2.5 to 7.2 with s = 1 gives 2 + 7 + 1 = 10. If P lies outside the extent, one term is
    // negative: 3.5 to 7.2 gives -3 + 7 + 1 = 5, planes 3 to 7, of which plane 3 lies before the
    // extent.
    const double below = std::trunc(-static_cast<double>(minimum) / s);
    const double above = std::trunc(static_cast<double>(maximum) / s);
    const double count = below + above + 1.0;
    // The cap comes before the cast, since converting a double beyond the range of long long is
    // undefined.
    return count > 1e15 ? static_cast<long long>(1e15) : static_cast<long long>(count);
}

int CQNLSlicing::CalcExtentAlongDirection(const std::vector<CQNLObject*>& objects, const float* P, const float* D,
                                          float& minimum, float& maximum) const
{
    float box[6] = {0, 0, 0, 0, 0, 0};
    bool any = false;
    for (const CQNLObject* o : objects) {
        if (!o)
            continue;
        float b[6];
        o->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        for (int a = 0; a < 3; ++a) {
            // The first object sets the box and later ones widen it; starting from the zeros would
            // pull the origin into it. Without objects the box stays a point at the origin.
            box[2 * a] = any ? std::min(box[2 * a], b[2 * a]) : b[2 * a];
            box[2 * a + 1] = any ? std::max(box[2 * a + 1], b[2 * a + 1]) : b[2 * a + 1];
        }
        any = true;
    }
    // The box corners measured along D from P (the z of a frame that turns D into the z axis).
    for (int c = 0; c < 8; ++c) {
        // The bits of c choose minimum or maximum per axis: c = 5 takes the largest x, smallest y
        // and largest z. All eight corners are needed because D may be oblique.
        const float x = box[c & 1], y = box[2 + ((c >> 1) & 1)], z = box[4 + ((c >> 2) & 1)];
        const float u = (x - P[0]) * D[0] + (y - P[1]) * D[1] + (z - P[2]) * D[2];
        minimum = c == 0 ? u : std::min(minimum, u);
        maximum = c == 0 ? u : std::max(maximum, u);
    }
    return 0;
}

void CQNLSlicing::CrossSectionsOfMesh(CObjTriMesh* work, const float* Q, const float* D, int j,
                                      std::vector<std::unique_ptr<CObjPtCloud>>& out)
{
    if (work->GetNumTriangles() == 0)
        return;
    std::vector<CObjPtCloud*> contours;
    CQNLMeshFunc func;
    func.PlaneSection(work, Q, D, contours, true);
    for (size_t c = 0; c < contours.size(); ++c) {
        // PlaneSection hands over raw pointers, which are owned from here on. The numbering starts
        // at 1 again for every plane and object.
        std::unique_ptr<CObjPtCloud> section(contours[c]);
        char group[32];
        std::snprintf(group, sizeof group, "Cross section %d", static_cast<int>(c + 1));
        MarkSection(*section, group, j);
        section->SetDisplayMode(kPolylineDisplayMode);
        out.push_back(std::move(section));
    }
}

void CQNLSlicing::TrimSlices(int& first)
{
    const auto filled = [](const std::vector<std::unique_ptr<CObjPtCloud>>& e) { return !e.empty(); };
    const auto begin = std::find_if(m_Slices.begin(), m_Slices.end(), filled);
    if (begin == m_Slices.end()) {
        m_Slices.clear();
        first = 0;
        return;
    }
    // The base of the reverse iterator is one past the last filled entry. The tail is erased
    // first, which leaves begin and leading valid. With 7 entries, 2 to 4 filled and first = 3,
    // three remain and first becomes 1; first = 6 would be clamped to 2.
    const auto end = std::find_if(m_Slices.rbegin(), m_Slices.rend(), filled).base();
    const int leading = static_cast<int>(begin - m_Slices.begin());
    m_Slices.erase(end, m_Slices.end());
    m_Slices.erase(m_Slices.begin(), m_Slices.begin() + leading);
    first = std::clamp(first - leading, 0, static_cast<int>(m_Slices.size()) - 1);
}

int CQNLSlicing::CalcCrossSections(const std::vector<CQNLObject*>& objects, const float* P, const float* D, float s,
                                   float factor, int& count, int& planeSlice)
{
    m_Slices.clear();
    count = 0;
    planeSlice = 0;
    float minimum = 0.0f, maximum = 0.0f;
    CalcExtentAlongDirection(objects, P, D, minimum, maximum);
    const long long planes = PlaneCount(minimum, maximum, s);
    // Checked before the resize, so a tiny distance cannot demand a huge list.
    if (planes < 1 || planes > kMaxSlices)
        return -1;
    CQNLWaitCursor wait;
    // The list position of plane 0, so plane k sits at k + first. A minimum of -2.5 with s = 1
    // gives 2, which puts plane -2 at position 0; a minimum of 3.5 gives -3, which puts plane 3
    // there.
    int first = static_cast<int>(std::trunc(-static_cast<double>(minimum) / s));
    m_Slices.resize(static_cast<size_t>(planes));

    CQNLEditFunc edit;
    CObjTriMesh workMesh;
    const int objectCount = static_cast<int>(objects.size());
    for (int j = 0; j < objectCount; ++j) {
        char status[64];
        std::snprintf(status, sizeof status, "Preprocessing %d/%d ...", j + 1, objectCount);
        QnlUI().SetStatusText(status, 0);
        auto* cloud = dynamic_cast<CObjPtCloud*>(objects[static_cast<size_t>(j)]);
        auto* mesh = dynamic_cast<CObjTriMesh*>(objects[static_cast<size_t>(j)]);
        float h = 0.0f;
        if (cloud) {
            h = cloud->GetAvgPointDistance() * factor;
            m_Array.BuildFromCloud(cloud, P, D, s, h);
        } else if (mesh) {
            m_Array.BuildFromMesh(mesh, P, D, s);
        } else {
            continue;
        }
        const std::vector<CSliceArray::Entry>& table = m_Array.Table();
        if (table.empty())
            continue;
        m_pMonitor->LogFormat("Object %d, %d slices: %d-%d\n", j, static_cast<int>(table.size()), table.front().m_nSlice,
                              table.back().m_nSlice);
        for (size_t t = 0; t < table.size(); ++t) {
            QnlProgress().SetProgress(static_cast<int>(1000 * t / table.size()));
            const CSliceArray::Entry& entry = table[t];
            // Slices that the neighbourhood reaches beyond the planes of the extent have no list
            // entry and are left out.
            const long long at = static_cast<long long>(entry.m_nSlice) + first;
            // Empty entries occur because the table also lists the untouched planes between
            // touched ones.
            if (at < 0 || at >= planes || entry.m_nCount == 0)
                continue;
            const float k = static_cast<float>(entry.m_nSlice) * s;
            // D must have unit length, otherwise Q would not lie at distance k s from P.
            const float Q[3] = {P[0] + k * D[0], P[1] + k * D[1], P[2] + k * D[2]};
            std::vector<std::unique_ptr<CObjPtCloud>>& slice = m_Slices[static_cast<size_t>(at)];
            if (cloud) {
                CObjPtCloud work;
                for (int i = 0; i < entry.m_nCount; ++i)
                    work.AddPoint(cloud->m_Points[static_cast<size_t>(m_Array.Elements()[static_cast<size_t>(entry.m_nOffset + i)])]);
                work.CalcBoundingBox();
                auto section = std::make_unique<CObjPtCloud>();
                // Only a return of 1 keeps the section; otherwise the unique_ptr deletes it.
                if (edit.PlaneSection(&work, section.get(), Q, D, h) == 1) {
                    MarkSection(*section, "Cross section", j);
                    slice.push_back(std::move(section));
                }
            } else {
                m_Array.ExtractSliceMesh(static_cast<int>(t), &workMesh);
                CrossSectionsOfMesh(&workMesh, Q, D, j, slice);
            }
        }
        QnlProgress().SetProgress(0);
    }
    // Trimming waits for the last object, as a plane that is empty for one may be filled by
    // another, and positions must not shift between objects.
    TrimSlices(first);
    count = GetSliceCount();
    planeSlice = first;
    QnlUI().SetStatusText("Ready", 0);
    return 0;
}
