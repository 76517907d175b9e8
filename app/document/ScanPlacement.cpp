#include "app/document/ScanPlacement.h"

#include "app/document/CQNLDoc.h"
#include "objects/CObjPtCloud.h"

bool QnlScanPlacement(CQNLDoc& doc, float R[9], float t[3])
{
    // Found also when locked: the record is edit-locked so that name searches pass it by.
    auto* points = dynamic_cast<CObjPtCloud*>(doc.m_Objects.FindByName("JawMainTrafo", 1));
    if (!points || points->GetNumPoints() < 2)
        return false;
    const CQNLPt &a = points->m_Points[0], &b = points->m_Points[1];
    const float rows[9] = {a.x, a.nx, b.x, a.y, a.ny, b.y, a.z, a.nz, b.z};
    for (int i = 0; i < 9; ++i)
        R[i] = rows[i];
    t[0] = b.nx, t[1] = b.ny, t[2] = b.nz;
    return true;
}
