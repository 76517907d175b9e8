// Clasp and Lower Base on every real jaw scan, drawn in their dialog where the scan's teeth say a
// technician would draw them.
#include <gtest/gtest.h>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "tests/casting/ArchTeeth.h"
#include "tests/casting/ConstructionSession.h"
#include "tests/casting/SweptBarLines.h"
#include "tests/support/LogCapture.h"

namespace {

struct BarFigures {
    float width = 0, height = 0;   // largest across the line (half width) and along its normals
    float deepest = 0, highest = 0; // signed distance to the model: least and largest
    int onModel = 0, vertices = 0;
};

// The figures of a finished bar against its control curve (sizes, normals) and the model.
BarFigures MeasureBar(const CObjTriMesh& bar, const CObjPtCloud& control, CObjTriMesh& model)
{
    BarFigures f;
    const std::vector<CQNLPt>& c = control.m_Points;
    f.deepest = 1e30f, f.highest = -1e30f;
    for (const CQNLPt& v : bar.m_Points) {
        ++f.vertices;
        float s, t, d;
        int code;
        if (model.GetMeshGrid()->FindClosestTriangle(&v.x, 5.0f, s, t, d, code, 1)) {
            f.deepest = std::min(f.deepest, d);
            f.highest = std::max(f.highest, d);
            f.onModel += std::fabs(d) < 0.05f;
        }
        // The nearest point of the control curve; vertices of the caps (beyond its ends) are
        // left out.
        float best = 1e30f, up = 0, across = 0;
        bool beyond = false;
        for (size_t k = 1; k < c.size(); ++k) {
            const float a[3] = {c[k - 1].x, c[k - 1].y, c[k - 1].z}, b[3] = {c[k].x, c[k].y, c[k].z};
            const float ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const float l2 = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
            const float raw = ((v.x - a[0]) * ab[0] + (v.y - a[1]) * ab[1] + (v.z - a[2]) * ab[2]) / l2;
            const float w = std::clamp(raw, 0.0f, 1.0f);
            const float r[3] = {v.x - a[0] - w * ab[0], v.y - a[1] - w * ab[1], v.z - a[2] - w * ab[2]};
            const float dist = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
            if (dist < best) {
                float n[3] = {c[k - 1].nx + w * (c[k].nx - c[k - 1].nx), c[k - 1].ny + w * (c[k].ny - c[k - 1].ny),
                              c[k - 1].nz + w * (c[k].nz - c[k - 1].nz)};
                const float nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                best = dist;
                beyond = (k == 1 && raw < 0) || (k + 1 == c.size() && raw > 1);
                up = (r[0] * n[0] + r[1] * n[1] + r[2] * n[2]) / nl;
                across = std::sqrt(std::max(0.0f, dist * dist - up * up));
            }
        }
        if (beyond)
            continue;
        if (best < 1e29f)
            f.width = std::max(f.width, across), f.height = std::max(f.height, up);
    }
    return f;
}

class SweptBarsOnScans : public ConstructionSession {
protected:
    // The scan's teeth and the scan as "FixedModel"; false with the reason when not found.
    bool LoadJaw(const std::string& file, std::string& reason)
    {
        if (!(file.ends_with(".obj") ? FindArchTeeth(file, m_Jaw, reason) : FindJawTeeth(file, m_Jaw))) {
            if (reason.empty())
                reason = "the scan's labels give no chain of teeth";
            return false;
        }
        PrepareJawModel(m_Jaw.model);
        auto* model = new CObjTriMesh(m_Jaw.model);
        Doc().AddObject(nullptr, model, 0);
        model->SetName("FixedModel");
        m_pModel = model;
        Fit();
        return true;
    }
    JawTeeth m_Jaw;
};

} // namespace

