// Insert Cut and Partial Reduction on an element: a hole cut through a plate-like element, a
// layer reduced under a drawn area, the depth dialog and its default, and the failures.
#include <cmath>
#include <numbers>

#include "app/program/CQNLApp.h"
#include "app/dispatch/CQNLToolEntryPoints.h"
#include "casting/finishing/CCastFinCut.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "objects/CObjPtCloud.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "tests/casting/FinishingSession.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/MeshVolume.h"

namespace {

constexpr float kRadius = 5.0f, kHalfThickness = 1.0f;

// A lens-shaped element: a sphere of radius 5 flattened to 2 mm thickness.
void MakeLens(CObjTriMesh& lens)
{
    MakeIcosphere(lens, 5, kRadius);
    for (CQNLPt& p : lens.m_Points)
        p.z *= kHalfThickness / kRadius;
    lens.CalcNormals();
    lens.CalcBoundingBox();
}

// A closed line of the radius around the z axis on the lens's upper face.
CObjPtCloud* AddCircle(CQNLDoc& doc, float radius)
{
    auto* line = new CObjPtCloud;
    for (int i = 0; i < 90; ++i) {
        const double a = 2.0 * std::numbers::pi * i / 90.0;
        CQNLPt p;
        p.x = static_cast<float>(radius * std::cos(a));
        p.y = static_cast<float>(radius * std::sin(a));
        p.z = kHalfThickness * std::sqrt(1.0f - radius * radius / (kRadius * kRadius));
        line->AddPoint(p);
    }
    line->CalcBoundingBox();
    doc.AddObject(nullptr, line, 0);
    line->SetName("Line");
    return line;
}

class FinCut : public FinishingSession {
protected:
    void SetUp() override
    {
        FinishingSession::SetUp();
        CObjTriMesh lens;
        MakeLens(lens);
        m_pElement = AddMesh(lens, "Upper Base", "CastConst");
        m_nElementId = m_pElement->GetId();
        m_fVolume = EnclosedVolume(*m_pElement);
    }
    void TearDown() override
    {
        HeadlessDialogs().Reset();
        FinishingSession::TearDown();
    }
    // What the curve-definition dialog does on OK in mode 12 / 14.
    void Accept(EQnlTool tool, CObjPtCloud* line)
    {
        CQNLToolEntryPoints::Get().Open(Doc(), {tool, "", 0, std::vector<CQNLObject*>{m_pElement, line}});
    }
    void AnswerDepth(const char* text, int button = IDOK)
    {
        HeadlessDialogs().m_ModalScript.push_back([this, text, button](CQNLDialog& dlg) {
            m_ShownDepth = dlg.GetDlgItemText(1487);
            dlg.UserSetText(1487, text);
            dlg.UserClick(button);
        });
    }
    CObjTriMesh* Element() { return InGroup("CastConst").front(); }

    CObjTriMesh* m_pElement = nullptr;
    int m_nElementId = 0;
    double m_fVolume = 0;
    std::string m_ShownDepth;
};

} // namespace

TEST_F(FinCut, InsertCutMakesAClosedHoleThroughTheElement)
{
    CObjPtCloud* line = AddCircle(Doc(), 2.0f);
    Accept(EQnlTool::kFinCutInsert, line);
    ASSERT_TRUE(Messages().empty()) << Messages().front();
    ASSERT_EQ(InGroup("CastConst").size(), 1u);
    CObjTriMesh* cut = Element();
    EXPECT_NE(cut->GetId(), m_nElementId);
    EXPECT_EQ(cut->GetName(), "Upper Base");
    EXPECT_EQ(CountEdges(*cut).open, 0);
    // The hole takes about the volume of a cylinder of radius 2 through the lens.
    const double removed = m_fVolume - EnclosedVolume(*cut);
    EXPECT_GT(removed, 0.5 * std::numbers::pi * 4.0 * 1.6);
    EXPECT_LT(removed, 1.5 * std::numbers::pi * 4.0 * 2.0);
    std::string undo;
    EXPECT_TRUE(Doc().OnUpdateUndo(undo));
    EXPECT_EQ(undo, "Undo Insert Cut\tCtrl+Z");
    Doc().OnUndo();
    EXPECT_EQ(Element()->GetId(), m_nElementId);
}

TEST_F(FinCut, InsertCutAlongALineOffTheElementFailsAndChangesNothing)
{
    CObjPtCloud* line = AddCircle(Doc(), 2.0f);
    for (CQNLPt& p : line->m_Points)
        p.z += 30.0f;
    line->CalcBoundingBox();
    Accept(EQnlTool::kFinCutInsert, line);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Error inserting cuts!");
    EXPECT_EQ(Element(), m_pElement);
    std::string undo;
    EXPECT_FALSE(Doc().OnUpdateUndo(undo));
}

