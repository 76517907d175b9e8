#pragma once
// The framework commands on CT image stacks: inverting the shown slice, re-sampling, the
// subvoxeling options, the 2-D contour cloud of the shown slice and the 3-D point cloud and
// mesh of a slice range. Every operation takes the selection and treats each object as a stack
// (objects of other kinds are passed over); each stack gets its own dialog run.

#include <string>
#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/CQNLPt.h"

class CQNLObject;
class CQNLCTImage;
class CQNLCTImageStack;
class CObjPtCloud;
class CObjTriMesh;

class CQNLCTTools : public CQNLBase {
public:
    CQNLCTTools() = default;
    ~CQNLCTTools() override = default;

    void InvertImages(const std::vector<CQNLObject*>& selection);
    void Resample(const std::vector<CQNLObject*>& selection);
    void EnableSubvoxeling(const std::vector<CQNLObject*>& selection);
    void Build2DPointCloud(const std::vector<CQNLObject*>& selection);
    void Build3DPointCloud(const std::vector<CQNLObject*>& selection);
    void Build3DMesh(const std::vector<CQNLObject*>& selection);

    // The crossings of the iso line with the pixel grid of one slice image, cell by cell
    // (marching squares, points not connected); a shared edge's point is emitted once.
    static void TraceSliceContour(CObjPtCloud& cloud, const CQNLCTImage* image, float level, float x0, float y0,
                                  float dx, float dy, float z);
    static void AddContourPoint(CObjPtCloud& cloud, float fx, float fy, float dx, float dy, const CQNLPt& origin);

    // The iso-surface vertices of slices from..to (dialog indices, mapped onto the subsampled
    // slices) into the cloud; the stack's geometry and level are restored afterwards.
    void BuildPointCloudFromStack(CObjPtCloud& cloud, CQNLCTImageStack& stack, int from, int to, float level,
                                  int skipXY, int skipZ, int closedXY, int closedZ);
    // The slice-wise mesh of slices from..to, plain, reduced in chunks or streamed into the
    // binary STL file: 0 the mesh is in the object, 1 it went into the file, -1 failure,
    // kQnlStopped when the user stopped it with ESC.
    // Virtual so that a test can see what the 3D Mesh command hands on.
    virtual int MeshStackSlices(CObjTriMesh& mesh, CQNLCTImageStack& stack, int from, int to, float level, int skipXY,
                        int skipZ, int closedXY, int closedZ, int reductionEnabled, int blockSize,
                        float maxSideLength, float quality, float tolerance, int sequentialEnabled, int bufferSize,
                        const std::string& fileName);
    // The block-parallel mesh of the stack's voxel model file; 0 success. May throw the
    // volume mesher's cancel exception or an int.
    int MeshVolumeFile(CObjTriMesh& mesh, CQNLCTImageStack& stack, float level, float len, float quality,
                       float tolerance);

    // Steps of the volume meshing; 0: chosen from the memory budget.
    int m_nXYStep = 0;
    int m_nZStep = 0;
};
