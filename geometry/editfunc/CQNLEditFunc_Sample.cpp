// Random sampling and mirroring of point sets.
#include "geometry/editfunc/CQNLEditFunc.h"

#include <algorithm>
#include <numeric>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "geometry/CQNLRandom.h"
#include "objects/primitives/CObjLine.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// Counts from here on mean "everything, in order".
constexpr int kAllPoints = 1 << 30;

} // namespace

// Fills or changes an output object from a source and ends by recalculating its bounding box.
// Sampling a CObjPtCloud goes from RandomSample through RandomSamplePoints to DrawDistinct, which
// shuffles indices in the member m_IndexVector and hands them one by one to a callback; that
// callback must not start another draw on the same object. RandomSamplePointCloud draws by itself
// with QnlRand. The samplers and FlipPtCloud append to what the output already holds, while
// FlipTriMesh replaces its destination.
template <class Take>
void CQNLEditFunc::DrawDistinct(int n, int count, Take take)
{
    m_IndexVector.resize(static_cast<size_t>(n));
    std::iota(m_IndexVector.begin(), m_IndexVector.end(), 0);
    count = std::min(count, n);
    // The drawing range is one less than the candidates left: the last live slot is never drawn
    // directly but moves into the slot just drawn, so every index comes at most once.
    CQNLRandom random(n - 1, n);
    int j = n - 1, m = n - 2;
    for (int i = 0; i < count; ++i, --j, --m) {
        const int k = random.Next();
        take(m_IndexVector[k]);
        // With n = 5 and k = 1, index 1 is taken, slot 1 receives 4, and the next draw has range 3
        // over the slots 0, 4, 2, 3.
        m_IndexVector[k] = m_IndexVector[j];
        random.SetRange(m);
    }
}

void CQNLEditFunc::RandomSample(const CObjPtCloud* source, CObjPtCloud* output, int count)
{
    output->m_bHasNormals = source->m_bHasNormals;
    RandomSamplePoints(source->m_Points, output, count);
}

void CQNLEditFunc::RandomSamplePoints(const std::vector<CQNLPt>& points, CObjPtCloud* output, int count)
{
    const int n = static_cast<int>(points.size());
    // A count from n up to this limit still goes through DrawDistinct, which clamps it to n, so
    // the points come in drawn order rather than source order.
    if (count >= kAllPoints) {
        output->m_Points.insert(output->m_Points.end(), points.begin(), points.end());
    } else if (count > 0) {
        output->m_Points.reserve(output->m_Points.size() + std::min(count, n));
        DrawDistinct(n, count, [&](int index) { output->m_Points.push_back(points[index]); });
    }
    output->CalcBoundingBox();
}

void CQNLEditFunc::RandomSamplePointCloud(const CObjPointCloud* source, CObjPointCloud* output, int count,
                                          bool repeat)
{
    const int n = source->GetNumPoints();
    auto copy = [&](int index) {
        const CQNLPoint* p = source->m_Points[index];
        output->AddPoint(p->x, p->y, p->z);
    };
    // Taken even with repeat set, so duplicates can only occur when count is below n. It also
    // keeps n = 0 away from the modulo in draw.
    if (count >= n || count > kAllPoints - 1) {
        for (int i = 0; i < n; ++i)
            copy(i);
    } else if (count > 0) {
        // The seed depends only on the number of points, so clouds of equal size get the same
        // index sequence.
        QnlSrand(static_cast<unsigned int>(n));
        auto draw = [n]() {
            // A statement of its own fixes which draw is the high part. Draws of 2 and 5 give
            // 65541, which for n = 1000 is index 541.
            const long long high = QnlRand();
            return static_cast<int>((high * 32768 + QnlRand()) % n);
        };
        // Without repeat every point is taken at most once; the marks are kept here, so the
        // source stays as it was.
        std::vector<char> taken(repeat ? 0 : static_cast<size_t>(n), 0);
        for (int i = 0; i < count; ++i) {
            int index = draw();
            // Ends because count is below n here, so an untaken point is left.
            while (!repeat && taken[index])
                index = draw();
            if (!repeat)
                taken[index] = 1;
            copy(index);
        }
    }
    output->CalcBoundingBox();
}

void CQNLEditFunc::FlipPtCloud(CObjPtCloud* source, CObjPtCloud* output, int flipX, int flipY, int flipZ)
{
    // Only the value 1 mirrors an axis; other nonzero flags leave it alone.
    const float sx = flipX == 1 ? -1.0f : 1.0f, sy = flipY == 1 ? -1.0f : 1.0f, sz = flipZ == 1 ? -1.0f : 1.0f;
    size_t first = 0;
    if (output != source) {
        first = output->m_Points.size();
        output->m_Points.insert(output->m_Points.end(), source->m_Points.begin(), source->m_Points.end());
    }
    // Starts behind the points the output held before: with 3 old and 5 copied points, only 3 to 7
    // are mirrored. In place, first is 0 and all are.
    for (size_t i = first; i < output->m_Points.size(); ++i) {
        CQNLPt& p = output->m_Points[i];
        p.x *= sx, p.y *= sy, p.z *= sz;
    }
    output->m_bCenterValid = false;
    output->CalcBoundingBox();
}

void CQNLEditFunc::FlipLine(const CObjLine* source, CObjLine* output, int flipX, int flipY, int flipZ)
{
    const float s[3] = {flipX == 1 ? -1.0f : 1.0f, flipY == 1 ? -1.0f : 1.0f, flipZ == 1 ? -1.0f : 1.0f};
    float a[3], b[3];
    source->GetStartPoint(a[0], a[1], a[2]);
    source->GetEndPoint(b[0], b[1], b[2]);
    // Both ends were read before this first write, so source and output may be the same line.
    output->SetStartPoint(a[0] * s[0], a[1] * s[1], a[2] * s[2]);
    output->SetEndPoint(b[0] * s[0], b[1] * s[1], b[2] * s[2]);
    output->CalcBoundingBox();
}

void CQNLEditFunc::FlipTriMesh(CObjTriMesh* source, CObjTriMesh* destination, bool negateX, bool negateY,
                               bool negateZ)
{
    if (destination != source)
        *destination = *source;
    const float sx = negateX ? -1.0f : 1.0f, sy = negateY ? -1.0f : 1.0f, sz = negateZ ? -1.0f : 1.0f;
    for (CQNLPt& p : destination->m_Points) {
        p.x *= sx, p.y *= sy, p.z *= sz;
        p.nx *= sx, p.ny *= sy, p.nz *= sz;
    }
    for (CQNLMeshTri& t : destination->m_Triangles)
        t.nx *= sx, t.ny *= sy, t.nz *= sz;
    // An odd number of mirrored axes turns the triangles' orientation round; two, such as x and y,
    // amount to a half turn and keep it.
    const bool reverse = (negateX + negateY + negateZ) % 2 == 1;
    destination->DropDerivedData();
    if (reverse)
        CQNLMeshFunc().InvertNormals(destination);
    destination->CalcBoundingBox();
}
