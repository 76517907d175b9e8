#include <gtest/gtest.h>

#include "objects/CObjPtCloud.h"
#include "objects/primitives/CObjQuadric.h"
#include "objects/primitives/CObjSphere.h"
#include "objects/primitives/CObjSplineCurve.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLWorkspaceReader.h"
#include "platform/CFile.h"
#include "tests/objects/io/WorkspaceBytes.h"

using namespace wsbytes;

namespace {

// The header layout a version uses: 0 older, 1, 3, 9 or 17 (17 and 18 share the fields).
int LayoutOf(int version)
{
    if (version == 0)
        return 0;
    if (version <= 2)
        return 1;
    if (version <= 7)
        return 3;
    return version;
}

// One entry: type code, the version's header, the skipped bytes, the record and (for a point
// list in versions 4, 9, 17 and 18) the has-normals byte 1.
Bytes Entry(int version, int type, const Common& c, int id, const Bytes& record)
{
    Bytes b;
    b.i32(type);
    const int layout = LayoutOf(version);
    b += HeaderUpTo(layout >= 17 ? 3 : layout, c);
    if (layout >= 17) {
        const Bytes reduced = MeshRecord(version == 17 ? "v17" : "v18", 5.0f);
        b += HeaderV17Tail(id, {4, 5}, "abc", type == 2, type == 2 ? &reduced : nullptr, version == 18, 1);
    }
    if (version == 6)
        b.zeros(21);
    if (version == 7)
        b.zeros(152);
    b += record;
    if (type == 1 && (version == 4 || version == 9 || version >= 17))
        b.u8(1);
    return b;
}

// A file of the version with a point list (stored flat shaded), a mesh and a sphere, and from
// version 2 on a spline curve and a quadric.
std::string BuildFile(int version)
{
    const bool later = version >= 2;
    Bytes body;
    Common c;
    c.displayMode = 6;
    c.name = "Cloud";
    const bool oldest = version <= 1;
    body += Entry(version, 1, c, 40, oldest ? PointListOld(3) : PointList(3));
    c.displayMode = 12;
    c.name = "FixedModel";
    body += Entry(version, 2, c, 41, MeshRecord(oldest ? "old" : version == 18 ? "v18" : "v17"));
    c.displayMode = 13;
    c.name = "Ball";
    body += Entry(version, 7, c, 42, Sphere(4));
    if (later) {
        Bytes spline;
        spline.i32(8);
        for (float k : {0, 0, 0, 0, 1, 1, 1, 1})
            spline.f32(k);
        spline += PointList(4);
        spline.u8(0).i32(3);
        c.name = "Curve";
        c.displayMode = 5;
        body += Entry(version, 6, c, 43, spline);
        Bytes quadric;
        for (int i = 0; i < 13; ++i)
            quadric.f32(i == 5 ? 1.0f : 0.5f * i);
        c.name = "Patch";
        c.displayMode = 6;
        body += Entry(version, 13, c, 44, quadric);
    }
    Bytes file = FileStart(version, version == 0, later ? 5 : 3);
    file += body;
    return file.s;
}

bool ReadBytes(const std::string& bytes, bool legacy, CQNLWorkspaceContents& contents, std::string* error = nullptr)
{
    CMemFile file(std::vector<unsigned char>(bytes.begin(), bytes.end()));
    CQNLWorkspaceReader reader;
    const bool ok = reader.Read(file, legacy, contents);
    if (error)
        *error = reader.GetError();
    return ok;
}

} // namespace

