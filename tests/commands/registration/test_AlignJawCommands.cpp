// Align Jaw and Align Parts Evaluation through the dispatcher: grid scans rendered from the
// real upper scan, the additional scan and the jaw moved by a known motion into another
// coordinate system; the alignment must bring the jaw back onto the buccal scan's frame.

#include <gtest/gtest.h>

#include <cmath>

#include "app/dispatch/CObjectSelectionDlg.h"
#include "core/math/CQNLMathCore.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "tests/commands/registration/JawAlignFixture.h"
#include "tools/registration/CQNLAlignPartsEvalDlg.h"

namespace {

constexpr int kFilterScans = 33409;
constexpr int kAlignScans = 33410;
constexpr int kAlignJaw = 33415;
constexpr int kAlignPartsEvaluation = 33430;

class AlignJawCommands : public JawAlignFixture {
protected:
    // A grid scan filtered and placed by its file into the jaw's frame, in group `group`.
    CObjTriMesh* PlacedScan(const std::string& name, const CRangeView& view, const std::string& group)
    {
        CObjPtCloud* grid = AddGridScan(name, view);
        AnswerOK(0);
        RunOn(kFilterScans, {grid});
        CObjTriMesh* filtered = static_cast<CObjTriMesh*>(Doc().m_Objects.FindByName(name));
        AnswerOK(0);
        RunOn(kAlignScans, {filtered});
        auto* placed = static_cast<CObjTriMesh*>(Doc().m_Objects.FindByName(name));
        placed->SetGroupName(group);
        return placed;
    }
    // The known motion of the jaw scans' frame: 8 degrees about a slanted axis through the
    // molars, then 1.5 mm along x, -1 along y and 0.8 along z.
    void Motion(float* R, float* t)
    {
        const float point[3] = {-28.5f, 10.0f, 25.0f};
        const float s = 1.0f / std::sqrt(3.0f);
        const float axis[3] = {s, s, -s};
        CQNLMathCore().RotationAboutAxis(point, axis, 8.0f * 3.14159265f / 180.0f, R, t);
        t[0] += 1.5f, t[1] -= 1.0f, t[2] += 0.8f;
    }
    CObjTriMesh* Moved(const CObjTriMesh& mesh, const std::string& name, const std::string& group)
    {
        float R[9], t[3];
        Motion(R, t);
        auto* moved = new CObjTriMesh;
        CQNLMeshFunc().TransformMesh(const_cast<CObjTriMesh*>(&mesh), moved, R, t);
        moved->m_nScanId = mesh.m_nScanId;
        moved->CalcBoundingBox();
        moved->SetName(name);
        Doc().AddObject(nullptr, moved, 0);
        moved->SetGroupName(group);
        return moved;
    }
    static double RmsDistance(const CObjTriMesh& a, const CObjTriMesh& b)
    {
        double sum = 0;
        for (size_t i = 0; i < a.m_Points.size(); ++i) {
            const CQNLPt &p = a.m_Points[i], &q = b.m_Points[i];
            sum += (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z);
        }
        return std::sqrt(sum / static_cast<double>(a.m_Points.size()));
    }
    CObjTriMesh* AlignedNamed(const std::string& name)
    {
        for (CObjTriMesh* m : MeshesIn("Aligned"))
            if (m->GetName() == name)
                return m;
        return nullptr;
    }
};

} // namespace

TEST_F(AlignJawCommands, JawScansComeBackOntoTheBuccalScan)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh* buccal = PlacedScan("buccal", UpperMolarView(Jaw(), kSpacing), "Buccal");
    // The additional scan: the same teeth seen 15 degrees from the side, in the jaw's frame.
    CObjTriMesh* seen = PlacedScan("side", TurnedMolarView(15.0f, false), "Side");
    CObjTriMesh* additional = Moved(*seen, "additional", "Additional");
    CObjTriMesh* jaw = Moved(Jaw(), "jaw", "Scan");
    auto* decoy = new CObjTriMesh(*seen);
    decoy->SetName("decoy");
    Doc().AddObject(nullptr, decoy, 0);

    RunOn(kAlignJaw, {additional});
    Choose("Select Jaw Scans", {jaw});
    Choose("Select Buccal Scan", {buccal});
    ASSERT_TRUE(HeadlessUI().m_Messages.empty()) << HeadlessUI().m_Messages.back();
    CObjTriMesh* alignedJaw = AlignedNamed("jaw");
    CObjTriMesh* alignedAdditional = AlignedNamed("additional");
    ASSERT_NE(alignedJaw, nullptr);
    ASSERT_NE(alignedAdditional, nullptr);
    // The known motion undone: the additional scan back where it was seen, every vertex of the
    // whole arch back where the scan has it (the scans cover only 12 x 25 mm of its right
    // molars, so the error grows towards the far side of the arch).
    EXPECT_LT(RmsDistance(*alignedAdditional, *seen), 0.05) << "mm";
    EXPECT_LT(RmsDistance(*alignedJaw, Jaw()), 0.1) << "mm";
    EXPECT_EQ(MeshesIn("BestBuccalScan").size(), 1u);
    EXPECT_EQ(MeshesIn("BestAddScan").size(), 1u);
    EXPECT_EQ(Doc().m_Objects.FindById(jaw->GetId()), nullptr) << "replaced";
    EXPECT_EQ(UndoText(), "Undo Align Jaw\tCtrl+Z");
    Doc().OnUndo();
    EXPECT_NE(Doc().m_Objects.FindById(jaw->GetId()), nullptr);
    EXPECT_TRUE(MeshesIn("Aligned").empty());
}

