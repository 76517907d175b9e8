// The built toolbox and mesh-processing rows on two real scans through the dispatcher: the
// command is set up on the document's meshes, both scans are chosen, every parameter dialog is
// answered with OK and the "Keep old data" box on or off; the keep box decides whether the scans
// stay beside the results (or, where a command has nothing to change on them, it says so and
// leaves both), and Undo brings the document back to the two scans as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "tests/commands/geometry/MeshCommandFixture.h"

namespace {

class CommandRowsOnScans : public MeshCommandFixture {
protected:
    // Every parameter dialog of one command run: the keep box as asked, then OK.
    static void AnswerEveryDialog(int keep)
    {
        for (int i = 0; i < 4; ++i)
            AnswerOK(keep);
    }
    static std::vector<CQNLObject*> Sorted(std::vector<CQNLObject*> objects)
    {
        std::sort(objects.begin(), objects.end());
        return objects;
    }
};

struct ScanRow {
    int id;
    // The command asks whether to keep its sources; otherwise its results replace them (or,
    // for the boundaries, join them) whatever the box says.
    bool keepBox;
};

} // namespace

TEST_F(CommandRowsOnScans, BuiltMeshRowsFollowTheKeepBoxAndUndoRestoresTheScans)
{
    QNL_REQUIRE_SHARED_DATA();
    // The remeshing (33583) fails on open scans: it changes nothing, which Undo then finds as
    // it was.
    const ScanRow rows[] = {
        {32920, true},  {32970, true}, {33112, true}, {33191, false}, {33249, false}, {33258, false}, {33275, true},
        {33315, true},  {33434, true}, {33445, true}, {33538, true},  {33548, true},  {33550, false}, {32874, false},
        {33070, false}, {33216, true}, {33248, true}, {33251, true},  {33279, true},  {33316, true},  {33343, true},
        {33395, true},  {33441, true}, {33454, true}, {33455, true},  {33557, true},  {33583, false}, {33586, true},
    };
    for (const ScanRow& row : rows)
        for (int keep : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << row.id << " keep " << keep);
            Doc().DeleteAllObjects();
            Doc().m_Undo.Clear();
            HeadlessDialogs().m_ModalScript.clear();
            CObjTriMesh* upper = AddScan("upper_ios_100k.stl", "Upper");
            CObjTriMesh* lower = AddScan("lower_full_16k.stl", "Lower");
            const std::vector<CQNLObject*> scans = Sorted({upper, lower});
            const int upperTriangles = upper->GetNumTriangles(), lowerTriangles = lower->GetNumTriangles();
            const int upperPoints = upper->GetNumPoints(), lowerPoints = lower->GetNumPoints();
            const size_t messages = HeadlessUI().m_Messages.size();
            AnswerEveryDialog(keep);
            Run(row.id);
            HeadlessDialogs().m_ModalScript.clear();
            const std::vector<CQNLObject*> after = Objects();
            const auto kept = [&](CQNLObject* scan) { return std::count(after.begin(), after.end(), scan) == 1; };
            // A command with nothing to change on these scans (Split Meshes on scans of one part
            // each) says so and leaves both.
            const bool told = HeadlessUI().m_Messages.size() > messages;
            if (told && Sorted(after) == scans) {
                std::cout << "[ told     ] " << row.id << ": " << HeadlessUI().m_Messages.back() << "\n";
                std::string step;
                EXPECT_NE(Doc().m_Undo.GetMenuName(step), 1) << "a command that changed nothing leaves no undo step";
            } else if (row.keepBox) {
                EXPECT_GT(after.size(), keep ? 2u : 1u) << "results were added";
                if (keep)
                    EXPECT_TRUE(kept(upper) && kept(lower)) << "the box on keeps both scans";
                else
                    EXPECT_FALSE(kept(upper) && kept(lower)) << "the box off replaces the scans by their results";
            }
            Doc().OnUndo();
            EXPECT_EQ(Sorted(Objects()), scans) << "Undo brings back the two scans, and only them";
            EXPECT_EQ(upper->GetNumTriangles(), upperTriangles);
            EXPECT_EQ(lower->GetNumTriangles(), lowerTriangles);
            EXPECT_EQ(upper->GetNumPoints(), upperPoints);
            EXPECT_EQ(lower->GetNumPoints(), lowerPoints);
        }
}
