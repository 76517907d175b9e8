// Connector (Crowns) between the offset crowns of the wizard's road on two neighbouring teeth of
// a real scan (the first molar and the second premolar beside it, found by its tooth labels or
// on the full arch without them by its shape):
// picks on the facing sides give a connector of the typed area joined to both crowns; a typed
// area the facing sides cannot hold is refused with the reason and the largest section that
// fits, taken only when the technician says Yes; picks where the crowns overlap give a
// connector across their contact that runs forward everywhere.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "app/dispatch/CQNLToolEntryPoints.h"
#include "app/document/CQNLDocCommandSupport.h"
#include "casting/archive/CCastIO.h"
#include "casting/commands/construction/CCastConnectorDlg.h"
#include "casting/commands/crowns/CCastTelCrownWizardDlg.h"
#include "casting/library/CCastLibraryArchiveWriter.h"
#include "casting/library/CastLibraryParts.h"
#include "casting/crowns/CCastTelCrown.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "platform/QnlPaths.h"
#include "platform/StrFormat.h"
#include "tests/casting/ConstructionSession.h"
#include "tests/casting/ArchTeeth.h"
#include "tests/casting/CrownSidePicks.h"
#include "tests/casting/JawMargins.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/SharedScans.h"

namespace {

class ConnectorNeighbourCrowns : public ConstructionSession {
protected:
    // The model and the crowns on the scan's first molar and its mesial neighbour in the
    // document; false without the shared scans.
    bool LoadCrowns(const char* file = "upper_gap_16k.ply") { return LoadCrowns(file, &ConnectorNeighbourCrowns::OffsetCrown); }
    // The offset crown over the tooth, added to the document.
    CObjTriMesh* OffsetCrown(const JawTooth& tooth, int, bool)
    {
        auto* crown = new CObjTriMesh;
        EXPECT_EQ(OffsetCrownOver(*m_pModel, tooth, *crown), 0);
        Doc().AddObject(nullptr, crown, 0);
        crown->SetName("Telescopic Crown");
        crown->SetGroupName("CastConst");
        return crown;
    }
    // The model and the crowns the builder puts over the molar and its neighbour (the tooth,
    // its chain index and whether it is the molar).
    using CrownBuilder = CObjTriMesh* (ConnectorNeighbourCrowns::*)(const JawTooth&, int, bool);
    bool LoadCrowns(const char* file, CrownBuilder build)
    {
        JawTeeth& jaw = m_Jaw;
        std::string reason;
        if (!FindScanMolarAndNeighbour(file, jaw, reason))
            return false;
        const WizardTeeth teeth = MolarAndPremolarOf(jaw);
        auto* model = new CObjTriMesh(jaw.model);
        Doc().AddObject(nullptr, model, 0);
        model->SetName("FixedModel");
        m_pModel = model;
        for (const int k : {teeth.molar, teeth.premolar}) {
            const JawTooth& tooth = jaw.chain[static_cast<size_t>(k)];
            CObjTriMesh* crown = (this->*build)(tooth, k, k == teeth.molar);
            if (!crown)
                return false;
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
    // The tool opened, the area typed, and picked at the two points, one on each crown, the
    // messages before emptied; a question is answered No.
    CCastConnectorDlg* OpenAndPick(const std::array<float, 3>* at, const char* area)
    {
        CCastConnectorDlg* dlg = Open();
        if (!dlg)
            return nullptr;
        dlg->UserSetText(IDC_CONNECTOR_AREA, area);
        dlg->OnEditFocusLost(IDC_CONNECTOR_AREA);
        HeadlessUI().m_Messages.clear();
        HeadlessUI().m_Answers.push_back(IDNO);
        for (int i = 0; i < 2; ++i)
            Pick(*dlg, i, at[i]);
        return dlg;
    }
    JawTeeth m_Jaw;
    std::vector<CObjTriMesh*> m_Crowns;
    std::vector<std::array<float, 3>> m_Centres;
    int m_Triangle[2] = {-1, -1};
};

} // namespace

// A typed area far more than the facing sides hold (30 mm²), picked in the middle of the band
// where the facing sides stand close: no connector below the typed area without the
// technician's word. The message gives the reason and the largest section that fits near the
// picks and asks; No keeps the refusal (OK disabled, no connector, the typed area, the section
// and the points it misses kept for the view, the reason in the hint); the same picks answered
// Yes take that section, and the status bar says it was made smaller as confirmed.
TEST_F(ConnectorNeighbourCrowns, NoConnectorBelowTheTypedAreaWithoutTheTechniciansWord)
{
    QNL_LOAD_SHARED_SCANS(LoadCrowns(), "dental/upper_gap_16k.ply");
    App().m_nStoreDimensions = 0;
    std::array<float, 3> at[2];
    ASSERT_TRUE(FacingPicks(at)) << "the crowns stand apart below their contact";
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDNO ? "No" : "Yes");
        CCastConnectorDlg* dlg = Open();
        ASSERT_NE(dlg, nullptr);
        dlg->UserSetText(IDC_CONNECTOR_AREA, "30");
        dlg->OnEditFocusLost(IDC_CONNECTOR_AREA);
        const CCastConnector& c = dlg->m_Connector;
        ASSERT_NEAR(3.1415927f * c.m_fRadiusX * c.m_fRadiusY, 30.0f, 0.01f);
        HeadlessUI().m_Messages.clear();
        HeadlessUI().m_Answers.push_back(answer);
        for (int i = 0; i < 2; ++i)
            Pick(*dlg, i, at[i]);
        ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u) << "asked once";
        const std::string& why = HeadlessUI().m_Messages[0];
        EXPECT_EQ(why.rfind("No connector: ", 0), 0u) << why;
        EXPECT_TRUE(why.find("of the first crown picked") != std::string::npos ||
                    why.find("of the second crown picked") != std::string::npos)
            << why;
        EXPECT_NE(why.find("The largest section that fits near the picks has "), std::string::npos) << why;
        EXPECT_NE(why.find("the typed area is 30.00 mm²"), std::string::npos) << why;
        EXPECT_NE(why.find("Take the smaller section?"), std::string::npos) << why;
        if (answer == IDNO) {
            EXPECT_FALSE(dlg->m_bValid);
            EXPECT_FALSE(dlg->IsDlgItemEnabled(IDOK));
            EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_CONNECTOR_ADJUST));
            EXPECT_EQ(dlg->m_pElement->GetNumTriangles(), 0);
            EXPECT_NEAR(3.1415927f * c.m_fRadiusX * c.m_fRadiusY, 30.0f, 0.01f) << "the typed area stays";
            EXPECT_EQ(c.m_FailedSection.GetNumPoints(), CCastConnector::kSectionPoints) << "the section to draw";
            EXPECT_GT(c.m_Missed.GetNumPoints(), 0) << "the points it misses to draw";
            EXPECT_EQ(why.rfind(HeadlessUI().m_StatusText[1], 0), 0u) << "the hint gives the reason";
            EXPECT_EQ(View().GetInteractionState(), 2) << "a new pick may follow";
        } else {
            ASSERT_TRUE(dlg->m_bValid);
            const float area = 3.1415927f * c.m_fRadiusX * c.m_fRadiusY;
            EXPECT_LT(area, 30.0f);
            EXPECT_NE(why.find(StrFormat("has %.2f mm²", area)), std::string::npos) << "the section offered: " << why;
            EXPECT_EQ(dlg->GetDlgItemText(IDC_CONNECTOR_AREA), StrFormat("%.2f", area));
            EXPECT_EQ(HeadlessUI().m_StatusText[0].rfind("The connector's section was made smaller, as confirmed: ", 0), 0u)
                << HeadlessUI().m_StatusText[0];
            EXPECT_TRUE(dlg->IsDlgItemEnabled(IDOK));
        }
        dlg->UserClick(IDCANCEL);
    }
}

