// The stump detection on a real scan: one premolar of the labelled intraoral scan of an upper
// arch, cut out with a band of its gingiva by the per-face labels and turned so that it points
// up, is sliced, tracked and cut into jaw and cap. A natural tooth has no prepared shoulder:
// the line may lie anywhere on it (or be missing, which the command reports), but it lies on the
// scan and the cut divides the scan along it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "prepline/CQNLPLDetection.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// The binary PLY of the scan: float x, y, z per vertex; per face a count byte, three int
// indices and an int label (0 the gingiva, the teeth 1 and up).
struct LabelledScan {
    std::vector<float> xyz;
    std::vector<std::array<int, 3>> faces;
    std::vector<int> labels;
};

bool ReadLabelledPly(const std::string& path, LabelledScan& scan)
{
    std::ifstream in(path, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t end = data.find("end_header\n");
    if (end == std::string::npos)
        return false;
    int vertices = 0, faces = 0;
    std::sscanf(data.c_str() + data.find("element vertex"), "element vertex %d", &vertices);
    std::sscanf(data.c_str() + data.find("element face"), "element face %d", &faces);
    size_t at = end + 11;
    if (vertices <= 0 || faces <= 0 || data.size() < at + 12u * vertices + 17u * faces)
        return false;
    scan.xyz.resize(3u * vertices);
    std::memcpy(scan.xyz.data(), data.data() + at, 12u * vertices);
    at += 12u * vertices;
    for (int f = 0; f < faces; ++f, at += 17) {
        std::int32_t v[4];
        std::memcpy(v, data.data() + at + 1, 16);
        if (static_cast<unsigned char>(data[at]) != 3)
            return false;
        scan.faces.push_back({v[0], v[1], v[2]});
        scan.labels.push_back(v[3]);
    }
    return true;
}

// The faces of the tooth and the gingiva faces with a corner within the band of a tooth corner,
// as a mesh turned so that the direction from the band's centre to the tooth's points along +z.
void CutTooth(const LabelledScan& scan, int label, float band, CObjTriMesh& mesh)
{
    std::vector<char> onTooth(scan.xyz.size() / 3, 0);
    for (size_t f = 0; f < scan.faces.size(); ++f)
        if (scan.labels[f] == label)
            for (int v : scan.faces[f])
                onTooth[static_cast<size_t>(v)] = 1;
    std::vector<int> toothVertices;
    for (size_t v = 0; v < onTooth.size(); ++v)
        if (onTooth[v])
            toothVertices.push_back(static_cast<int>(v));
    auto nearTooth = [&](int v) {
        for (int t : toothVertices) {
            const float dx = scan.xyz[3 * v] - scan.xyz[3 * t], dy = scan.xyz[3 * v + 1] - scan.xyz[3 * t + 1],
                        dz = scan.xyz[3 * v + 2] - scan.xyz[3 * t + 2];
            if (dx * dx + dy * dy + dz * dz < band * band)
                return true;
        }
        return false;
    };
    std::map<int, int> index;
    std::vector<char> nearCache(onTooth.size(), -1);
    double tooth[3] = {0, 0, 0}, gum[3] = {0, 0, 0};
    int toothCount = 0, gumCount = 0;
    for (size_t f = 0; f < scan.faces.size(); ++f) {
        bool keep = scan.labels[f] == label;
        if (!keep && scan.labels[f] == 0)
            for (int v : scan.faces[f]) {
                char& c = nearCache[static_cast<size_t>(v)];
                if (c < 0)
                    c = nearTooth(v) ? 1 : 0;
                keep = keep || c == 1;
            }
        if (!keep)
            continue;
        CQNLMeshTri t;
        for (int k = 0; k < 3; ++k) {
            const int v = scan.faces[f][k];
            auto [it, added] = index.try_emplace(v, static_cast<int>(mesh.m_Points.size()));
            if (added) {
                CQNLPt p;
                p.x = scan.xyz[3 * v];
                p.y = scan.xyz[3 * v + 1];
                p.z = scan.xyz[3 * v + 2];
                mesh.m_Points.push_back(p);
                double* sum = onTooth[static_cast<size_t>(v)] ? tooth : gum;
                sum[0] += p.x, sum[1] += p.y, sum[2] += p.z;
                (onTooth[static_cast<size_t>(v)] ? toothCount : gumCount)++;
            }
            t.v[k] = it->second;
        }
        mesh.m_Triangles.push_back(t);
    }
    // The rotation taking the unit direction d onto +z (about d x z).
    double d[3];
    for (int k = 0; k < 3; ++k)
        d[k] = tooth[k] / toothCount - gum[k] / gumCount;
    const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (double& c : d)
        c /= l;
    const double axis[3] = {d[1], -d[0], 0.0}, s = std::hypot(axis[0], axis[1]), c = d[2];
    auto turn = [&](CQNLPt& p) {
        if (s < 1e-9)
            return;
        const double k[3] = {axis[0] / s, axis[1] / s, 0.0};
        const double v[3] = {p.x, p.y, p.z};
        const double kv = k[0] * v[0] + k[1] * v[1];
        const double cross[3] = {k[1] * v[2], -k[0] * v[2], k[0] * v[1] - k[1] * v[0]};
        for (int i = 0; i < 3; ++i)
            (&p.x)[i] = static_cast<float>(v[i] * c + cross[i] * s + k[i] * kv * (1 - c));
    };
    for (CQNLPt& p : mesh.m_Points)
        turn(p);
    mesh.CalcNormals();
    mesh.CalcBoundingBox();
}

float DistanceToNearest(const CQNLPt& p, const std::vector<CQNLPt>& points)
{
    float best = 1e30f;
    for (const CQNLPt& q : points)
        best = std::min(best, std::hypot(p.x - q.x, p.y - q.y, p.z - q.z));
    return best;
}

} // namespace

