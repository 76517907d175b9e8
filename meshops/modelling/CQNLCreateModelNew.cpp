// Model creation: the model on a level plate, its cap, and the inner shell of a hollow model.
#include "meshops/modelling/CQNLCreateModelNew.h"

#include <vector>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshing/CQNLMeshPolygon.h"
#include "meshops/fillhole/CQNLFillHole2.h"
#include "meshops/offset/CQNLOffset.h"
#include "meshops/remesh/CQNLRefineMesh.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "meshops/stitch/CQNLStitchMeshes.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"

namespace {

// A base opening of at most this many border points is filled, not extended.
constexpr int kSmallOpening = 10;

} // namespace

// Works on the mesh in place. Type -1 leaves the bottom open, any other value closes it with a
// cap, and 1 also hollows the model. Once the clip has succeeded, a later -1 leaves the mesh
// partly processed.
int CQNLCreateModelNew::CreateModel(CObjTriMesh* mesh, int manufacturingType, float thickness, int applyBase,
                                    CObjTriMesh* plate)
{
    if (!mesh || !plate || plate->m_Points.empty() || mesh->m_Triangles.empty())
        return -1;
    CQNLWaitCursor wait;
    const float level = plate->m_Points.front().z;
    {
        // Clipping into a temporary keeps the caller's mesh unchanged if the clip fails.
        CObjTriMesh clipped;
        if (ClipBelowLevel(mesh, level, &clipped) < 0)
            return -1;
        const int opening = FillHolesExceptBase(&clipped);
        *mesh = clipped;
        // A small opening ends the work here for every manufacturing type, with no cap, base or
        // inner shell.
        if (opening <= kSmallOpening) {
            RepairMesh(mesh);
            return 0;
        }
    }
    if (ExtendBorderToLevel(mesh, level) < 0)
        return -1;
    if (manufacturingType != -1) {
        CObjPtCloud border;
        if (CQNLOffset().GetLongestBorder(mesh, &border) < 0)
            return -1;
        CObjTriMesh cap;
        CQNLMeshPolygon polygon;
        polygon.m_bFixOrientation = 0;
        const float up[3] = {0.0f, 0.0f, 1.0f};
        if (polygon.MeshPolygon(&border, &cap, up) != 0)
            return -1;
        // The cap is meshed against +z and then turned over, so that it faces down, away from the
        // model.
        CQNLMeshFunc().InvertNormals(&cap);
        CObjTriMesh refined;
        if (CQNLRefineMesh().Subdivide(&cap, &refined, 5.0f * mesh->GetAverageEdgeLength(), mesh) < 0)
            return -1;
        // The cap's shared points name corners of this mesh's triangles, so the triangles must
        // keep their order from the border search up to this merge.
        MergeCap(mesh, &refined);
        if (applyBase == 1 && ApplyBase(mesh, 0, thickness, plate, &border) < 0)
            return -1;
        if (manufacturingType == 1) {
            mesh->CalcBoundingBox();
            float x0, x1, y0, y1, bottom, z1;
            mesh->GetBoundingBox(x0, x1, y0, y1, bottom, z1);
            // The bottom is taken off again so that both the outer wall and its offset have an
            // open border to be joined along.
            RemoveBottomFace(mesh, bottom);
            // Built after the bottom is removed, because the list needs one entry per remaining
            // point. The negative value offsets inward.
            const std::vector<float> offsets(mesh->m_Points.size(), -thickness);
            CObjTriMesh inner;
            if (CQNLOffset().Offset(mesh, &inner, 0.2f, &offsets, 0.0f, 1.0f, 0) < 0 || inner.m_Triangles.empty())
                return -1;
            QnlUI().SetStatusText("Creating model...", 0);
            CObjTriMesh smoothed;
            CQNLSmoother().SmoothMeshOnSurface(&inner, &smoothed, 1, nullptr);
            inner.Clear();
            PrepareInnerShell(&smoothed, bottom, 0, &inner);
            CObjPtCloud innerBorder, outerBorder;
            CQNLOffset offset;
            // Both borders are read after the last change to their meshes, since border points
            // refer to triangles by index.
            if (offset.GetLongestBorder(&inner, &innerBorder) < 0 || offset.GetLongestBorder(mesh, &outerBorder) < 0)
                return -1;
            if (CQNLStitchMeshes().ConnectBorders(&inner, mesh, &innerBorder, &outerBorder) < 0)
                return -1;
        }
    }
    RepairMesh(mesh);
    // A closed model must not keep a hole: an inner shell that splits near the base leaves a
    // second loop in the bottom ring, larger than the repair's holes.
    if (manufacturingType != -1)
        CloseRemainingHoles(mesh);
    return 0;
}

void CQNLCreateModelNew::CloseRemainingHoles(CObjTriMesh* mesh)
{
    CQNLFillHole2 filler;
    filler.m_bSmoothingOnly = true;
    // FillHoles is not given the mesh, so it depends on FindHoles having run on this same filler
    // just before.
    filler.FillHoles(0, filler.FindHoles(mesh), -1);
}

