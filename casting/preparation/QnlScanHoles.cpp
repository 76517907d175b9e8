/*
 * Fills the holes of a mesh in place, setting its coloured vertices aside beforehand and mapping
 * their colours onto the enlarged mesh afterwards.
 */
#include "casting/preparation/QnlScanHoles.h"

#include "casting/preparation/QnlVertexColourTransfer.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "meshops/fillhole/CQNLFillHole2.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

int QnlFillScanHoles(CObjTriMesh* mesh, bool localFairing, bool keepLargestOpen, int& filled)
{
    CObjPtCloud colours;
    const bool withColours = mesh->m_bVertexColors;
    if (withColours)
        CQNLEditFunc().CopyMeshVerticesToPtCloud(mesh, &colours);
    CQNLFillHole2 filler;
    filler.m_bSmoothingOnly = localFairing;
    const int holes = filler.FindHoles(mesh);
    // The largest hole has the last index, so five holes give indices 0 to 3; no holes give -1 and
    // the loop is skipped.
    const int toFill = keepLargestOpen ? holes - 1 : holes;
    filled = 0;
    for (int i = 0; i < toFill; ++i)
        if (filler.FillHole(i, 0, 1) == 0)
            ++filled;
    if (withColours)
        TransferVertexColours(mesh, &colours, 2.0f);
    return holes;
}
