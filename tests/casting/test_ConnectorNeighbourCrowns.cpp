// Connector (Crowns) between the offset crowns of the wizard's road on two neighbouring teeth of
// a real scan (found by its tooth labels: the first molar and the second premolar beside it):
// picks where the section cannot fit, on the crowns as they stand and on crowns 25 mm apart,
// give a message that names the crown the section misses and where to pick.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "casting/commands/construction/CCastConnectorDlg.h"
#include "casting/crowns/CCastTelCrown.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "tests/casting/ConstructionSession.h"
#include "tests/casting/JawTeeth.h"
#include "tests/support/MeshEdgeCensus.h"

namespace {

class ConnectorNeighbourCrowns : public ConstructionSession {
protected:
    // The model and the two crowns in the document; false without the shared scans.
    bool LoadCrowns()
    {
        JawTeeth jaw;
        if (!FindJawTeeth("upper_gap_16k.ply", jaw))
            return false;
        auto* model = new CObjTriMesh(jaw.model);
        Doc().AddObject(nullptr, model, 0);
        model->SetName("FixedModel");
        m_pModel = model;
        for (const int k : {jaw.premolar - 1, jaw.premolar}) {
            const JawTooth& tooth = jaw.chain[static_cast<size_t>(k)];
            auto* crown = new CObjTriMesh;
            EXPECT_EQ(OffsetCrownOver(*model, tooth, *crown), 0);
            Doc().AddObject(nullptr, crown, 0);
            crown->SetName("Telescopic Crown");
            crown->SetGroupName("CastConst");
            m_Crowns.push_back(crown);
            m_Centres.push_back({tooth.centre[0], tooth.centre[1], tooth.centre[2]});
        }
        Fit();
        return !HasFailure();
    }
    // The wizard's offset road with its default values over the tooth, its gum line the margin.
    static int OffsetCrownOver(CObjTriMesh& model, const JawTooth& tooth, CObjTriMesh& outer)
    {
        CObjTriMesh region(tooth.crown), upper, lower, inner, cap, shell, raw;
        CObjPtCloud margin, occlusal, lateral, limit, offsetLimit, wallBorder, border;
        std::vector<float> minimum;
        CCastTelCrown crown;
        float h = 0;
        if (CQNLMeshFunc().GetLongestBorder(&region, &margin) != 0 ||
            crown.CalcZoneLines(&model, &margin, &upper, &lower, &occlusal, &lateral, &h) != 0 ||
            crown.CreateInnerCrown(&upper, &occlusal, &lateral, 0.0f, 0.025f, 0.04f, 0.0f, &inner, &cap) != 0 ||
            crown.OffsetZoneLine(&inner, &margin, 2.0f, &limit) != 0 ||
            crown.MinimumWallThickness(&inner, &limit, 0.5f, 0.3f, minimum, &wallBorder, &shell) != 0 ||
            crown.OffsetZoneLine(&inner, &margin, 2.0f, &offsetLimit) != 0)
            return -1;
        return crown.OffsetCrown(&inner, &offsetLimit, 0.5f, 0.3f, minimum, &border, &raw, &outer);
    }
    // The highest point of crown `of` and its triangle (a pick on its cusp tip).
    std::array<float, 3> TipOf(int of)
    {
        const CObjTriMesh& crown = *m_Crowns[static_cast<size_t>(of)];
        int best = 0;
        for (int t = 0; t < crown.GetNumTriangles(); ++t)
            if (crown.m_Points[static_cast<size_t>(crown.m_Triangles[static_cast<size_t>(t)].v[0])].z >
                crown.m_Points[static_cast<size_t>(crown.m_Triangles[static_cast<size_t>(best)].v[0])].z)
                best = t;
        m_Triangle[of] = best;
        const CQNLPt& p = crown.m_Points[static_cast<size_t>(crown.m_Triangles[static_cast<size_t>(best)].v[0])];
        return {p.x, p.y, p.z};
    }
    // Crown 1 moved along the line between the teeth's centres until the centres are the
    // distance apart.
    void MoveApart(float distance)
    {
        const std::array<float, 3>& a = m_Centres[0];
        std::array<float, 3>& b = m_Centres[1];
        float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (int k = 0; k < 3; ++k)
            d[k] *= (distance - l) / l;
        for (CQNLPt& p : m_Crowns[1]->m_Points)
            p.x += d[0], p.y += d[1], p.z += d[2];
        m_Crowns[1]->DropDerivedData();
        m_Crowns[1]->CalcBoundingBox();
        for (int k = 0; k < 3; ++k)
            b[static_cast<size_t>(k)] += d[k];
    }
    void Pick(CCastConnectorDlg& dlg, int crown, std::array<float, 3> at)
    {
        dlg.OnPick(m_Crowns[static_cast<size_t>(crown)], 0, m_Triangle[crown], at.data(), MK_SHIFT);
    }
    CCastConnectorDlg* Open()
    {
        EXPECT_TRUE(Doc().OnCommand(33692));
        return OpenDialog<CCastConnectorDlg>();
    }
    std::vector<CObjTriMesh*> m_Crowns;
    std::vector<std::array<float, 3>> m_Centres;
    int m_Triangle[2] = {-1, -1};
};

} // namespace

// Picks on the two cusp tips (the section reaches over the crowns' tops), on the crowns as
// they stand and on crowns 25 mm apart: no connector, and a message that says which crown the
// section misses and where to pick; the hint says the same.
TEST_F(ConnectorNeighbourCrowns, PicksWhereTheSectionCannotFitAreToldWhy)
{
    if (!LoadCrowns())
        GTEST_SKIP() << "shared scans absent";
    App().m_nStoreDimensions = 0;
    for (const float apart : {0.0f, 25.0f}) {
        SCOPED_TRACE(apart);
        if (apart > 0)
            MoveApart(apart);
        CCastConnectorDlg* dlg = Open();
        ASSERT_NE(dlg, nullptr);
        HeadlessUI().m_Messages.clear();
        Pick(*dlg, 0, TipOf(0));
        EXPECT_TRUE(HeadlessUI().m_Messages.empty()) << "the first pick alone says nothing";
        Pick(*dlg, 1, TipOf(1));
        EXPECT_FALSE(dlg->m_bValid);
        EXPECT_FALSE(dlg->IsDlgItemEnabled(IDOK));
        EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_CONNECTOR_ADJUST));
        ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
        const std::string& why = HeadlessUI().m_Messages[0];
        EXPECT_EQ(why.rfind("No connector: ", 0), 0u) << why;
        EXPECT_TRUE(why.find("of the first crown picked") != std::string::npos ||
                    why.find("of the second crown picked") != std::string::npos)
            << why;
        EXPECT_NE(why.find("1.84 mm wide, 2.66 mm high"), std::string::npos) << "the section's size: " << why;
        EXPECT_NE(why.find("Pick on the sides of the two crowns that face each other"), std::string::npos) << why;
        EXPECT_EQ(HeadlessUI().m_StatusText[1], why) << "the hint says it too";
        dlg->UserClick(IDCANCEL);
    }
}
