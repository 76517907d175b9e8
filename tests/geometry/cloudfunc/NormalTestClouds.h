#pragma once
// Point clouds built in code for the normal estimation and orientation tests, and a capture
// of the log monitor's texts.

#include <string>
#include <vector>

#include "core/model/CQNLPt.h"
#include "objects/CObjPtCloud.h"

namespace normal_test {

// A point with position, normal and state.
CQNLPt Pt(float x, float y, float z, float nx = 0, float ny = 0, float nz = 1, int state = 0);
// A cloud of the points with its bounding box computed.
void MakeCloud(CObjPtCloud& cloud, const std::vector<CQNLPt>& points);
// n points spread evenly over the sphere of the radius around the origin, normals outward
// (inward with sign -1).
void MakeSphere(CObjPtCloud& cloud, int n, float radius, float sign = 1.0f);
// The kitten scan with its stored normals (kitten_normals.xyz: "x y z nx ny nz" per line);
// false when it cannot be read.
bool LoadKitten(CObjPtCloud& cloud);
// Negates the normals of about half of the points (fixed seed).
void FlipAtRandom(CObjPtCloud& cloud, unsigned seed);

// Collects everything logged while it lives.
class CLogCapture {
public:
    CLogCapture();
    ~CLogCapture();
    std::string m_Text;
};

} // namespace normal_test
