// Stump detection with the cut of the model along the found line into cap and jaw.

#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "prepline/CQNLPLDetection.h"
#include "prepline/CQNLPLSegmentation.h"
#include "prepline/CQNLPLUndercuts.h"
#include "platform/CQNLUserInterface.h"

// Tracks the line, searches the undercuts and passes both to the viewer. Tracking comes first
// because the callbacks given here also analyse the slices, which FindUndercuts and the viewer
// then receive. A failure is reported but does not stop the viewer: without a line it opens with
// an empty one, so the slices can still be inspected.
void CQNLPLDetection::ShowDebugViewer(const CObjPtCloud& model, std::vector<PLSlice>& slices,
                                      const std::function<int(CObjPtCloud&)>& track)
{
    CObjPtCloud found;
    if (track(found) != 0) {
        found.m_Points.clear();
        AfxMessageBox("Could not find prepline");
    }
    std::vector<CObjPtCloud*> regions;
    regions.reserve(50);
    if (CQNLPLUndercuts().FindUndercuts(slices, regions) != 0)
        AfxMessageBox("Error finding undercuts");
    // The viewer callback is optional. The regions are deleted right after it returns, so it must
    // not keep the pointers.
    if (m_OpenDebugViewer)
        m_OpenDebugViewer(model, slices, found, regions);
    for (CObjPtCloud* region : regions)
        delete region;
}

// Shows the model coloured by undercut. Unlike ShowDebugViewer it stops when no line is found,
// because the classification takes the line as input.
void CQNLPLDetection::ShowUndercutViewer(CQNLObject* model, CQNLObject* local, std::vector<PLSlice>& slices,
                                         const std::function<int(CObjPtCloud&)>& track)
{
    CObjPtCloud found;
    if (track(found) != 0) {
        AfxMessageBox("Could not find prepline");
        return;
    }
    std::vector<CObjPtCloud*> regions;
    regions.reserve(50);
    if (CQNLPLUndercuts().FindUndercuts(slices, regions) != 0)
        AfxMessageBox("Error finding undercuts");
    // One mark per point of the object the viewer colours (the local copy, which is cropped
    // for a partial model).
    auto* localMesh = dynamic_cast<CObjTriMesh*>(local);
    auto* localCloud = dynamic_cast<CObjPtCloud*>(local);
    const size_t count = localMesh ? localMesh->m_Points.size() : localCloud ? localCloud->m_Points.size() : 0;
    // Sized to the points of the local object before classification, with 0 as the starting value
    // for both flag and depth.
    std::vector<unsigned char> flags(count, 0);
    std::vector<float> depths(count, 0.0f);
    CQNLPLSegmentation segmentation;
    const int result = localMesh ? segmentation.ClassifyMeshWithUndercuts(localMesh, &found, regions, flags, depths)
                                 : segmentation.ClassifyCloudWithUndercuts(localCloud, &found, regions, flags, depths);
    // The regions are needed up to the classification. They are freed before the result is
    // checked, so both outcomes release them; the viewer works from flags and depths instead.
    for (CObjPtCloud* region : regions)
        delete region;
    if (result != 0)
        AfxMessageBox("Error finding undercuts");
    else if (m_OpenUndercutViewer)
        m_OpenUndercutViewer(model, local, found, flags, depths);
}

// The viewer modes hand back nothing and open no viewer when the stump cannot be sliced: the
// user is told so rather than seeing nothing (the detection mode says it with the object's name).
int CQNLPLDetection::ViewerModeFailed(int mode)
{
    if (mode == 1 || mode == 2)
        AfxMessageBox("Could not find prepline");
    return -1;
}

// Mode 0 detects the line and fills line, cap and jaw in the coordinates of the input mesh. Modes
// 1 and 2 open a viewer instead and return -1 even when that went well, so -1 here means that
// there is no output, not necessarily an error. Other modes return -1 after the slicing.
int CQNLPLDetection::DetectAndSplitMesh(CObjTriMesh* mesh, int count, CObjPtCloud* line, CObjTriMesh* cap,
                                        CObjTriMesh* jaw, int mode)
{
    if (!line || !cap || !jaw)
        return -1;
    CObjTriMesh local;
    std::vector<PLSlice> slices;
    float R[9], t[3], upper, lower;
    if (SliceInLocalFrame(mesh, count, local, slices, R, t, upper, lower) != 0)
        return ViewerModeFailed(mode);
    if (mode == 1) {
        // The debug viewer takes a point cloud, so the mesh vertices are copied into one; tracking
        // still works on the mesh itself.
        CObjPtCloud vertices;
        vertices.m_Points = local.m_Points;
        vertices.CalcBoundingBox();
        ShowDebugViewer(vertices, slices, [&](CObjPtCloud& found) {
            return AnalyzeAndTrackMesh(&local, slices, upper, lower, &found);
        });
        return -1;
    }
    if (mode == 2) {
        ShowUndercutViewer(mesh, &local, slices, [&](CObjPtCloud& found) {
            return AnalyzeAndTrackMesh(&local, slices, upper, lower, &found);
        });
        return -1;
    }
    if (mode != 0)
        return -1;
    CObjPtCloud found;
    CObjTriMesh localCap, localJaw;
    CObjPtCloud projected;
    // The order is fixed by ||: the cut runs only if tracking succeeded, since it needs the found
    // line. Results go to local objects first, so a failure in either step leaves line, cap and
    // jaw untouched.
    if (AnalyzeAndTrackMesh(&local, slices, upper, lower, &found) != 0 ||
        CutAlongPL(&local, &found, &localCap, &localJaw, &projected) != 0)
        return -1;
    // Everything so far lives in the local frame. R and t from SliceInLocalFrame are undone here,
    // so the results match the input mesh.
    CQNLPtCloudFunc().InverseTransformCloud(&found, line, R, t);
    CQNLMeshFunc meshFunc;
    meshFunc.InverseTransformMesh(&localCap, cap, R, t);
    meshFunc.InverseTransformMesh(&localJaw, jaw, R, t);
    line->CalcBoundingBox();
    cap->CalcBoundingBox();
    jaw->CalcBoundingBox();
    return 0;
}

// Same modes and return values as DetectAndSplitMesh. A cloud has no triangles to cut along the
// line, so its points are assigned to cap or jaw by SplitCloudBySectors.
int CQNLPLDetection::DetectAndSplitCloud(CObjPtCloud* cloud, int count, float depth, CObjPtCloud* line,
                                         CObjPtCloud* cap, CObjPtCloud* jaw, int mode)
{
    if (!line || !cap || !jaw)
        return -1;
    CObjPtCloud local;
    std::vector<PLSlice> slices;
    float R[9], t[3], upper, lower;
    if (SliceInLocalFrame(cloud, count, depth, local, slices, R, t, upper, lower) != 0)
        return ViewerModeFailed(mode);
    if (mode == 1) {
        ShowDebugViewer(local, slices, [&](CObjPtCloud& found) {
            return AnalyzeAndTrackCloud(&local, slices, upper, lower, &found);
        });
        return -1;
    }
    if (mode == 2) {
        ShowUndercutViewer(cloud, &local, slices, [&](CObjPtCloud& found) {
            return AnalyzeAndTrackCloud(&local, slices, upper, lower, &found);
        });
        return -1;
    }
    if (mode != 0)
        return -1;
    CObjPtCloud found, localCap, localJaw;
    // R and t hold values only after SliceInLocalFrame has succeeded, which is the case from here
    // on, and the outputs are written after both steps returned 0.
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
