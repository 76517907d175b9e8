// "Mesh Point-Normals" through the dispatcher: the normals file found in the data folder or
// picked in the file dialog, the count check, and the kitten scan meshed with its normals.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <string>

#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriangCloud.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/support/KittenCloud.h"
#include "tools/meshing/CSurfRecDlg.h"

namespace {

// Runs the command on a cloud that has coordinates but no copied normals, so the normals have to
// come from a file on disk. SetUp gives each test its own folder and sets it as the data path,
// AddCloud puts the cloud into the document, and WriteNormals writes the file that the command
// finds by cloud name or through the file dialog. Answers for dialogs must be queued before RunOn,
// because the command asks for them while it runs. Results are read back from the recorded
// messages, the recorded file dialogs and the document's objects.
constexpr int kMeshPointNormals = 32886;

class MeshPointNormalsCommand : public MeshCommandFixture {
protected:
    void SetUp() override
    {
        MeshCommandFixture::SetUp();
        // The folder carries the test's name, so a normals file written by one test cannot be
        // found by another.
        m_Data = TestTempDir(std::string("nrv-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        QnlProfile().WriteProfileString("Settings", "DataPath", m_Data.string());
    }
    // A cloud in the document under the name, its points and normals taken from the source.
    CObjPointCloud* AddCloud(const CObjPtCloud& source, const std::string& name)
    {
        auto* cloud = new CObjPointCloud(0, true);
        for (int i = 0; i < source.GetNumPoints(); ++i) {
            // Only x, y and z are passed on; nx, ny and nz reach the command through the file from
            // WriteNormals.
            const CQNLPt& p = source.m_Points[i];
            cloud->AddPoint(p.x, p.y, p.z);
        }
        cloud->SetName(name);
        cloud->CalcBoundingBox();
        Doc().AddObject(nullptr, cloud, 0);
        return cloud;
    }
    // "%f %f %f" per normal, the first `count` points of the source (all for -1).
    static void WriteNormals(const std::filesystem::path& path, const CObjPtCloud& source, int count = -1)
    {
        std::FILE* f = std::fopen(path.string().c_str(), "w");
        // ASSERT_NE returns from this helper only, which is why the helper has to return void.
        ASSERT_NE(f, nullptr);
        const int n = count < 0 ? source.GetNumPoints() : count;
        for (int i = 0; i < n; ++i) {
            const CQNLPt& p = source.m_Points[i];
            // One line per point in point order, so line i holds the normal of point i.
            std::fprintf(f, "%f %f %f\n", p.nx, p.ny, p.nz);
        }
        std::fclose(f);
    }
    // A flat 6 by 6 grid of 36 points, 0.5 apart from 0 to 2.5 in x and y, with normals along +z.
    // It needs no shared scan data.
    static CObjPtCloud Plate()
    {
        CObjPtCloud plate;
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) {
                CQNLPt p;
                p.x = i * 0.5f;
                p.y = j * 0.5f;
                p.nz = 1;
                plate.AddPoint(p);
            }
        return plate;
    }
    int CountTriangClouds()
    {
        int n = 0;
        for (CQNLObject* o : Objects())
            n += dynamic_cast<CObjTriangCloud*>(o) ? 1 : 0;
        return n;
    }
    std::filesystem::path m_Data;
};

} // namespace

TEST_F(MeshPointNormalsCommand, OneNormalShortShowsTheCountMessageAndAddsNothing)
{
    const CObjPtCloud plate = Plate();
    CObjPointCloud* cloud = AddCloud(plate, "Plate");
    // 35 normals for 36 points, the smallest possible mismatch.
    WriteNormals(m_Data / "Plate.nrv", plate, plate.GetNumPoints() - 1);
    RunOn(kMeshPointNormals, {cloud});
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0],
              "Error: The loaded normal information file " + (m_Data / "Plate.nrv").string() +
                  " has a different number of normal information than there are points inside the point cloud you "
                  "want to triangulate. Check the normal information file and try once more.");
    // No file dialog was opened, so Plate.nrv was found by the cloud's name alone.
    EXPECT_TRUE(HeadlessUI().m_FileDialogs.empty());
    EXPECT_TRUE(HeadlessDialogs().m_ModalScript.empty());
    EXPECT_EQ(CountTriangClouds(), 0);
    EXPECT_EQ(Objects().size(), 1u);
}

