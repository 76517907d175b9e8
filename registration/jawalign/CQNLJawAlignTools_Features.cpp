// Feature points of scan lines (piece ends and sharp bends) and the cutting of a buccal scan
// into parts: the runs of each line between its feature points, linked from line to line.

#include <algorithm>
#include <cstdlib>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/CQNLPixelArray.h"
#include "registration/jawalign/CQNLJawAlignTools.h"

namespace {

int LineOf(const CQNLPt& p)
{
    return p.state >> 16;
}
int PositionOf(const CQNLPt& p)
{
    return p.state & 0xFFFF;
}

// One part while a scan is cut: its vertices in the order added and the first and last
// position of the run added last.
struct PartSegment {
    std::vector<CQNLPt*> vertices;
    int first = 0;
    int last = 0;
};

} // namespace

void CQNLJawAlignTools::FindLineFeatures(const std::vector<CQNLPt*>& cells, int offset, float maxAngle,
                                         std::vector<CQNLPt*>& out)
{
    const int n = static_cast<int>(cells.size());
    auto present = [&](int i) { return i >= 0 && i < n && cells[static_cast<size_t>(i)] != nullptr; };
    std::vector<int>& kept = m_Scratch;
    kept.clear();
    for (int i = 0; i < n; ++i) {
        if (!present(i))
            continue;
        if (i == 0 || i == n - 1 || !present(i - 1) || !present(i + 1)) {
            kept.push_back(i);
            continue;
        }
        const float a = TurnAngle(cells, i, offset);
        if (a >= 0.0f && a < maxAngle)
            kept.push_back(i);
    }
    // A bend point inside a piece counts only beside another kept cell.
    const int m = static_cast<int>(kept.size());
    for (int s = 0; s < m; ++s) {
        const int k = kept[static_cast<size_t>(s)];
        const bool isolated = s > 0 && s < m - 1 && present(k - 1) && present(k + 1) &&
                              kept[static_cast<size_t>(s - 1)] != k - 1 && kept[static_cast<size_t>(s + 1)] != k + 1;
        if (!isolated)
            out.push_back(cells[static_cast<size_t>(k)]);
    }
}

void CQNLJawAlignTools::CalcFeaturePoints(CObjTriMesh* mesh, int offset, float maxAngle, CObjPtCloud* out)
{
    CQNLPixelArray lines;
    if (!lines.BuildFromMesh(mesh))
        return;
    std::vector<CQNLPt*> cells(static_cast<size_t>(lines.GetWidth())), features;
    for (int r = 0; r < lines.GetHeight(); ++r) {
        lines.GetRow(cells, r);
        FindLineFeatures(cells, offset, maxAngle, features);
    }
    if (features.empty())
        return;
    for (const CQNLPt* p : features)
        out->AddPoint(*p);
    out->CalcBoundingBox();
    out->DeleteGrid();
    out->m_fAvgPointDistance = -1.0f;
}

void CQNLJawAlignTools::SegmentBuccalView(CObjTriMesh* mesh, CObjPtCloud* features, int maxEndDiff, int maxParts,
                                          std::vector<CObjPtCloud*>& parts)
{
    const std::vector<CQNLPt>& marks = features->m_Points;
    if (marks.empty())
        return;
    CQNLPixelArray lines;
    if (!lines.BuildFromMesh(mesh))
        return;
    const int width = lines.GetWidth();
    std::vector<PartSegment> table;
    table.reserve(static_cast<size_t>(std::max(width - 1, 0)));
    // Segments are named by their place in the table, which growing it does not change.
    std::vector<size_t> previous, current;
    std::vector<CQNLPt*> cells(static_cast<size_t>(width));
    size_t next = 0;
    for (int r = 0; r < lines.GetHeight() && next < marks.size(); ++r) {
        previous.swap(current);
        current.clear();
        // The feature points of this very line: a line without any ends every segment, and a
        // group out of line order is passed over.
        while (next < marks.size() && LineOf(marks[next]) < r)
            ++next;
        size_t end = next;
        while (end < marks.size() && LineOf(marks[end]) == r)
            ++end;
        lines.GetRow(cells, r);
        for (size_t f = next; f + 1 < end; ++f) {
            const int from = std::min(PositionOf(marks[f]), PositionOf(marks[f + 1]));
            const int to = std::max(PositionOf(marks[f]), PositionOf(marks[f + 1]));
            std::vector<CQNLPt*> run;
            for (int c = from + 1; c < to && c < width; ++c)
                if (CQNLPt* p = cells[static_cast<size_t>(c)])
                    run.push_back(p);
            if (run.empty())
                continue;
            const int s = PositionOf(*run.front()), e = PositionOf(*run.back());
            auto continued = std::find_if(previous.begin(), previous.end(), [&](size_t i) {
                return std::abs(table[i].first - s) < maxEndDiff && std::abs(table[i].last - e) < maxEndDiff;
            });
            if (continued != previous.end()) {
                PartSegment& segment = table[*continued];
                segment.vertices.insert(segment.vertices.end(), run.begin(), run.end());
                segment.first = s;
                segment.last = e;
                current.push_back(*continued);
            } else {
                table.push_back({std::move(run), s, e});
                current.push_back(table.size() - 1);
            }
        }
        next = end;
    }
    std::stable_sort(table.begin(), table.end(), [](const PartSegment& a, const PartSegment& b) {
        return a.vertices.size() > b.vertices.size();
    });
    const int count = std::min(std::max(maxParts, 0), static_cast<int>(table.size()));
    for (int j = 0; j < count; ++j) {
        auto* part = new CObjPtCloud;
        for (const CQNLPt* p : table[static_cast<size_t>(j)].vertices)
            part->AddPoint(*p);
        part->CalcBoundingBox();
        part->m_nScanId = mesh->m_nScanId;
        parts.push_back(part);
    }
}
