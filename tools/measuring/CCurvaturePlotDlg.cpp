#include "tools/measuring/CCurvaturePlotDlg.h"

#include <algorithm>
#include <cstdio>

std::string CCurvaturePlotDlg::Summary() const
{
    int valid = 0;
    float lo = 0.0f, hi = 0.0f;
    for (const CSliceCurvature& c : m_Curvatures) {
        if (!c.valid)
            continue;
        lo = valid == 0 ? c.mean : std::min(lo, c.mean);
        hi = valid == 0 ? c.mean : std::max(hi, c.mean);
        ++valid;
    }
    char text[160];
    std::snprintf(text, sizeof text, "Vertices: %zu, valid: %d, mean curvature %.4f .. %.4f", m_Curvatures.size(),
                  valid, lo, hi);
    return text;
}

std::vector<std::string> CCurvaturePlotDlg::Lines() const
{
    std::vector<std::string> lines;
    lines.reserve(m_Curvatures.size());
    char text[160];
    for (size_t i = 0; i < m_Curvatures.size(); ++i) {
        const CSliceCurvature& c = m_Curvatures[i];
        std::snprintf(text, sizeof text, "%zu: %.4f  (%.4f, %.4f, %.4f, %.4f)%s", i, c.mean, c.highestPositive,
                      c.lowestNonPositive, c.lowestPositive, c.highestNonPositive, c.valid ? "" : " invalid");
        lines.emplace_back(text);
    }
    return lines;
}
