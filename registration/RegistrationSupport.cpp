/*
 * Registration helpers that branch on GetType(): type 1 is cast to a point cloud and type 2 to a
 * triangle mesh, while other types do nothing or yield -1. The last two functions turn stored
 * boxes and transform records into plain float arrays for the matching code.
 */
#include "registration/RegistrationSupport.h"

#include <algorithm>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "geometry/editfunc/CQNLEditFunc.h"

float QnlAvgPointDistance(CQNLObject* object)
{
    if (object->GetType() == 1) {
        auto* cloud = static_cast<CObjPtCloud*>(object);
        // A negative cached value means "not computed yet", so the calculation runs on first use
        // and later calls read the member.
        if (cloud->m_fAvgPointDistance < 0.0f)
            cloud->CalcAvgPointDistance();
        return cloud->m_fAvgPointDistance;
    }
    if (object->GetType() == 2)
        return static_cast<CObjTriMesh*>(object)->GetAverageEdgeLength();
    return -1.0f;
}

void QnlRandomSample(CQNLObject* object, CObjPtCloud* sample, int count)
{
    if (object->GetType() == 1) {
        auto* cloud = static_cast<CObjPtCloud*>(object);
        // The clamp keeps the reservation within the cloud: 500 requested from 200 points reserves
        // 200, and a negative count reserves 0 instead of wrapping to a huge size_t.
        sample->m_Points.reserve(static_cast<size_t>(std::clamp(count, 0, cloud->GetNumPoints())));
        CQNLEditFunc edit;
        edit.RandomSample(static_cast<CObjPtCloud*>(object), sample, count);
    } else if (object->GetType() == 2) {
        CQNLMeshFunc meshFunc;
        meshFunc.RandomSampleMesh(static_cast<CObjTriMesh*>(object), sample, count);
    }
}

void QnlUpdateSearchGrid(CQNLObject* object, float avgPointDistance)
{
    if (object->GetType() == 1)
        static_cast<CObjPtCloud*>(object)->UpdateGrid(2.0f * avgPointDistance);
    else if (object->GetType() == 2)
        static_cast<CObjTriMesh*>(object)->UpdateMeshGrid(2.0f * avgPointDistance);
}

void QnlBoxCentre(const CQNLObject* object, float* centre)
{
    float b[6];
    object->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    for (int k = 0; k < 3; ++k)
        centre[k] = (b[2 * k] + b[2 * k + 1]) / 2.0f;
}

void QnlUnpackTransform(const float* record, float* R, float* t)
{
    // The record is stored by columns and R by rows, so R[1] (row 0, column 1) comes from
    // record[3]. A straight copy would yield the transpose, which for a rotation is its inverse.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            R[3 * r + c] = record[3 * c + r];
    t[0] = record[9], t[1] = record[10], t[2] = record[11];
}
