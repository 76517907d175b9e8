// Clasp and Lower Base on every real jaw scan, on lines placed where the scan's teeth say a
// technician draws them (SweptBarLines.h): a clasp's arm round the buccal side of the molar and
// of the premolar at the height of contour, a clasp contour round the molar's top (as the
// dialog tests draw one round a cusp), and a lower base's bar along the lingual gum of the
// posterior teeth 2 mm below the gum line. On an upper jaw the lower base runs on the palatal
// gum: the dialog takes a lower base on any model, and a bar of the framework lies there too.
// Each is finished both ways the program makes it, which must agree: in its dialog (Define,
// then OK) and by the automated construction's builder. It comes out closed and sound, of its
// section (half width across the line, height along its normals), standing on the model, not
// sunk into it; or it is refused for a cause the scan holds under the line, named, and nothing
// is put into the document. Each scan gives at least one bar, and one for every line over sound
// scan (ExpectTheFloorOfBarsBuilt).
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "casting/autoconstruct/CCastAutoLineDetection.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "core/model/CQNLConstructionRecord.h"
#include "geometry/CQNLMeshEdges.h"
#include "tests/casting/ArchTeeth.h"
#include "tests/casting/ConstructionSession.h"
#include "tests/casting/ScanCausesUnderLine.h"
#include "tests/casting/SweptBarLines.h"
#include "tests/support/ScanElements.h"

