/*
 * Prints a table of how the zone line and inner crown steps of CCastTelCrown respond as the margin
 * moves away from the gum border, over several scans and teeth. For each tooth the longest border
 * of its crown mesh is the margin at offset 0, and Outside pushes it outward for the others. The
 * margin feeds CalcZoneLines, whose upper mesh and curves feed CreateInnerCrown. Only the loading
 * of the scans is asserted; step results are just printed.
 */
#include <gtest/gtest.h>
#include <cmath>
#include "casting/crowns/CCastTelCrown.h"
#include "tests/casting/ArchTeeth.h"
namespace {
// Tries both signs of d and keeps the curve with the larger mean x-y distance from c, so the
// border's direction need not be known. If both offsets fail, the result is empty.
CObjPtCloud Outside(CObjTriMesh& model, const CObjPtCloud& gum, const float* c, float d)
{
    CCastTelCrown crown;
    CObjPtCloud best;
    float bestR = -1;
    for (float s : {d, -d}) {
        CObjPtCloud out;
        if (crown.OffsetCurveOnSurface(&model, const_cast<CObjPtCloud*>(&gum), s, &out) != 0) continue;
        double r = 0;
        for (auto& p : out.m_Points) r += std::hypot(p.x - c[0], p.y - c[1]);
        r /= out.m_Points.size();
        if (r > bestR) bestR = r, best = out;
    }
    best.CalcBoundingBox();
    return best;
}
// Compares squared distances over all point pairs and takes the root once at the end.
float Gap(const CObjPtCloud& a, const CObjPtCloud& b) {
    float g = 1e30f;
    for (auto& p : a.m_Points) for (auto& q : b.m_Points) g = std::min(g, (p.x-q.x)*(p.x-q.x)+(p.y-q.y)*(p.y-q.y)+(p.z-q.z)*(p.z-q.z));
    return std::sqrt(g);
}
}
TEST(Explore2, Zones)
{
    for (const char* file : {"upper_gap_16k.ply", "upper_ios_100k.ply", "lower_full_16k.ply", "upper_16k_b.ply", "arch_12k.obj"}) {
        JawTeeth jaw; std::string reason;
        ASSERT_TRUE(FindScanTeeth(file, jaw, reason));
        for (int which = 0; which < (int)jaw.chain.size() - 1 && which <= jaw.premolar + 2; ++which) {
            if (jaw.chain[which].crown.m_Triangles.empty()) continue;
            for (float out : {0.0f, 0.5f, 1.0f, 1.5f, 2.0f}) {
                CObjPtCloud gum; CObjTriMesh region(jaw.chain[which].crown);
                CQNLMeshFunc().GetLongestBorder(&region, &gum); gum.CalcBoundingBox();
                CObjPtCloud margin = out > 0 ? Outside(jaw.model, gum, jaw.chain[which].centre, out) : gum;
                CCastTelCrown crown; CObjTriMesh upper, lower; CObjPtCloud occ, lat; float h = -99;
                CObjTriMesh model(jaw.model);
                int r = crown.CalcZoneLines(&model, &margin, &upper, &lower, &occ, &lat, &h);
                float g = occ.m_Points.empty() ? -1 : Gap(occ, margin);
                // -9 in the output means the inner crown was not attempted because CalcZoneLines
                // failed.
                int inner = -9;
                if (r == 0) { CObjTriMesh in, cap; inner = crown.CreateInnerCrown(&upper, &occ, &lat, 0, 0.025f, 0.04f, 0, &in, &cap); }
                printf("%s %d out %.1f: r %d h %.3f g %.3f inner %d %s\n", file, which, out, r, h, g, inner, crown.m_FailedStep.c_str());
                fflush(stdout);
            }
        }
    }
}
