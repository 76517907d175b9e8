/*
 * Chooses between copying a small source whole, which appends to the sample without clearing it,
 * and a random draw from a larger one.
 */
#include "scanmodules/dravin/DravinSampling.h"

#include "geometry/editfunc/CQNLEditFunc.h"
#include "objects/CObjPtCloud.h"

void QnlDravinSample(const CObjPtCloud* source, CObjPtCloud* sample, int count)
{
    if (source->GetNumPoints() <= count) {
        for (const CQNLPt& p : source->m_Points)
            sample->AddPoint(p);
        sample->CalcBoundingBox();
        return;
    }
    CQNLEditFunc edit;
    edit.RandomSample(source, sample, count);
}
