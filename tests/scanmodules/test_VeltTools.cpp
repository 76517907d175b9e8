// The Velt transform files and scanner positions: "*.bin" and ".RxT" files with their faults,
// the automatic ".RxT" path, the conversions between positions and directions, and the
// pre-registration command through the dispatcher with one file dialog per scan.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/math/QnlRotationCheck.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "scanmodules/velt/CVeltTools.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/support/TriMeshFixtures.h"
#include "tests/support/VeltScanFiles.h"

using namespace velt_files;

namespace {

class VeltTools : public MeshCommandFixture {
protected:
    void SetUp() override
    {
        MeshCommandFixture::SetUp();
        m_Dir = TestTempDir(std::string("velt-tools-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        App().m_DataPath = m_Dir.string();
    }
    std::string Path(const std::string& name) const { return (m_Dir / name).string(); }
    // The ".RxT" text with line 1 the translation and lines 3 to 5 the columns of M.
    void WriteRxT(const std::string& name, const std::string& u, const std::string& second, const double* M)
    {
        std::vector<std::string> lines{u, second};
        for (int c = 0; c < 3; ++c)
            lines.push_back(std::to_string(M[c]) + " " + std::to_string(M[3 + c]) + " " + std::to_string(M[6 + c]));
        WriteLines(Path(name), lines);
    }

    std::filesystem::path m_Dir;
    CVeltTools m_Tools;
};

const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

} // namespace

// Twelve floats, the rotation column by column; bytes after the 48th are ignored. A file of
// 47 bytes is refused naming the file and why; none at all gives "Error loading trafoparams".
TEST_F(VeltTools, BinaryTrafoIsReadColumnByColumn)
{
    // A turn by 90 degrees about z: the columns (0, 1, 0), (-1, 0, 0), (0, 0, 1).
    std::vector<float> values{0, 1, 0, -1, 0, 0, 0, 0, 1, 10, 11, 12, 99};
    WriteBinaryTrafo(Path("a.bin"), values);
    float t[3], R[9];
    ASSERT_EQ(m_Tools.ReadBinaryTrafo(Path("a.bin"), t, R), 0);
    const float rows[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(R[k], rows[k]) << k;
    EXPECT_EQ(t[0], 10.0f);
    EXPECT_EQ(t[2], 12.0f);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());

    WriteBinaryTrafo(Path("short.bin"), values);
    std::filesystem::resize_file(Path("short.bin"), 47);
    EXPECT_EQ(m_Tools.ReadBinaryTrafo(Path("short.bin"), t, R), -1);
    EXPECT_EQ(m_Tools.ReadBinaryTrafo(Path("missing.bin"), t, R), -1);
    EXPECT_EQ(HeadlessUI().m_Messages,
              (std::vector<std::string>{"Error loading trafoparams from " + Path("short.bin") +
                                            ": the file holds fewer than the 48 bytes of a transform",
                                        "Error loading trafoparams"}));

    // Through the file dialog of the data folder.
    HeadlessUI().m_FileDialogAnswers = {{Path("a.bin")}, {}};
    ASSERT_EQ(m_Tools.ImportTrafo(t, R), 0);
    EXPECT_EQ(HeadlessUI().m_FileDialogs.back().title, "Import Trafo");
    EXPECT_EQ(HeadlessUI().m_FileDialogs.back().filter, "Trafos (*.bin)|*.bin|");
    EXPECT_EQ(HeadlessUI().m_FileDialogs.back().folder, m_Dir.string());
    EXPECT_EQ(m_Tools.ImportTrafo(t, R), -1) << "cancelled";
    EXPECT_EQ(HeadlessUI().m_Messages.size(), 2u) << "a cancelled dialog says nothing";
}

// The ".RxT" frame mirrors x and applies the translation first: R = S M S, t = S M u.
TEST_F(VeltTools, TextTrafoMirrorsXAndTranslatesFirst)
{
    float t[3], R[9];
    WriteRxT("zero.RxT", "0 0 0", "", kIdentity);
    ASSERT_EQ(m_Tools.ReadTextTrafo(Path("zero.RxT"), t, R), 0);
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(R[k], kIdentity[k]);
    EXPECT_EQ(t[0], 0.0f);

    // A fourth number on line 1 and any text on line 2 are ignored.
    WriteRxT("x.RxT", "1 0 0 5", "anything at all", kIdentity);
    ASSERT_EQ(m_Tools.ReadTextTrafo(Path("x.RxT"), t, R), 0);
    EXPECT_EQ(t[0], -1.0f);
    EXPECT_EQ(t[1], 0.0f);

    // A turn by a about z becomes a turn by -a; the translation is turned by M first.
    const double a = 0.5, c = std::cos(a), s = std::sin(a);
    const double M[9] = {c, -s, 0, s, c, 0, 0, 0, 1};
    WriteRxT("z.RxT", "1 2 3", "", M);
    ASSERT_EQ(m_Tools.ReadTextTrafo(Path("z.RxT"), t, R), 0);
    EXPECT_NEAR(R[0], c, 1e-6);
    EXPECT_NEAR(R[1], s, 1e-6);
    EXPECT_NEAR(R[3], -s, 1e-6);
    EXPECT_NEAR(R[4], c, 1e-6);
    EXPECT_NEAR(R[8], 1.0, 1e-6);
    EXPECT_NEAR(t[0], -(c * 1 - s * 2), 1e-5);
    EXPECT_NEAR(t[1], s * 1 + c * 2, 1e-5);
    EXPECT_NEAR(t[2], 3.0, 1e-6);

    // Broken files: -1 and no message, the log names file and line; a missing file has the
    // message.
    WriteLines(Path("four.RxT"), {"0 0 0", "", "1 0 0", "0 1 0"});
    WriteLines(Path("two.RxT"), {"0 0 0", "", "1 0 0", "0 1", "0 0 1"});
    EXPECT_EQ(m_Tools.ReadTextTrafo(Path("four.RxT"), t, R), -1);
    EXPECT_EQ(m_Tools.ReadTextTrafo(Path("two.RxT"), t, R), -1);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    for (const auto& [file, line] : {std::pair{"four.RxT", 5}, std::pair{"two.RxT", 4}})
        EXPECT_TRUE(m_pLog->Has("Error loading trafoparams from " + Path(file) + ": line " + std::to_string(line) +
                            " is missing or holds fewer than three numbers\n"))
            << m_pLog->Text();
    EXPECT_EQ(m_Tools.ReadTextTrafo(Path("none.RxT"), t, R), -1);
    EXPECT_EQ(HeadlessUI().m_Messages, (std::vector<std::string>{"Error loading trafoparams"}));
}

// Both transform files refuse values that are no numbers and matrices that are no rotation
// (scaled, sheared, mirrored) with their error, and leave the outputs alone; the rounding of
// a rotation written with six decimals passes.
TEST_F(VeltTools, TrafoFilesRefuseWhatIsNoRotation)
{
    const float nan = std::nanf(""), inf = INFINITY;
    const double c = std::cos(0.3), s = std::sin(0.3);
    struct Case {
        const char* name;
        std::vector<double> M; // row by row
        std::vector<double> u;
        const char* why; // the reason the message and the log give; null: taken
    };
    const char* const scales = "the matrix is no rotation: it lies ";
    const std::vector<Case> cases = {
        {"rotation", {c, -s, 0, s, c, 0, 0, 0, 1}, {1, 2, 3}, nullptr},
        {"rotation rounded to 4 decimals", {0.9553, -0.2955, 0, 0.2955, 0.9553, 0, 0, 0, 1}, {0, 0, 0}, nullptr},
        {"NaN in the matrix", {1, 0, 0, 0, nan, 0, 0, 0, 1}, {0, 0, 0},
         "the rotation holds a value that is not a finite number"},
        {"infinite shift", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {inf, 0, 0},
         "the translation holds a value that is not a finite number"},
        {"scaled by 1.01", {1.01, 0, 0, 0, 1.01, 0, 0, 0, 1.01}, {0, 0, 0}, scales},
        {"sheared", {1, 0.05, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, scales},
        {"mirrored", {-1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, "the matrix mirrors (its determinant is negative)"},
        {"all zero", {0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0}, "the matrix is singular"},
        {"rotation written with two decimals", {0.96, -0.30, 0, 0.30, 0.96, 0, 0, 0, 1}, {0, 0, 0},
         "the rotation is written with 2 decimals, too few"},
        {"rotation written with one decimal", {0.7, -0.7, 0, 0.7, 0.7, 0, 0, 0, 1}, {0, 0, 0},
         "the rotation is written with 1 decimal, too few"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        HeadlessUI().Reset();
        std::vector<float> values;
        for (int col = 0; col < 3; ++col)
            for (int r = 0; r < 3; ++r)
                values.push_back(static_cast<float>(k.M[3 * r + col]));
        for (double v : k.u)
            values.push_back(static_cast<float>(v));
        WriteBinaryTrafo(Path("t.bin"), values);
        char line[3][64];
        for (int col = 0; col < 3; ++col)
            std::snprintf(line[col], sizeof line[col], "%f %f %f", k.M[col], k.M[3 + col], k.M[6 + col]);
        WriteLines(Path("t.RxT"), {std::to_string(k.u[0]) + " " + std::to_string(k.u[1]) + " " + std::to_string(k.u[2]),
                                   "", line[0], line[1], line[2]});
        for (const bool binary : {true, false}) {
            SCOPED_TRACE(binary ? "bin" : "RxT");
            HeadlessUI().Reset();
                    float t[3] = {7, 7, 7}, R[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
            const std::string path = Path(binary ? "t.bin" : "t.RxT");
            const int result = binary ? m_Tools.ReadBinaryTrafo(path, t, R) : m_Tools.ReadTextTrafo(path, t, R);
            EXPECT_EQ(result, k.why ? -1 : 0);
            if (!k.why) {
                EXPECT_TRUE(HeadlessUI().m_Messages.empty());
                continue;
            }
            EXPECT_EQ(R[4], 7.0f) << "outputs untouched";
            const std::string named = "Error loading trafoparams from " + path + ": " + k.why;
            ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
            EXPECT_EQ(HeadlessUI().m_Messages[0].rfind(named, 0), 0u) << HeadlessUI().m_Messages[0];
            EXPECT_TRUE(m_pLog->Has(HeadlessUI().m_Messages[0] + "\n")) << m_pLog->Text();
        }
    }
}

// Rotations written with three decimals are rotations: each of a sweep of turns about
// scattered axes is taken, made orthonormal and within the rounding of the turn written; a
// scale that the three decimals do not explain is refused.
TEST_F(VeltTools, TrafoWrittenWithThreeDecimalsIsARotation)
{
    auto write = [&](const double* M, const char* format) {
        std::vector<std::string> lines{"1 2 3", ""};
        char line[128];
        for (int col = 0; col < 3; ++col) {
            std::snprintf(line, sizeof line, format, M[col], M[3 + col], M[6 + col]);
            lines.push_back(line);
        }
        WriteLines(Path("r.RxT"), lines);
    };
    int taken = 0;
    for (int i = 0; i < 75; ++i) {
        // Axis and angle spread over the sphere and the half turn.
        const double z = -1.0 + 2.0 * (i + 0.5) / 75.0, phi = 2.399963 * i, r = std::sqrt(1 - z * z);
        const double axis[3] = {r * std::cos(phi), r * std::sin(phi), z};
        const double angle = 0.1 + 3.0 * std::fmod(0.618034 * i, 1.0);
        const double c = std::cos(angle), s = std::sin(angle), k = 1 - c;
        const double x = axis[0], y = axis[1], w = axis[2];
        const double M[9] = {c + x * x * k,     x * y * k - w * s, x * w * k + y * s,
                             y * x * k + w * s, c + y * y * k,     y * w * k - x * s,
                             w * x * k - y * s, w * y * k + x * s, c + w * w * k};
        write(M, "%.3f %.3f %.3f");
        float t[3], R[9];
        if (m_Tools.ReadTextTrafo(Path("r.RxT"), t, R) != 0)
            continue;
        ++taken;
        EXPECT_TRUE(QnlIsRotation(R, 1e-5)) << i << " is made orthonormal";
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                const double sign = (row == 0) != (col == 0) ? -1.0 : 1.0;
                EXPECT_NEAR(R[3 * row + col], sign * M[3 * row + col], 2e-3) << i;
            }
    }
    EXPECT_EQ(taken, 75);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());

    // The same turn scaled by 0.3 % is more than the digits explain.
    const double scaled[9] = {1.003, 0, 0, 0, 1.003, 0, 0, 0, 1.003};
    write(scaled, "%.3f %.3f %.3f");
    float t[3], R[9];
    EXPECT_EQ(m_Tools.ReadTextTrafo(Path("r.RxT"), t, R), -1);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_NE(HeadlessUI().m_Messages[0].find("the matrix is no rotation"), std::string::npos);
}

// The automatic path is the data folder's name + ".5d.RxT", whatever the case of its letters;
// otherwise the user picks the file.
TEST_F(VeltTools, TrafoParamsOfAScanAreFoundBesideIt)
{
    const double M[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    WriteRxT("tilt_10_rot_000.5D.rxt", "2 0 0", "", M);
    float t[3], R[9];
    ASSERT_EQ(m_Tools.ReadTrafoParams("tilt_10_rot_000", t, R, true), 0);
    EXPECT_EQ(t[0], -2.0f);
    EXPECT_EQ(m_Tools.ReadTrafoParams("tilt_20_rot_000", t, R, true), -1);
    EXPECT_EQ(HeadlessUI().m_Messages, (std::vector<std::string>{"Error loading trafoparams"}));
    // A name with a folder part does not leave the data folder, even where such a file exists.
    std::filesystem::create_directories(m_Dir / "sub");
    WriteRxT("sub/inner.5d.RxT", "2 0 0", "", M);
    EXPECT_EQ(m_Tools.ReadTrafoParams("sub/inner", t, R, true), -1);
    EXPECT_EQ(m_Tools.ReadTrafoParams("..\\inner", t, R, true), -1);
    EXPECT_EQ(HeadlessUI().m_Messages.size(), 3u);

    HeadlessUI().m_FileDialogAnswers = {{Path("tilt_10_rot_000.5D.rxt")}};
    ASSERT_EQ(m_Tools.ReadTrafoParams("scan 3", t, R, false), 0);
    EXPECT_EQ(HeadlessUI().m_FileDialogs.back().title, "Read trafoparams for scan 3");
    EXPECT_EQ(HeadlessUI().m_FileDialogs.back().filter, "Trafoparams (*.RxT)|*.RxT|All Files (*.*)|*.*|");
}

TEST_F(VeltTools, PositionsAndDirections)
{
    struct Case {
        float direction[3];
        int tilt, rotation;
    };
    const Case cases[] = {
        {{0, -1, 0}, 0, 90},
        {{0, 1, 0}, 0, 270},
        {{1, 0, 0}, 0, 0},
        {{-1, 0, 0}, 0, 180},
        {{0.70710678f, 0, 0.70710678f}, 45, 0},
        {{0, -0.70710678f, -0.70710678f}, -45, 90},
    };
    for (const Case& c : cases) {
        int tilt = -99, rotation = -99;
        ASSERT_EQ(m_Tools.DirectionToTiltRot(c.direction, tilt, rotation), 0);
        EXPECT_EQ(tilt, c.tilt) << c.direction[0] << " " << c.direction[1];
        EXPECT_EQ(rotation, c.rotation) << c.direction[0] << " " << c.direction[1];
    }
    // A vertical direction has no position: the outputs stay.
    const float up[3] = {0, 0, 1};
    int tilt = -99, rotation = -99;
    EXPECT_EQ(m_Tools.DirectionToTiltRot(up, tilt, rotation), -1);
    EXPECT_EQ(tilt, -99);
    EXPECT_EQ(rotation, -99);
    const float upright[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(m_Tools.TrafoToTiltRot(upright, tilt, rotation), 0);
    EXPECT_EQ(tilt, -99);

    // The direction of a position: the rotation comes back, the tilt as atan(sin tilt).
    struct RoundTrip {
        int tilt, rotation, tiltBack;
    };
    for (const RoundTrip& r : {RoundTrip{45, 123, 35}, RoundTrip{90, 300, 45}, RoundTrip{10, 5, 10}, RoundTrip{65, 355, 42}}) {
        float d[3];
        ASSERT_EQ(m_Tools.TiltRotToDirection(r.tilt, r.rotation, d), 0);
        EXPECT_NEAR(d[0] * d[0] + d[1] * d[1] + d[2] * d[2], 1.0f, 1e-6f);
        ASSERT_EQ(m_Tools.DirectionToTiltRot(d, tilt, rotation), 0);
        EXPECT_EQ(rotation, r.rotation) << r.tilt;
        EXPECT_EQ(tilt, r.tiltBack) << r.tilt;
    }
    float d[3];
    m_Tools.TiltRotToDirection(0, 90, d);
    EXPECT_NEAR(d[1], -1.0f, 1e-6f) << "rotation turns clockwise seen from above";

    // The packed position of a scan id.
    EXPECT_EQ(CVeltTools::PackPosition(35, 270), 270 * 65536 + 35);
    CVeltTools::UnpackPosition(CVeltTools::PackPosition(65, 355), tilt, rotation);
    EXPECT_EQ(tilt, 65);
    EXPECT_EQ(rotation, 355);
}

// Three scans ask three times; cancelling the second leaves the first moved (group
// "Pre-Registrated", position in the scan id, undo "Pre-Registration") and the others as they
// were. A mesh is moved as well; a cancelled first file keeps the previous undo step.
TEST_F(VeltTools, PreRegistrationMovesEachScanByItsFileUntilCancelled)
{
    auto cloudAt = [this](const char* name, float x) {
        auto* cloud = new CObjPtCloud;
        CQNLPt p;
        p.x = x;
        cloud->AddPoint(p);
        cloud->SetName(name);
        cloud->CalcBoundingBox();
        Doc().AddObject(nullptr, cloud, 0);
        return cloud;
    };
    CObjPtCloud* a = cloudAt("A", 1.0f);
    CObjPtCloud* b = cloudAt("B", 2.0f);
    auto* mesh = new CObjTriMesh;
    MakeSheet(*mesh, 2, 2, 1.0f);
    mesh->SetName("M");
    Doc().AddObject(nullptr, mesh, 0);
    // A turn by 90 degrees about x: the z axis goes to (0, -1, 0), position tilt 0, rotation 90.
    WriteBinaryTrafo(Path("turn.bin"), {1, 0, 0, 0, 0, 1, 0, -1, 0, 5, 0, 0});

    HeadlessUI().m_FileDialogAnswers = {{}};
    RunOn(33162, {a, b, mesh});
    EXPECT_EQ(Objects(), (std::vector<CQNLObject*>{a, b, mesh}));
    EXPECT_EQ(UndoText().find("Pre-Registration"), std::string::npos);

    HeadlessUI().m_FileDialogAnswers = {{Path("turn.bin")}, {}};
    RunOn(33145, {a, b, mesh});
    EXPECT_EQ(HeadlessUI().m_FileDialogs.size(), 3u) << "one dialog per scan until cancelled";
    const std::vector<CQNLObject*> objects = Objects();
    ASSERT_EQ(objects.size(), 3u);
    auto* moved = dynamic_cast<CObjPtCloud*>(objects[2]);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->GetName(), "A");
    EXPECT_EQ(moved->GetGroupName(), "Pre-Registrated");
    EXPECT_FLOAT_EQ(moved->m_Points[0].x, 6.0f);
    EXPECT_EQ(moved->m_nScanId, CVeltTools::PackPosition(0, 90));
    EXPECT_EQ(objects[0], b);
    EXPECT_EQ(UndoText(), "Undo Pre-Registration\tCtrl+Z");

    HeadlessUI().m_FileDialogAnswers = {{Path("turn.bin")}};
    RunOn(33162, {mesh});
    CObjTriMesh* movedMesh = nullptr;
    for (CQNLObject* o : Objects())
        if (o->GetName() == "M")
            movedMesh = dynamic_cast<CObjTriMesh*>(o);
    ASSERT_NE(movedMesh, nullptr);
    EXPECT_NE(movedMesh, mesh);
    EXPECT_EQ(movedMesh->GetGroupName(), "Pre-Registrated");
    EXPECT_FLOAT_EQ(movedMesh->m_Points[0].x, mesh->m_Points[0].x + 5.0f);
    Doc().OnUndo();
    EXPECT_EQ(Objects().back(), mesh) << "undo brings the mesh back";
}

TEST_F(VeltTools, PreRegistrationByTheIdentityLeavesTheScanAndSaysSo)
{
    auto* mesh = new CObjTriMesh;
    MakeSheet(*mesh, 2, 2, 1.0f);
    mesh->SetName("M");
    Doc().AddObject(nullptr, mesh, 0);
    WriteBinaryTrafo(Path("identity.bin"), {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
    for (int id : {33145, 33162}) {
        HeadlessUI().m_Messages.clear();
        HeadlessUI().m_FileDialogAnswers = {{Path("identity.bin")}};
        RunOn(id, {mesh});
        EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"The transform leaves M where it is"});
        EXPECT_EQ(Objects(), std::vector<CQNLObject*>{mesh}) << "no copy equal to the scan takes its place";
        EXPECT_EQ(UndoText().find("Pre-Registration"), std::string::npos);
    }
}
