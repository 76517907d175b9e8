// Analytic primitives: records, information texts, samples, boxes, picking, duplication and
// transformation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "app/document/CQNLDoc.h"
#include "core/math/CQNLQTrafo.h"
#include "fitting/CFitMath.h"
#include "objects/primitives/CObjBox.h"
#include "objects/primitives/CObjCircle.h"
#include "objects/primitives/CObjCone.h"
#include "objects/primitives/CObjCylinder.h"
#include "objects/primitives/CObjEllipse.h"
#include "objects/primitives/CObjLine.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/primitives/CObjSphere.h"
#include "platform/CFile.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// DuplicateAddsACopyToTheDocument relies on this initialization having run: it requires the
// circle's m_pDoc to be set.
const bool kDocumentInstalled = (MeshTestDocument(), true);

// Returns the stored box as minimum and maximum of x, then y, then z. It computes nothing, so
// after setters a test calls CalcBoundingBox first.
std::vector<float> Box(const CQNLObject& o)
{
    float b[6];
    o.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    return {b, b + 6};
}

// Uses EXPECT because the ASSERT macros return without a value and so do not compile in a function
// that returns one. After a failed Write the bytes are still returned.
std::vector<unsigned char> Record(CQNLObject& o)
{
    CMemFile file;
    EXPECT_TRUE(o.Write(file));
    return file.GetBytes();
}

// The offset counts bytes, the length counts floats. Copying avoids reading floats through a byte
// pointer, and a count of zero skips memcpy because the vectors' data pointers may then be null,
// as with the empty box record.
std::vector<float> Floats(const std::vector<unsigned char>& bytes, size_t from, size_t count)
{
    std::vector<float> out(count);
    if (count > 0)
        std::memcpy(out.data(), bytes.data() + from, count * sizeof(float));
    return out;
}

// A rotation of 90 degrees about z with a translation.
CQNLQTrafo QuarterTurnZ(double tx, double ty, double tz)
{
    CQNLQTrafo t;
    t.MakeTrafoFromAngles(M_PI / 2, 0, 0, tx, ty, tz);
    return t;
}

// The tolerance applies to each component on its own, not to the distance between the points.
void ExpectNear3(const float* a, const float* b, float tol = 1e-4f)
{
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(a[k], b[k], tol) << "component " << k;
}

} // namespace

TEST(Primitives, ConstructionDefaults)
{
    // Factories let one loop build unrelated classes; the unique_ptr in the loop takes ownership
    // of what each one returns.
    struct Case {
        std::function<CQNLObject*()> make;
        int type, mode;
    };
    const Case cases[] = {
        {[] { return new CObjSphere(4); }, 7, 13},   {[] { return new CObjCircle(); }, 8, 5},
        {[] { return new CObjEllipse(4); }, 9, 5},   {[] { return new CObjLine(4); }, 5, 5},
        {[] { return new CObjBox(4); }, 12, 6},      {[] { return new CObjCylinder(4); }, 3, 13},
        {[] { return new CObjCone(4); }, 11, 13},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CQNLObject> o(c.make());
        EXPECT_EQ(o->GetType(), c.type);
        EXPECT_EQ(o->GetDisplayMode(), c.mode);
        // The nines prove that GetCenter really writes its result, because the expected value is
        // zero for every type.
        float centre[3] = {9, 9, 9};
        o->GetCenter(centre);
        EXPECT_EQ(std::vector<float>(centre, centre + 3), std::vector<float>(3, 0.0f)) << c.type;
    }
    // Its default normal is +x, unlike the +z of a new plane, so tests that want an ellipse in the
    // xy plane set the normal themselves.
    CObjEllipse e(1);
    float n[3];
    e.GetNormal(n[0], n[1], n[2]);
    EXPECT_EQ(std::vector<float>(n, n + 3), (std::vector<float>{1, 0, 0}));
    // The three lengths differ, so a mix-up of axes shows up wherever the default box is used, as
    // in the bounding box and information tests.
    CObjBox box(1);
    float l[3];
    box.GetLengths(l[0], l[1], l[2]);
    EXPECT_EQ(std::vector<float>(l, l + 3), (std::vector<float>{1, 2, 3}));
}