// Picks in the middle of the band where the facing sides of the two crowns stand close, the
// area typed as 0.5 mm²: the connector stands with that area (placed where it fits near the
// picks, the status bar saying how far from them), and OK gives a closed connector that
// reaches into both crowns there.
TEST_F(ConnectorNeighbourCrowns, PicksOnTheFacingSidesGiveAConnectorJoinedToBothCrowns)
{
    QNL_LOAD_SHARED_SCANS(LoadCrowns(), "dental/upper_gap_16k.ply");
    App().m_nStoreDimensions = 0;
    std::array<float, 3> at[2];
    ASSERT_TRUE(FacingPicks(at)) << "the crowns stand apart below their contact";
    CCastConnectorDlg* dlg = OpenAndPick(at, "0.5");
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(dlg->m_bValid) << (HeadlessUI().m_Messages.empty() ? "" : HeadlessUI().m_Messages[0]);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    EXPECT_TRUE(dlg->IsDlgItemEnabled(IDOK));
    const CCastConnector& c = dlg->m_Connector;
    EXPECT_NEAR(3.1415927f * c.m_fRadiusX * c.m_fRadiusY, 0.5f, 0.005f) << "the typed area";
    if (c.m_fShift > 0)
        EXPECT_EQ(HeadlessUI().m_StatusText[0], StrFormat("The connector was placed %.2f mm from the picks, where its "
                                                          "section fits on both crowns.",
                                                          c.m_fShift));
    const float shift = c.m_fShift;
    CObjTriMesh* element = dlg->m_pElement;
    dlg->UserClick(IDOK);
    ASSERT_TRUE(HeadlessUI().m_Messages.empty()) << HeadlessUI().m_Messages.front();
    EXPECT_EQ(element->GetGroupName(), "CastConst");
    const CCastMeshCheckResult checks = CheckCastingMesh(element);
    EXPECT_EQ(checks.openEdges + checks.multiNeighbourEdges + checks.singleVertexConnections, 0);
    EXPECT_FALSE(checks.empty);
    for (int i = 0; i < 2; ++i)
        EXPECT_LT(PlaceOf(*element, *m_Crowns[static_cast<size_t>(i)], at[i]).contactOffset, 1.0f + shift)
            << "it reaches into crown " << i << " near the pick";
}