namespace {

// An element of the clasp dialog with the section its defaults give (stored dimensions off,
// plain defaults): half width across the line, height along its normals.
struct BarKind {
    const char* name;
    unsigned command;
    float halfWidth, height;
};
constexpr BarKind kClasp{"Clasp", 33631, 1.0f, 1.0f};
constexpr BarKind kLowerBase{"Lower Base", 33632, 2.0f, 1.5f};

struct BarCase {
    std::string what;
    const BarKind* kind;
    CObjPtCloud line;
};

// What a finished bar measures against the curve it was swept along and the model.
struct BarFigures {
    float halfWidth = 0, height = 0; // largest across the curve and along its normals
    int vertices = 0, onModel = 0;   // vertices, and those within 0.05 mm of the model
    int sunk = 0;                    // vertices more than 0.05 mm inside the model
};

// The figures of the bar against its control curve (with normals) and the model (its grid
// and edges built). A vertex whose nearest curve point is an end (a cap) gives no section
// size; a vertex past the model's open edge (its nearest model point on that edge) does not
// count as sunk: the model's inside ends there. openEdge holds the open edges' end points in
// pairs.
BarFigures MeasureBar(const CObjTriMesh& bar, const CObjPtCloud& control, CObjTriMesh& model,
                      const std::vector<CQNLPt>& openEdge)
{
    BarFigures f;
    const std::vector<CQNLPt>& c = control.m_Points;
    for (const CQNLPt& v : bar.m_Points) {
        ++f.vertices;
        float s, t, d;
        int code;
        if (model.GetMeshGrid()->FindClosestTriangle(&v.x, 5.0f, s, t, d, code, 1)) {
            f.onModel += std::fabs(d) < 0.05f;
            if (d < -0.05f) {
                float edge = 1e30f;
                for (size_t k = 0; k + 1 < openEdge.size(); k += 2)
                    edge = std::min(edge, DistanceToSegment(v, &openEdge[k].x, &openEdge[k + 1].x));
                f.sunk += edge > -d + 0.05f;
            }
        }
        float best = 1e30f, up = 0, across = 0;
        bool cap = false;
        for (size_t k = 1; k < c.size(); ++k) {
            const CQNLPt &a = c[k - 1], &b = c[k];
            const float ab[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
            const float raw = ((v.x - a.x) * ab[0] + (v.y - a.y) * ab[1] + (v.z - a.z) * ab[2]) /
                              (ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2]);
            const float w = std::clamp(raw, 0.0f, 1.0f);
            const float r[3] = {v.x - a.x - w * ab[0], v.y - a.y - w * ab[1], v.z - a.z - w * ab[2]};
            const float dist = std::hypot(r[0], r[1], r[2]);
            if (dist >= best)
                continue;
            const float n[3] = {a.nx + w * (b.nx - a.nx), a.ny + w * (b.ny - a.ny), a.nz + w * (b.nz - a.nz)};
            best = dist;
            cap = (k == 1 && raw < 0) || (k + 1 == c.size() && raw > 1);
            up = (r[0] * n[0] + r[1] * n[1] + r[2] * n[2]) / std::hypot(n[0], n[1], n[2]);
            across = std::sqrt(std::max(0.0f, dist * dist - up * up));
        }
        if (!cap)
            f.halfWidth = std::max(f.halfWidth, across), f.height = std::max(f.height, up);
    }
    return f;
}

// A bar that was built: closed and sound, of its section within a tenth, its cut lying on the
// model, none of it inside the model, and a fair part of the swept bar left (not one sunk into
// the model, nor one the model was not taken from).
void ExpectSoundBarOfItsSection(const CObjTriMesh& bar, const BarKind& kind, const CObjPtCloud& control,
                                const CObjTriMesh& unsubtracted, CObjTriMesh& model, const std::vector<CQNLPt>& openEdge)
{
    CObjTriMesh checked(bar);
    const CCastMeshCheckResult checks = CheckCastingMesh(&checked);
    EXPECT_TRUE(checks.Passes()) << "open " << checks.openEdges << ", multi " << checks.multiNeighbourEdges
                                 << ", single " << checks.singleVertexConnections << ", inconsistent "
                                 << checks.inconsistentNormals << ", intersections " << checks.selfIntersections;
    const BarFigures f = MeasureBar(bar, control, model, openEdge);
    EXPECT_NEAR(f.halfWidth, kind.halfWidth, 0.1f * kind.halfWidth) << "half width across the line";
    EXPECT_NEAR(f.height, kind.height, 0.1f * kind.height) << "height along the line's normals";
    EXPECT_EQ(f.sunk, 0) << "vertices inside the model";
    EXPECT_GT(f.onModel, f.vertices / 20) << "the cut lies on the model";
    const double kept = EnclosedVolume(bar) / EnclosedVolume(unsubtracted);
    EXPECT_GT(kept, 0.3) << "most of the bar is not inside the model";
    EXPECT_LT(kept, 0.8) << "the part inside the model was taken away";
}

// The model's open edges, each as its two end points.
std::vector<CQNLPt> OpenEdges(CObjTriMesh& model)
{
    model.UpdateEdges();
    const CQNLMeshEdges* edges = model.GetEdges();
    std::vector<CQNLPt> points;
    for (size_t t = 0; t < model.m_Triangles.size(); ++t)
        for (int k = 0; k < 3; ++k)
            if (edges->GetNeighbourIndex(static_cast<int>(t), k) < 0)
                for (const int end : {k, (k + 1) % 3})
                    points.push_back(model.m_Points[static_cast<size_t>(model.m_Triangles[t].v[end])]);
    return points;
}

class SweptBarsOnScans : public ConstructionSession, public ::testing::WithParamInterface<const char*> {
protected:
    // The scan's teeth (by labels, or by shape for a scan without them) and the scan laid base
    // down as "FixedModel".
    void LoadJaw(const std::string& file)
    {
        std::string reason = "the scan's labels give no chain of teeth";
        ASSERT_TRUE(file.ends_with(".obj") ? FindArchTeeth(file, m_Jaw, reason) : FindJawTeeth(file, m_Jaw)) << reason;
        PrepareJawModel(m_Jaw.model);
        m_OpenEdge = OpenEdges(m_Jaw.model);
        auto* model = new CObjTriMesh(m_Jaw.model);
        Doc().AddObject(nullptr, model, 0);
        model->SetName("FixedModel");
        m_pModel = model;
        Fit();
    }
    std::vector<BarCase> Cases()
    {
        const CObjTriMesh& molar = m_Jaw.chain[static_cast<size_t>(m_Jaw.molar)].crown;
        const CQNLPt* top = &molar.m_Points.front();
        for (const CQNLPt& p : molar.m_Points)
            if (p.z > top->z)
                top = &p;
        return {{"clasp round the molar", &kClasp, ClaspArmRoundTooth(m_Jaw, static_cast<size_t>(m_Jaw.molar))},
                {"clasp round the molar's top", &kClasp, ArcOnModel(top->x, top->y, 3.0f, 240.0f, &m_Jaw.model, false)},
                {"clasp round the premolar", &kClasp, ClaspArmRoundTooth(m_Jaw, static_cast<size_t>(m_Jaw.premolar))},
                {"lower base along the lingual gum", &kLowerBase, BarAlongLingualGum(m_Jaw, 4)}};
    }
    // Through the dialog: Define with the line, OK; built is whether OK took the bar.
    void FinishInDialog(const BarCase& c, bool& built)
    {
        HeadlessUI().m_Messages.clear();
        ASSERT_TRUE(Doc().OnCommand(c.kind->command));
        auto* dlg = OpenDialog<CCastClaspDlg>();
        ASSERT_NE(dlg, nullptr);
        DefineContour(*dlg, c.line);
        CObjTriMesh* element = dlg->m_pElement;
        ASSERT_NE(element, nullptr);
        const CObjTriMesh unsubtracted(*element);
        const CObjPtCloud control(dlg->m_Volume.m_ControlCurve);
        dlg->UserClick(IDOK);
        built = HeadlessUI().m_Messages.empty();
        if (built) {
            EXPECT_EQ(QnlActiveElement(), nullptr);
            EXPECT_EQ(Group("CastConst"), std::vector<CQNLObject*>{element});
            EXPECT_EQ(element->GetName(), c.kind->name);
            ExpectSoundBarOfItsSection(*element, *c.kind, control, unsubtracted, m_Jaw.model, m_OpenEdge);
            Doc().m_Objects.DeleteById(element->GetId());
            return;
        }
        const std::string& message = HeadlessUI().m_Messages.back();
        std::printf("%s, %s in the dialog: refused: %s\n", GetParam(), c.what.c_str(), message.c_str());
        ExpectRefusalNamesItsCause(message.substr(0, message.find('\n')), message, c);
        EXPECT_EQ(QnlActiveElement(), dlg) << "the dialog stays for another line";
        EXPECT_EQ(element->GetGroupName(), "CastConstIP");
        EXPECT_EQ(element->GetNumTriangles(), unsubtracted.GetNumTriangles()) << "the preview is as it was";
        EXPECT_TRUE(Group("CastConst").empty());
        dlg->UserClick(IDCANCEL);
    }
    // By the automated construction's builder, on the same line.
    void FinishByBuilder(const BarCase& c, bool& built)
    {
        CCastAutoLineDetection detection;
        detection.m_pModel = &m_Jaw.model;
        detection.m_Settings.storeDimensions = 0;
        CObjPtCloud line(c.line);
        CObjTriMesh element;
        std::string why;
        built = (c.kind == &kClasp ? detection.BuildClasp(&line, &element, &why)
                                   : detection.BuildLowerBase(&line, &element, &why)) == 0;
        if (!built) {
            std::printf("%s, %s by the builder: refused: %s\n", GetParam(), c.what.c_str(), why.c_str());
            ExpectRefusalNamesItsCause("", why, c);
            return;
        }
        EXPECT_EQ(element.GetName(), c.kind->name);
        CObjPtCloud swept;
        CObjTriMesh unsubtracted;
        ASSERT_EQ(element.m_ConstructionRecord.GetClasp(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                        nullptr, nullptr, nullptr, &swept, nullptr, &unsubtracted),
                  CQNLConstructionRecord::kRead);
        ExpectSoundBarOfItsSection(element, *c.kind, swept, unsubtracted, m_Jaw.model, m_OpenEdge);
    }
    // A refusal: the dialog's heading, then a cause the scan holds under the line (any other is
    // a fault of the sweep or the subtraction); a bar refused as unsound names the element, its
    // faults, why it cannot be cast and what to change.
    void ExpectRefusalNamesItsCause(const std::string& heading, const std::string& text, const BarCase& c) const
    {
        const BarKind& kind = *c.kind;
        if (!heading.empty())
            EXPECT_EQ(heading, "Finalizing failed!");
        ExpectRefusedForACauseTheScanHolds(m_Jaw.model, c.line, text);
        if (text.find("not sound") != std::string::npos) {
            EXPECT_NE(text.find(std::string("The ") + kind.name + " swept along the line"), std::string::npos) << text;
            EXPECT_NE(text.find("cannot be cast: "), std::string::npos) << text;
            EXPECT_NE(text.find("draw the line again"), std::string::npos) << text;
        }
    }

