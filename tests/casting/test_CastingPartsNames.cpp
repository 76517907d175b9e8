// The names under which the parts message and the object lists name the elements of a casting:
// elements of one name numbered alike in both, crowns by their tooth, the elements of a casting
// merged again named in its pieces, and a piece an element left apart named by that element.
#include <gtest/gtest.h>

#include "analysis/parts/QnlCastingParts.h"
#include "app/dispatch/CObjectSelectionDlg.h"
#include "app/document/CastingPartsCheck.h"
#include "core/model/CQNLConstructionRecord.h"
#include "objects/QnlElementNames.h"
#include "tests/casting/FinishingSession.h"

namespace {

class CastingPartsNames : public FinishingSession {
protected:
    // A telescopic crown built for the tooth list's entry (a ball standing for its mesh).
    CObjTriMesh* AddCrown(int toothIndex, float x)
    {
        CObjTriMesh* crown = AddBall("Telescopic Crown", "CastConst", 1.5f, x);
        CQNLConstructionRecord::CTelCrownHeader header;
        header.ints[3] = toothIndex;
        crown->m_ConstructionRecord.SetTelescopicCrown(header, nullptr, nullptr, nullptr, nullptr, nullptr);
        return crown;
    }
    // The lines of the open selection dialog, in order.
    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        if (CObjectSelectionDlg* dlg = CObjectSelectionDlg::GetOpenDialog())
            for (int i = 0; i < dlg->GetCount(IDC_SEL_LIST); ++i)
                lines.push_back(dlg->GetLBText(IDC_SEL_LIST, i));
        return lines;
    }
    void AddModel()
    {
        CObjTriMesh plate;
        MakeSheet(plate, 40, 10, 1.0f, -4.0f, -5.0f, -5.0f);
        AddMesh(plate, "FixedModel", "Imported");
    }
};

} // namespace

TEST(ElementNames, SharedNamesNumberedCrownsByTheirTooth)
{
    EXPECT_EQ(QnlNumberedNames({"Clasp", "Connector", "Clasp", "Upper Base", "Clasp"}),
              (std::vector<std::string>{"Clasp 1", "Connector", "Clasp 2", "Upper Base", "Clasp 3"}));
    const struct {
        int index, fdi;
    } teeth[] = {{0, 11}, {5, 16}, {6, 17}, {7, 21}, {13, 27}, {14, 31}, {20, 37}, {21, 41}, {27, 47}, {-1, 0}, {28, 0}};
    for (const auto& t : teeth)
        EXPECT_EQ(QnlToothNumber(t.index), t.fdi) << t.index;
}

// Edit Element's list and Finalize Casting's list name the elements as the parts message does:
// four connectors numbered 1 to 4 in list order, two crowns by their teeth, a crown for no tooth
// (an offset crown) by its display name.
TEST_F(CastingPartsNames, TheListsNameTheElementsAsThePartsMessageDoes)
{
    AddModel();
    std::vector<CObjTriMesh*> elements;
    for (int i = 0; i < 4; ++i) {
        elements.push_back(AddBall("Connector", "CastConst", 1.0f, 8.0f * static_cast<float>(i)));
        elements.back()->m_ConstructionRecord.m_nElementType = CQNLConstructionRecord::kConnector;
    }
    elements.push_back(AddCrown(5, 40.0f));
    elements.push_back(AddCrown(4, 48.0f));
    const std::vector<std::string> expected = {"Connector (CastConst) 1", "Connector (CastConst) 2", "Connector (CastConst) 3",
                                               "Connector (CastConst) 4", "Telescopic Crown (CastConst) on tooth 16",
                                               "Telescopic Crown (CastConst) on tooth 15"};
    for (const unsigned command : {33701u, 33648u}) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(Doc().OnCommand(command));
        EXPECT_EQ(Lines(), expected);
        if (CObjectSelectionDlg* dlg = CObjectSelectionDlg::GetOpenDialog())
            dlg->OnCancel();
    }

    ASSERT_TRUE(Doc().OnCommand(33642));
    auto* casting = Named("FinalConstruction");
    ASSERT_NE(casting, nullptr);
    std::vector<std::string> named;
    for (const CQNLCastingPart& part : QnlCastingParts(*casting, QnlCastingElements(Doc(), *casting)))
        for (const std::string& name : part.elements)
            named.push_back(name);
    EXPECT_EQ(named, expected) << "each piece holds one element, in list order";
    const std::vector<const CQNLObject*> offset = {AddBall("Telescopic Crown", "CastConst", 1.0f, 60.0f)};
    EXPECT_EQ(QnlElementNames(offset), std::vector<std::string>{"Telescopic Crown (CastConst)"});
}

// A casting merged again (after Remove Penetration, say) holds the copy of the earlier casting:
// each piece is still named by the elements it is made of, a crown apart among them, never
// "no element". A piece that a cut left of an element holds that element's triangles and is
// named by it.
TEST_F(CastingPartsNames, PiecesAreNamedByTheirElementsAfterASecondMergeAndAfterACut)
{
    AddModel();
    AddBall("Clasp", "CastConst", 2.0f, 0.0f);
    AddCrown(5, 10.0f);
    ASSERT_TRUE(Doc().OnCommand(33642));
    ASSERT_TRUE(Doc().OnCommand(33642));
    auto* casting = Named("FinalConstruction");
    ASSERT_NE(casting, nullptr);
    ASSERT_EQ(casting->m_Attributes.size(), 1u) << "merged again: it names the earlier casting";
    HeadlessUI().m_Answers = {IDNO};
    EXPECT_FALSE(QnlConfirmCastingPieces(Doc(), *casting, *casting, "Go on?"));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("Part 1 (blue): Clasp (CastConst)\n    Part 2 (red): Telescopic Crown (CastConst) on tooth 16\n"),
              std::string::npos)
        << Messages()[0];

    // A piece a cut left of the clasp apart: the clasp's mesh as it was, a ball and a small
    // ball beside it, the casting both as pieces of their own.
    CObjTriMesh clasp, fragment;
    MakeBall(clasp, 3, 2.0f, 0.0f, 0.0f, 0.0f);
    MakeBall(fragment, 1, 0.8f, 4.0f, 0.0f, 0.0f);
    clasp.Append(&fragment);
    const CObjTriMesh pieces(clasp);
    const std::vector<CQNLCastingPart> parts = QnlCastingParts(pieces, {{"Clasp (CastConst)", &clasp}});
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].elements, std::vector<std::string>{"Clasp (CastConst)"});
    EXPECT_TRUE(parts[1].ofElement);
    EXPECT_EQ(parts[1].nearest, "Clasp (CastConst)");
    EXPECT_NE(QnlSeparatePartsMessage(parts, "Go on?").find("Part 2 (red): a piece of "), std::string::npos);
}