// Picks on the facing surfaces where the two offset crowns overlap (the second crown's surface
// lies behind the first's along the line between the picks), the area typed as 0.5 mm²: the
// connector of that area joins them across the overlap, every profile running from the first
// crown to the second, and OK finishes it closed and manifold.
TEST_F(ConnectorNeighbourCrowns, PicksWhereTheCrownsOverlapGiveAConnectorAcrossTheirContact)
{
    QNL_LOAD_SHARED_SCANS(LoadCrowns(), "dental/upper_gap_16k.ply");
    App().m_nStoreDimensions = 0;
    std::array<float, 3> at[2];
    ASSERT_TRUE(OverlapPicks(at)) << "the offset crowns overlap at their contact";
    CCastConnectorDlg* dlg = OpenAndPick(at, "0.5");
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(dlg->m_bValid) << (HeadlessUI().m_Messages.empty() ? "" : HeadlessUI().m_Messages[0]);
    const CCastConnector& c = dlg->m_Connector;
    EXPECT_NEAR(3.1415927f * c.m_fRadiusX * c.m_fRadiusY, 0.5f, 0.005f) << "the typed area";
    // Along the line between the crowns' middles every profile runs forward.
    float a[6], b[6];
    m_Crowns[0]->GetBoundingBox(a[0], a[1], a[2], a[3], a[4], a[5]);
    m_Crowns[1]->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    const float axis[3] = {b[0] + b[1] - a[0] - a[1], b[2] + b[3] - a[2] - a[3], b[4] + b[5] - a[4] - a[5]};
    const int from = c.m_Picked.m_Points[0].state;
    for (int i = 0; i < CCastConnector::kSectionPoints; ++i) {
        const CQNLPt &p1 = c.m_Curve1.m_Points[static_cast<size_t>(i)], &p2 = c.m_Curve2.m_Points[static_cast<size_t>(i)];
        const float ahead = (p1.x - p2.x) * axis[0] + (p1.y - p2.y) * axis[1] + (p1.z - p2.z) * axis[2];
        EXPECT_GT(from == 0 ? ahead : -ahead, 0.0f) << "profile " << i;
    }
    CObjTriMesh* element = dlg->m_pElement;
    dlg->UserClick(IDOK);
    ASSERT_TRUE(HeadlessUI().m_Messages.empty()) << HeadlessUI().m_Messages.front();
    const CCastMeshCheckResult checks = CheckCastingMesh(element);
    EXPECT_EQ(checks.openEdges + checks.multiNeighbourEdges + checks.singleVertexConnections, 0);
    EXPECT_FALSE(checks.empty);
}

