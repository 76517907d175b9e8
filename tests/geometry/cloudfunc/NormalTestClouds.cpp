/*
 * Builds point clouds with known normals and captures log text in memory. MakeSphere hands its
 * points to MakeCloud, which replaces the cloud's old content and computes the box last, once all
 * points are in. FlipAtRandom then edits normals in place, so that box stays valid.
 */
#include "tests/geometry/cloudfunc/NormalTestClouds.h"

#include <cmath>
#include <fstream>

#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLRandom.h"
#include "platform/CQNLOutputSink.h"
#include "tests/support/KittenCloud.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace normal_test {

namespace {

class CRecordingSink : public CQNLOutputSink {
public:
    explicit CRecordingSink(std::string& text) : m_Text(text) {}
    void AppendText(const std::string& text) override { m_Text += text; }
    void ClearText() override { m_Text.clear(); }
    // The sink is created with new and frees itself here, so it must not be used afterwards.
    void Destroy() override { delete this; }
    std::string& m_Text;
};

} // namespace

CQNLPt Pt(float x, float y, float z, float nx, float ny, float nz, int state)
{
    CQNLPt p;
    p.x = x, p.y = y, p.z = z;
    p.nx = nx, p.ny = ny, p.nz = nz;
    p.state = state;
    return p;
}

void MakeCloud(CObjPtCloud& cloud, const std::vector<CQNLPt>& points)
{
    MeshTestApp();
    cloud.Clear();
    for (const CQNLPt& p : points)
        cloud.AddPoint(p);
    cloud.CalcBoundingBox();
}

void MakeSphere(CObjPtCloud& cloud, int n, float radius, float sign)
{
    std::vector<CQNLPt> points;
    const double golden = 3.14159265358979 * (3.0 - std::sqrt(5.0));
    for (int i = 0; i < n; ++i) {
        // Heights are midpoints of n equal slices: n = 4 gives 0.75, 0.25, -0.25, -0.75. The poles
        // are never hit, so r stays above zero.
        const double z = 1.0 - 2.0 * (i + 0.5) / n;
        const double r = std::sqrt(1.0 - z * z);
        const double phi = golden * i;
        const float u[3] = {static_cast<float>(r * std::cos(phi)), static_cast<float>(r * std::sin(phi)),
                            static_cast<float>(z)};
        points.push_back(Pt(radius * u[0], radius * u[1], radius * u[2], sign * u[0], sign * u[1], sign * u[2]));
    }
    MakeCloud(cloud, points);
}

bool LoadKitten(CObjPtCloud& cloud)
{
    return LoadKittenCloud(cloud);
}

void FlipAtRandom(CObjPtCloud& cloud, unsigned seed)
{
    // Reseeding on each call makes the same seed flip the same point indices again.
    QnlSrand(seed);
    for (CQNLPt& p : cloud.m_Points)
        if (QnlRand() & 1) {
            p.nx = -p.nx;
            p.ny = -p.ny;
            p.nz = -p.nz;
        }
}

CLogCapture::CLogCapture()
{
    // The factory captures this and the sink writes straight into m_Text, so the object must stay
    // at its address while capturing.
    SetQnlOutputSinkFactory([this] { return new CRecordingSink(m_Text); });
    CQNLMonitor::GetInstance()->ShowOutputWindow();
    // Drops anything written while the window opened.
    m_Text.clear();
}

CLogCapture::~CLogCapture()
{
    CQNLMonitor::GetInstance()->CloseOutputWindow();
    SetQnlOutputSinkFactory(nullptr);
}

} // namespace normal_test
