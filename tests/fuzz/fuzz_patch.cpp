// Hole patch files "*.pat" read for a small host: a 3 x 3 grid of points in two rows of
// triangles, whose outer edges are the border a patch may name.
#include <memory>

#include "meshops/fillhole/CQNLFillHole2.h"
#include "objects/CObjTriMesh.h"
#include "tests/fuzz/FuzzChecks.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// Built on the first call and then shared by later inputs, so a patch read must leave it unchanged
// for runs to be repeatable.
CObjTriMesh& Host()
{
    static CObjTriMesh* host = [] {
        auto* mesh = new CObjTriMesh;
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                CQNLPt p;
                p.x = static_cast<float>(i);
                p.y = static_cast<float>(j);
                p.nz = 1.0f;
                mesh->AddPoint(p);
            }
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) {
                // Point (i, j) has index 3 * j + i. For i = 0, j = 1 the cell gives triangles 3,
                // 4, 7 and 3, 7, 6, both counter-clockwise seen from +z, as the normals point.
                const int a = 3 * j + i;
                CQNLMeshTri t;
                t.v[0] = a, t.v[1] = a + 1, t.v[2] = a + 4;
                mesh->AddTriangle(t);
                t.v[0] = a, t.v[1] = a + 4, t.v[2] = a + 3;
                mesh->AddTriangle(t);
            }
        mesh->UpdateEdges();
        mesh->CalcBoundingBox();
        return mesh;
    }();
    return *host;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QnlFuzz::Setup();
    const std::string path = QnlFuzz::WriteInput(data, size, "pat");
    CQNLFillHole2 reader;
    reader.SetContext(nullptr, &Host());
    // A value outside the accepted 2 to 4, so a refusal that still wrote the stage is noticed.
    int stage = -7;
    if (reader.ReadPatchFile(path, stage) != 0) {
        QnlFuzz::Require(stage == -7 && reader.GetCurrentPatch() == nullptr);
        return 0;
    }
    CObjTriMesh* patch = reader.GetCurrentPatch();
    QnlFuzz::Require(patch && stage >= 2 && stage <= 4);
    // The counts must account for the whole file: three points and one triangle make 20 + 96 + 28
    // = 144 bytes, and one trailing byte fails.
    QnlFuzz::Require(20 + 32 * static_cast<uint64_t>(patch->GetNumPoints()) +
                         28 * static_cast<uint64_t>(patch->GetNumTriangles()) == size);
    QnlFuzz::CheckMeshRead(0, *patch);
    reader.DeleteCurrentPatch();
    return 0;
}
