#pragma once
// Margin lines round a tooth of a real jaw scan: its gum line (the border of the found crown
// region) and that line moved out over the gum; and the teeth the wizard's program tests build
// crowns on.

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "tests/casting/JawTeeth.h"

// The gum line of the tooth: the border of its crown region.
inline CObjPtCloud GumLine(const JawTooth& tooth)
{
    CObjPtCloud line;
    CObjTriMesh region(tooth.crown);
    EXPECT_EQ(CQNLMeshFunc().GetLongestBorder(&region, &line), 0);
    line.CalcBoundingBox();
    return line;
}

// The gum line moved the distance outwards in the plan (away from the tooth's middle, across
// the line) and laid onto the model at its nearest surface: a margin line drawn wider.
inline CObjPtCloud MarginOutside(CObjTriMesh& model, const JawTooth& tooth, float distance)
{
    CObjPtCloud line = GumLine(tooth);
    if (distance <= 0)
        return line;
    model.UpdateMeshGrid(model.GetAverageEdgeLength());
    const int n = line.GetNumPoints();
    CObjPtCloud moved;
    for (int i = 0; i < n; ++i) {
        const CQNLPt &a = line.m_Points[static_cast<size_t>((i + n - 1) % n)], &b = line.m_Points[static_cast<size_t>((i + 1) % n)];
        CQNLPt p = line.m_Points[static_cast<size_t>(i)];
        float across[2] = {b.y - a.y, a.x - b.x};
        const float l = std::hypot(across[0], across[1]);
        if (!(l > 0))
            continue;
        if (across[0] * (p.x - tooth.centre[0]) + across[1] * (p.y - tooth.centre[1]) < 0)
            across[0] = -across[0], across[1] = -across[1];
        const float at[3] = {p.x + distance * across[0] / l, p.y + distance * across[1] / l, p.z};
        float s = 0, t = 0, d = 0;
        int code = 0;
        const CQNLMeshTri* tri = model.GetMeshGrid()->FindClosestTriangle(at, 3.0f, s, t, d, code, 0);
        if (!tri)
            continue;
        const CQNLPt q = model.PointAt(*tri, s, t);
        p.x = q.x, p.y = q.y, p.z = q.z;
        moved.AddPoint(p);
    }
    moved.CalcBoundingBox();
    return moved;
}

// The first molar (the tooth before the first premolar along the chain from the back; the arch
// found by shape gives its molar) and the premolar next to it, as chain indices.
struct WizardTeeth {
    int molar;
    int premolar;
};

inline WizardTeeth MolarAndPremolarOf(const JawTeeth& jaw)
{
    const bool chained = jaw.premolar > 0 && !jaw.chain[static_cast<size_t>(jaw.premolar - 1)].crown.m_Points.empty();
    return {chained ? jaw.premolar - 1 : jaw.molar, jaw.premolar};
}