void CQNLCreateModelNew::MergeCap(CObjTriMesh* mesh, CObjTriMesh* cap)
{
    int shared = 0;
    // A state of 0 or more is 3 * triangle + corner; 17 means corner 2 of triangle 5. It is
    // replaced by the vertex index found there, so that the loop below can use the states
    // directly.
    for (CQNLPt& p : cap->m_Points)
        if (p.state >= 0) {
            p.state = mesh->m_Triangles[static_cast<size_t>(p.state / 3)].v[p.state % 3];
            ++shared;
        }
    mesh->m_Triangles.reserve(mesh->m_Triangles.size() + cap->m_Triangles.size());
    mesh->m_Points.reserve(mesh->m_Points.size() + cap->m_Points.size() - static_cast<size_t>(shared));
    for (const CQNLMeshTri& c : cap->m_Triangles) {
        CQNLMeshTri t = c;
        for (int k = 0; k < 3; ++k) {
            CQNLPt& p = cap->m_Points[static_cast<size_t>(c.v[k])];
            // A point new to the mesh is added when a triangle first uses it. Storing its index in
            // the state makes later triangles share it instead of adding a duplicate.
            if (p.state < 0) {
                mesh->AddPoint(p);
                p.state = mesh->GetNumPoints() - 1;
            }
            t.v[k] = p.state;
        }
        // Flag 0: the cap is part of the model (the cap mesh's scan id -1 would mark it for
        // deletion by the next DeleteMarkedTriangles).
        t.flag = 0;
        mesh->AddTriangle(t);
    }
    // Data derived from the old triangles no longer fits once the cap is in.
    mesh->DropDerivedData();
    mesh->CalcBoundingBox();
}

void CQNLCreateModelNew::RemoveBottomFace(CObjTriMesh* mesh, float z)
{
    const float top = z + 0.05f;
    for (CQNLMeshTri& t : mesh->m_Triangles) {
        // All three corners must lie below the threshold, so wall triangles that only touch the
        // bottom stay. For z = 0, heights 0, 0, 0.04 are removed and 0, 0, 0.3 are kept.
        bool below = true;
        for (int v : t.v)
            below = below && mesh->m_Points[static_cast<size_t>(v)].z < top;
        // The flag is also reset to 0 on the others, so marks left from earlier steps delete
        // nothing here.
        t.flag = below ? -1 : 0;
    }
    mesh->DeleteMarkedTriangles();
}

// Mode 1 only clips. Otherwise the longest border of the clipped shell is smoothed and extended
// down to the level, and a failing step returns -1.
int CQNLCreateModelNew::PrepareInnerShell(CObjTriMesh* shell, float level, int mode, CObjTriMesh* out)
{
    if (mode == 1)
        return ClipBelowLevel(shell, level, out);
    CObjTriMesh clipped;
    if (ClipBelowLevel(shell, level, &clipped) < 0)
        return -1;
    CObjPtCloud border;
    if (CQNLOffset().GetLongestBorder(&clipped, &border) < 0)
        return -1;
    CQNLSmoother smoother;
    // Smoothed in place, twice. ExtendShellToLevel still decodes the state of each border point
    // afterwards, so the points must keep their states.
    smoother.SmoothPolyline(&border, 2, 2, 1, &border, 1, -1.0f);
    smoother.SmoothPolyline(&border, 1, 2, 1, &border, 1, -1.0f);
    return ExtendShellToLevel(&clipped, &border, level, out) < 0 ? -1 : 0;
}

int CQNLCreateModelNew::ExtendShellToLevel(CObjTriMesh* shell, CObjPtCloud* border, float level, CObjTriMesh* out)
{
    *out = *shell;
    // Taken before any point is added: the lower ring then occupies first to first + c - 1, in
    // border order.
    const int first = out->GetNumPoints();
    const int c = border->GetNumPoints();
    std::vector<int> vertex(static_cast<size_t>(c));
    for (int i = 0; i < c; ++i) {
        const CQNLPt& b = border->m_Points[static_cast<size_t>(i)];
        // Finds the shell vertex behind the border point and moves it to the smoothed position, so
        // that the shell and the new wall share one edge without a gap.
        vertex[static_cast<size_t>(i)] = out->m_Triangles[static_cast<size_t>(b.state / 3)].v[b.state % 3];
        CQNLPt& moved = out->m_Points[static_cast<size_t>(vertex[static_cast<size_t>(i)])];
        moved.x = b.x;
        moved.y = b.y;
        moved.z = b.z;
    }
    for (const CQNLPt& b : border->m_Points) {
        CQNLPt p;
        p.x = b.x;
        p.y = b.y;
        p.z = level;
        out->AddPoint(p);
    }
    // Two triangles per border segment, with the modulo closing the ring. For c = 4, first = 100
    // and i = 3 they are (v0, v3, 103) and (v0, 103, 100), where v is the shell vertex.
    for (int i = 0; i < c; ++i) {
        const int next = (i + 1) % c;
        CQNLMeshTri t1, t2;
        t1.v[0] = vertex[static_cast<size_t>(next)];
        t1.v[1] = vertex[static_cast<size_t>(i)];
        t1.v[2] = first + i;
        t2.v[0] = vertex[static_cast<size_t>(next)];
        t2.v[1] = first + i;
        t2.v[2] = first + next;
        out->AddTriangle(t1);
        out->AddTriangle(t2);
    }
    // Bounds, edges and normals were copied from the shell and must be rebuilt to include the
    // moved border and the wall.
    out->CalcBoundingBox();
    out->BuildEdges();
    out->CalcNormals();
    return 0;
}
