#pragma once
// Point clouds built in code for the cloud filter tests (smoothing, LOP, hulls, projection):
// regular grids on a plane, points spread over a sphere, a fixed pseudo-random noise, and a
// user interface that keeps every status text shown.

#include <cmath>
#include <string>
#include <vector>

#include "objects/CObjPtCloud.h"
#include "platform/headless/CHeadlessUserInterface.h"

namespace cloud_fixtures {

// A fixed pseudo-random value in -1 .. 1 for an index and a channel.
inline float Noise(int i, int channel)
{
    const float s = std::sin(12.9898f * static_cast<float>(i) + 78.233f * static_cast<float>(channel + 1)) * 43758.547f;
    return 2.0f * (s - std::floor(s)) - 1.0f;
}

struct P3 {
    float x, y, z;
};

inline CQNLPt Pt(float x, float y, float z, float nx = 0, float ny = 0, float nz = 1)
{
    CQNLPt p;
    p.x = x, p.y = y, p.z = z;
    p.nx = nx, p.ny = ny, p.nz = nz;
    return p;
}

// n x n points spaced apart on the plane z = 0 from the origin, normals +z, box computed.
inline void MakeGrid(CObjPtCloud& cloud, int n, float spacing, bool normals = true)
{
    cloud.Clear();
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            cloud.AddPoint(Pt(spacing * static_cast<float>(i), spacing * static_cast<float>(j), 0.0f, 0.0f, 0.0f,
                              normals ? 1.0f : 0.0f));
    cloud.m_bHasNormals = normals;
    cloud.CalcBoundingBox();
}

// Appends an n x m grid in the plane z = 0 at the spacing from x0, normal +z, every point of
// the given state (the scan modules' weight); box computed.
inline void AddStatePlane(CObjPtCloud& cloud, int n, int m, float spacing, int state, float x0 = 0.0f)
{
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < n; ++i) {
            CQNLPt p = Pt(x0 + spacing * static_cast<float>(i), spacing * static_cast<float>(j), 0.0f);
            p.state = state;
            cloud.AddPoint(p);
        }
    cloud.m_bHasNormals = true;
    cloud.CalcBoundingBox();
}

// n points on the sphere of the radius around the origin (a Fibonacci spiral), normals
// outward, each pushed radially by up to noise, box computed.
inline void MakeSphere(CObjPtCloud& cloud, int n, float radius, float noise = 0.0f)
{
    cloud.Clear();
    const float golden = 3.14159265f * (3.0f - std::sqrt(5.0f));
    for (int i = 0; i < n; ++i) {
        const float z = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
        const float r = std::sqrt(1.0f - z * z);
        const float a = golden * static_cast<float>(i);
        const float nx = r * std::cos(a), ny = r * std::sin(a);
        const float rr = radius * (1.0f + noise * Noise(i, 0) / radius);
        cloud.AddPoint(Pt(rr * nx, rr * ny, rr * z, nx, ny, z));
    }
    cloud.m_bHasNormals = true;
    cloud.CalcBoundingBox();
}

// Mean distance of the points from the origin.
inline float MeanRadius(const std::vector<float>& xyz)
{
    double sum = 0.0;
    for (size_t i = 0; i + 2 < xyz.size(); i += 3)
        sum += std::sqrt(xyz[i] * xyz[i] + xyz[i + 1] * xyz[i + 1] + xyz[i + 2] * xyz[i + 2]);
    return static_cast<float>(sum / static_cast<double>(xyz.size() / 3));
}

// The headless user interface that also keeps every status text of pane 0, installed while it
// lives.
class CStatusRecorder : public CHeadlessUserInterface {
public:
    CStatusRecorder() : m_pPrevious(&QnlUI()) { SetQnlUI(this); }
    ~CStatusRecorder() override { SetQnlUI(m_pPrevious); }
    void SetStatusText(const std::string& text, int pane) override
    {
        if (pane == 0)
            m_History.push_back(text);
        CHeadlessUserInterface::SetStatusText(text, pane);
    }
    // How often a text beginning with the prefix was shown.
    int Count(const std::string& prefix) const
    {
        int n = 0;
        for (const std::string& s : m_History)
            n += s.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    std::vector<std::string> m_History;

private:
    CQNLUserInterface* m_pPrevious;
};

} // namespace cloud_fixtures
