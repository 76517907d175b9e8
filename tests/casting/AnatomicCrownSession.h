#pragma once
// The anatomic test dialogs' session: a stump (radius 3, wall 4 mm, round top) as "InnerCrown",
// its 0.3 mm offset as "MinWallThickness" and its 1 mm offset as "Anatomic Crown", labelled as
// the Anatomic Crown command labels a crown: fixed (1) below z 0.5, above it occlusal with one
// cusp bit per quadrant on top (normal z over 0.6) and a face bit with its part bit on the
// sides (ToothLabel). UseClosedCrown puts a closed labelled crown in its place.

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/document/CQNLDoc.h"
#include "meshops/offset/CQNLOffsetParallel.h"
#include "tests/casting/ConstructionSession.h"
#include "tests/casting/CrownFixtures.h"

class AnatomicCrownSession : public ConstructionSession {
protected:
    void SetUp() override
    {
        ConstructionSession::SetUp();
        CObjTriMesh stump, wall, crown;
        MakeScene(stump, wall, crown);
        Add(stump, "InnerCrown");
        m_pWall = Add(wall, "MinWallThickness");
        m_pCrown = Add(crown, "Anatomic Crown");
        m_nCrownTriangles = crown.GetNumTriangles();
    }

public:
    // The session's stump, its wall and its labelled crown (added under the names above).
    static void MakeScene(CObjTriMesh& stump, CObjTriMesh& wall, CObjTriMesh& crown)
    {
        MakeStump(stump);
        Offset(stump, 0.3f, wall);
        Offset(stump, 1.0f, crown);
        for (CQNLPt& p : crown.m_Points)
            p.state = p.z < 0.5f ? 1 : ToothLabel(p.x, p.y, p.nz);
    }

protected:
    // Makes "Anatomic Crown" a closed labelled library tooth (an ellipsoid of semi-axes 5, 5,
    // 5.5 about (0, 0, 3)) that encloses the wall, fixed below z 0.5, as the wall pass needs a
    // closed crown.
    void UseClosedCrown()
    {
        CObjTriMesh tooth;
        MakeLibraryTooth(tooth, 5.0f, 5.0f, 5.5f);
        for (CQNLPt& p : tooth.m_Points) {
            p.z += 3.0f;
            if (p.z < 0.5f)
                p.state = 1;
        }
        tooth.DropDerivedData();
        tooth.CalcBoundingBox();
        tooth.CalcNormals();
        *m_pCrown = tooth;
        m_nCrownTriangles = tooth.GetNumTriangles();
    }
    // The highest crown vertex within 0.5 mm of the vertical through (x, y).
    float TopAt(float x, float y) const
    {
        float top = -1e9f;
        for (const CQNLPt& p : m_pCrown->m_Points)
            if (std::hypot(p.x - x, p.y - y) < 0.5f)
                top = std::max(top, p.z);
        return top;
    }
    // The stump offset outward by the distance (an open surface).
    static void Offset(CObjTriMesh& stump, float distance, CObjTriMesh& out)
    {
        CQNLOffsetParallel offsetter;
        offsetter.m_bSilent = 1;
        const std::vector<float> field(stump.m_Points.size(), distance);
        out.Clear();
        ASSERT_GE(offsetter.Offset(&stump, &out, stump.GetAverageEdgeLength(), &field, -1.0f, 1.0f, 1, 1), 0);
        out.CalcNormals();
        out.CalcBoundingBox();
    }
    CObjTriMesh* Add(const CObjTriMesh& mesh, const char* name)
    {
        auto* added = new CObjTriMesh(mesh);
        Doc().AddObject(nullptr, added, 0);
        added->SetName(name);
        return added;
    }
    // Every document object named "Anatomic Crown".
    std::vector<CObjTriMesh*> Crowns()
    {
        std::vector<CObjTriMesh*> out;
        for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
            if (o->GetName() == "Anatomic Crown")
                out.push_back(dynamic_cast<CObjTriMesh*>(o));
        return out;
    }
    // Top height and radius at mid-height (z 2 .. 3) of a mesh.
    static void Measure(const CObjTriMesh& mesh, float& top, float& radius)
    {
        top = -1e9f;
        radius = 0;
        for (const CQNLPt& p : mesh.m_Points) {
            top = std::max(top, p.z);
            if (p.z > 2 && p.z < 3)
                radius = std::max(radius, std::hypot(p.x, p.y));
        }
    }
    CObjTriMesh* m_pCrown = nullptr;
    CObjTriMesh* m_pWall = nullptr;
    int m_nCrownTriangles = 0;
};
