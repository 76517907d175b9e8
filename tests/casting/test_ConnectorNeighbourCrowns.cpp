// Connector (Crowns) between the offset crowns of the wizard's road on two neighbouring teeth of
// a real scan (found by its tooth labels: the first molar and the second premolar beside it):
// picks on the facing sides give a connector joined to both crowns; picks where the section
// cannot fit, on the crowns as they stand and on crowns 25 mm apart, give a message that names
// the crown the section misses and where to pick; picks where the crowns overlap give no
// connector running backwards but a message that says so.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "casting/commands/construction/CCastConnectorDlg.h"
#include "casting/crowns/CCastTelCrown.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "platform/StrFormat.h"
#include "tests/casting/ConstructionSession.h"
#include "tests/casting/JawTeeth.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/SharedScans.h"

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
    // Where a technician picks on the facing sides: level rays along the line between the
    // teeth's centres, shifted across it, meet the first surface of each crown that looks at
    // the other. At each shift the facing band is the stretch of heights where both crowns are
    // met and stand apart by up to 1.5 mm (the gap a connector spans, between the gum and the
    // contact and beside it); the picks lie in the middle of the tallest band. False when the
    // crowns face each other nowhere.
    bool FacingPicks(std::array<float, 3>* at) { return BandPicks(at, 0.0f, 1.5f); }
    // The same search for the band where the facing surfaces cross: the second crown's surface
    // met 0.2 .. 1.5 mm behind the first crown's (the offset crowns overlap at their contact).
    bool OverlapPicks(std::array<float, 3>* at) { return BandPicks(at, -1.5f, -0.2f); }
    // The picks in the middle of the tallest band of heights where the gap between the facing
    // surfaces, along the line from the first tooth to the second, lies in (low, high].
    bool BandPicks(std::array<float, 3>* at, float low, float high)
    {
        CCastConnector::PrepareCrownGrids(m_Crowns);
        float d[3] = {m_Centres[1][0] - m_Centres[0][0], m_Centres[1][1] - m_Centres[0][1], 0.0f};
        const float l = std::hypot(d[0], d[1]);
        d[0] /= l, d[1] /= l;
        const float back[3] = {-d[0], -d[1], 0.0f};
        float b[6];
        m_Crowns[0]->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        const float step = 0.05f;
        float tallest = 0;
        for (float side = -4.0f; side <= 4.0f; side += 0.25f) {
            std::vector<std::array<float, 6>> band;
            auto take = [&] {
                if (band.size() * step > tallest) {
                    tallest = band.size() * step;
                    const std::array<float, 6>& middle = band[band.size() / 2];
                    at[0] = {middle[0], middle[1], middle[2]};
                    at[1] = {middle[3], middle[4], middle[5]};
                }
                band.clear();
            };
            for (float z = b[4]; z <= b[5]; z += step) {
                std::array<float, 6> pair{};
                const float e[2] = {-d[1] * side, d[0] * side};
                const float from0[3] = {m_Centres[0][0] - 20 * d[0] + e[0], m_Centres[0][1] - 20 * d[1] + e[1], z};
                const float from1[3] = {m_Centres[1][0] + 20 * d[0] + e[0], m_Centres[1][1] + 20 * d[1] + e[1], z};
                int t0 = -1, t1 = -1;
                m_Crowns[1]->GetMeshGrid()->FirstHitOnRay(from0, d, t1, &pair[3]);
                m_Crowns[0]->GetMeshGrid()->FirstHitOnRay(from1, back, t0, &pair[0]);
                const float gap = (pair[3] - pair[0]) * d[0] + (pair[4] - pair[1]) * d[1];
                // Each surface looks at the other crown (its normal within 60 degrees of the line).
                auto faces = [&](int crown, int t, float sign) {
                    const CQNLMeshTri& tri = m_Crowns[static_cast<size_t>(crown)]->m_Triangles[static_cast<size_t>(t)];
                    return sign * (tri.nx * d[0] + tri.ny * d[1]) > 0.5f;
                };
                if (t0 >= 0 && t1 >= 0 && gap > low && gap <= high && faces(0, t0, 1.0f) && faces(1, t1, -1.0f))
                    band.push_back(pair);
                else
                    take();
            }
            take();
        }
        return tallest > 0;
    }
    CCastConnectorDlg* Open()
    {
        EXPECT_TRUE(Doc().OnCommand(33692));
        return OpenDialog<CCastConnectorDlg>();
    }
    // The tool opened and picked at the two points, one on each crown, the messages before
    // emptied.
    CCastConnectorDlg* OpenAndPick(const std::array<float, 3>* at)
    {
        CCastConnectorDlg* dlg = Open();
        HeadlessUI().m_Messages.clear();
        if (dlg)
            for (int i = 0; i < 2; ++i)
                Pick(*dlg, i, at[i]);
        return dlg;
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
    QNL_LOAD_SHARED_SCANS(LoadCrowns(), "dental/upper_gap_16k.ply");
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

// Picks in the middle of the band where the facing sides of the two crowns stand close: the
// default section (2.66 mm high at the crowns) is taller than the band, so it is made smaller
// until it fits, the field shows the area taken and the status bar says so; OK gives a closed
// connector that reaches into both crowns at the picks.
TEST_F(ConnectorNeighbourCrowns, PicksOnTheFacingSidesGiveAConnectorJoinedToBothCrowns)
{
    QNL_LOAD_SHARED_SCANS(LoadCrowns(), "dental/upper_gap_16k.ply");
    App().m_nStoreDimensions = 0;
    std::array<float, 3> at[2];
    ASSERT_TRUE(FacingPicks(at)) << "the crowns stand apart below their contact";
    CCastConnectorDlg* dlg = OpenAndPick(at);
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(dlg->m_bValid) << (HeadlessUI().m_Messages.empty() ? "" : HeadlessUI().m_Messages[0]);
    EXPECT_TRUE(dlg->IsDlgItemEnabled(IDOK));
    const CCastConnector& c = dlg->m_Connector;
    EXPECT_LT(c.m_fRadiusY, 1.03f) << "the section was made smaller to fit";
    EXPECT_GE(std::min(c.m_fRadiusX, c.m_fRadiusY), 0.2f);
    const std::string area = StrFormat("%.2f", 3.1415927f * c.m_fRadiusX * c.m_fRadiusY);
    EXPECT_EQ(dlg->GetDlgItemText(IDC_CONNECTOR_AREA), area);
    EXPECT_EQ(HeadlessUI().m_StatusText[0].rfind("The connector's section was made smaller to fit between the crowns: ", 0),
              0u)
        << HeadlessUI().m_StatusText[0];
    EXPECT_NE(HeadlessUI().m_StatusText[0].find("area " + area + " mm²"), std::string::npos) << HeadlessUI().m_StatusText[0];
    CObjTriMesh* element = dlg->m_pElement;
    dlg->UserClick(IDOK);
    ASSERT_TRUE(HeadlessUI().m_Messages.empty()) << HeadlessUI().m_Messages.front();
    EXPECT_EQ(element->GetGroupName(), "CastConst");
    const CCastMeshCheckResult checks = CheckCastingMesh(element);
    EXPECT_EQ(checks.openEdges + checks.multiNeighbourEdges + checks.singleVertexConnections, 0);
    EXPECT_FALSE(checks.empty);
    for (int i = 0; i < 2; ++i)
        EXPECT_LT(PlaceOf(*element, *m_Crowns[static_cast<size_t>(i)], at[i]).contactOffset, 1.0f)
            << "it reaches into crown " << i << " at the pick";
}

// Picks on the facing surfaces where the two offset crowns overlap (the second crown's surface
// lies behind the first's along the line between the picks): a connector there would run from
// one crown back into the other, so none is built, whatever size the section is made, and the
// message and the hint say that the crowns overlap there and where to pick.
TEST_F(ConnectorNeighbourCrowns, PicksWhereTheCrownsOverlapAreRefused)
{
    QNL_LOAD_SHARED_SCANS(LoadCrowns(), "dental/upper_gap_16k.ply");
    App().m_nStoreDimensions = 0;
    std::array<float, 3> at[2];
    ASSERT_TRUE(OverlapPicks(at)) << "the offset crowns overlap at their contact";
    CCastConnectorDlg* dlg = OpenAndPick(at);
    ASSERT_NE(dlg, nullptr);
    EXPECT_FALSE(dlg->m_bValid) << "a connector running backwards";
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDOK));
    EXPECT_EQ(dlg->m_pElement->GetNumTriangles(), 0);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    const std::string& why = HeadlessUI().m_Messages[0];
    EXPECT_EQ(why.rfind("No connector: the two crowns overlap where picked", 0), 0u) << why;
    EXPECT_NE(why.find("where a gap stands between them"), std::string::npos) << "where to pick: " << why;
    EXPECT_EQ(HeadlessUI().m_StatusText[1], why) << "the hint says it too";
    EXPECT_FLOAT_EQ(dlg->m_Connector.m_fRadiusY, 1.03f) << "the section keeps its size";
    dlg->UserClick(IDCANCEL);
}