namespace {

// The crowns the Telescopic Crown wizard builds on the anatomic road with all its defaults and
// the program's own library teeth, each margin line the tooth's gum line.
class ConnectorWizardCrowns : public ConnectorNeighbourCrowns, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        ConnectorNeighbourCrowns::SetUp();
        const std::filesystem::path folder = TestTempDir("connector-wizard-crowns");
        ASSERT_EQ(CCastLibraryArchiveWriter::Write((folder / "SurfData.bin").string(), CCastIO::LibraryArchivePassword(),
                                                   LibraryToothEntries()),
                  0);
        SetQnlProgramFolder(folder);
        App().m_nStoreDimensions = 0;
        App().m_nPeekDefaults = 0;
    }
    void TearDown() override
    {
        SetQnlProgramFolder({});
        ConnectorNeighbourCrowns::TearDown();
    }
    bool LoadWizardCrowns(const char* file)
    {
        return LoadCrowns(file, static_cast<CrownBuilder>(&ConnectorWizardCrowns::WizardCrown));
    }
    // Next on every page, the library tooth of the jaw at the position in its quadrant (5 the
    // first molar, 3 the first premolar) chosen in the "Tooth:" list: of the right and the left
    // quadrant's the one whose mesio-distal axis runs closest along the arch. Any message fails.
    CObjTriMesh* WizardCrown(const JawTooth& tooth, int which, bool molar)
    {
        auto* line = new CObjPtCloud(GumLine(tooth));
        Doc().AddObject(nullptr, line, 0);
        line->SetName("TelCrownPL");
        line->SetGroupName("Defined");
        CQNLToolRequest request{EQnlTool::kTelCrownWizard, "Telescopic Crown"};
        EXPECT_TRUE(CQNLToolEntryPoints::Get().Open(Doc(), request));
        auto* dlg = OpenDialog<CCastTelCrownWizardDlg>();
        if (!dlg)
            return nullptr;
        HeadlessUI().m_Messages.clear();
        const auto next = [&](int page) {
            dlg->UserClick(IDC_TCW_NEXT);
            EXPECT_EQ(dlg->m_nPage, page) << (HeadlessUI().m_Messages.empty() ? "" : HeadlessUI().m_Messages.back());
            return dlg->m_nPage == page;
        };
        if (!next(1) || !next(2))
            return nullptr;
        const JawTooth& ahead = m_Jaw.chain[static_cast<size_t>(which + 1)];
        float along[2] = {ahead.centre[0] - tooth.centre[0], ahead.centre[1] - tooth.centre[1]};
        const float l = std::hypot(along[0], along[1]);
        const int position = molar ? 5 : 3;
        int best = -1;
        float bestFit = -1;
        for (const int index : {(m_Jaw.upper ? 0 : 21) + position, (m_Jaw.upper ? 7 : 14) + position}) {
            EXPECT_TRUE(dlg->UserSelect(IDC_TCW_TOOTH, index));
            const float* axis = dlg->m_TelCrown.m_ToothFrame;
            const float fit = std::fabs(axis[0] * along[0] + axis[1] * along[1]) / l;
            if (fit > bestFit)
                bestFit = fit, best = index;
        }
        EXPECT_TRUE(dlg->UserSelect(IDC_TCW_TOOTH, best));
        if (!next(4) || !next(5) || !next(6))
            return nullptr;
        dlg->UserClick(IDC_TCW_NEXT);
        EXPECT_TRUE(HeadlessUI().m_Messages.empty()) << HeadlessUI().m_Messages.front();
        const std::vector<CQNLObject*> crowns = QnlNamedObjects(Doc(), "Telescopic Crown", "CastConst");
        return crowns.empty() ? nullptr : dynamic_cast<CObjTriMesh*>(crowns.back());
    }
};

} // namespace

