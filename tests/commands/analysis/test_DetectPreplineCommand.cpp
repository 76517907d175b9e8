// "Prepline" (32906) through the dispatcher on indexed stump clouds: the parameter dialog with
// its defaults and the disabled check box, "Cut" and "Prepline" per stump in an undo step of
// its own (Undo takes only the second pair), Cancel and a stump without a closed line change
// nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "meshing/tesk/CTesk_PointCloud.h"
#include "objects/CObjPointCloud.h"
#include "tests/commands/analysis/ToothCommandFixture.h"
#include "tests/meshing/tesk/StumpFixtures.h"
#include "tools/detection/CDetectPreplineDlg.h"

namespace {

// Queues dialog answers, runs command 32906 on generated stump clouds and compares what the
// dialogs showed with what the document holds afterwards. Answer has to come before RunOn, once
// for each dialog the run will open, because it stores a closure that runs when a modal dialog
// appears. Each closure appends to the three vectors, so the same index in them belongs to the
// same dialog. The tests then read those records together with the result groups, the object count
// and the undo serial.
class DetectPreplineCommand : public ToothCommandFixture {
protected:
    // A height of 0 presses the whole stump flat onto z = 0, which leaves a cloud with no closed
    // line to find; 1 keeps its shape.
    CObjPointCloud* AddStump(const char* name, float height = 1.0f)
    {
        CTesk_PointCloud points(true);
        BuildStump(StumpShape{}, points);
        auto* cloud = new CObjPointCloud(0, true);
        for (const CTesk_Point* p : points.GetPoints())
            cloud->AddPoint(p->x, p->y, p->z * height);
        // The box comes after the loop because it depends on the scaled z values.
        cloud->CalcBoundingBox();
        return Add(cloud, name);
    }
    // The next parameter dialog: its values recorded, then OK (or Cancel).
    void Answer(bool ok)
    {
        HeadlessDialogs().m_ModalScript.push_back([this, ok](CQNLDialog& d) {
            // The controls are read before OnOK or OnCancel ends the dialog.
            m_Shown.push_back({d.GetDlgItemText(1089), d.GetDlgItemText(1086), d.GetDlgItemText(1090),
                               d.GetDlgItemText(1091), d.GetDlgItemText(1092), d.GetDlgItemText(1088)});
            m_AllPointsEnabled.push_back(d.IsDlgItemEnabled(CDetectPreplineDlg::IDC_ALL_POINTS));
            m_AllPointsChecked.push_back(d.IsDlgButtonChecked(CDetectPreplineDlg::IDC_ALL_POINTS));
            ok ? d.OnOK() : d.OnCancel();
        });
    }
    std::vector<std::vector<std::string>> m_Shown;
    std::vector<bool> m_AllPointsEnabled;
    std::vector<int> m_AllPointsChecked;
};

} // namespace

TEST_F(DetectPreplineCommand, EachStumpGetsItsCutAndLineInAStepOfItsOwn)
{
    CObjPointCloud* first = AddStump("Stump 14");
    CObjPointCloud* second = AddStump("Stump 15");
    const int before = Doc().m_Objects.GetCount();
    Answer(true);
    Answer(true);
    RunOn(32906, {first, second});
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    ASSERT_EQ(m_Shown.size(), 2u) << "one dialog per stump";
    EXPECT_EQ(m_Shown[0], (std::vector<std::string>{"6.000", "1.000", "200", "14.000", "4.500", "0.750"}));
    EXPECT_FALSE(m_AllPointsEnabled[0]);
    EXPECT_EQ(m_AllPointsChecked[0], 0);
    const std::vector<CQNLObject*> cuts = InGroup("Cut"), lines = InGroup("Prepline");
    // The sizes are asserted first, as the checks below index into both vectors.
    ASSERT_EQ(cuts.size(), 2u);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(cuts[0]->GetColor(), 255);
    EXPECT_EQ(lines[0]->GetColor(), 0xFFFF);
    EXPECT_EQ(lines[0]->GetDisplayMode(), CQNLObject::kPolyline);
    EXPECT_EQ(lines[1]->GetName(), "Stump 15");
    EXPECT_GT(dynamic_cast<CObjPointCloud*>(lines[0])->GetNumPoints(), 50);
    // Two stumps give two cuts and two lines, so 4 new objects; one Undo takes back a single pair
    // and leaves before + 2.
    EXPECT_EQ(Doc().m_Objects.GetCount(), before + 4);
    Doc().OnUndo();
    EXPECT_EQ(Doc().m_Objects.GetCount(), before + 2) << "only the second pair goes";
    EXPECT_EQ(InGroup("Prepline").size(), 1u);
    EXPECT_EQ(InGroup("Prepline")[0]->GetName(), "Stump 14");
}

TEST_F(DetectPreplineCommand, CancelAndAStumpWithoutAClosedLineChangeNothing)
{
    CObjPointCloud* flat = AddStump("Flat", 0.0f);
    const unsigned serial = Doc().GetUndoStep().GetStepSerial();
    const int before = Doc().m_Objects.GetCount();
    Answer(false);
    RunOn(32906, {flat});
    // Checked between the runs, so that a message after Cancel cannot be mistaken for the one OK
    // has to bring.
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    Answer(true);
    RunOn(32906, {flat});
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"No closed PL could be found!!!"});
    EXPECT_EQ(Doc().m_Objects.GetCount(), before);
    EXPECT_EQ(Doc().GetUndoStep().GetStepSerial(), serial);
}
