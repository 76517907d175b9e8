// Transform files: the Velt "*.bin" (12 floats) and ".RxT" (text) files and the jaw-alignment
// scan text ".dat" (grid and transform line). The first byte picks the format (0, 1, 2 mod 3);
// the rest is the file. Whatever is accepted is a rotation with a finite translation; a ".dat"
// rewritten with its transform keeps its grid byte for byte and gives the transform back.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "core/math/QnlRotationCheck.h"
#include "registration/jawalign/CQNLJawAlignScanText.h"
#include "scanmodules/velt/CVeltTools.h"
#include "tests/fuzz/FuzzChecks.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

void CheckScanText(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CQNLJawAlignScanText scan;
    if (!scan.Parse(text))
        return;
    float T[12];
    if (scan.Transform(T) != 0)
        return;
    // Column by column as the file holds it: the transposed matrix is a rotation as well.
    QnlFuzz::Require(QnlIsRigidTransform(T, T + 9));
    const std::string rewritten = scan.WithTransform(T);
    // Everything before the transform line stays as it was (a line end may be added behind the
    // last grid value).
    const size_t last = rewritten.size() < 2 ? std::string::npos : rewritten.rfind('\n', rewritten.size() - 2);
    const std::string_view body = std::string_view(rewritten).substr(0, last == std::string::npos ? 0 : last + 1);
    const std::string_view original(text);
    const bool kept = original.substr(0, body.size()) == body ||
                      (body.size() >= 2 && body.substr(body.size() - 2) == "\r\n" &&
                       original.substr(0, body.size() - 2) == body.substr(0, body.size() - 2)) ||
                      (!body.empty() && original.substr(0, body.size() - 1) == body.substr(0, body.size() - 1));
    QnlFuzz::Require(kept);
    // A rotation well inside the tolerance stays one after the six decimals of the rewrite.
    if (!QnlIsRotation(T, 0.5 * kQnlRotationTolerance))
        return;
    CQNLJawAlignScanText again;
    QnlFuzz::Require(again.Parse(rewritten));
    float back[12];
    QnlFuzz::Require(again.Transform(back) == 0);
    for (int k = 0; k < 12; ++k)
        QnlFuzz::Require(std::fabs(back[k] - T[k]) <= 1e-5f + 1e-6f * std::fabs(T[k]));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    QnlFuzz::Setup();
    const int format = data[0] % 3;
    if (format == 2) {
        CheckScanText(data + 1, size - 1);
        return 0;
    }
    const std::string path = QnlFuzz::WriteInput(data + 1, size - 1, format == 0 ? "bin" : "RxT");
    CVeltTools tools;
    float t[3] = {}, R[9] = {};
    const int result = format == 0 ? tools.ReadBinaryTrafo(path, t, R) : tools.ReadTextTrafo(path, t, R);
    if (result == 0)
        QnlFuzz::Require(QnlIsRigidTransform(R, t));
    return 0;
}
