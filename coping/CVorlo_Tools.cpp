// The toolbox's shape file and the closed-shape test.
#include "coping/CVorlo_Tools.h"

#include <string>

#include "coping/CVorlo_ShapeGrid.h"
#include "objects/CObjPtCloud.h"
#include "platform/QnlWriteFileAtomically.h"
#include "platform/StrFormat.h"

int CVorlo_Tools::WriteShapeFile(const std::filesystem::path& path, CObjPtCloud* grid)
{
    if (!grid)
        return -1;
    // The file is a Windows text file: every line ends in CR LF on every system.
    std::string text = StrFormat("%d %d\r\n", vorlo::GridMeridians(grid->m_nScanId), vorlo::GridRings(grid->m_nScanId));
    text.reserve(text.size() + grid->m_Points.size() * 36);
    for (const CQNLPt& p : grid->m_Points)
        text += StrFormat("%.6f %.6f %.6f\r\n", static_cast<double>(p.x), static_cast<double>(p.y),
                          static_cast<double>(p.z));
    return QnlWriteFileAtomically(path, text) ? 0 : -1;
}

bool CVorlo_Tools::IsClosedShape(CObjPtCloud* grid)
{
    const int n = grid->GetNumPoints();
    const int m = vorlo::GridMeridians(grid->m_nScanId);
    if (m < 1 || n < m)
        return false;
    const float d = 0.1f * grid->GetAvgPointDistance();
    const auto apart = [&](int i, int j) {
        // With fewer than four meridians the quarter step is 0: the last point stands in.
        i = i < n ? i : n - 1;
        return m_pMath->SquaredDistance(&grid->m_Points[static_cast<size_t>(i)].x,
                                        &grid->m_Points[static_cast<size_t>(j)].x) > d * d;
    };
    if (apart(n - m, n - m + m / 2))
        return false;
    return !apart(n - m / 4, n - m / 2);
}
