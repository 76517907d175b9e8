// The object record of the triangulated cloud (little-endian, no padding):
//   int32 P, P x float32 x y z, int32 T, T x (int32 three point positions, float32 normal).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/services/CQNLProgress.h"
#include "objects/CObjTriangCloud.h"
#include "objects/io/CSTLDuplexPoint.h"
#include "objects/io/CSTLDuplexTriangle.h"
#include "objects/io/ImportSupport.h"
#include "platform/CFile.h"

namespace {

constexpr int kProgressStep = 200;
constexpr size_t kPointBytes = 12;
constexpr size_t kTriangleBytes = 24;

void ReportProgress(CQNLApp* app, int64_t done, int64_t total)
{
    if (app && total > 0)
        QnlProgress().SetProgress(static_cast<int>(done * 1000 / total));
}

} // namespace

bool CObjTriangCloud::Write(CFile& file)
{
    const int32_t P = GetNumVertices(), T = GetNumTriangles();
    const int64_t total = static_cast<int64_t>(P) + T;
    NumberPoints();
    bool ok = file.WriteValue(P);
    for (int32_t i = 0; ok && i < P; ++i) {
        if (i % kProgressStep == 0)
            ReportProgress(m_pApp, i, total);
        ok = file.Write(&m_Points[i]->x, 4) && file.Write(&m_Points[i]->y, 4) && file.Write(&m_Points[i]->z, 4);
    }
    ok = ok && file.WriteValue(T);
    for (int32_t j = 0; ok && j < T; ++j) {
        if (j % kProgressStep == 0)
            ReportProgress(m_pApp, P + static_cast<int64_t>(j), total);
        const CSTLDuplexTriangle* t = m_Triangles[j];
        unsigned char bytes[kTriangleBytes];
        for (int k = 0; k < 3; ++k) {
            const int32_t index = t->GetPoint(k)->flag;
            std::memcpy(bytes + 4 * k, &index, 4);
        }
        std::memcpy(bytes + 12, t->GetNormal(), 12);
        ok = file.Write(bytes, kTriangleBytes);
    }
    if (m_pApp)
        QnlProgress().SetProgress(0);
    return ok;
}

bool CObjTriangCloud::Read(CFile& file)
{
    QnlImport::CWaitCursor wait;
    const uint64_t length = file.GetLength();
    auto progress = [&](int64_t i) {
        if (i % kProgressStep == 0 && length > 0)
            ReportProgress(m_pApp, static_cast<int64_t>(file.GetPosition()), static_cast<int64_t>(length));
    };
    // Records are built apart from the cloud and handed over only when the whole record was
    // read, so a broken record leaves the cloud as it was.
    std::vector<std::unique_ptr<CSTLDuplexPoint>> points;
    std::vector<std::unique_ptr<CSTLDuplexTriangle>> triangles;
    auto fail = [&]() {
        if (m_pApp)
            QnlProgress().SetProgress(0);
        return false;
    };

    int32_t P = 0;
    if (!file.ReadValue(P) || P < 0 || kPointBytes * static_cast<uint64_t>(P) + 4 > file.BytesLeft())
        return fail();
    std::vector<float> coords(3 * static_cast<size_t>(P));
    points.reserve(static_cast<size_t>(P));
    for (int32_t i = 0; i < P; ++i) {
        progress(i);
        if (file.Read(&coords[3 * i], kPointBytes) != kPointBytes)
            return fail();
        points.push_back(std::make_unique<CSTLDuplexPoint>(coords[3 * i], coords[3 * i + 1], coords[3 * i + 2]));
    }
    int32_t T = 0;
    if (!file.ReadValue(T) || T < 0 || kTriangleBytes * static_cast<uint64_t>(T) > file.BytesLeft())
        return fail();
    triangles.reserve(static_cast<size_t>(T));
    float shortest2 = INFINITY;
    for (int32_t j = 0; j < T; ++j) {
        progress(j);
        unsigned char bytes[kTriangleBytes];
        if (file.Read(bytes, kTriangleBytes) != kTriangleBytes)
            return fail();
        int32_t index[3];
        float n[3];
        std::memcpy(index, bytes, 12);
        std::memcpy(n, bytes + 12, 12);
        for (int32_t v : index)
            if (v < 0 || v >= P)
                return fail();
        auto t = std::make_unique<CSTLDuplexTriangle>(points[index[0]].get(), points[index[1]].get(),
                                                      points[index[2]].get());
        const float n2 = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
        if (n2 != 0.0f) {
            const float len = std::sqrt(n2);
            t->SetNormal(n[0] / len, n[1] / len, n[2] / len);
        } else {
            t->CalcNormal();
        }
        for (int k = 0; k < 3; ++k) {
            const CSTLDuplexPoint* a = t->GetPoint(k);
            const CSTLDuplexPoint* b = t->GetPoint((k + 1) % 3);
            const float dx = b->x - a->x, dy = b->y - a->y, dz = b->z - a->z;
            shortest2 = std::min(shortest2, dx * dx + dy * dy + dz * dz);
        }
        triangles.push_back(std::move(t));
    }

    // The whole record is good: link and hand over.
    for (auto& t : triangles)
        for (int k = 0; k < 3; ++k)
            t->GetPoint(k)->triangles.push_back(t.get());
    m_Points.reserve(m_Points.size() + points.size());
    for (auto& p : points)
        m_Points.push_back(p.release());
    m_Triangles.reserve(m_Triangles.size() + triangles.size());
    for (auto& t : triangles)
        m_Triangles.push_back(t.release());
    // Without a triangle there is no shortest edge: the length stays unset (-1).
    m_fMinSideLength = T > 0 ? std::max(std::sqrt(shortest2), 0.0001f) : -1.0f;
    if (m_pApp)
        QnlProgress().SetProgress(0);
    return true;
}