// Nearly every field gets its own value, so that two fields swapped in the record would change the
// expected float list.
TEST(Primitives, RecordsHaveTheirLayoutAndReadBack)
{
    CObjSphere sphere(1);
    sphere.SetCenterPoint(1, 2, 3);
    sphere.SetRadius(4);
    CObjCircle circle;
    circle.SetCenterPoint(1, 2, 3);
    circle.SetNormal(0, 0, 1);
    circle.SetRadius(5);
    CObjEllipse ellipse(1);
    ellipse.SetCenterPoint(1, 2, 3);
    ellipse.SetNormal(0, 1, 0);
    ellipse.SetAngle(0.5f);
    ellipse.SetAxes(6, 7);
    CObjLine line(1);
    line.SetStartPoint(1, 2, 3);
    line.SetEndPoint(4, 5, 6);
    CObjCylinder cylinder(1);
    cylinder.SetBaseCenter(1, 2, 3);
    cylinder.SetTopCenter(4, 5, 6);
    cylinder.SetRadius(7);
    cylinder.SetSectors({0.5f, 1.5f, 2.0f});
    CObjCone cone(1);
    cone.SetBaseCenter(1, 2, 3);
    cone.SetBaseRadius(4);
    cone.SetTopCenter(5, 6, 7);
    cone.SetTopRadius(8);
    CObjBox box(1);
    box.SetCenterPoint(1, 2, 3);

    struct Case {
        CQNLObject* object;
        std::function<CQNLObject*()> make;
        std::vector<float> floats; // the record's float values in file order
        size_t bytes;
    };
    // The order is not uniform. The cylinder stores its top centre before its base centre, while
    // the cone stores the base first and each radius right after its centre. The cylinder's seven
    // floats and the count make 32 bytes, and three sectors add 12. The box writes an empty record
    // even though its centre was set.
    const Case cases[] = {
        {&sphere, [] { return new CObjSphere(2); }, {1, 2, 3, 4}, 16},
        {&circle, [] { return new CObjCircle(); }, {1, 2, 3, 0, 0, 1, 5}, 28},
        {&ellipse, [] { return new CObjEllipse(2); }, {1, 2, 3, 0, 1, 0, 0.5f, 6, 7}, 36},
        {&line, [] { return new CObjLine(2); }, {1, 2, 3, 4, 5, 6}, 24},
        {&cylinder, [] { return new CObjCylinder(2); }, {4, 5, 6, 1, 2, 3, 7}, 32 + 12},
        {&cone, [] { return new CObjCone(2); }, {1, 2, 3, 4, 5, 6, 7, 8}, 32},
        {&box, [] { return new CObjBox(2); }, {}, 0},
    };
    for (const Case& c : cases) {
        const std::vector<unsigned char> bytes = Record(*c.object);
        ASSERT_EQ(bytes.size(), c.bytes) << c.object->GetType();
        EXPECT_EQ(Floats(bytes, 0, c.floats.size()), c.floats) << c.object->GetType();
        // Read back: the copy writes the same record.
        std::unique_ptr<CQNLObject> copy(c.make());
        CMemFile file(bytes);
        EXPECT_TRUE(copy->Read(file));
        // Comparing whole records also covers what the float list leaves out, namely the
        // cylinder's count and sectors. For the box both records are empty, and reading from an
        // empty file counts as success.
        EXPECT_EQ(Record(*copy), bytes) << c.object->GetType();
    }
    // The sector count is an int32 behind the seven floats, at byte 28, and the sector values
    // start at byte 32.
    const std::vector<unsigned char> bytes = Record(cylinder);
    int32_t count;
    std::memcpy(&count, bytes.data() + 28, 4);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(Floats(bytes, 32, 3), (std::vector<float>{0.5f, 1.5f, 2.0f}));
}

TEST(Primitives, ShortRecordsFailAndLeaveTheObjectAlone)
{
    CObjSphere sphere(1);
    sphere.SetRadius(2);
    CObjCylinder cylinder(1);
    cylinder.SetRadius(3);
    cylinder.SetSectors({1.0f, 2.0f});
    const std::vector<unsigned char> sphereBefore = Record(sphere), cylinderBefore = Record(cylinder);

    // A sphere record has 16 bytes, so every length tried here is too short. The filler reads as a
    // float of about 12.08, which differs from the centre 0 and radius 2; a value taken over from
    // a partial record would therefore show in the comparison after the loop.
    for (size_t cut = 0; cut < 16; ++cut) {
        CMemFile file(std::vector<unsigned char>(cut, 0x41));
        EXPECT_FALSE(sphere.Read(file)) << cut;
    }
    EXPECT_EQ(Record(sphere), sphereBefore);

    // A cylinder record whose sector count the file cannot hold, and one cut inside the values.
    CObjCylinder other(1);
    other.SetSectors({1, 2, 3, 4});
    // Four sectors make a record of 32 + 16 = 48 bytes. Both bad records are copies, so the
    // original stays intact until the negative count is written into it further down.
    std::vector<unsigned char> full = Record(other);
    const int32_t huge = 0x7FFFFFFF;
    std::vector<unsigned char> lying = full;
    std::memcpy(lying.data() + 28, &huge, 4);
    // The first record claims 2147483647 values while 16 bytes follow; the second ends halfway
    // through its fourth value. Both have a complete head, so only the check of the sector part
    // can refuse them.
    for (const std::vector<unsigned char>& bad :
         {lying, std::vector<unsigned char>(full.begin(), full.end() - 2)}) {
        CMemFile file(bad);
        EXPECT_FALSE(cylinder.Read(file));
    }
    const int32_t negative = -1;
    std::memcpy(full.data() + 28, &negative, 4);
    CMemFile file(full);
    EXPECT_FALSE(cylinder.Read(file));
    // One comparison after all three failed reads is enough, because it covers the radius 3 and
    // both sectors at once.
    EXPECT_EQ(Record(cylinder), cylinderBefore);
}