    JawTeeth m_Jaw;
    std::vector<CQNLPt> m_OpenEdge;
};

} // namespace

TEST_P(SweptBarsOnScans, ClaspAndLowerBaseComeOutSoundOfTheirSectionOrNameWhyNot)
{
    QNL_REQUIRE_SHARED_DATA();
    ASSERT_NO_FATAL_FAILURE(LoadJaw(GetParam()));
    App().m_nStoreDimensions = 0;
    App().m_nPeekDefaults = 0;
    SweptBarTally tally;
    for (const BarCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.line.GetNumPoints(), 16) << "a line of 4 mm at least on the model";
        bool inDialog = false, byBuilder = false;
        {
            SCOPED_TRACE("in the dialog");
            FinishInDialog(c, inDialog);
        }
        {
            SCOPED_TRACE("by the builder");
            FinishByBuilder(c, byBuilder);
        }
        // The same line, section and subtraction: the automated construction builds what the
        // dialog builds.
        EXPECT_EQ(byBuilder, inDialog) << "built in the dialog: " << inDialog << ", by the builder: " << byBuilder;
        tally.Count(m_Jaw.model, c.line, inDialog && byBuilder);
    }
    ExpectTheFloorOfBarsBuilt(tally);
}

// The floor fails where every bar on a scan was refused, each for a cause the scan holds, and
// where a line over sound scan gave no bar; it holds where each such line gave one.
TEST(SweptBarFloor, FailsWhenTooFewBarsAreBuiltOnAScan)
{
    EXPECT_NONFATAL_FAILURE(ExpectTheFloorOfBarsBuilt({4, 0, 0}), "too few bars were built");
    EXPECT_NONFATAL_FAILURE(ExpectTheFloorOfBarsBuilt({4, 2, 3}), "too few bars were built");
    ExpectTheFloorOfBarsBuilt({4, 3, 3});
}

INSTANTIATE_TEST_SUITE_P(Scans, SweptBarsOnScans,
                         ::testing::Values("upper_gap_16k.ply", "upper_16k_b.ply", "lower_full_16k.ply",
                                           "upper_ios_100k.ply", "arch_12k.obj"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });
