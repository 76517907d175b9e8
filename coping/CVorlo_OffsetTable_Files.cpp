// The offset table files "offsettable.ost" (binary doubles) and "offsettable.otd" (text), both
// in meridian order, written into the data folder by every table command.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include "coping/CVorlo_OffsetTable.h"
#include "coping/CVorlo_ShapeGrid.h"
#include "coping/CVorlo_Tools.h"
#include "objects/CObjTriMesh.h"
#include "platform/QnlWriteFileAtomically.h"

// Values are appended to out without clearing it, one meridian after another, and a meridian that
// cannot be gathered ends the loop.
void CVorlo_OffsetTable::ToMeridianOrder(CObjTriMesh* coping, const std::vector<float>& table, std::vector<float>& out)
{
    CVorlo_Tools tools;
    const int closed = tools.IsClosedShapeMesh(coping) ? 1 : 0;
    const int M = vorlo::GridMeridians(coping->m_nScanId);
    std::vector<CQNLPt*> points;
    for (int j = 0; j < M; ++j) {
        points.clear();
        if (tools.GetMeridianPoints(coping, j, points, closed) != 0)
            return;
        for (const CQNLPt* p : points) {
            // The vertex index is the pointer's distance from the start of m_Points, so the
            // gathered pointers must point into that array.
            const size_t index = static_cast<size_t>(p - coping->m_Points.data());
            // A vertex past the end of a short table gets 0.
            out.push_back(index < table.size() ? table[index] : 0.0f);
        }
    }
}

int CVorlo_OffsetTable::WriteTableFiles(CObjTriMesh* coping, const std::vector<float>& table,
                                        const std::filesystem::path& folder)
{
    std::vector<float> values;
    ToMeridianOrder(coping, table, values);
    std::string binary, text;
    binary.reserve(8 * values.size());
    char line[64];
    for (float v : values) {
        uint64_t bits = std::bit_cast<uint64_t>(static_cast<double>(v));
        // The low byte goes first: 1.0 has the bits 3FF0000000000000 and becomes six zero bytes,
        // then F0, then 3F.
        for (int b = 0; b < 8; ++b, bits >>= 8) // little-endian whatever the host
            binary.push_back(static_cast<char>(bits & 0xFF));
        const int n = std::snprintf(line, sizeof line, "%.5f\r\n", static_cast<double>(v));
        text.append(line, static_cast<size_t>(n));
    }
    // The binary file goes first; if it fails the text file is not attempted, while a failing text
    // file leaves the new binary in place.
    if (!QnlWriteFileAtomically(folder / "offsettable.ost", binary))
        return -1;
    return QnlWriteFileAtomically(folder / "offsettable.otd", text) ? 0 : -1;
}
