/*
 * Writes construction elements into a record's m_Data, reads them back, and checks the result
 * codes: 0 for success, -1 for a record of another type, -2 for data that does not fit. MakeCurve
 * and MakeQuad build the inputs, and Elements() puts each setter and getter pair behind one
 * signature, so the sweeping tests can cross every reader with every writer and cut each record at
 * every length. CSentinels holds outputs with known values, which shows whether a failed read
 * wrote anything. The later tests fix sizes and byte offsets, and build records of older versions
 * by hand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "core/model/CQNLConstructionRecord.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

using Rec = CQNLConstructionRecord;

// A point list of n points with distinct positions, normals and states (the dimensions a
// construction curve keeps), colours that must not survive, and a profile word.
CObjPtCloud MakeCurve(int n, int profile = 1)
{
    CObjPtCloud cloud;
    for (int i = 0; i < n; ++i) {
        CQNLPt p;
        p.x = 1.5f * i, p.y = -0.25f * i, p.z = 3.0f;
        p.nx = 0.0f, p.ny = 0.6f, p.nz = 0.8f;
        // Each point gets its own state, so a lost state or two swapped points make the comparison
        // in ExpectSameCurve fail.
        p.state = 1000 + i;
        p.colour = 0x123456;
        cloud.AddPoint(p);
    }
    // The profile word of a curve travels in m_nScanId; in the record it shares the 8 bytes before
    // the points with the count.
    cloud.m_nScanId = profile;
    return cloud;
}

// 4 points and 2 triangles with states, flags, colours and a profile word.
void MakeQuad(CObjTriMesh& mesh, int profile = 7)
{
    MakeSheet(mesh, 1, 1, 2.0f, 1.0f);
    for (int i = 0; i < mesh.GetNumPoints(); ++i) {
        mesh.m_Points[i].state = 10 * i;
        mesh.m_Points[i].colour = 0x00FF00 + i;
    }
    // Only the second triangle gets -1, so a reader that drops flags or mixes up the two triangles
    // is noticed.
    mesh.m_Triangles[1].flag = -1;
    mesh.m_nScanId = profile;
}

// The order of arguments matters: a is the curve that was written, b the one read back, because
// only b is expected to have the default colour 0xC0C0C0. The count check comes first and leaves
// the helper on a mismatch, so the loop never indexes past the end of b. The caller still carries
// on after such a failure.
void ExpectSameCurve(const CObjPtCloud& a, const CObjPtCloud& b)
{
    ASSERT_EQ(a.GetNumPoints(), b.GetNumPoints());
    for (int i = 0; i < a.GetNumPoints(); ++i) {
        EXPECT_EQ(a.m_Points[i].x, b.m_Points[i].x);
        EXPECT_EQ(a.m_Points[i].ny, b.m_Points[i].ny);
        EXPECT_EQ(a.m_Points[i].state, b.m_Points[i].state);
        EXPECT_EQ(b.m_Points[i].colour, 0xC0C0C0);
    }
    EXPECT_EQ(a.m_nScanId, b.m_nScanId);
}

// Compares one coordinate, the state, one corner index and the flag, plus the profile word.
// Colours are left out on purpose, since a plain mesh block does not carry them and each test
// states the colours it expects.
void ExpectSameMesh(const CObjTriMesh& a, const CObjTriMesh& b)
{
    ASSERT_EQ(a.GetNumPoints(), b.GetNumPoints());
    ASSERT_EQ(a.GetNumTriangles(), b.GetNumTriangles());
    for (int i = 0; i < a.GetNumPoints(); ++i) {
        EXPECT_EQ(a.m_Points[i].y, b.m_Points[i].y);
        EXPECT_EQ(a.m_Points[i].state, b.m_Points[i].state);
    }
    for (int t = 0; t < a.GetNumTriangles(); ++t) {
        EXPECT_EQ(a.m_Triangles[t].v[2], b.m_Triangles[t].v[2]);
        EXPECT_EQ(a.m_Triangles[t].flag, b.m_Triangles[t].flag);
    }
    EXPECT_EQ(a.m_nScanId, b.m_nScanId);
}

const float kAxis1[3] = {1, 0, 0}, kAxis2[3] = {0, 1, 0}, kAxis3[3] = {0, 0, 1};
const float kNormal[3] = {0, 0.6f, 0.8f}, kPoint[3] = {4, 5, 6};

// Every element type through one interface: a writer with small fixtures, and a reader whose
// first float output, one point-list output and one mesh output are the given ones.
struct CElement {
    const char* name;
    int type;
    std::function<void(Rec&)> write;
    std::function<int(const Rec&, float*, CObjPtCloud*, CObjTriMesh*)> read;
};

// Returns the table in a fixed order that tests rely on by position: 4 is the clasp, 5 the
// occlusal rest and 11 the imported geometry. A new element therefore belongs at the end, or those
// indices must be changed with it.
std::vector<CElement> Elements()
{
    // The fixtures must be static: the lambdas capture nothing and name them directly, and they
    // run long after this function has returned. Stabilizer records need a list of exactly two
    // points, hence the separate short curve.
    static CObjPtCloud two = MakeCurve(2), curve = MakeCurve(5), empty;
    static CObjTriMesh quad, other;
    static std::vector<float> values = {0.5f, -1.0f, 2.25f};
    static std::vector<CObjTriMesh> stops(2);
    static bool made = false;
    // Elements() is called many times, but the shared meshes are filled on the first call only and
    // reused afterwards.
    if (!made) {
        MakeQuad(quad);
        MakeQuad(other, 3);
        MakeQuad(stops[0], 1);
        MakeQuad(stops[1], 2);
        made = true;
    }
    return {
        {"stabilizer", Rec::kStabilizer, [](Rec& r) { r.SetStabilizer(0.75f, &two); },
         [](const Rec& r, float* f, CObjPtCloud* c, CObjTriMesh*) { return r.GetStabilizer(f, c); }},
        {"library tooth", Rec::kLibraryTooth,
         [](Rec& r) { r.SetLibraryTooth(2, 5, 1, 0.4f, kAxis1, kAxis2, kAxis3, &quad); },
         [](const Rec& r, float* f, CObjPtCloud*, CObjTriMesh* m) {
             // The locals take the outputs for which the common interface has no slot; only the
             // first float and the mesh are passed on to the caller.
             int a, b, c;
             float x[3], y[3], z[3];
             return r.GetLibraryTooth(&a, &b, &c, f, x, y, z, m);
         }},
        {"retention", Rec::kRetention,
         [](Rec& r) { r.SetRetention(1, 2, 3.5f, kAxis1, kAxis2, kAxis3, kNormal, kPoint, &quad, &other); },
         [](const Rec& r, float* f, CObjPtCloud*, CObjTriMesh* m) {
             int a, b;
             float v[5][3];
             return r.GetRetention(&a, &b, f, v[0], v[1], v[2], v[3], v[4], m, nullptr);
         }},
        {"finish line", Rec::kFinishLine,
         [](Rec& r) { r.SetFinishLine(1.2f, 0.8f, -30, 0.1f, 2, 4, &empty, &curve, &two, &values, &quad); },
         [](const Rec& r, float* f, CObjPtCloud* c, CObjTriMesh* m) {
             float h, o;
             int a, b, s;
             std::vector<float> v;
             return r.GetFinishLine(f, &h, &a, &o, &b, &s, nullptr, c, nullptr, &v, m);
         }},
        {"clasp", Rec::kClasp,
         [](Rec& r) { r.SetClasp(0.6f, 1.1f, 0.05f, 1, 1, 3, 2, 5, &empty, &curve, &empty, &values, &quad); },
         [](const Rec& r, float* f, CObjPtCloud* c, CObjTriMesh* m) {
             float h, o;
             int a, b, t, d, s;
             return r.GetClasp(f, &h, &o, &a, &b, &t, &d, &s, nullptr, c, nullptr, nullptr, m);
         }},
        {"occlusal rest", Rec::kOcclusalRest, [](Rec& r) { r.SetOcclusalRest(1.0f, 0.2f, &curve); },
         [](const Rec& r, float* f, CObjPtCloud* c, CObjTriMesh*) { return r.GetOcclusalRest(f, nullptr, c); }},
        {"lower-jaw retention area", Rec::kLowerJawRetentionArea,
         [](Rec& r) { r.SetLowerJawRetentionArea(2.0f, 3.0f, 0.5f, 1.1f, &curve, &quad, &stops); },
         [](const Rec& r, float* f, CObjPtCloud* c, CObjTriMesh* m) {
             std::vector<CObjTriMesh> s;
             return r.GetLowerJawRetentionArea(f, nullptr, nullptr, nullptr, c, m, &s);
         }},
        {"upper base", Rec::kUpperBase,
         [](Rec& r) { r.SetUpperBase(0.6f, 0.3f, 2.0f, 2, &curve, nullptr, &quad, &other, &values, &values, &values); },
         [](const Rec& r, float* f, CObjPtCloud* c, CObjTriMesh* m) {
             std::vector<float> a, b, d;
             return r.GetUpperBase(f, nullptr, nullptr, nullptr, c, nullptr, m, nullptr, &a, &b, &d);
         }},
        {"retention area", Rec::kRetentionArea,
         [](Rec& r) {
             r.SetRetentionArea(1.4f, 0.3f, 1, 0.2f, 0.5f, 0.7f, kAxis1, kAxis2, 1, &curve, &quad, &other, &stops);
         },
         [](const Rec& r, float* f, CObjPtCloud* c, CObjTriMesh* m) {
             std::vector<CObjTriMesh> s;
             return r.GetRetentionArea(f, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       c, m, nullptr, &s);
         }},
        {"connector", Rec::kConnector,
         [](Rec& r) {
             // Slot 1 holds the five-point curve that the reader below asks for, so both index
             // choices must change together. Slot 4 is null and slot 3 an empty list, which puts
             // both kinds of missing curve into one record.
             const CObjPtCloud* lists[6] = {&two, &curve, &curve, &empty, nullptr, &curve};
             r.SetConnector(1.5f, 1.0f, 0.3f, lists, &quad);
         },
         [](const Rec& r, float* f, CObjPtCloud* c, CObjTriMesh* m) {
             CObjPtCloud* lists[6] = {nullptr, c, nullptr, nullptr, nullptr, nullptr};
             return r.GetConnector(f, nullptr, nullptr, lists, m);
         }},
        {"telescopic crown", Rec::kTelescopicCrown,
         [](Rec& r) {
             Rec::CTelCrownHeader header;
             header.values[0] = 0.05f;
             // The empty braces set every slot to null, so just curve 6 and mesh 2 carry data. The
             // reader asks for the same two slots.
             const CObjPtCloud* lists[13] = {};
             lists[6] = &curve;
             const CObjTriMesh* meshes[18] = {};
             meshes[2] = &quad;
             r.SetTelescopicCrown(header, &values, nullptr, lists, meshes, &stops);
         },
         [](const Rec& r, float* f, CObjPtCloud* c, CObjTriMesh* m) {
             Rec::CTelCrownHeader header;
             CObjPtCloud* lists[13] = {};
             lists[6] = c;
             CObjTriMesh* meshes[18] = {};
             meshes[2] = m;
             const int result = r.GetTelescopicCrown(&header, nullptr, nullptr, lists, meshes, nullptr);
             // The getter fills a local header, not *f. Copying after a successful read only keeps
             // the caller's 42 intact on a refusal, which ExpectUntouched checks.
             if (result == 0)
                 *f = header.values[0];
             return result;
         }},
        {"imported geometry", Rec::kImportedGeometry,
         [](Rec& r) { r.SetImportedGeometry(1, 0, 0.9f, kAxis1, kAxis2, kAxis3, &quad); },
         [](const Rec& r, float* f, CObjPtCloud*, CObjTriMesh* m) {
             int a, b;
             float x[3], y[3], z[3];
             return r.GetImportedGeometry(&a, &b, f, x, y, z, m);
         }},
    };
}

// Outputs that a failed read must leave alone.
struct CSentinels {
    // The values differ from whatever the fixtures write: no element stores 42 as its first float,
    // no curve has one point or profile 99, and no mesh that the readers return has the cube's 12
    // triangles.
    float f = 42.0f;
    CObjPtCloud cloud = MakeCurve(1, 99);
    CObjTriMesh mesh;
    CSentinels() { MakeCube(mesh); }
    void ExpectUntouched() const
    {
        EXPECT_EQ(f, 42.0f);
        EXPECT_EQ(cloud.GetNumPoints(), 1);
        EXPECT_EQ(cloud.m_nScanId, 99);
        EXPECT_EQ(mesh.GetNumTriangles(), 12);
    }
};

} // namespace

// A clasp record supplies the data here, because the byte at index 0 must exist before it can be
// changed.
TEST(ConstructionRecord, NewRecordIsEmptyAndCopiesAreDeep)
{
    Rec record;
    EXPECT_EQ(record.m_nElementType, -1);
    EXPECT_EQ(record.m_nVersion, 1);
    EXPECT_TRUE(record.m_Data.empty());
    Elements()[4].write(record);
    Rec copy = record;
    // XOR with 0xFF changes the byte whatever its value, so equal bytes afterwards could only mean
    // that both records share one buffer.
    copy.m_Data[0] ^= 0xFF;
    EXPECT_NE(copy.m_Data[0], record.m_Data[0]);
}

// Each type reads back what it wrote; every reader refuses an empty record and every record of
// another type with -1, touching nothing.
TEST(ConstructionRecord, EveryReaderTakesOnlyItsOwnType)
{
    // Both loops walk this one vector by reference, which lets the test recognise a matching
    // reader and writer by comparing addresses.
    const std::vector<CElement> elements = Elements();
    for (const CElement& writer : elements) {
        Rec record;
        writer.write(record);
        EXPECT_EQ(record.m_nElementType, writer.type) << writer.name;
        for (const CElement& reader : elements) {
            // Fresh sentinels for each pair, so that output from a successful read cannot hide or
            // fake a change made by the next one.
            CSentinels out;
            const int result = reader.read(record, &out.f, &out.cloud, &out.mesh);
            if (&reader == &writer) {
                EXPECT_EQ(result, 0) << writer.name;
                EXPECT_NE(out.f, 42.0f) << writer.name;
            } else {
                EXPECT_EQ(result, -1) << reader.name << " on " << writer.name;
                out.ExpectUntouched();
            }
        }
        CSentinels out;
        // A default record has type -1 and no data. The expected -1 rather than -2 shows that the
        // type is judged before the length.
        EXPECT_EQ(writer.read(Rec(), &out.f, &out.cloud, &out.mesh), -1);
        out.ExpectUntouched();
    }
}

// A record cut at any length, grown by a byte, or with a count or vertex index changed to an
// impossible value, is refused with -2 and changes no output.
TEST(ConstructionRecord, ShortOrCorruptRecordsAreRefused)
{
    for (const CElement& element : Elements()) {
        SCOPED_TRACE(element.name);
        Rec full;
        element.write(full);
        // Starts at 0 and stops one byte short of the full size, so cuts fall inside the fixed
        // fields, between blocks and in the middle of a number. The type stays right throughout,
        // hence -2 and not -1.
        for (size_t length = 0; length < full.m_Data.size(); ++length) {
            Rec cut = full;
            cut.m_Data.resize(length);
            CSentinels out;
            ASSERT_EQ(element.read(cut, &out.f, &out.cloud, &out.mesh), -2) << length;
            out.ExpectUntouched();
        }
        Rec longer = full;
        // Trailing bytes count as a mismatch too: a reader has to consume the data exactly, not
        // merely find enough of it.
        longer.m_Data.push_back(0);
        CSentinels out;
        EXPECT_EQ(element.read(longer, &out.f, &out.cloud, &out.mesh), -2);
        out.ExpectUntouched();
    }
    // Counts and indices: the first block of the occlusal rest is its border (count at 8);
    // the imported geometry's mesh block starts at 48 (its first triangle at 48 + 8 + 4 x 16).
    for (int32_t count : {-1, 1000000, INT32_MAX}) {
        // The true count is 5. At 28 bytes a point, 1000000 would need 28 MB, far more than the
        // record holds, and INT32_MAX x 28 does not fit in 32 bits, so a check on a wrapped
        // product could let it through.
        Rec record;
        Elements()[5].write(record);
        std::memcpy(&record.m_Data[8], &count, 4);
        CSentinels out;
        EXPECT_EQ(Elements()[5].read(record, &out.f, &out.cloud, &out.mesh), -2);
        out.ExpectUntouched();
    }
    for (int32_t index : {-1, 4, INT32_MIN}) {
        Rec record;
        Elements()[11].write(record);
        // Byte 124 is the second corner index of the first triangle. The mesh has 4 points, so 0
        // to 3 are valid and 4 is the first value beyond; the negative values check the lower
        // bound.
        std::memcpy(&record.m_Data[48 + 8 + 64 + 4], &index, 4);
        CSentinels out;
        EXPECT_EQ(Elements()[11].read(record, &out.f, &out.cloud, &out.mesh), -2);
        out.ExpectUntouched();
    }
}

// The worked example: 10 control-curve points, empty drawn line and swept curve, 3 values and a
// mesh of 4 points and 2 triangles make 460 bytes; everything reads back.
TEST(ConstructionRecord, ClaspRecordLayoutAndRoundTrip)
{
    const CObjPtCloud curve = MakeCurve(10, 1), none;
    CObjTriMesh mesh;
    MakeQuad(mesh);
    const std::vector<float> values = {0.5f, 1.5f, -2.0f};
    Rec record;
    record.SetClasp(0.6f, 1.1f, 0.05f, 2, 1, 3, 2, 5, &none, &curve, &none, &values, &mesh);
    EXPECT_EQ(record.m_nElementType, 4);
    EXPECT_EQ(record.m_nVersion, 2);
    // 32 bytes of fixed fields (3 floats, 5 integers), 8 for the empty drawn line, 8 + 10 x 28 =
    // 288 for the control curve, 8 for the swept curve, 4 + 3 x 4 = 16 for the values and 12 + 6 x
    // 16 = 108 for the mesh: 32 + 8 + 288 + 8 + 16 + 108 = 460.
    ASSERT_EQ(record.m_Data.size(), 460u);
    int32_t count;
    std::memcpy(&count, &record.m_Data[32 + 8], 4);
    EXPECT_EQ(count, 10); // after the empty drawn line (count and profile word)

    float halfWidth = 0, height = 0, offset = 0;
    int mode = 0, profile = 0, type = 0, adjust = 0, smoothing = 0;
    // The drawn line starts with three points, so finding none after the read proves that the
    // getter replaces old content instead of appending to it.
    CObjPtCloud drawn = MakeCurve(3), control, swept;
    std::vector<float> backValues;
    CObjTriMesh backMesh;
    ASSERT_EQ(record.GetClasp(&halfWidth, &height, &offset, &mode, &profile, &type, &adjust, &smoothing, &drawn,
                              &control, &swept, &backValues, &backMesh),
              0);
    EXPECT_FLOAT_EQ(halfWidth, 0.6f);
    EXPECT_FLOAT_EQ(height, 1.1f);
    EXPECT_FLOAT_EQ(offset, 0.05f);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(profile, 1);
    EXPECT_EQ(type, 3);
    EXPECT_EQ(adjust, 2);
    EXPECT_EQ(smoothing, 5);
    EXPECT_EQ(drawn.GetNumPoints(), 0); // cleared, then filled with the empty block
    ExpectSameCurve(curve, control);
    EXPECT_EQ(backValues, values);
    ExpectSameMesh(mesh, backMesh);
    // A plain mesh block keeps no colours and no normals: both are recomputed or defaulted.
    EXPECT_EQ(backMesh.m_Points[1].colour, 0xC0C0C0);
    EXPECT_NEAR(backMesh.m_Triangles[0].nz, 1.0f, 1e-6f);
    EXPECT_NEAR(backMesh.m_Points[2].nz, 1.0f, 1e-6f);
    float box[6];
    control.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    // box[1] is the largest x: the last of the ten points lies at 1.5 x 9 = 13.5.
    EXPECT_FLOAT_EQ(box[1], 13.5f);
}

// A list of any other length must leave the record as it was. The clasp written first gives it a
// type and data that a partly executed setter would visibly disturb.
TEST(ConstructionRecord, StabilizerNeedsExactlyTwoPoints)
{
    Rec record;
    record.SetClasp(1, 1, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
    const Rec before = record;
    const CObjPtCloud three = MakeCurve(3);
    record.SetStabilizer(0.5f, &three);
    EXPECT_EQ(record.m_nElementType, before.m_nElementType);
    EXPECT_EQ(record.m_Data, before.m_Data);
    const CObjPtCloud two = MakeCurve(2);
    record.SetStabilizer(0.5f, &two);
    EXPECT_EQ(record.m_nElementType, 0);
    // One float, then count and profile word, then two points of 28 bytes: 4 + 8 + 56 = 68.
    EXPECT_EQ(record.m_Data.size(), 4u + 8u + 56u);
}

// Records of version 1 read with their old layouts.
TEST(ConstructionRecord, OldVersionsReadWithTheirLayouts)
{
    // The type of v decides how many bytes are written, which is why integers are passed as
    // int32_t and floats carry the f suffix; a double would overwrite the next field. It writes
    // into existing bytes, so m_Data must be sized first.
    auto put = [](Rec& r, size_t at, auto v) { std::memcpy(&r.m_Data[at], &v, sizeof v); };
    // Clasp version 1: 0 half width, 4 offset, 8 mode, 12 profile, 16 type, 20 adjust, 24
    // smoothing, items (empty blocks) from 28.
    const struct {
        int32_t profile;
        float halfWidth, height;
        int32_t newProfile;
    } clasps[] = {{0, 1.0f, 1.0f, 0}, {1, 1.25f, 1.0f, 1}, {2, 1.0f, 0.5f, 0}, {3, 1.0f, 1.5f, 0}};
    // Version 1 has no height field, so the reader derives the height from the old profile code.
    // With a stored half width of 1, code 1 widens it to 1.25, while codes 2 and 3 come back as
    // profile 0 with heights 0.5 and 1.5.
    for (const auto& c : clasps) {
        Rec r;
        r.m_nElementType = 4;
        r.m_nVersion = 1;
        // After the 28 fixed bytes come three empty curves of 8, an empty value list of 4 and an
        // empty mesh of 12. Zero bytes serve as valid empty blocks because their counts are 0.
        r.m_Data.assign(28 + 8 + 8 + 8 + 4 + 12, 0);
        put(r, 0, 1.0f);
        put(r, 4, 0.3f);
        put(r, 8, int32_t(1));
        put(r, 12, c.profile);
        put(r, 24, int32_t(6));
        float w = 0, h = 0, o = 0;
        int mode = 0, profile = -1, type = 0, adjust = 0, smoothing = 0;
        ASSERT_EQ(r.GetClasp(&w, &h, &o, &mode, &profile, &type, &adjust, &smoothing, nullptr, nullptr, nullptr,
                             nullptr, nullptr),
                  0);
        EXPECT_FLOAT_EQ(w, c.halfWidth);
        EXPECT_FLOAT_EQ(h, c.height);
        EXPECT_EQ(profile, c.newProfile);
        EXPECT_FLOAT_EQ(o, 0.3f);
        EXPECT_EQ(mode, 1);
        EXPECT_EQ(smoothing, 6);
    }
    {
        // Finish line version 1: no offset; items from 20.
        Rec r;
        r.m_nElementType = 3;
        r.m_nVersion = 1;
        r.m_Data.assign(20 + 8 * 3 + 4 + 12, 0);
        put(r, 8, int32_t(-45));
        put(r, 12, int32_t(3));
        // Offset starts at 9 so that the expected 0 must come from the reader, which has to fill
        // in the field that version 1 lacks.
        float w, h, offset = 9;
        int angle, adjust, smoothing;
        ASSERT_EQ(r.GetFinishLine(&w, &h, &angle, &offset, &adjust, &smoothing, nullptr, nullptr, nullptr, nullptr,
                                  nullptr),
                  0);
        EXPECT_EQ(offset, 0.0f);
        EXPECT_EQ(angle, -45);
        EXPECT_EQ(adjust, 3);
    }
    {
        // Retention area version 1: no gap or pitch mode; items from 44.
        Rec r;
        r.m_nElementType = 8;
        r.m_nVersion = 1;
        r.m_Data.assign(44 + 8 + 12 + 12 + 4, 0);
        put(r, 0, 1.2f);
        put(r, 4, 0.4f);
        put(r, 28, 0.7f);
        put(r, 40, int32_t(1));
        // Gap and pitch start at values other than the expected -1 and 0, so the test fails if the
        // reader skips the two fields that are absent from version 1.
        float d, gap = 0, offset, thickness, scale, a1[3], a2[3];
        int pitch = 5, pattern;
        ASSERT_EQ(r.GetRetentionArea(&d, &gap, &pitch, &offset, &thickness, &scale, a1, a2, &pattern, nullptr,
                                     nullptr, nullptr, nullptr),
                  0);
        EXPECT_EQ(gap, -1.0f);
        EXPECT_EQ(pitch, 0);
        EXPECT_FLOAT_EQ(offset, 0.4f);
        EXPECT_FLOAT_EQ(a2[0], 0.7f);
        EXPECT_EQ(pattern, 1);
        // The same record claiming version 2 does not fit its data.
        r.m_nVersion = 2;
        // Version 2 has 8 more fixed bytes for gap and pitch, so the same 80 bytes are too short
        // for it. This shows that the version number alone selects the layout and that the size is
        // checked against it.
        EXPECT_EQ(r.GetRetentionArea(&d, &gap, &pitch, &offset, &thickness, &scale, a1, a2, &pattern, nullptr,
                                     nullptr, nullptr, nullptr),
                  -2);
    }
    {
        // Lower-jaw retention area version 1: one diameter for X and Y.
        Rec r;
        r.m_nElementType = 6;
        r.m_nVersion = 1;
        r.m_Data.assign(12 + 8 + 12 + 4, 0);
        put(r, 0, 2.5f);
        put(r, 4, 0.5f);
        put(r, 8, 1.5f);
        float x, y, hole, scale;
        ASSERT_EQ(r.GetLowerJawRetentionArea(&x, &y, &hole, &scale, nullptr, nullptr, nullptr), 0);
        // The single stored diameter 2.5 has to arrive in both outputs.
        EXPECT_EQ(x, 2.5f);
        EXPECT_EQ(y, 2.5f);
        EXPECT_EQ(hole, 0.5f);
        EXPECT_EQ(scale, 1.5f);
    }
}

TEST(ConstructionRecord, UpperBaseKeepsTheSurfaceColours)
{
    const CObjPtCloud border = MakeCurve(4);
    CObjTriMesh surface, enhancement;
    MakeQuad(surface);
    surface.m_bVertexColors = true;
    MakeQuad(enhancement, 2);
    const std::vector<float> a = {1}, b = {2, 3}, c = {4, 5, 6};
    Rec record;
    record.SetUpperBase(0.6f, 0.3f, 2.0f, 3, &border, nullptr, &surface, &enhancement, &a, &b, &c);
    // The surface block takes 16 + 4 x 20 + 2 x 16 = 128 bytes, since each point carries 4 more
    // for its colour and the block start 4 more than a plain mesh. The enhancement mesh is plain
    // at 108. The total is 16 + 120 + 8 + 128 + 108 + 8 + 12 + 16 = 416.
    EXPECT_EQ(record.m_Data.size(), 16 + (8 + 4 * 28) + 8 + (16 + 20 * 4 + 16 * 2) + (12 + 16 * 6) + 8 + 12 + 16);

    // The skeleton is written as null but read into a curve of two points, which must end up
    // empty.
    CObjPtCloud backBorder, skeleton = MakeCurve(2);
    CObjTriMesh backSurface, backEnhancement;
    std::vector<float> x, y, z;
    int texture = 0;
    float t, et, ew;
    ASSERT_EQ(record.GetUpperBase(&t, &et, &ew, &texture, &backBorder, &skeleton, &backSurface, &backEnhancement,
                                  &x, &y, &z),
              0);
    EXPECT_EQ(texture, 3);
    EXPECT_EQ(skeleton.GetNumPoints(), 0);
    EXPECT_TRUE(backSurface.m_bVertexColors);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(backSurface.m_Points[i].colour, 0x00FF00 + i);
    EXPECT_EQ(backEnhancement.m_Points[3].colour, 0xC0C0C0);
    ExpectSameMesh(enhancement, backEnhancement);
    EXPECT_EQ(z, c);

    // Version 1 stored the base surface as a plain mesh block.
    Rec old;
    old.SetUpperBase(0.6f, 0.3f, 2.0f, 3, &border, nullptr, nullptr, &enhancement, &a, &b, &c);
    old.m_nVersion = 1;
    // A null surface is stored as an empty block of 16 bytes starting at 16 + 120 + 8 = 144.
    // Removing bytes 156 to 159 leaves the 12 bytes of an empty plain block, which is what version
    // 1 expects at this place.
    old.m_Data.erase(old.m_Data.begin() + 16 + (8 + 4 * 28) + 8 + 12, old.m_Data.begin() + 16 + (8 + 4 * 28) + 8 + 16);
    ASSERT_EQ(old.GetUpperBase(&t, &et, &ew, &texture, nullptr, nullptr, &backSurface, &backEnhancement, &x, &y, &z),
              0);
    // backSurface still held the four points of the previous read, so 0 shows that an empty block
    // clears the output.
    EXPECT_EQ(backSurface.GetNumPoints(), 0);
    ExpectSameMesh(enhancement, backEnhancement);
}

TEST(ConstructionRecord, TelescopicCrownHeaderIsPackedWithoutAlignment)
{
    Rec::CTelCrownHeader header;
    for (int i = 0; i < 21; ++i)
        header.values[i] = 0.1f * i;
    header.ints[0] = 3, header.ints[3] = 27;
    header.bytes[0] = 1, header.bytes[2] = 1;
    for (int v = 0; v < 4; ++v)
        for (int k = 0; k < 3; ++k)
            header.vectors[v][k] = 10.0f * v + k;
    const std::vector<float> list = {7, 8};
    Rec record;
    record.SetTelescopicCrown(header, &list, nullptr, nullptr, nullptr, nullptr);
    // The header packs 21 floats (84), 4 integers (16), 3 bytes and 4 vectors of 12 into 151
    // bytes. The rest is a list of two values (12), a null list (4), 13 empty curves, 18 empty
    // meshes and an empty mesh list (4).
    ASSERT_EQ(record.m_Data.size(), 151u + 12 + 4 + 13 * 8 + 18 * 12 + 4);
    float v;
    for (int i = 0; i < 4; ++i) {
        // The vectors follow the three single bytes at 100 to 102 and so begin at 103, which is
        // not a multiple of 4. Copying with memcpy avoids reading a float through a misaligned
        // pointer.
        std::memcpy(&v, &record.m_Data[103 + 12 * i], 4);
        EXPECT_EQ(v, 10.0f * i);
    }
    int32_t count;
    std::memcpy(&count, &record.m_Data[151], 4);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(record.m_Data[100], 1);
    EXPECT_EQ(record.m_Data[101], 0);

    Rec::CTelCrownHeader back;
    // The second list starts with one value and was written as null, so it has to come back empty.
    std::vector<float> backList, second = {1};
    ASSERT_EQ(record.GetTelescopicCrown(&back, &backList, &second, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(back.values[20], header.values[20]);
    EXPECT_EQ(back.ints[3], 27);
    EXPECT_EQ(back.bytes[2], 1);
    EXPECT_EQ(back.vectors[3][2], 32.0f);
    EXPECT_EQ(backList, list);
    EXPECT_TRUE(second.empty());
}

// The middle mesh stays empty to check that an empty entry keeps its place in the list and does
// not shift the cube behind it.
TEST(ConstructionRecord, MeshListsRoundTrip)
{
    std::vector<CObjTriMesh> stops(3);
    MakeQuad(stops[0], 1);
    MakeCube(stops[2]);
    const CObjPtCloud border = MakeCurve(3);
    Rec record;
    record.SetLowerJawRetentionArea(2.0f, 3.0f, 0.5f, 1.1f, &border, nullptr, &stops);
    // Starts with five entries, more than were stored, so the reader must shrink the list to
    // three.
    std::vector<CObjTriMesh> back(5);
    float x, y;
    ASSERT_EQ(record.GetLowerJawRetentionArea(&x, &y, nullptr, nullptr, nullptr, nullptr, &back), 0);
    EXPECT_EQ(y, 3.0f);
    ASSERT_EQ(back.size(), 3u);
    ExpectSameMesh(stops[0], back[0]);
    EXPECT_EQ(back[1].GetNumPoints(), 0);
    ExpectSameMesh(stops[2], back[2]);
}