TEST_F(MeshPointNormalsCommand, ANameThatIsNoPlainFileNameIsAskedForAndTheChosenFileTakesTheExtension)
{
    const CObjPtCloud plate = Plate();
    // A file the name would reach outside the data folder must not be read.
    std::filesystem::create_directories(m_Data / "sub");
    WriteNormals(m_Data / "x.nrv", plate);
    // Joined to the data folder, this name goes into sub, up two levels and back into the same
    // folder, so as a path it would reach the x.nrv just written. That file has the right count,
    // so a command that followed the name would open no file dialog and the check below would
    // fail. The folder sub must exist for such a path to resolve.
    CObjPointCloud* cloud = AddCloud(plate, "sub/../../" + m_Data.filename().string() + "/x");
    // Cancel: nothing happens.
    HeadlessUI().m_FileDialogAnswers.push_back({});
    RunOn(kMeshPointNormals, {cloud});
    ASSERT_EQ(HeadlessUI().m_FileDialogs.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_FileDialogs[0].title, "Select normal information file for " + cloud->GetName());
    EXPECT_EQ(HeadlessUI().m_FileDialogs[0].filter, "nrv-Files (*.nrv)|*.nrv|");
    EXPECT_EQ(HeadlessUI().m_FileDialogs[0].folder, m_Data.string());
    EXPECT_EQ(CountTriangClouds(), 0);

    // A chosen file is read with the extension ".nrv"; one line short stops before the dialog.
    WriteNormals(m_Data / "short.nrv", plate, 3);
    // short.txt is never created; only short.nrv exists, with 3 normals for 36 points. The count
    // message naming short.nrv shows that the extension was replaced before reading.
    HeadlessUI().m_FileDialogAnswers.push_back({(m_Data / "short.txt").string()});
    RunOn(kMeshPointNormals, {cloud});
    // One message after two runs also shows that the cancelled run reported nothing.
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_NE(HeadlessUI().m_Messages[0].find((m_Data / "short.nrv").string()), std::string::npos);
    EXPECT_EQ(CountTriangClouds(), 0);
}

TEST_F(MeshPointNormalsCommand, KittenIsMeshedWithTheNormalsFromTheDataFolder)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjPtCloud kitten;
    ASSERT_TRUE(LoadKittenCloud(kitten));
    CObjPointCloud* cloud = AddCloud(kitten, "kitten");
    WriteNormals(m_Data / "kitten.nrv", kitten);
    // Read before the run and captured by value, since the script below is called later, from
    // inside RunOn.
    const float a = cloud->GetAvgPointDistance();
    HeadlessDialogs().m_ModalScript.push_back([a](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Mesh Points Using Normals");
        // A cast to a reference throws std::bad_cast if another dialog type opens.
        auto& dlg = dynamic_cast<CSurfRecDlg&>(d);
        EXPECT_FLOAT_EQ(dlg.m_fFitPlaneRadius, 4 * a);
        EXPECT_FLOAT_EQ(dlg.m_fCalcDistRadius, 3 * a);
        EXPECT_FLOAT_EQ(dlg.m_fCubeSize, 1.2f * a);
        // A click toggles the box, so it is clicked only when checked. Unchecked, the source cloud
        // leaves the document and the mesh is the only object left.
        if (d.IsDlgButtonChecked(CSurfRecDlg::IDC_KEEP_OLD_DATA))
            d.UserClick(CSurfRecDlg::IDC_KEEP_OLD_DATA);
        d.UserClick(IDOK);
    });
    RunOn(kMeshPointNormals, {cloud});
    EXPECT_TRUE(HeadlessUI().m_FileDialogs.empty());
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    const std::vector<CQNLObject*> objects = Objects();
    ASSERT_EQ(objects.size(), 1u); // the cloud went into the undo step
    auto* mesh = dynamic_cast<CObjTriangCloud*>(objects[0]);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetGroupName(), "Meshed");
    EXPECT_GT(mesh->GetNumTriangles(), 5000);
    EXPECT_GT(mesh->GetMinSideLength(), 0.0f);
    EXPECT_EQ(UndoText(), "Undo Meshing\tCtrl+Z");
    Doc().OnEditUndo();
    ASSERT_EQ(Objects().size(), 1u);
    // The pointers are compared, so undo must bring back the same object and not a copy.
    EXPECT_EQ(Objects()[0], cloud);
}