TEST(StumpRealScan, PremolarOfAnUpperArchIsCutAlongItsLineOrReported)
{
    QNL_REQUIRE_SHARED_DATA();
    MeshTestDocument();
    LabelledScan scan;
    ASSERT_TRUE(ReadLabelledPly(SharedDataPath("dental/upper_ios_100k.ply"), scan));
    CObjTriMesh tooth;
    CutTooth(scan, 4, 2.0f, tooth);
    ASSERT_GT(tooth.GetNumTriangles(), 3000);

    CQNLPLDetection detection;
    CObjPtCloud line;
    CObjTriMesh cap, jaw;
    const int result = detection.DetectAndSplitMesh(&tooth, 80, &line, &cap, &jaw, 0);
    ASSERT_TRUE(result == 0 || result == -1);
    if (result != 0) {
        EXPECT_EQ(line.GetNumPoints(), 0);
        GTEST_SKIP() << "no line on this tooth (the command names it); nothing more to check";
    }
    ASSERT_EQ(line.GetNumPoints(), 80);
    EXPECT_GT(cap.GetNumTriangles(), 0);
    EXPECT_GT(jaw.GetNumTriangles(), 0);
    // The line lies on the scan, the cap above its lowest point, the jaw keeps the gingiva.
    for (const CQNLPt& p : line.m_Points)
        EXPECT_LT(DistanceToNearest(p, tooth.m_Points), 0.5f);
    float lineLow = 1e30f;
    for (const CQNLPt& p : line.m_Points)
        lineLow = std::min(lineLow, p.z);
    float box[6], capBox[6], jawBox[6];
    tooth.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    cap.GetBoundingBox(capBox[0], capBox[1], capBox[2], capBox[3], capBox[4], capBox[5]);
    jaw.GetBoundingBox(jawBox[0], jawBox[1], jawBox[2], jawBox[3], jawBox[4], jawBox[5]);
    EXPECT_GT(capBox[4], lineLow - 0.5f);
    EXPECT_NEAR(jawBox[4], box[4], 1e-3f);
}
