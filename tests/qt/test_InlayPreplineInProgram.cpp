// "Prepline inlay" in the real program: a synthetic inlay cavity written to an STL file is
// opened as the user does, the curve dialog detects the rim, Accept cuts the cavity into jaw
// and cap, and Edit > Undo brings the model back; on the cavity's points the correction dialog
// detects the rim with the real inlay detectors (curve-aligned sections, and the detection along
// the estimated line) and Accept divides the points.
#include <gtest/gtest.h>

#include <QPushButton>

#include <cmath>

#include "objects/CObjPtCloud.h"
#include "app/document/CQNLDocCommandSupport.h"
#include "objects/io/CQNLExportData.h"
#include "resources/FrameworkWindowIds.h"
#include "tests/prepline/InlayCavityFixtures.h"
#include "tests/qt/ProgramRun.h"
#include "tools/curves/CPreplineDlg.h"
#include "tools/framework/CPLInlayCorrectionDlg.h"

namespace {

std::vector<CQNLObject*> Group(CQNLDoc& doc, const char* group)
{
    std::vector<CQNLObject*> out;
    for (CQNLObject* o = doc.m_Objects.GetFirst(); o; o = o->GetNext())
        if (o->GetGroupName() == group)
            out.push_back(o);
    return out;
}

// Every point of the line lies within the tolerance of the cavity's rim.
void ExpectOnTheRim(const CObjPtCloud* line, float tolerance)
{
    ASSERT_NE(line, nullptr);
    ASSERT_GT(line->GetNumPoints(), 50) << "the detection found a line";
    for (const CQNLPt& p : line->m_Points) {
        const float dz = p.z - inlay_fixtures::kRimHeight, dr = inlay_fixtures::RimDistance(p);
        EXPECT_LT(std::sqrt(dz * dz + dr * dr), tolerance);
    }
}

// The cavity as an STL file in the test's folder, opened as a scan.
CObjTriMesh* OpenCavity(CProgramRun& run, const char* folder)
{
    const std::filesystem::path file = TestTempDir(folder) / "inlay.stl";
    CObjTriMesh cavity;
    inlay_fixtures::MakeInlayMesh(cavity);
    if (CQNLExportData().WriteBinarySTL(file.string(), &cavity) != 0)
        return nullptr;
    return OpenScanMesh(run, file.string(), "inlay");
}

void Accept(CInteractionDlg& dlg)
{
    auto* accept = ControlOf<QPushButton>(dlg, IDOK);
    ASSERT_NE(accept, nullptr);
    ASSERT_TRUE(accept->isEnabled());
    QTest::mouseClick(accept, Qt::LeftButton);
    QApplication::processEvents();
}

} // namespace

TEST(InlayPreplineInProgram, PreplineInlayDetectsTheRimAndAcceptCutsTheCavity)
{
    UseFreshSettings("qt-inlay-prepline", 0);
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CObjTriMesh* scan = OpenCavity(run, "qt-inlay-prepline");
    ASSERT_NE(scan, nullptr);
    const int objects = static_cast<int>(DocumentObjects(run.Doc()).size());

    run.Doc().SetupCommandByTypes("Select Mesh", {CQNLObject::kTriMesh}, 33208, -1);
    QApplication::processEvents();
    auto* dlg = dynamic_cast<CPreplineDlg*>(QnlActiveElement());
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->m_nMode, 2);
    ExpectOnTheRim(dlg->m_pLine, 0.1f);
    Accept(*dlg);
    EXPECT_EQ(QnlActiveElement(), nullptr);
    const std::vector<CQNLObject*> jaw = Group(run.Doc(), "Jaw"), cap = Group(run.Doc(), "Cap"),
                                   line = Group(run.Doc(), "Prepline");
    ASSERT_EQ(jaw.size(), 1u);
    ASSERT_EQ(cap.size(), 1u);
    ASSERT_EQ(line.size(), 1u);
    float xmin, xmax, ymin, ymax, zmin, zmax;
    cap[0]->GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
    EXPECT_LT(zmax, inlay_fixtures::kRimHeight + 0.05f) << "the cap is the cavity";
    jaw[0]->GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
    EXPECT_GT(zmin, inlay_fixtures::kRimHeight - 0.2f) << "the jaw is the block's top around it";

    ASSERT_TRUE(run.Choose("Undo", "&Edit"));
    QApplication::processEvents();
    EXPECT_TRUE(Group(run.Doc(), "Jaw").empty());
    EXPECT_TRUE(Group(run.Doc(), "Cap").empty());
    EXPECT_TRUE(Group(run.Doc(), "Prepline").empty());
    EXPECT_EQ(static_cast<int>(DocumentObjects(run.Doc()).size()), objects);
}

TEST(InlayPreplineInProgram, CorrectionDialogDetectsTheRimOfThePointsWithTheInlayDetectors)
{
    const struct {
        int command;
        int mode;
    } cases[] = {{33208, 2}, {33131, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        UseFreshSettings("qt-inlay-correction", 0);
        CProgramRun run;
        ASSERT_TRUE(run.started);
        CObjTriMesh* scan = OpenCavity(run, "qt-inlay-correction");
        ASSERT_NE(scan, nullptr);
        CObjPtCloud* points = AddVertexCloud(run, *scan, "inlay points");
        const int objects = static_cast<int>(DocumentObjects(run.Doc()).size());

        run.Doc().SetupCommandByTypes("Select Point Cloud", {CQNLObject::kPtCloud}, c.command, -1);
        QApplication::processEvents();
        auto* dlg = dynamic_cast<CPLInlayCorrectionDlg*>(QnlActiveElement());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->m_nDetectionMode, c.mode);
        ExpectOnTheRim(dlg->m_pWorkingLine, 0.1f);
        Accept(*dlg);
        const std::vector<CQNLObject*> jaw = Group(run.Doc(), "Jaw"), cap = Group(run.Doc(), "Cap");
        ASSERT_EQ(jaw.size(), 1u);
        ASSERT_EQ(cap.size(), 1u);
        ASSERT_EQ(Group(run.Doc(), "Prepline").size(), 1u);
        EXPECT_EQ(dynamic_cast<CObjPtCloud*>(jaw[0])->GetNumPoints() + dynamic_cast<CObjPtCloud*>(cap[0])->GetNumPoints(),
                  points->GetNumPoints());
        ASSERT_TRUE(run.Choose("Undo", "&Edit"));
        QApplication::processEvents();
        EXPECT_TRUE(Group(run.Doc(), "Cap").empty());
        EXPECT_EQ(static_cast<int>(DocumentObjects(run.Doc()).size()), objects);
    }
}