TEST(Primitives, InformationTexts)
{
    CObjSphere sphere(1);
    sphere.SetCenterPoint(1, 2, 3);
    sphere.SetRadius(2.5f);
    CObjCircle circle;
    circle.SetCenterPoint(1, 2, 3);
    circle.SetNormal(0, 0, 1);
    circle.SetRadius(10);
    CObjEllipse ellipse(1);
    ellipse.SetAxes(3, 2);
    ellipse.SetAngle(0.25f);
    CObjLine line(1);
    // Coinciding end points have no direction. The text must show a zero vector, not the result of
    // a division by zero length.
    line.SetStartPoint(1, 1, 1);
    line.SetEndPoint(1, 1, 1);
    CObjLine slanted(1);
    // The vector is printed at unit length: (0, 3, 4) / 5 gives (0, 0.6, 0.8). The start point
    // keeps its default at the origin.
    slanted.SetEndPoint(0, 3, 4);
    CObjBox box(1);
    // The box takes radians but prints degrees, so pi / 2 becomes 90.000. The ellipse above prints
    // its angle in radians as it was set.
    box.SetAngles(static_cast<float>(M_PI / 2), 0, static_cast<float>(M_PI));
    CObjCylinder cylinder(1);
    cylinder.SetTopCenter(0, 0, 2);
    cylinder.SetRadius(1);
    // Left at its defaults, with both centres at the origin, this cylinder has no axis and must
    // report a zero direction.
    CObjCylinder flat(1);
    CObjCone cone(1);
    cone.SetBaseRadius(2);
    cone.SetTopCenter(0, 0, 5);
    cone.SetTopRadius(1);

    // Numbers are right-aligned in eight characters with three decimals, so 10.000 has one blank
    // fewer in front than 2.500. The strings are compared exactly, including the blank before the
    // line break that the sphere's radius line has and the circle's does not.
    const std::pair<CQNLObject*, const char*> cases[] = {
        {&sphere, "Radius:    2.500 \nCenter:    1.000    2.000    3.000\n"},
        {&circle, "Radius:   10.000\nCenter:    1.000    2.000    3.000\nNormal:    0.000    0.000    1.000\n"},
        {&ellipse, "Axis A:    3.000\nAxis B:    2.000\nAngle:    0.250\nCenter:    0.000    0.000    0.000\n"
                   "Normal:    1.000    0.000    0.000\n"},
        {&line, "Line Point:    1.000    1.000    1.000\nLine Vector:    0.000    0.000    0.000\n"},
        {&slanted, "Line Point:    0.000    0.000    0.000\nLine Vector:    0.000    0.600    0.800\n"},
        {&box, "Center:    0.000    0.000    0.000\nAngle:   90.000    0.000  180.000\n"
               "Length:    1.000    2.000    3.000\n"},
        {&cylinder, "Radius:    1.000\nBase center:    0.000    0.000    0.000\nTop center:    0.000    0.000    2.000\n"
                    "Direction:    0.000    0.000    1.000\n"},
        {&flat, "Radius:    0.000\nBase center:    0.000    0.000    0.000\nTop center:    0.000    0.000    0.000\n"
                "Direction:    0.000    0.000    0.000\n"},
        {&cone, "Base radius:    2.000\nBase center:    0.000    0.000    0.000\nTop radius:    1.000\n"
                "Top center:    0.000    0.000    5.000\n"},
    };
    for (const auto& [object, expected] : cases) {
        // The old content must vanish, which shows that GetInfo replaces the string and does not
        // append to it.
        std::string text = "previous text";
        object->GetInfo(text);
        EXPECT_EQ(text, expected);
    }
}

