#include "prepline/CQNLPLSegmentation.h"

#include "core/services/CQNLMonitor.h"

int CQNLPLSegmentation::Segment(CObjPtCloud*, CObjPtCloud*, CObjPtCloud*, CObjPtCloud*)
{
    CQNLMonitor::GetInstance()->Log("No point-list segmentation along a preparation line in this build\n");
    return -1;
}
