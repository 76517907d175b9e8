// Velt grid scans. The first byte picks the reader (even: binary ".3d" with its pose, odd: text
// ".3dv" of a 4 x 3 grid); the rest is the file.
#include <cmath>

#include "core/math/QnlRotationCheck.h"
#include "objects/CObjPtCloud.h"
#include "scanmodules/velt/CVeltFileIO.h"
#include "scanmodules/velt/VeltOptions.h"
#include "tests/fuzz/FuzzChecks.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// The grid a point's state names lies inside the scan's grid (scan id: height x 65536 + width).
void CheckStates(const CObjPtCloud& cloud)
{
    const uint32_t id = static_cast<uint32_t>(cloud.m_nScanId);
    const uint32_t width = id & 0xFFFFu, height = id >> 16;
    for (const CQNLPt& p : cloud.m_Points) {
        const uint32_t state = static_cast<uint32_t>(p.state);
        QnlFuzz::Require((state & 0xFFFFu) < width || width == 0);
        QnlFuzz::Require((state >> 16) < height || height == 0);
        // A pixel that is no finite number is skipped, never read as a point.
        QnlFuzz::Require(p.z < 0.0f && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    QnlFuzz::Setup();
    static VeltOptions options = [] {
        VeltOptions o;
        o.ScanWidth = 4;
        o.ScanHeight = 3;
        return o;
    }();
    SetQnlVeltOptions(&options);
    const bool text = (data[0] & 1) != 0;
    const std::string path = QnlFuzz::WriteInput(data + 1, size - 1, text ? "3dv" : "3d");
    CVeltFileIO reader;
    CObjPtCloud cloud;
    if (text) {
        const int result = reader.ReadTextScan(path, &cloud);
        QnlFuzz::Require(cloud.GetNumPoints() <= 12);
        if (result != 0) {
            QnlFuzz::Require(cloud.GetNumPoints() == 0);
            return 0;
        }
        QnlFuzz::Require(cloud.m_nScanId == 3 * 65536 + 4);
        CheckStates(cloud);
        return 0;
    }
    float t[3] = {}, R[9] = {};
    const int result = reader.ReadBinaryScan(path, &cloud, t, R);
    if (result != 0) {
        QnlFuzz::Require(cloud.GetNumPoints() == 0);
        return 0;
    }
    // Every point comes from a record of at least three floats behind the 132-byte header.
    QnlFuzz::Require(static_cast<uint64_t>(cloud.GetNumPoints()) * 12 <= size - 1 - CVeltFileIO::kHeaderSize);
    CheckStates(cloud);
    return 0;
}
