// The retention area: patch, offset body and perforated grid plate on a gently curved sheet.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "casting/construction/CCastRetentionArea.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/casting/AreaFixtures.h"
#include "tests/casting/CastingMeshes.h"

namespace {

constexpr float kU[2] = {1, 0};
constexpr float kV[2] = {0, 1};

} // namespace

TEST(RetentionArea, PatchDoesNotDependOnTheBorderDirection)
{
    CObjTriMesh dome;
    MakeDome(dome);
    CCastRetentionArea area;
    double areas[2];
    for (bool ccw : {true, false}) {
        CObjPtCloud border;
        MakeDomeBorder(border, 6.0f, ccw);
        CObjTriMesh patch;
        ASSERT_EQ(area.CutPatch(&dome, &border, &patch), 0);
        float x0, x1, y0, y1, z0, z1;
        patch.GetBoundingBox(x0, x1, y0, y1, z0, z1);
        EXPECT_LT(x1, 6.2f);
        EXPECT_GT(x0, -6.2f);
        areas[ccw ? 0 : 1] = MeshArea(patch);
    }
    // The inner patch, not the rest of the sheet: about pi 6^2 of a gently curved surface.
    EXPECT_NEAR(areas[0], std::numbers::pi * 36, 4.0);
    // The two resamplings start at different points: the patches differ by a sliver at most.
    EXPECT_NEAR(areas[0], areas[1], 0.02);

    CObjPtCloud tooShort;
    MakeDomeBorder(tooShort, 6.0f, true);
    tooShort.m_Points.resize(2);
    CObjTriMesh patch;
    EXPECT_EQ(area.CutPatch(&dome, &tooShort, &patch), -1);
}

TEST(RetentionArea, RetentionOffsetPutsItsUpperSurfaceFirst)
{
    CObjTriMesh dome, body;
    MakeDome(dome);
    CObjPtCloud border;
    MakeDomeBorder(border, 6.0f, true);
    CCastRetentionArea area;
    ASSERT_EQ(area.CreateRetentionOffset(&dome, &border, 0.5f, &body), 0);
    const int k = body.m_nScanId;
    ASSERT_GT(k, 0);
    ASSERT_LT(k, body.GetNumTriangles());
    EXPECT_TRUE(CheckCastingMesh(&body).Passes());
    // Upper triangles stand 0.5 above the model, the rest (the lower surface and the strip) at
    // most at the model.
    for (int i = 0; i < body.GetNumTriangles(); ++i) {
        float c[3];
        body.GetTriangleCenter(i, c);
        const float h = c[2] - DomeZ(c[0], c[1]);
        if (i < k)
            EXPECT_NEAR(h, 0.5f, 0.08f) << i;
        else
            EXPECT_LT(h, 0.5f - 0.05f) << i;
    }
    for (float bad : {0.0f, -0.5f, NAN})
        EXPECT_EQ(area.CreateRetentionOffset(&dome, &border, bad, &body), -1);
}

TEST(RetentionArea, PlateIsPerforatedOnlyAfterAHolePattern)
{
    CObjTriMesh dome, patch, aligned;
    MakeDome(dome);
    CObjPtCloud border;
    MakeDomeBorder(border, 6.0f, true);
    CCastRetentionArea area;
    ASSERT_EQ(area.CutPatch(&dome, &border, &patch), 0);

    CObjTriMesh plain, plainOffset;
    ASSERT_EQ(area.Create(&dome, &patch, 0.5f, 0.6f, kU, kV, 2.0f, 0, 0.1187f, {}, &plain, &plainOffset), 0);
    EXPECT_TRUE(CheckCastingMesh(&plain).Passes());
    EXPECT_TRUE(CheckCastingMesh(&plainOffset).Passes());
    const double plainVolume = EnclosedVolume(plain);
    EXPECT_NEAR(plainVolume, 0.6 * MeshArea(patch), 0.1 * plainVolume);

    area.AlignMeanNormalToZ(&patch, &aligned);
    float x0, x1, y0, y1, z0, z1;
    aligned.GetBoundingBox(x0, x1, y0, y1, z0, z1);
    const float start[2] = {0.5f * (x0 + x1), 0.5f * (y0 + y1)};
    CObjTriMesh preview, grid, offsetBody;
    ASSERT_EQ(area.CreateHolePattern(&aligned, start, 0.8f, kU, kV, 2.0f, 4.0f, 0, 0, &preview), 0);
    const int holes = preview.GetNumPoints() / 51;
    ASSERT_GE(holes, 5);
    ASSERT_EQ(area.Create(&dome, &patch, 0.5f, 0.6f, kU, kV, 2.0f, 0, 0.1187f, {}, &grid, &offsetBody), 0);
    EXPECT_TRUE(CheckCastingMesh(&grid).Passes());
    // Each hole takes about pi x 1^2 x 0.6 (fewer at the rim, where holes are cut by the border).
    const double removed = plainVolume - EnclosedVolume(grid);
    EXPECT_GT(removed, 0.5 * holes * std::numbers::pi * 0.6);
    EXPECT_LT(removed, 1.1 * holes * std::numbers::pi * 0.6);

    for (float bad : {0.0f, -1.0f})
        EXPECT_EQ(area.Create(&dome, &patch, bad, 0.6f, kU, kV, 2.0f, 0, 0.1187f, {}, &grid, &offsetBody), -1);
    EXPECT_EQ(area.Create(&dome, &patch, 0.5f, 0.0f, kU, kV, 2.0f, 0, 0.1187f, {}, &grid, &offsetBody), -1);
}