// The nine values are three rows u, v and w, with w the direction scaled to length 1. The samples
// of circles and ellipses and the cylinder's sector angles are checked against this frame, so a
// different choice of u and v would move all of them.
TEST(Primitives, FrameOfDirection)
{
    CFitMath math;
    float m[9];
    const float up[3] = {0, 0, 2};
    ASSERT_EQ(math.RotationToDirection(up, m), 0);
    EXPECT_EQ(std::vector<float>(m, m + 9), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    // Opposite to z the cross product z x n vanishes and gives no turning axis. The frame is then
    // the half turn about x: u stays, v and w change sign, and the rows remain right-handed.
    const float down[3] = {0, 0, -1};
    ASSERT_EQ(math.RotationToDirection(down, m), 0);
    EXPECT_EQ(std::vector<float>(m, m + 9), (std::vector<float>{1, 0, 0, 0, -1, 0, 0, 0, -1}));
    // A length of 5e-5 is too short to give a direction. The call returns -1 and leaves the matrix
    // alone, which the 42 makes visible.
    const float tiny[3] = {0, 5e-5f, 0};
    m[0] = 42;
    EXPECT_EQ(math.RotationToDirection(tiny, m), -1);
    EXPECT_EQ(m[0], 42);

    // A tilted direction: orthonormal right-handed rows, w the unit direction, and u the image
    // of x under the turn about z x n (so u stays in the plane of x and n when n lies in it).
    const float n[3] = {3, 0, 4};
    // The length is 5, so w = (0.6, 0, 0.8). Turning x by the same angle about y gives u = (0.8,
    // 0, -0.6), and u . w = 0.48 - 0.48 = 0.
    ASSERT_EQ(math.RotationToDirection(n, m), 0);
    const float expected[9] = {0.8f, 0, -0.6f, 0, 1, 0, 0.6f, 0, 0.8f};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m[i], expected[i], 1e-6f) << i;

    float r[4];
    math.MakeRotation2D(static_cast<float>(M_PI / 2), r);
    float x = 1, y = 0;
    // Rotate2D changes x and y in place. A positive angle turns counterclockwise, taking +x to +y.
    math.Rotate2D(r, x, y);
    EXPECT_NEAR(x, 0, 1e-6f);
    EXPECT_NEAR(y, 1, 1e-6f);
}

TEST(Primitives, CircleSamplesFollowTheGeometry)
{
    CObjCircle circle;
    circle.SetCenterPoint(1, 2, 3);
    circle.SetNormal(0, 0, 1);
    // With radius 0 every sample falls on the centre, so the coordinates can be compared exactly.
    circle.SetRadius(0);
    CObjPtCloud* samples = circle.GetSamples();
    ASSERT_EQ(samples->GetNumPoints(), 10000);
    EXPECT_EQ(samples->GetDisplayMode(), 5);
    EXPECT_TRUE(samples->m_DisplayFlags & CObjPtCloud::kFlagLineClosed);
    // ASSERT ends the test at the first wrong point instead of reporting up to 10000 failures.
    for (const CQNLPt& p : samples->m_Points)
        ASSERT_TRUE(p.x == 1 && p.y == 2 && p.z == 3 && p.colour == 0xC0C0C0 && p.state == 0 && p.nx == 0);

    // Geometry changed after the samples were made: the samples, box and picks follow.
    circle.SetRadius(2);
    circle.SetCenterPoint(10, 0, 0);
    circle.CalcBoundingBox();
    std::vector<float> box = Box(circle);
    EXPECT_NEAR(box[0], 8, 1e-4f);
    EXPECT_NEAR(box[1], 12, 1e-4f);
    EXPECT_NEAR(box[4], -0.01f, 1e-6f); // flat axis widened
    // The count is unchanged after the geometry moved, so the samples are made anew and not added
    // to the old ones.
    EXPECT_EQ(circle.GetSamples()->GetNumPoints(), 10000);
    // Sample i lies at the angle 2 pi i / 10000. Index 0 is on the +x side at 10 + 2 = 12, and
    // index 2500 is a quarter turn on, at (10, 2).
    const CQNLPt& first = circle.GetSamples()->m_Points[0];
    EXPECT_FLOAT_EQ(first.x, 12);
    const CQNLPt& quarter = circle.GetSamples()->m_Points[2500];
    EXPECT_NEAR(quarter.y, 2, 1e-5f);

    int element = 5, second = 5;
    float hit[3];
    // This ray runs straight down through sample 0, ten units below its origin. The ray through
    // the centre further down misses, because only the curve can be hit and not the disc inside
    // it.
    const float origin[3] = {12, 0, 10}, down[3] = {0, 0, -1};
    EXPECT_NEAR(circle.PickDistance(origin, down, 0.01f, element, second, hit), 10, 1e-3f);
    EXPECT_EQ(element, -1);
    EXPECT_EQ(second, -1);
    const float centreRay[3] = {10, 0, 10};
    EXPECT_EQ(circle.PickDistance(centreRay, down, 0.01f, element, second, hit), -1.0f);

    // UpdateSamples serves other clouds too.
    CObjPtCloud other;
    // Four points are 90 degrees apart, so index 1 is already the quarter-turn point (10, 2).
    circle.UpdateSamples(4, &other);
    ASSERT_EQ(other.GetNumPoints(), 4);
    EXPECT_NEAR(other.m_Points[1].x, 10, 1e-5f);
    EXPECT_NEAR(other.m_Points[1].y, 2, 1e-5f);
}