TEST_F(AlignJawCommands, AScanWithoutPartsFailsAndMovesNothing)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh* buccal = PlacedScan("buccal", UpperMolarView(Jaw(), kSpacing), "Buccal");
    // A grid scan of 2 x 2 mm has no part of 500 points and 20 lines after thinning.
    CRangeView small = UpperMolarView(Jaw(), kSpacing);
    small.columns = small.rows = 20;
    CObjTriMesh* additional = PlacedScan("small", small, "Additional");
    CObjTriMesh* jaw = Moved(Jaw(), "jaw", "Scan");
    auto* decoy = new CObjTriMesh(*buccal);
    decoy->SetName("decoy");
    Doc().AddObject(nullptr, decoy, 0);
    float before[3];
    additional->GetTranslation(before);

    RunOn(kAlignJaw, {additional});
    Choose("Select Jaw Scans", {jaw});
    Choose("Select Buccal Scan", {buccal});
    ASSERT_FALSE(HeadlessUI().m_Messages.empty());
    EXPECT_EQ(HeadlessUI().m_Messages.back(), "Aligning jaw failed!");
    EXPECT_TRUE(MeshesIn("Aligned").empty());
    EXPECT_NE(Doc().m_Objects.FindById(jaw->GetId()), nullptr);
    float after[3];
    additional->GetTranslation(after);
    EXPECT_EQ(after[0], before[0]);
}

TEST_F(AlignJawCommands, EvaluationReportsThePairsAndRestoresVisibility)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh* buccal = PlacedScan("buccal", UpperMolarView(Jaw(), kSpacing), "Buccal");
    CObjTriMesh* seen = PlacedScan("side", TurnedMolarView(15.0f, false), "Side");
    CObjTriMesh* additional = Moved(*seen, "additional", "Additional");
    seen->SetVisible(0);
    auto* decoy = new CObjTriMesh(*seen);
    decoy->SetName("decoy");
    Doc().AddObject(nullptr, decoy, 0);

    RunOn(kAlignPartsEvaluation, {additional});
    Choose("Select Buccal Scan", {buccal});
    ASSERT_TRUE(HeadlessUI().m_Messages.empty()) << HeadlessUI().m_Messages.back();
    ASSERT_NE(AlignedNamed("additional"), nullptr);
    EXPECT_FALSE(MeshesIn("AddPart_0").empty());
    EXPECT_FALSE(MeshesIn("BuccalPart_0").empty());
    EXPECT_EQ(buccal->IsVisible(), 0) << "only the parts are shown";
    ASSERT_EQ(CQNLAlignPartsEvalDlg::OpenWindows().size(), 1u);
    CQNLAlignPartsEvalDlg* window = CQNLAlignPartsEvalDlg::OpenWindows().front();
    const std::string& text = window->GetText();
    EXPECT_EQ(text.rfind("********************** Relevant pairs ********************************\n", 0), 0u);
    EXPECT_NE(text.find("0: Additional part "), std::string::npos);
    EXPECT_NE(text.find("Best Pair"), std::string::npos);
    // A second evaluation opens a second window; each gives back the visibility it found.
    // The user shows the scans again first (hidden objects are not offered).
    CObjTriMesh* again = AlignedNamed("additional");
    buccal->SetVisible(1);
    again->SetVisible(1);
    RunOn(kAlignPartsEvaluation, {again});
    Choose("Select Buccal Scan", {buccal});
    ASSERT_EQ(CQNLAlignPartsEvalDlg::OpenWindows().size(), 2u)
        << (HeadlessUI().m_Messages.empty() ? "" : HeadlessUI().m_Messages.back());
    CQNLAlignPartsEvalDlg* second = CQNLAlignPartsEvalDlg::OpenWindows().back();
    second->DestroyWindow();
    EXPECT_EQ(buccal->IsVisible(), 1) << "as the second evaluation found it";
    EXPECT_EQ(MeshesIn("AddPart_0").back()->IsVisible(), 0) << "the second one's own part display";
    EXPECT_EQ(MeshesIn("AddPart_0").front()->IsVisible(), 1) << "the first one's, shown when the second began";
    buccal->SetVisible(0);
    window->DestroyWindow();
    EXPECT_TRUE(CQNLAlignPartsEvalDlg::OpenWindows().empty());
    EXPECT_EQ(buccal->IsVisible(), 1);
    EXPECT_EQ(seen->IsVisible(), 0) << "hidden before, hidden after";
    EXPECT_EQ(MeshesIn("AddPart_0").front()->IsVisible(), 0);
}
