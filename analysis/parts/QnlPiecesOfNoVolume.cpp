/*
 * Finds the pieces of a mesh that enclose next to nothing, deletes them and logs each one.
 * QnlRemovePiecesOfNoVolume splits a copy, judges the pieces by volume and area, gathers their
 * original triangle indices from the flags and deletes them from the mesh itself in one go.
 */
#include "analysis/parts/QnlPiecesOfNoVolume.h"

#include <cmath>
#include <memory>

#include "analysis/parts/QnlCastingParts.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"

namespace {

bool IsClosed(CObjTriMesh& piece)
{
    piece.UpdateEdges();
    const CQNLMeshEdges* edges = piece.GetEdges();
    // A negative neighbour index marks an edge with no triangle beyond it, so a single one makes
    // the piece open; without edge data it counts as open too.
    for (int t = 0; edges && t < piece.GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k)
            if (edges->GetNeighbourIndex(t, k) < 0)
                return false;
    return edges != nullptr;
}

} // namespace

bool QnlIsOfNoVolume(double volume, double area)
{
    const double v = std::fabs(volume);
    // The negated comparisons make a NaN count as no volume, and multiplying by the area avoids
    // dividing by a zero one. A sheet of 10 x 10 x 0.004 has a volume of 0.4, but 2 * 0.4 = 0.8 is
    // below 0.01 * 200 = 2, so it is of no volume; a unit cube has 2 against 0.06 and is a body.
    return !(v >= kNoVolume) || !(2.0 * v >= kNoThickness * area);
}

bool QnlIsPieceOfNoVolume(const CObjTriMesh& piece)
{
    return QnlIsOfNoVolume(QnlSignedVolume6(piece) / 6.0, CQNLMeshFunc().Area(&piece));
}

std::vector<CQNLPieceOfNoVolume> QnlRemovePiecesOfNoVolume(CObjTriMesh& mesh, const std::string& step)
{
    std::vector<CQNLPieceOfNoVolume> removed;
    if (mesh.m_Triangles.empty())
        return removed;
    CObjTriMesh copy(mesh);
    std::vector<CObjTriMesh*> split;
    CQNLMeshFunc().SplitIntoParts(&copy, split);
    std::vector<std::unique_ptr<CObjTriMesh>> pieces(split.begin(), split.end());
    std::vector<int> gone;
    for (const std::unique_ptr<CObjTriMesh>& piece : pieces) {
        if (!QnlIsPieceOfNoVolume(*piece))
            continue;
        CQNLPieceOfNoVolume p;
        p.triangles = piece->GetNumTriangles();
        p.volume = QnlSignedVolume6(*piece) / 6.0;
        p.closed = IsClosed(*piece);
        piece->CalcBoundingBox();
        float b[6];
        piece->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        for (int k = 0; k < 3; ++k)
            p.at[k] = 0.5f * (b[2 * k] + b[2 * k + 1]);
        removed.push_back(p);
        // The split keeps each triangle's index in the mesh in its flag.
        for (const CQNLMeshTri& t : piece->m_Triangles)
            gone.push_back(t.flag);
    }
    // Nothing but pieces of no volume: not a casting to clean but one to refuse.
    if (removed.size() == pieces.size()) {
        removed.clear();
        return removed;
    }
    if (removed.empty())
        return removed;
    QnlDeleteTriangles(mesh, gone);
    CQNLMonitor* monitor = CQNLMonitor::GetInstance();
    for (const CQNLPieceOfNoVolume& p : removed)
        monitor->Log(QnlPieceOfNoVolumeLogLine(p, step));
    return removed;
}

std::string QnlPieceOfNoVolumeLogLine(const CQNLPieceOfNoVolume& piece, const std::string& step)
{
    // The magnitude is printed, while the volume in the record keeps its sign.
    return StrFormat("%s: removed a %s piece of no volume (%.6f mm3, %d triangles) at %.2f, %.2f, %.2f\n", step.c_str(),
                     piece.closed ? "closed" : "open", std::fabs(piece.volume), piece.triangles, piece.at[0], piece.at[1],
                     piece.at[2]);
}