TEST(Primitives, EllipseSamplesTurnWithTheAngle)
{
    CObjEllipse ellipse(1);
    ellipse.SetNormal(0, 0, 1);
    ellipse.SetAxes(3, 1);
    ellipse.SetAngle(static_cast<float>(M_PI / 2));
    CObjPtCloud* samples = ellipse.GetSamples();
    ASSERT_EQ(samples->GetNumPoints(), 1000);
    EXPECT_TRUE(samples->m_DisplayFlags & CObjPtCloud::kFlagLineClosed);
    // Axis A (t = 0) lies along v = y, axis B (t = pi / 2) along -u = -x.
    EXPECT_NEAR(samples->m_Points[0].x, 0, 1e-5f);
    EXPECT_NEAR(samples->m_Points[0].y, 3, 1e-5f);
    EXPECT_NEAR(samples->m_Points[250].x, -1, 1e-5f);
    EXPECT_NEAR(samples->m_Points[250].y, 0, 1e-5f);
    // Samples were already made for the old angle, so the new position shows that the setter
    // causes them to be recomputed: axis A is back on +x with length 3.
    ellipse.SetAngle(0);
    EXPECT_NEAR(ellipse.GetSamples()->m_Points[0].x, 3, 1e-5f);
    ellipse.CalcBoundingBox();
    const std::vector<float> box = Box(ellipse);
    EXPECT_NEAR(box[0], -3, 1e-4f);
    EXPECT_NEAR(box[3], 1, 1e-4f);
}

TEST(Primitives, BoundingBoxes)
{
    CObjSphere sphere(1);
    sphere.SetCenterPoint(1, 2, 3);
    sphere.SetRadius(2);
    sphere.CalcBoundingBox();
    // The values are exact because the box is just centre plus or minus radius, for instance 1 - 2
    // = -1 and 1 + 2 = 3 in x.
    EXPECT_EQ(Box(sphere), (std::vector<float>{-1, 3, 0, 4, 1, 5}));

    CObjLine line(1);
    line.SetStartPoint(0, 0, 0);
    line.SetEndPoint(1, 2, 0);
    line.CalcBoundingBox();
    // All of the line lies at z = 0, so that axis is widened by 0.01 on both sides, while x and y
    // keep their exact limits.
    EXPECT_EQ(Box(line), (std::vector<float>{0, 1, 0, 2, -0.01f, 0.01f}));
    line.SetEndPoint(-1, 0, 5); // a changed point moves the box
    line.CalcBoundingBox();
    // The end point now has the smaller x, so the box must sort the two points and not take the
    // start as the minimum.
    EXPECT_EQ(Box(line), (std::vector<float>{-1, 0, -0.01f, 0.01f, 0, 5}));

    CObjBox box(1);
    box.SetCenterPoint(10, 0, 0);
    // The third angle turns about z. The default half lengths 0.5, 1 and 1.5 therefore appear as 1
    // in x and 0.5 in y, giving 9 to 11 about the centre at 10.
    box.SetAngles(0, 0, static_cast<float>(M_PI / 2));
    box.CalcBoundingBox();
    const std::vector<float> b = Box(box);
    const float expected[6] = {9, 11, -0.5f, 0.5f, -1.5f, 1.5f};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(b[i], expected[i], 1e-5f) << i;
    float corner[3];
    box.GetCorner(4, corner); // +x local corner: (0.5, -1, -1.5) turned onto (1, 0.5, -1.5)
    const float c4[3] = {11, 0.5f, -1.5f};
    ExpectNear3(corner, c4);

    CObjCylinder cylinder(1);
    cylinder.SetTopCenter(0, 0, 4);
    cylinder.SetRadius(2);
    cylinder.CalcBoundingBox();
    const std::vector<float> cb = Box(cylinder);
    EXPECT_NEAR(cb[0], -2, 1e-5f);
    EXPECT_NEAR(cb[1], 2, 1e-5f);
    EXPECT_NEAR(cb[5], 4, 1e-5f);

    CObjCone cone(1);
    cone.SetBaseCenter(0, 0, 0);
    cone.SetBaseRadius(3);
    // The top lies below the base here, so z runs from -2 to 0, and the wider base alone sets the
    // limits in x and y.
    cone.SetTopCenter(0, 0, -2);
    cone.SetTopRadius(1);
    cone.CalcBoundingBox();
    const std::vector<float> kb = Box(cone);
    EXPECT_NEAR(kb[0], -3, 1e-5f);
    EXPECT_NEAR(kb[4], -2, 1e-5f);
    EXPECT_NEAR(kb[5], 0, 1e-5f);
}