// Picks as the technician sees the wizard's crowns level from the lingual and from the buccal
// side, on each crown at its mid-height next to the other crown (the corners of the facing
// sides, where the embrasure opens and the gum rises between the teeth), the default area of
// 2.00 mm²: the connector stands with that area where its section fits on the facing sides,
// which on a full arch's first molar and second premolar lies nearly 5 mm in from the corners,
// and OK finishes it closed.
TEST_P(ConnectorWizardCrowns, PicksAtTheCornersSeenFromEitherSideGiveAConnectorOfTheTypedArea)
{
    QNL_LOAD_SHARED_SCANS(LoadWizardCrowns(GetParam()), std::string("dental/") + GetParam());
    CCrownPair pair;
    for (int i = 0; i < 2; ++i) {
        pair.crown[i] = m_Crowns[static_cast<size_t>(i)];
        for (int k = 0; k < 3; ++k)
            pair.centre[i][k] = m_Centres[static_cast<size_t>(i)][k];
    }
    SetLingual(pair, m_Jaw.middle);
    const float buccal[3] = {-pair.lingual[0], -pair.lingual[1], 0};
    for (const float* side : {static_cast<const float*>(pair.lingual), buccal}) {
        SCOPED_TRACE(side == buccal ? "from the buccal side" : "from the lingual side");
        std::array<float, 3> at[2];
        ASSERT_TRUE(SidePick(pair, 0, side, at[0]) && SidePick(pair, 1, side, at[1]));
        CCastConnectorDlg* dlg = OpenAndPick(at, "2.00");
        ASSERT_NE(dlg, nullptr);
        ASSERT_TRUE(dlg->m_bValid) << (HeadlessUI().m_Messages.empty() ? "" : HeadlessUI().m_Messages[0]);
        EXPECT_TRUE(HeadlessUI().m_Messages.empty());
        const CCastConnector& c = dlg->m_Connector;
        EXPECT_GE(3.1415927f * c.m_fRadiusX * c.m_fRadiusY, 2.0f - 0.005f) << "the typed area";
        CObjTriMesh* element = dlg->m_pElement;
        dlg->UserClick(IDOK);
        ASSERT_TRUE(HeadlessUI().m_Messages.empty()) << HeadlessUI().m_Messages.front();
        const CCastMeshCheckResult checks = CheckCastingMesh(element);
        EXPECT_TRUE(checks.Passes()) << "open " << checks.openEdges << ", multi " << checks.multiNeighbourEdges
                                     << ", intersections " << checks.selfIntersections;
    }
}

INSTANTIATE_TEST_SUITE_P(Scans, ConnectorWizardCrowns,
                         ::testing::Values("upper_gap_16k.ply", "lower_full_16k.ply", "upper_16k_b.ply", "arch_12k.obj"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             const std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });
