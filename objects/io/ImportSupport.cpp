/*
 * Gives the readers a common start and end: opening with a logged failure, testing for finite
 * coordinates, then either reporting through Failed or handing the result over with FinishMesh.
 * Messages go to the monitor and the status line, and no state is kept here between calls.
 */
#include "objects/io/ImportSupport.h"

#include <algorithm>
#include <cmath>

#include "core/model/QnlFinitePosition.h"
#include "core/services/CQNLMonitor.h"
#include "objects/CObjTriMesh.h"
#include "platform/CFile.h"
#include "platform/CQNLUserInterface.h"

namespace QnlImport {

CWaitCursor::CWaitCursor()
{
    QnlUI().BeginWaitCursor();
}

CWaitCursor::~CWaitCursor()
{
    QnlUI().EndWaitCursor();
}

bool OpenForReading(CQNLMonitor* monitor, CFile& file, const std::string& path, const char* format, bool binary)
{
    if (file.Open(path, binary ? CFile::modeRead | CFile::typeBinary : CFile::modeRead))
        return true;
    monitor->LogFormat("%s import: cannot open %s\n", format, path.c_str());
    return false;
}

bool AllFinite(const std::vector<float>& coords)
{
    // An empty list passes, so a reader that needs points must test for them separately.
    return std::all_of(coords.begin(), coords.end(), [](float c) { return std::isfinite(c); });
}

bool AllFinite(const std::vector<CQNLPt>& points)
{
    return std::all_of(points.begin(), points.end(), HasFinitePosition);
}

int Failed(CQNLMonitor* monitor, const char* format, const std::string& path, const std::string& reason)
{
    monitor->LogFormat("%s import: %s: %s\n", format, path.c_str(), reason.c_str());
    QnlUI().SetStatusText("Ready", 0);
    return -1;
}

void FinishMesh(CObjTriMesh* mesh, std::vector<CQNLPt>& points, std::vector<CQNLMeshTri>& triangles, bool colours,
                bool dropUnused, bool edges)
{
    if (mesh->GetNumPoints() == 0 && mesh->GetNumTriangles() == 0) {
        // The caller's vectors get the mesh's former ones in exchange, so they no longer hold the
        // data read.
        mesh->m_Points.swap(points);
        mesh->m_Triangles.swap(triangles);
    } else {
        // Taken before the insert, while the count still excludes the new points. With 100 points
        // present, triangle (0, 1, 2) becomes (100, 101, 102).
        const int base = mesh->GetNumPoints();
        for (CQNLMeshTri& t : triangles)
            for (int& v : t.v)
                v += base;
        mesh->m_Points.insert(mesh->m_Points.end(), points.begin(), points.end());
        mesh->m_Triangles.insert(mesh->m_Triangles.end(), triangles.begin(), triangles.end());
    }
    // Runs before edges, normals and box, so that those are computed on the final point list.
    if (dropUnused)
        mesh->RemoveNonTrianglePoints();
    QnlUI().SetStatusText("Calculating normals...", 0);
    if (edges)
        mesh->UpdateEdges();
    mesh->CalcNormals();
    mesh->CalcBoundingBox();
    // Only ever set here: appending a file without colours leaves the mesh's flag as it was.
    if (colours)
        mesh->m_bVertexColors = true;
    QnlUI().SetStatusText("Ready", 0);
}

} // namespace QnlImport