// Every version is read as its layout says: header fields by layout, records by version,
// skipped bytes, has-normals bytes, placement (V9 only), ids, attributes, construction data
// and reduced meshes (V17, V18), colours of V18 mesh points.
TEST(WorkspaceReader, ReadsEveryVersion)
{
    for (int version : {0, 1, 2, 3, 4, 6, 7, 9, 17, 18}) {
        SCOPED_TRACE(version);
        CQNLWorkspaceContents ws;
        std::string error;
        ASSERT_TRUE(ReadBytes(BuildFile(version), version == 0, ws, &error)) << error;
        const int layout = LayoutOf(version);
        ASSERT_EQ(ws.objects.size(), version >= 2 ? 5u : 3u);
        EXPECT_EQ(ws.camera.m_fZoom, 2.5f);
        EXPECT_EQ(ws.camera.m_RotPoint[2], 6.0f);
        EXPECT_EQ(ws.idsStored, version >= 17);

        auto* cloud = dynamic_cast<CObjPtCloud*>(ws.objects[0].get());
        ASSERT_NE(cloud, nullptr);
        EXPECT_EQ(cloud->GetName(), "Cloud");
        EXPECT_EQ(cloud->GetGroupName(), "Grp");
        EXPECT_EQ(cloud->GetLinkTag(), "Tag");
        EXPECT_EQ(cloud->GetPointSize(), 2.0f);
        EXPECT_EQ(cloud->GetColor(), 0x123456);
        EXPECT_EQ(cloud->GetColorIndex(), 9);
        ASSERT_EQ(cloud->GetNumPoints(), 3);
        EXPECT_EQ(cloud->m_Points[2].x, 2.0f);
        EXPECT_EQ(cloud->m_nScanId, layout >= 1 ? 77 : -1);
        EXPECT_EQ(cloud->m_DisplayFlags, layout >= 3 ? 5 : 0);
        const bool normalsByte = version == 4 || version == 9 || version >= 17;
        EXPECT_EQ(cloud->m_bHasNormals, normalsByte);
        // Flat shading is accepted only where the flag is set before the header (version 9).
        EXPECT_EQ(cloud->GetDisplayMode(), version == 9 ? 6 : 3);
        float t[3];
        cloud->GetTranslation(t);
        EXPECT_EQ(t[1], version == 9 ? 20.0f : 0.0f);

        auto* mesh = dynamic_cast<CObjTriMesh*>(ws.objects[1].get());
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->GetNumTriangles(), 1);
        EXPECT_EQ(mesh->GetDisplayMode(), 12);
        EXPECT_EQ(mesh->m_Points[0].colour, version == 18 ? 0x00FF0000 : 0xC0C0C0);
        auto* sphere = dynamic_cast<CObjSphere*>(ws.objects[2].get());
        ASSERT_NE(sphere, nullptr);
        EXPECT_EQ(sphere->GetRadius(), 4.0f);

        if (version >= 17) {
            EXPECT_EQ(cloud->GetId(), 40);
            EXPECT_EQ(sphere->GetId(), 42);
            EXPECT_EQ(cloud->m_Attributes, (std::vector<int>{4, 5}));
            EXPECT_EQ(cloud->m_ConstructionRecord.m_nElementType, 12);
            EXPECT_EQ(cloud->m_ConstructionRecord.m_Data.size(), 3u);
            ASSERT_NE(mesh->GetReducedMesh(), nullptr);
            EXPECT_EQ(mesh->GetReducedMesh()->m_Points[0].x, 5.0f);
            EXPECT_EQ(mesh->m_bVertexColors, version == 18);
        }
        if (version >= 2) {
            auto* curve = dynamic_cast<CObjSplineCurve*>(ws.objects[3].get());
            ASSERT_NE(curve, nullptr);
            EXPECT_EQ(curve->m_Knots.size(), 8u);
            EXPECT_EQ(curve->m_ControlPoints.GetNumPoints(), 4);
            auto* quadric = dynamic_cast<CObjQuadric*>(ws.objects[4].get());
            ASSERT_NE(quadric, nullptr);
            float ex, ey;
            quadric->GetExtents(ex, ey);
            EXPECT_EQ(ex, 5.5f);
            EXPECT_EQ(ey, 6.0f);
        }
    }
}

// A broken file is refused whole: the contents come back empty with a reason.
TEST(WorkspaceReader, RefusesBrokenFiles)
{
    const std::string good = BuildFile(18);
    auto withCount = [](int version, int count, const Bytes& body) {
        Bytes b = FileStart(version, false, count);
        b += body;
        return b.s;
    };
    Common c;
    Bytes hugeText;
    hugeText.i32(7).i32(1 << 30);
    Bytes boxEntry = Entry(18, 12, c, 1, Sphere(1));
    Bytes curveIn1 = Entry(1, 6, c, 1, Sphere(1));
    Bytes negativeList = Entry(3, 1, c, 1, Bytes().i32(-5).f32(0));
    Bytes hugeAttributes;
    hugeAttributes.i32(7);
    hugeAttributes += HeaderUpTo(3, c);
    hugeAttributes.i32(1).i32(0).i32(100000);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"version 5", withCount(5, 0, Bytes())},
        {"version 19", withCount(19, 0, Bytes())},
        {"type code 12 (box)", withCount(18, 1, boxEntry)},
        {"type code 99", withCount(18, 1, Bytes().i32(99).zeros(40))},
        {"spline curve in version 1", withCount(1, 1, curveIn1)},
        {"object count beyond the file", withCount(18, 1000, Bytes().zeros(40))},
        {"negative object count", withCount(18, -1, Bytes())},
        {"text longer than the file", withCount(18, 1, hugeText)},
        {"attribute count beyond the file", withCount(18, 1, hugeAttributes)},
        {"negative record count", withCount(3, 1, negativeList)},
        {"empty file", std::string()},
    };
    for (const auto& c2 : cases) {
        CQNLWorkspaceContents ws;
        std::string error;
        EXPECT_FALSE(ReadBytes(c2.bytes, false, ws, &error)) << c2.what;
        EXPECT_TRUE(ws.objects.empty()) << c2.what;
        EXPECT_FALSE(error.empty()) << c2.what;
    }
    // Every cut of a valid file fails cleanly (also inside records and reduced meshes).
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        CQNLWorkspaceContents ws;
        EXPECT_FALSE(ReadBytes(good.substr(0, cut), false, ws)) << cut;
        EXPECT_TRUE(ws.objects.empty());
    }
}

// Texts are Windows-1252 and arrive as UTF-8; a length of zero or below is an empty text.
TEST(WorkspaceReader, TextsAndEmptyCounts)
{
    Common c;
    c.name = "Z\xE4hne \x80";
    c.group = "";
    Bytes entry = Entry(3, 7, c, 0, Sphere(1));
    // Replace the empty group's length by -3: still an empty text.
    const size_t groupAt = 4 + 4 + c.name.size();
    const int32_t minus3 = -3;
    std::memcpy(&entry.s[groupAt], &minus3, 4);
    Bytes file = FileStart(3, false, 1);
    file += entry;
    CQNLWorkspaceContents ws;
    ASSERT_TRUE(ReadBytes(file.s, false, ws));
    EXPECT_EQ(ws.objects[0]->GetName(), "Z\xC3\xA4hne \xE2\x82\xAC");
    EXPECT_EQ(ws.objects[0]->GetGroupName(), "");
}