TEST(Primitives, Picking)
{
    int element = 5, second = 5;
    float hit[3] = {7, 7, 7};
    const float origin[3] = {0, 0, 10}, down[3] = {0, 0, -1};

    CObjSphere sphere(1);
    sphere.SetRadius(2);
    // The ray passes through the sphere from z = 2 to z = -2, and the nearer crossing is at 10 - 2
    // = 8.
    EXPECT_NEAR(sphere.PickDistance(origin, down, 0.01f, element, second, hit), 8, 1e-4f);
    EXPECT_NEAR(hit[2], 2, 1e-4f);
    EXPECT_EQ(element, -1);
    EXPECT_EQ(second, -1);
    const float aside[3] = {5, 0, 10};
    hit[0] = 7;
    EXPECT_EQ(sphere.PickDistance(aside, down, 0.01f, element, second, hit), -1.0f);
    EXPECT_EQ(hit[0], 7); // a miss leaves the hit point alone

    // A segment across the tube around the ray is hit where it enters the tube nearer to the
    // origin; one that ends inside the tube where it leaves it; one beside it not at all.
    CObjLine line(1);
    line.SetStartPoint(-1, 0, 3);
    line.SetEndPoint(1, 0, 5);
    // For the line, 0.01 acts as a squared radius: the tube is 0.1 wide on each side of the ray.
    // The segment crosses its surface at (-0.1, 0, 3.9) and (0.1, 0, 4.1); the second is nearer to
    // the origin, about 5.9 away.
    EXPECT_NEAR(line.PickDistance(origin, down, 0.01f, element, second, hit), 5.9f, 1e-3f);
    EXPECT_NEAR(hit[0], 0.1f, 1e-4f);
    line.SetStartPoint(0, 0, 3);
    line.SetEndPoint(1, 0, 3);
    // The segment starts on the ray and leaves the tube at (0.1, 0, 3). The result is the distance
    // to that point, the root of 0.1² + 7² = 49.01, and not the distance of 7 along the ray.
    EXPECT_NEAR(line.PickDistance(origin, down, 0.01f, element, second, hit), std::sqrt(49.01f), 1e-3f);
    line.SetStartPoint(1, -1, 3);
    line.SetEndPoint(1, 1, 3);
    EXPECT_EQ(line.PickDistance(origin, down, 0.01f, element, second, hit), -1.0f);

    // The cylinder is hit on its wall nearer to the origin; a ray down its axis misses the
    // wall (no caps); the box is never hit.
    CObjCylinder cylinder(1);
    cylinder.SetBaseCenter(-5, 0, 0);
    cylinder.SetTopCenter(5, 0, 0);
    cylinder.SetRadius(1);
    // The tube lies along x, so the ray crosses its wall at z = 1 and z = -1, at distances 9 and
    // 11. With a tolerance of 0 only a true crossing counts.
    EXPECT_NEAR(cylinder.PickDistance(origin, down, 0.0f, element, second, hit), 9, 1e-4f);
    EXPECT_NEAR(hit[2], 1, 1e-4f);
    const float axisOrigin[3] = {-10, 0, 0}, along[3] = {1, 0, 0};
    EXPECT_EQ(cylinder.PickDistance(axisOrigin, along, 0.01f, element, second, hit), -1.0f);
    CObjBox box(1);
    EXPECT_EQ(box.PickDistance(origin, down, 100.0f, element, second, hit), -1.0f);
    CObjCone cone(1);
    cone.SetTopCenter(0, 0, 1);
    cone.SetBaseRadius(5);
    // The ray runs along the cone's axis with a generous tolerance and still reports no hit: like
    // the box, the cone does not take part in picking.
    EXPECT_EQ(cone.PickDistance(origin, down, 100.0f, element, second, hit), -1.0f);
}

