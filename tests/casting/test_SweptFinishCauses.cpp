// The cause a swept bar's failed subtraction names, from what the model holds under the bar:
// the model's surface crossing itself there (a fold of the scan), the bar reaching past the
// model's open edge, or nothing known.
#include <gtest/gtest.h>

#include <string>

#include "casting/construction/CCastSweptFinish.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/TriMeshFixtures.h"

TEST(SweptFinishCauses, TheFoldOrTheOpenEdgeUnderTheBarIsNamed)
{
    MeshTestDocument();
    // A 10 mm square sheet at z = 0; a bar 2 mm wide and 1 mm high lying across it.
    const struct {
        const char* name;
        float y0, y1;   // the bar's extent across the sheet
        bool fold;      // a vertical flap crosses the sheet under the bar
        const char* cause;
    } cases[] = {
        {"inside the sheet", 3, 7, false, ""},
        {"past the sheet's open edge", 8, 12.5f, false, "reaches past the edge of the scan"},
        {"over a fold", 3, 7, true, "crosses itself under the line"},
        {"past the edge, the fold away from it", 8, 12.5f, true, "reaches past the edge of the scan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CObjTriMesh model, flap, bar;
        MakeSheet(model, 20, 20, 0.5f);
        if (c.fold) {
            // A flap in the plane y = 5 through the sheet, under x 4 .. 6.
            MakeSheet(flap, 4, 4, 0.5f);
            const int base = model.GetNumPoints();
            for (CQNLPt p : flap.m_Points) {
                const float x = 4 + p.x, z = p.y - 1;
                p.x = x, p.y = 5, p.z = z;
                model.AddPoint(p);
            }
            for (CQNLMeshTri t : flap.m_Triangles) {
                for (int& v : t.v)
                    v += base;
                model.AddTriangle(t);
            }
            model.DropDerivedData();
            model.CalcNormals();
            model.CalcBoundingBox();
        }
        MakeBox(bar, 4.2f, c.y0, -0.4f, 6.2f, c.y1, 0.6f);
        const std::string cause = CCastSweptFinish::FailureCause(bar, &model);
        if (*c.cause == 0)
            EXPECT_EQ(cause, "");
        else
            EXPECT_NE(cause.find(c.cause), std::string::npos) << cause;
    }
}
