#include <gtest/gtest.h>

#include <cmath>

#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjTriMesh.h"
#include "tests/geometry/PolylineFixtures.h"
#include "tests/support/TriMeshFixtures.h"

using namespace fixtures;

TEST(SmootherOnMesh, PointsDoNotSinkIntoAConvexModel)
{
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 3, 5.0f);
    sphere.CalcBoundingBox();
    sphere.UpdateMeshGrid(3.0f * sphere.GetAverageEdgeLength());
    // A ring of latitude 30 degrees lying 0.05 above the faceted sphere: every mean of the
    // ring lies inside the ring's circle, deeper in the model.
    CObjPtCloud ring;
    const double lat = kPi / 6, r = 5.05;
    for (int i = 0; i < 40; ++i) {
        const double a = 2 * kPi * i / 40;
        ring.AddPoint(Pt(static_cast<float>(r * std::cos(lat) * std::cos(a)),
                         static_cast<float>(r * std::cos(lat) * std::sin(a)), static_cast<float>(r * std::sin(lat))));
    }
    ring.CalcBoundingBox();
    CQNLSmoother sm;
    CObjPtCloud free, onMesh;
    sm.SmoothPolyline(&ring, 1, 3, 1, &free, 5, -1.0f);
    sm.SmoothPolylineOnMesh(&ring, &sphere, 1, 3, 1, &onMesh, 5, -1.0f);
    double freeMove = 0, meshMove = 0;
    for (int i = 0; i < 40; ++i) {
        freeMove = std::max(freeMove, Dist(free.m_Points[i], ring.m_Points[i]));
        meshMove = std::max(meshMove, Dist(onMesh.m_Points[i], ring.m_Points[i]));
    }
    EXPECT_GT(freeMove, 0.01);
    EXPECT_EQ(meshMove, 0.0);
}

TEST(SmootherOnMesh, PointsMayLiftOffButNotSinkOnAPlane)
{
    CObjTriMesh sheet;
    MakeSheet(sheet, 20, 4, 1.0f, 0.0f, -2.0f, -2.0f);
    // No grid yet: the smoother builds the search grid it needs.
    CObjPtCloud zigzag;
    for (int i = 0; i < 15; ++i)
        zigzag.AddPoint(Pt(static_cast<float>(i), 0.0f, (i % 2) ? 0.8f : 0.2f));
    zigzag.CalcBoundingBox();
    CQNLSmoother sm;
    CObjPtCloud out, filtered;
    sm.SmoothPolylineOnMesh(&zigzag, &sheet, 1, 1, 0, &out, 1, -1.0f);
    sm.SmoothPolyline(&zigzag, 1, 1, 0, &filtered, 1, -1.0f);
    ASSERT_NE(sheet.GetMeshGrid(), nullptr);
    // Above a plane facing +z the signed distance is z: a point takes its filtered position
    // exactly when that is not lower.
    for (int i = 0; i < 15; ++i) {
        const CQNLPt& before = zigzag.m_Points[i];
        const CQNLPt& mean = filtered.m_Points[i];
        const CQNLPt& p = out.m_Points[i];
        if (mean.z >= before.z)
            EXPECT_EQ(p.z, mean.z) << i;
        else
            EXPECT_EQ(p.z, before.z) << i;
    }
    EXPECT_NEAR(out.m_Points[2].z, 0.6f, 1e-6) << "a low point lifts to its mean";
    // Far from the sheet (beyond 1 mm of both positions) nothing is compared: the points stay.
    for (CQNLPt& p : zigzag.m_Points)
        p.z += 5.0f;
    sm.SmoothPolylineOnMesh(&zigzag, &sheet, 1, 1, 0, &out, 1, -1.0f);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(out.m_Points[i].z, zigzag.m_Points[i].z);
}