TEST_F(SweptBarsOnScans, Explore)
{
    QNL_REQUIRE_SHARED_DATA();
    for (const char* file : {"upper_gap_16k.ply", "upper_16k_b.ply", "lower_full_16k.ply", "upper_ios_100k.ply",
                             "arch_12k.obj"}) {
        SCOPED_TRACE(file);
        m_Jaw = JawTeeth();
        std::string reason;
        ASSERT_TRUE(LoadJaw(file, reason)) << reason;
        printf("%s: upper %d chain %zu\n", file, m_Jaw.upper, m_Jaw.chain.size());
        struct Case {
            const char* what;
            unsigned command;
            CObjPtCloud line;
        };
        std::vector<Case> cases = {
            {"clasp on the molar", 33631, ClaspArmRoundTooth(m_Jaw, static_cast<size_t>(m_Jaw.molar))},
            {"clasp on the premolar", 33631,
             ClaspArmRoundTooth(m_Jaw, static_cast<size_t>(m_Jaw.premolar))},
            {"lower base", 33632, BarAlongLingualGum(m_Jaw, 4)},
        };
        for (Case& c : cases) {
            App().m_nStoreDimensions = 0;
            App().m_nPeekDefaults = 0;
            HeadlessUI().m_Messages.clear();
            ASSERT_TRUE(Doc().OnCommand(c.command));
            auto* dlg = OpenDialog<CCastClaspDlg>();
            ASSERT_NE(dlg, nullptr);
            {
                const auto& P = c.line.m_Points;
                float turn = 0, gapMax = 0, z0 = 1e9f, z1 = -1e9f, nout = 0, nz = 0;
                for (size_t i = 0; i < P.size(); ++i) {
                    z0 = std::min(z0, P[i].z), z1 = std::max(z1, P[i].z);
                    nz += P[i].nz / P.size();
                    const float o[2] = {P[i].x - m_Jaw.middle[0], P[i].y - m_Jaw.middle[1]};
                    nout += (P[i].nx * o[0] + P[i].ny * o[1]) / std::hypot(o[0], o[1]) / P.size();
                    if (i > 0)
                        gapMax = std::max(gapMax, std::hypot(P[i].x - P[i - 1].x, P[i].y - P[i - 1].y, P[i].z - P[i - 1].z));
                    if (i > 0 && i + 1 < P.size()) {
                        float a[3] = {P[i].x - P[i - 1].x, P[i].y - P[i - 1].y, P[i].z - P[i - 1].z};
                        float b[3] = {P[i + 1].x - P[i].x, P[i + 1].y - P[i].y, P[i + 1].z - P[i].z};
                        float cs = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / std::hypot(a[0], a[1], a[2]) / std::hypot(b[0], b[1], b[2]);
                        turn = std::max(turn, std::acos(std::clamp(cs, -1.0f, 1.0f)) * 57.3f);
                    }
                }
                printf("  %s: %d points, turn %.0f gap %.2f z %.2f..%.2f nout %.2f nz %.2f\n", c.what, c.line.GetNumPoints(), turn, gapMax, z0, z1, nout, nz);
            }
            DefineContour(*dlg, c.line);
            const CObjPtCloud control(dlg->m_Volume.m_ControlCurve);
            const CObjTriMesh unsubtracted(*dlg->m_pElement);
            CObjTriMesh* element = dlg->m_pElement;
            dlg->UserClick(IDOK);
            if (!HeadlessUI().m_Messages.empty()) {
                printf("   refused: %s\n", HeadlessUI().m_Messages.back().c_str());
                dlg->UserClick(IDCANCEL);
                continue;
            }
            const CCastMeshCheckResult checks = CheckCastingMesh(element);
            const BarFigures f = MeasureBar(*element, control, m_Jaw.model);
            printf("   passes %d width %.3f height %.3f deepest %.3f highest %.3f on %d/%d vol %.2f/%.2f\n",
                   checks.Passes(), f.width, f.height, f.deepest, f.highest, f.onModel, f.vertices,
                   EnclosedVolume(*element), EnclosedVolume(unsubtracted));
            Doc().m_Objects.DeleteById(element->GetId());
        }
        Doc().m_Objects.DeleteById(m_pModel->GetId());
    }
}

