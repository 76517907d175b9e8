#include "meshing/CStructuredTriangulation.h"

#include "core/services/CQNLMonitor.h"

int CStructuredTriangulation::MovePLPoint(CObjTriangCloud*, const std::vector<int>&)
{
    CQNLMonitor::GetInstance()->Log("No slice re-meshing in this build\n");
    return -1;
}
