// The re-meshing of the band around marked vertices (the seam of a Boolean or a glued
// connector): smoothed and thinned, the band stays on the surface it was cut from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "meshops/reduction/CQNLReduceBand.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// The smallest distance from the centre of the sphere's points and its triangles' centroids.
float InnermostRadius(const CObjTriMesh& mesh)
{
    float inner = 1e9f;
    for (const CQNLMeshTri& t : mesh.m_Triangles) {
        float c[3] = {0, 0, 0};
        for (int v : t.v) {
            const CQNLPt& p = mesh.m_Points[static_cast<size_t>(v)];
            c[0] += p.x / 3, c[1] += p.y / 3, c[2] += p.z / 3;
            inner = std::min(inner, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
        }
        inner = std::min(inner, std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]));
    }
    return inner;
}

} // namespace

TEST(ReduceBand, TheSmoothedBandStaysOnTheBentSurfaceItWasCutFrom)
{
    // A coarse sphere of radius 3 (edges of about 0.8) with a belt round its equator marked, as
    // a seam is: the band's vertices slide over the facets while it is smoothed, but never sink
    // below them (the ten passes on the fans of the moved vertices sank them 0.06 below).
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 2, 3.0f);
    for (CQNLPt& p : sphere.m_Points)
        p.state = std::fabs(p.z) < 0.5f ? 0 : -1;
    ASSERT_GT(std::count_if(sphere.m_Points.begin(), sphere.m_Points.end(), [](const CQNLPt& p) { return p.state >= 0; }), 20);
    const float facets = InnermostRadius(sphere);
    int band = 0, reduced = 0;
    ASSERT_EQ(CQNLReduceBand().Reduce(&sphere, 0.01f, band, reduced), 0);
    EXPECT_GT(band, 0);
    float innermost = 1e9f;
    for (const CQNLPt& p : sphere.m_Points)
        innermost = std::min(innermost, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
    EXPECT_GE(innermost, facets - 1e-4f) << "the band sank into the sphere";
}
