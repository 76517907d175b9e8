#pragma once
// The construction session of the area elements: loops and lines laid onto the scans from
// below or above, and the curve-definition dialog given a line and accepted.

#include <cmath>
#include <numbers>

#include "app/CQNLDoc.h"
#include "tests/casting/ConstructionSession.h"
#include "tools/curves/CPreplineDlg.h"

class AreaSession : public ConstructionSession {
protected:
    // Half a turn about x: a model laid teeth down for the occlusion faces up (+z) afterwards,
    // as the upper base and retention borders expect of the model they are drawn on.
    static void TurnOver(CObjTriMesh& mesh)
    {
        for (CQNLPt& p : mesh.m_Points) {
            p.y = -p.y, p.z = -p.z;
            p.ny = -p.ny, p.nz = -p.nz;
        }
        mesh.DropDerivedData();
        mesh.CalcNormals();
        mesh.CalcBoundingBox();
    }

    // Points of the circle (closed) or of the segment from (x0, y0) to (x1, y1) every 0.25 mm,
    // each on the first surface met along up from far on the other side, with that triangle's
    // normal; a control point every 20 points.
    static CObjPtCloud LaidOn(CObjTriMesh& surface, const std::vector<std::array<float, 2>>& xy, bool fromBelow)
    {
        surface.CalcBoundingBox();
        surface.UpdateMeshGrid(3 * surface.GetAverageEdgeLength());
        const float dir[3] = {0, 0, fromBelow ? 1.0f : -1.0f};
        CObjPtCloud line;
        for (size_t i = 0; i < xy.size(); ++i) {
            const float from[3] = {xy[i][0], xy[i][1], fromBelow ? -100.0f : 100.0f};
            int triangle = -1;
            float hit[3];
            surface.GetMeshGrid()->FirstHitOnRay(from, dir, triangle, hit);
            if (triangle < 0)
                continue;
            const CQNLMeshTri& t = surface.m_Triangles[static_cast<size_t>(triangle)];
            CQNLPt p;
            p.x = hit[0], p.y = hit[1], p.z = hit[2];
            p.nx = t.nx, p.ny = t.ny, p.nz = t.nz;
            p.state = i % 20 == 0 ? 0 : -1;
            line.AddPoint(p);
        }
        line.CalcBoundingBox();
        return line;
    }
    static std::vector<std::array<float, 2>> Circle(float cx, float cy, float r)
    {
        std::vector<std::array<float, 2>> xy;
        const int n = static_cast<int>(2 * std::numbers::pi * r / 0.25);
        for (int i = 0; i < n; ++i) {
            const double a = 2 * std::numbers::pi * i / n;
            xy.push_back({cx + r * static_cast<float>(std::cos(a)), cy + r * static_cast<float>(std::sin(a))});
        }
        return xy;
    }
    static std::vector<std::array<float, 2>> Segment(float x0, float y0, float x1, float y1)
    {
        std::vector<std::array<float, 2>> xy;
        const int n = static_cast<int>(std::hypot(x1 - x0, y1 - y0) / 0.25);
        for (int i = 0; i <= n; ++i)
            xy.push_back({x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n});
        return xy;
    }
    // The open curve-definition dialog (the views' active element) is given the line and
    // accepts it, or rejects it.
    static void DrawAndAccept(const CObjPtCloud& line, bool accept = true)
    {
        auto* curve = dynamic_cast<CPreplineDlg*>(QnlActiveElement());
        ASSERT_NE(curve, nullptr);
        ASSERT_NE(curve->m_pLine, nullptr);
        curve->m_pLine->m_Points = line.m_Points;
        curve->NotifyChanged(curve->m_pLine);
        if (accept)
            curve->OnOK();
        else
            curve->OnCancel();
    }
    CObjTriMesh* ElementNamed(const std::string& name, const std::string& group = "CastConst")
    {
        return dynamic_cast<CObjTriMesh*>(Doc().m_Objects.FindByNameAndGroup(name, group));
    }
};