TEST(Primitives, DuplicateAddsACopyToTheDocument)
{
    // The three originals are created with plain new and passed to the document through AddObject;
    // the test does not delete them.
    CObjCircle* circle = new CObjCircle();
    // The document the objects of this process captured (the test support installs one).
    ASSERT_NE(circle->m_pDoc, nullptr);
    CQNLDoc& doc = *circle->m_pDoc;
    circle->SetGroupName("Fitted circle");
    circle->SetCenterPoint(1, 2, 3);
    circle->SetNormal(0, 1, 0);
    circle->SetRadius(4);
    circle->CalcBoundingBox();
    doc.AddObject(nullptr, circle, 0);
    // Mode 4 differs from the circle's default of 5, so the copy can only show it if Duplicate
    // carries the mode over.
    circle->SetDisplayMode(4);
    CObjBox* box = new CObjBox(0);
    box->SetGroupName("Anything");
    box->SetLengths(4, 5, 6);
    doc.AddObject(nullptr, box, 0);
    CObjCylinder* cylinder = new CObjCylinder(0);
    cylinder->SetSectors({1, 2});
    cylinder->SetGroupName("Axis");
    doc.AddObject(nullptr, cylinder, 0);

    // The document is shared by the whole test process and may already hold objects, so the count
    // is compared with this starting value and not with a fixed number.
    const int before = doc.m_Objects.GetCount();
    EXPECT_EQ(circle->Duplicate(), 0);
    EXPECT_EQ(box->Duplicate(), 0);
    EXPECT_EQ(cylinder->Duplicate(), 0);
    ASSERT_EQ(doc.m_Objects.GetCount(), before + 3);
    std::vector<CQNLObject*> copies;
    // Copies are told from older objects by pointer and by an id not below the earlier count. They
    // are collected in the order of the Duplicate calls, which the indices and casts below depend
    // on.
    for (CQNLObject* o = doc.m_Objects.GetFirst(); o; o = o->GetNext())
        if (o != circle && o != box && o != cylinder && o->GetId() >= before)
            copies.push_back(o);
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(copies[0]->GetGroupName(), "Fitted circle, copied");
    EXPECT_EQ(copies[0]->GetDisplayMode(), 4);
    // The box was computed for the original only, so equal boxes mean the copy received it without
    // a CalcBoundingBox call here.
    EXPECT_EQ(Box(*copies[0]), Box(*circle));
    EXPECT_EQ(Record(*copies[0]), Record(*circle));
    // The box's own name is dropped, whereas circle and cylinder keep theirs and add a suffix.
    EXPECT_EQ(copies[1]->GetGroupName(), "Copied");
    float l[3];
    // The lengths are compared through the getter because a box record is empty and could not
    // reveal a difference.
    static_cast<CObjBox*>(copies[1])->GetLengths(l[0], l[1], l[2]);
    EXPECT_EQ(l[2], 6);
    EXPECT_EQ(copies[2]->GetGroupName(), "Axis, copied");
    EXPECT_EQ(static_cast<CObjCylinder*>(copies[2])->GetSectors(), (std::vector<float>{1, 2}));
}

TEST(Primitives, SectorStripAngles)
{
    // A pair whose start lies beyond its end runs through the full turn.
    std::vector<float> a = CObjCylinder::SectorStripAngles(1.5f, 0.5f);
    ASSERT_GE(a.size(), 3u);
    EXPECT_EQ(a.front(), 1.5f);
    // The strip goes from 1.5 to 0.5 + 2 pi, about 6.783. The lower limit leaves room for a strip
    // that stops just short of the end, within a thousandth of the end angle.
    EXPECT_GE(a.back(), 0.999f * (0.5f + 2.0f * 3.14159265f));
    EXPECT_LE(a.back(), 0.5f + 2.0f * 3.14159265f + 1e-5f);
    // The last gap is left out because it may be shorter: sixty full steps from 1.5 reach about
    // 6.736, and the next one would pass 6.783.
    for (size_t i = 1; i + 1 < a.size(); ++i)
        EXPECT_NEAR(a[i] - a[i - 1], 0.0872664675f, 1e-5f);
    // A step that passes the end is clamped to it.
    a = CObjCylinder::SectorStripAngles(0.0f, 0.1f);
    // The second step would reach about 0.1745, so the final value becomes the end angle 0.1
    // itself.
    EXPECT_EQ(a, (std::vector<float>{0.0f, 0.0872664675f, 0.1f}));
    // An end not above 0 is reached exactly.
    a = CObjCylinder::SectorStripAngles(-0.2f, 0.0f);
    EXPECT_EQ(a.back(), 0.0f);
    // Values that are no numbers or spans of many turns draw nothing (and end).
    EXPECT_TRUE(CObjCylinder::SectorStripAngles(NAN, 1.0f).empty());
    EXPECT_TRUE(CObjCylinder::SectorStripAngles(-1e30f, 1e30f).empty());
}

