// Stump detection with the cut of the model along the found line into cap and jaw.

#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "prepline/CQNLPLDetection.h"
#include "prepline/CQNLPLSegmentation.h"

int CQNLPLDetection::DetectAndSplitMesh(CObjTriMesh* mesh, int count, CObjPtCloud* line, CObjTriMesh* cap,
                                        CObjTriMesh* jaw, int mode)
{
    if (!line || !cap || !jaw)
        return -1;
    CObjTriMesh local;
    std::vector<PLSlice> slices;
    float R[9], t[3], upper, lower;
    if (SliceInLocalFrame(mesh, count, local, slices, R, t, upper, lower) != 0 || mode != 0)
        return -1;
    CObjPtCloud found;
    CObjTriMesh localCap, localJaw;
    CObjPtCloud projected;
    if (AnalyzeAndTrackMesh(&local, slices, upper, lower, &found) != 0 ||
        CutAlongPL(&local, &found, &localCap, &localJaw, &projected) != 0)
        return -1;
    CQNLPtCloudFunc().InverseTransformCloud(&found, line, R, t);
    CQNLMeshFunc meshFunc;
    meshFunc.InverseTransformMesh(&localCap, cap, R, t);
    meshFunc.InverseTransformMesh(&localJaw, jaw, R, t);
    line->CalcBoundingBox();
    cap->CalcBoundingBox();
    jaw->CalcBoundingBox();
    return 0;
}

int CQNLPLDetection::DetectAndSplitCloud(CObjPtCloud* cloud, int count, float depth, CObjPtCloud* line,
                                         CObjPtCloud* cap, CObjPtCloud* jaw, int mode)
{
    if (!line || !cap || !jaw)
        return -1;
    CObjPtCloud local;
    std::vector<PLSlice> slices;
    float R[9], t[3], upper, lower;
    if (SliceInLocalFrame(cloud, count, depth, local, slices, R, t, upper, lower) != 0 || mode != 0)
        return -1;
    CObjPtCloud found, localCap, localJaw;
    if (AnalyzeAndTrackCloud(&local, slices, upper, lower, &found) != 0 ||
        CQNLPLSegmentation().SplitCloudBySectors(&local, &found, &localCap, &localJaw) != 0)
        return -1;
    CQNLPtCloudFunc cloudFunc;
    cloudFunc.InverseTransformCloud(&found, line, R, t);
    cloudFunc.InverseTransformCloud(&localCap, cap, R, t);
    cloudFunc.InverseTransformCloud(&localJaw, jaw, R, t);
    line->CalcBoundingBox();
    cap->CalcBoundingBox();
    jaw->CalcBoundingBox();
    return 0;
}
