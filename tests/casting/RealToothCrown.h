#pragma once
// A telescopic crown over a real tooth: the lower scan's tooth as the primary crown, its zone
// lines, inner crown, minimum wall and, from a labelled library tooth about a millimetre larger
// all round (written into a test library), the anatomic crown. The document objects of the
// anatomic reductions are added on request.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "app/document/CQNLDoc.h"
#include "casting/archive/CCastIO.h"
#include "casting/crowns/CCastTelCrown.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/casting/CrownFixtures.h"

// Signed distance of the point from the surface along the normal of its nearest triangle (within
// 10 mm; 1 when none is that near): positive on the side the normals point to. The surface's
// search grid must be up to date.
inline float SignedSide(const CObjTriMesh& surface, const CQNLPt& p)
{
    const float q[3] = {p.x, p.y, p.z};
    float s, t, d;
    int code;
    const CQNLMeshTri* tri = surface.GetMeshGrid()->FindClosestTriangle(q, 10.0f, s, t, d, code, 0);
    if (!tri)
        return 1.0f;
    const CQNLPt f = surface.PointAt(*tri, s, t);
    return (p.x - f.x) * tri->nx + (p.y - f.y) * tri->ny + (p.z - f.z) * tri->nz;
}

struct RealToothCrown {
    // Reads the tooth; false when the shared scans are absent.
    bool Load() { return LowerScanTooth(kLowerToothColour, model, margin); }

    // The layers up to the minimum wall: upper part, inner crown, wall border line.
    void BuildLayers()
    {
        float h = 0;
        ASSERT_EQ(crown.CalcZoneLines(&model, &margin, &upper, &lower, &occlusal, &lateral, &h), 0);
        EXPECT_GT(h, 0.5f) << "gap " << crown.m_fZoneGap;
        ASSERT_EQ(crown.CreateInnerCrown(&upper, &occlusal, &lateral, 0.02f, 0.04f, 0.06f, 0.01f, &inner, &cap), 0);
        ASSERT_EQ(crown.OffsetZoneLine(&inner, &margin, 1.0f, &limit), 0);
        ASSERT_EQ(crown.MinimumWallThickness(&inner, &limit, 0.5f, 0.3f, minimum, &wallBorder, &shell), 0);
    }

    // The library tooth written into the test library of the program folder and placed over the
    // upper part.
    void PlaceLibraryTooth(const std::filesystem::path& programFolder)
    {
        float b[6];
        upper.CalcBoundingBox();
        upper.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        CObjTriMesh library;
        MakeLibraryTooth(library, 1.3f * (b[1] - b[0]) / 2 + 1.0f, 1.3f * (b[3] - b[2]) / 2 + 1.0f, 1.2f * (b[5] - b[4]));
        ASSERT_TRUE(WriteLibraryArchive(programFolder, CCastIO::kDefaultLibraryPassword,
                                        {{"A6-U23E-36-V01.lit", LitRecord(library)}}));
        ASSERT_EQ(crown.LoadLibraryTooth("A6-U23E-36-V01.lit", 0, &upper, &tooth), 0);
    }

    // Layers, library tooth and the anatomic crown.
    void BuildAnatomicCrown(const std::filesystem::path& programFolder)
    {
        ASSERT_NO_FATAL_FAILURE(BuildLayers());
        ASSERT_NO_FATAL_FAILURE(PlaceLibraryTooth(programFolder));
        ASSERT_EQ(crown.CreateAnatomicCrown(&inner, &tooth, &wallBorder, &anatomic), 0);
    }

    // The objects the reductions and their test dialog work on: "InnerCrown",
    // "MinWallThickness", "WTPL" and "Anatomic Crown", in group "Defined".
    void AddReductionObjects(CQNLDoc& doc)
    {
        Add(doc, new CObjTriMesh(inner), "InnerCrown");
        Add(doc, new CObjTriMesh(crown.m_WallMesh), "MinWallThickness");
        Add(doc, new CObjPtCloud(wallBorder), "WTPL");
        Add(doc, new CObjTriMesh(anatomic), "Anatomic Crown");
    }

    static void Add(CQNLDoc& doc, CQNLObject* object, const char* name)
    {
        object->CalcBoundingBox();
        doc.AddObject(nullptr, object, 0);
        object->SetName(name);
        object->SetGroupName("Defined");
    }

    CCastTelCrown crown;
    CObjTriMesh model, upper, lower, inner, cap, shell, tooth, anatomic;
    CObjPtCloud margin, occlusal, lateral, limit, wallBorder;
    std::vector<float> minimum;
};