TEST(Primitives, TransformationsMoveTheGeometry)
{
    const CQNLQTrafo t = QuarterTurnZ(1, 2, 3);
    // The parameters are copies, which TransformPoint changes in place. The returned vector is a
    // temporary, so the data() pointers taken from it below are valid only within their own
    // statement.
    auto mapped = [&t](float x, float y, float z) {
        t.TransformPoint(x, y, z);
        return std::vector<float>{x, y, z};
    };

    CObjSphere sphere(1);
    sphere.SetCenterPoint(1, 0, 0);
    sphere.SetRadius(1);
    sphere.Transform(t);
    float c[3];
    sphere.GetCenterPoint(c[0], c[1], c[2]);
    ExpectNear3(c, mapped(1, 0, 0).data());
    // The box is read without a CalcBoundingBox call: Transform has to update it along with the
    // centre.
    EXPECT_NEAR(Box(sphere)[2], c[1] - 1, 1e-5f);

    // Every sample of a transformed ellipse is the transformed old sample, also when the
    // rotation turns the frame of its normal.
    CObjEllipse ellipse(1);
    ellipse.SetNormal(1, 0, 0);
    ellipse.SetAxes(3, 1);
    ellipse.SetAngle(0.3f);
    // A copy is needed, because the samples are recomputed after Transform and a reference would
    // then show the new ones.
    const std::vector<CQNLPt> before = ellipse.GetSamples()->m_Points;
    CQNLQTrafo tilt;
    tilt.MakeTrafoFromAngles(0.4, -0.7, 1.1, 5, 6, 7);
    ellipse.Transform(tilt);
    const std::vector<CQNLPt>& after = ellipse.GetSamples()->m_Points;
    // The stride of 97 picks eleven samples spread over the whole curve. Comparing equal indices
    // means the start of the curve must move along too, not just its shape.
    for (size_t i = 0; i < before.size(); i += 97) {
        float p[3] = {before[i].x, before[i].y, before[i].z};
        tilt.TransformPoint(p[0], p[1], p[2]);
        // Passing the address of x relies on x, y and z lying next to each other in CQNLPt.
        ExpectNear3(&after[i].x, p, 1e-4f);
    }

    CObjBox box(1);
    box.SetAngles(0.2f, 0.3f, 0.4f);
    box.SetCenterPoint(1, 1, 1);
    // The expected corners are taken and mapped before the box is changed. Each corner is then
    // compared under its own number, so new angles that give the same outline with corners
    // exchanged would fail.
    float corners[8][3];
    for (int k = 0; k < 8; ++k) {
        box.GetCorner(k, corners[k]);
        tilt.TransformPoint(corners[k][0], corners[k][1], corners[k][2]);
    }
    box.Transform(tilt);
    for (int k = 0; k < 8; ++k) {
        float now[3];
        box.GetCorner(k, now);
        ExpectNear3(now, corners[k], 1e-4f);
    }

    // The cylinder's sectors stay where they were on the moved cylinder: the base-circle point
    // of a sector angle a (along sin a u + cos a v) follows the transformation.
    CObjCylinder cylinder(1);
    cylinder.SetTopCenter(0, 1, 2);
    cylinder.SetRadius(2);
    cylinder.SetSectors({0.5f, 1.0f});
    // Turns the first sector angle into a point in space, using the frame that RotationToDirection
    // builds for the current axis. The rows u and v are m[0..2] and m[3..5], so the angle 0 points
    // along v and not along u.
    auto sectorPoint = [](const CObjCylinder& cyl, float* p) {
        float d[3], base[3];
        cyl.GetAxis(d[0], d[1], d[2]);
        cyl.GetBaseCenter(base[0], base[1], base[2]);
        CFitMath math;
        float m[9];
        ASSERT_EQ(math.RotationToDirection(d, m), 0);
        const float a = cyl.GetSectors()[0];
        for (int k = 0; k < 3; ++k)
            p[k] = base[k] + cyl.GetRadius() * (std::sin(a) * m[k] + std::cos(a) * m[3 + k]);
    };
    float p[3];
    sectorPoint(cylinder, p);
    tilt.TransformPoint(p[0], p[1], p[2]);
    // The frame built for the new axis is in general not the old frame turned along. The stored
    // angles must change by the difference, or the sectors would slide around the wall.
    cylinder.Transform(tilt);
    float q[3];
    sectorPoint(cylinder, q);
    ExpectNear3(q, p, 1e-4f);

    CObjLine line(1);
    line.SetEndPoint(0, 0, 1);
    line.Transform(t);
    float s[3], e[3];
    line.GetStartPoint(s[0], s[1], s[2]);
    line.GetEndPoint(e[0], e[1], e[2]);
    ExpectNear3(s, mapped(0, 0, 0).data());
    ExpectNear3(e, mapped(0, 0, 1).data());
    // The cloud of end points has to follow as well: index 1 is the end point, and its z goes from
    // 1 to 1 + 3 = 4.
    EXPECT_NEAR(line.GetEndPoints()->GetPoint(1)->z, 4, 1e-5f);
}