TEST_F(FinCut, PartialReductionLowersTheDrawnAreaByTheDepth)
{
    m_pSession->App().m_nStoreDimensions = 1;
    m_pSession->App().m_fDefPartRedDepth = 0.35f;
    CObjPtCloud* line = AddCircle(Doc(), 2.5f);
    AnswerDepth("0.3");
    Accept(EQnlTool::kFinCutPartialReduction, line);
    ASSERT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_EQ(m_ShownDepth.substr(0, 4), "0.35");
    CObjTriMesh* reduced = Element();
    EXPECT_NE(reduced->GetId(), m_nElementId);
    EXPECT_TRUE(CheckCastingMesh(reduced).Passes());
    // The middle of the drawn area is 0.3 mm lower, the rim of the lens where it was.
    float top = -1e9f;
    for (const CQNLPt& p : reduced->m_Points)
        if (p.x * p.x + p.y * p.y < 1.0f)
            top = std::max(top, p.z);
    EXPECT_NEAR(top, kHalfThickness - 0.3f, 0.06f);
    EXPECT_FLOAT_EQ(m_pSession->App().m_fDefPartRedDepth, 0.3f);
    std::string undo;
    EXPECT_TRUE(Doc().OnUpdateUndo(undo));
    EXPECT_EQ(undo, "Undo Partial Reduction\tCtrl+Z");
}

TEST_F(FinCut, TheDepthDialogRefusesNonsenseAndCancelChangesNothing)
{
    m_pSession->App().m_nStoreDimensions = 0;
    m_pSession->App().m_fDefPartRedDepth = 0.5f;
    CObjPtCloud* line = AddCircle(Doc(), 2.5f);
    const struct {
        const char* text;
        int button;
        size_t messages;
    } cases[] = {{"0", IDOK, 1}, {"-0.2", IDOK, 1}, {"0.3", IDCANCEL, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Messages().clear();
        AnswerDepth(c.text, c.button);
        Accept(EQnlTool::kFinCutPartialReduction, line);
        EXPECT_EQ(m_ShownDepth.substr(0, 3), "0.2") << "StoreDimensions 0 starts at 0.2 mm";
        EXPECT_EQ(Messages().size(), c.messages);
        EXPECT_EQ(Element(), m_pElement);
        EXPECT_FLOAT_EQ(m_pSession->App().m_fDefPartRedDepth, 0.5f);
    }
    // A failed reduction keeps the old default too.
    for (CQNLPt& p : line->m_Points)
        p.z += 30.0f;
    line->CalcBoundingBox();
    Messages().clear();
    AnswerDepth("0.3");
    Accept(EQnlTool::kFinCutPartialReduction, line);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Error defining reduction area!");
    EXPECT_FLOAT_EQ(m_pSession->App().m_fDefPartRedDepth, 0.5f);
    EXPECT_EQ(Element(), m_pElement);
}

// An element that carries a sliver of no volume beside it (as a Boolean step leaves one where
// two surfaces graze) comes out of Insert Cut and of Partial Reduction without it.
TEST_F(FinCut, NeitherToolLeavesAPieceOfNoVolume)
{
    for (const EQnlTool tool : {EQnlTool::kFinCutInsert, EQnlTool::kFinCutPartialReduction}) {
        SCOPED_TRACE(tool == EQnlTool::kFinCutInsert ? "Insert Cut" : "Partial Reduction");
        TearDown();
        SetUp();
        CObjTriMesh sliver;
        MakeBox(sliver, 8, 0, 0, 10, 1, 0.0005f);
        m_pElement->Append(&sliver);
        m_pElement->CalcBoundingBox();
        m_pElement->CalcNormals();
        const int lens = m_pElement->GetNumTriangles() - sliver.GetNumTriangles();
        CObjPtCloud* line = AddCircle(Doc(), 2.0f);
        if (tool == EQnlTool::kFinCutPartialReduction)
            AnswerDepth("0.3");
        Accept(tool, line);
        ASSERT_TRUE(Messages().empty()) << Messages().front();
        CObjTriMesh* result = Element();
        ASSERT_NE(result->GetId(), m_nElementId);
        float x0, x1, y0, y1, z0, z1;
        result->CalcBoundingBox();
        result->GetBoundingBox(x0, x1, y0, y1, z0, z1);
        EXPECT_LT(x1, kRadius + 0.1f) << "the sliver is gone";
        EXPECT_GT(result->GetNumTriangles(), lens / 4) << "the lens stays";
        EXPECT_EQ(CountEdges(*result).open, 0);
    }
}