TEST_F(SweptBarsOnScans, ExploreLingual)
{
    QNL_REQUIRE_SHARED_DATA();
    for (const char* file : {"upper_gap_16k.ply", "upper_16k_b.ply", "lower_full_16k.ply", "upper_ios_100k.ply",
                             "arch_12k.obj"}) {
        m_Jaw = JawTeeth();
        std::string reason;
        ASSERT_TRUE(LoadJaw(file, reason)) << reason;
        printf("%s\n", file);
        for (size_t i = 0; i < 4 && i < m_Jaw.chain.size(); ++i) {
            const JawTooth& t = m_Jaw.chain[i];
            if (t.crown.m_Points.empty()) continue;
            const std::array<float, 2> lingual = swept_bar_lines::Towards(t.centre, m_Jaw.middle);
            float side = 0, gum = 1e9f, top = -1e9f;
            for (const CQNLPt& p : t.crown.m_Points) {
                const float s = (p.x - t.centre[0]) * lingual[0] + (p.y - t.centre[1]) * lingual[1];
                side = std::max(side, s);
                if (s > 0) gum = std::min(gum, p.z);
                top = std::max(top, p.z);
            }
            printf("  tooth %zu side %.2f gum %.2f top %.2f :", i, side, gum, top);
            for (float g = 0.5f; g <= 8; g += 0.5f) {
                const float from[3] = {t.centre[0] + (side + g) * lingual[0], t.centre[1] + (side + g) * lingual[1], 100};
                const float down[3] = {0, 0, -1};
                CQNLPt p;
                if (swept_bar_lines::HitOnModel(m_Jaw.model, from, down, p)) printf(" %.1f", p.z - gum); else printf(" -");
            }
            printf("\n");
        }
        Doc().m_Objects.DeleteById(m_pModel->GetId());
    }
}
TEST_F(SweptBarsOnScans, ExploreLower)
{
    std::string reason;
    ASSERT_TRUE(LoadJaw(getenv("SCAN") ? getenv("SCAN") : "lower_full_16k.ply", reason));
    CObjPtCloud border;
    CQNLMeshFunc().GetLongestBorder(&m_Jaw.model, &border);
    for (float depth : {1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 4.0f}) {
        CObjPtCloud bar = BarAlongLingualGum(m_Jaw, 4, depth);
        float nearest = 1e9f;
        for (const CQNLPt& p : bar.m_Points)
            for (const CQNLPt& q : border.m_Points)
                nearest = std::min(nearest, std::hypot(p.x - q.x, p.y - q.y, p.z - q.z));
        HeadlessUI().m_Messages.clear();
        ASSERT_TRUE(Doc().OnCommand(33632));
        auto* dlg = OpenDialog<CCastClaspDlg>();
        DefineContour(*dlg, bar);
        CObjTriMesh* element = dlg->m_pElement;
        CMonitorLogCapture log;
        dlg->UserClick(IDOK);
        if (depth == 2.0f) printf("%s\n", log.Text().c_str());
        printf("depth %.1f: %d points, border %.2f: %s\n", depth, bar.GetNumPoints(), nearest,
               HeadlessUI().m_Messages.empty() ? "built" : HeadlessUI().m_Messages.back().c_str());
        if (HeadlessUI().m_Messages.empty()) {
            const CCastMeshCheckResult checks = CheckCastingMesh(element);
            printf("   passes %d\n", checks.Passes());
            for (const CQNLPt& v : element->m_Points) {
                float s, t, d; int code;
                const CQNLMeshTri* tri = m_Jaw.model.GetMeshGrid()->FindClosestTriangle(&v.x, 5.0f, s, t, d, code, 1);
                if (!tri || d > -0.2f) continue;
                float nb = 1e9f;
                for (const CQNLPt& q : border.m_Points) nb = std::min(nb, std::hypot(v.x - q.x, v.y - q.y, v.z - q.z));
                printf("     inside %.2f code %d border %.2f\n", d, code, nb);
            }
            Doc().m_Objects.DeleteById(element->GetId());
        } else
            dlg->UserClick(IDCANCEL);
    }
}
