#pragma once
// Contour optimisation against a CT voxel model (".rek"): every vertex of a triangle mesh is
// moved along its smoothed normal onto the material edge the voxel model shows there. The
// vertices are walked in ascending z while the model is read once, front to back, into a slab
// buffer of bounded size; consecutive slabs share an overlap of 2 x depth + 1 slices so that
// the sampling line of every vertex handled by a slab stays inside it. Each vertex samples the
// grey values where its line crosses voxel planes, turns them into a gradient profile and finds
// the edge by a local threshold or by the extremum of a parabola fitted to the gradient.
//
// Files: CQNLCTContour_Slab.cpp (header, slab buffer, face interpolation, ray sampling,
// merging of close samples), CQNLCTContour_Edge.cpp (profile and the two edge methods),
// CQNLCTContour_Optimize.cpp (normal smoothing and the run). The command (OptimizeContour and
// its file choice) lives in commands/ct/CQNLCTContour_Command.cpp.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/model/CQNLBase.h"
#include "ct/CQNLCTVolume.h"
#include "ct/CQNLCTVoxelFile.h"

class CObjTriMesh;
class CQNLObject;

class CQNLCTContour : public CQNLBase {
public:
    // Ends a run whose parallel step threw; the command catches it.
    struct CStepFailure : std::runtime_error {
        CStepFailure() : std::runtime_error("contour step failed") {}
    };

    // Outcomes of the max gradient method.
    enum { kOk = 0, kQRFailed = -1, kQRInvalid = -2, kSegmentationError = -3, kCalibrationError = -4 };

    CQNLCTContour();
    ~CQNLCTContour() override;

    // ---- The command (commands/ct) -------------------------------------------------------
    // Asks for the voxel model and the parameters, then optimises every selected mesh into a
    // new mesh of group "Optimized", beside or in place of its source.
    void OptimizeContour(const std::vector<CQNLObject*>& selection);
    // The open-file dialog "Read Voxelmodel" in the data folder; 0 with the chosen path (its
    // folder becomes the data folder), -1 when cancelled.
    int SelectVoxelModelFile(std::string& path);

    // ---- The run --------------------------------------------------------------------------
    // Optimises a copy of the source into result (may be the source itself). method 1 is the
    // local threshold, any other the max gradient method. 0 when the run completed, -1 on a
    // failure (reason in the log); throws CStepFailure when a parallel step failed. The
    // vertices moved are counted in m_nChangedVertices.
    int Optimize(CObjTriMesh& source, int method, float normalRadiusFactor, float lineHalfLengthFactor,
                 float minDistFactor, float s1, float s2, float s3, float calibration, float maxBufferMB,
                 const std::filesystem::path& path, CObjTriMesh& result);
    // Per vertex the normalised sum of its triangles' normals, then the normalised sum of those
    // of all vertices within the radius; three floats a vertex.
    void SmoothNormals(CObjTriMesh& mesh, float radius, std::vector<float>& normals);

    // ---- Voxel side -----------------------------------------------------------------------
    // Opens the model and takes its header fields (see CQNLCTVoxelFile); 0 or -1. On -1 after
    // the open the file stays open for Release.
    int ReadHeader(const std::filesystem::path& path);
    // The slices the slab buffer holds for a maximum in MB (negative: 500 MB), at most the
    // model's slice count.
    int CalcSlabSlices(float maxBufferMB);
    // Closes the file, empties the slab buffer and the progress bar; returns code.
    int Release(int code);
    // Bilinear grey value at P on a face of the cell with lower corner (i, j, k): kind 0 a face
    // of constant z, 1 of constant x, 2 of constant y. Raw value (0..255 or 0..65535).
    float InterpolateFace(const float* P, int i, int j, int k, int kind) const;
    // Appends the points where the line of length 2 x half length from start along dir crosses
    // the voxel planes of the slab, with their raw grey values.
    void SampleRay(const float* start, const float* dir, std::vector<float>& positions,
                   std::vector<float>& values) const;
    // Merges each run of samples within the minimum distance of the sample before it into that
    // sample (mean position and value); the number of samples removed.
    int MergeCloseSamples(std::vector<float>& positions, std::vector<float>& values) const;

    // ---- Slab plan ------------------------------------------------------------------------
    // Sets up the plan for a line half length (depth and overlap) and a buffer of the given
    // slices; false when the buffer holds fewer slices than the model and no more than the
    // overlap.
    bool PlanSlabs(int bufferSlices);
    // The slice of a z (truncated towards zero).
    int SliceOf(float z) const { return int((z - m_fZMin) / m_fSliceDistance); }
    // Whether the loaded slab holds the whole line of a point at the slice.
    bool CanHandle(int slice) const;
    // Loads the next slab (the first one when none is loaded); logs the load with the vertex
    // index and slice that asked for it. 0, or -1 (no slab left, read or copy failure).
    int LoadNextSlab(int vertex, int slice);
    int SlabFirst() const { return m_nSlab * (m_nBufferSlices - m_nOverlap); }
    int SlabLast() const;

    // ---- Edge search ----------------------------------------------------------------------
    // Arc lengths t to the middle of each step and the step gradients g; m - 1 entries.
    int BuildGradientProfile(const std::vector<float>& positions, const std::vector<float>& values,
                             std::vector<float>& t, std::vector<float>& g) const;
    // The run around the seed where the grey values fall more steeply than S1 x the mean step
    // gradient; 0, or -1 for too few samples or a seed at either end.
    int FindEdgeBracket(const std::vector<float>& positions, const std::vector<float>& values, int seed,
                        int& right, int& left) const;
    // The crossing of the level between the bracket's values: 0 with the point, -1 when the
    // bracket fails, kSegmentationError when no step crosses the level.
    int LocalThreshold(const std::vector<float>& positions, const std::vector<float>& values, int seed,
                       float* point) const;
    // The edge on the gradient profile by parabola fits and the calibration; an outcome code.
    int MaxGradient(const std::vector<float>& t, const std::vector<float>& g, int seed, float& tEdge,
                    int& runLength) const;
    // Least-squares parabola c0 + c1 t + c2 t^2 over entries first..last and its minimum.
    int FitGradientParabola(const std::vector<float>& t, const std::vector<float>& g, int first, int last,
                            float& tExtremum, float& gExtremum, float* c) const;

    // Fields of the run.
    int m_nChangedVertices = 0;  // the vertices the last run moved onto an edge
    float m_fLineHalfLength = 0;
    float m_fCalibration = 0;
    float m_fMinSampleDistance = 0;
    float m_fThreshold[3] = {0, 0, 0};
    CQNLCTVoxelFile m_VoxelFile;  // the open model file and its header
    int m_nBytesPerVoxel = 2;
    int m_nSlices = 0, m_nHeight = 0, m_nWidth = 0;
    float m_fPixelSize = 0, m_fSliceDistance = 0;
    float m_fXMin = 0, m_fXMax = 0, m_fYMin = 0, m_fYMax = 0, m_fZMin = 0, m_fZMax = 0;
    CQNLCTVolume m_Slab;
    CQNLCTVolume m_Overlap;
    int m_nFirstSlabSlice = 0;
    // Slab plan: slices a slab holds, depth and overlap of the line, index of the loaded slab.
    int m_nBufferSlices = 0;
    int m_nDepth = 0;
    int m_nOverlap = 0;
    int m_nSlab = -1;

private:
    struct RunState;
    void ProcessVertex(RunState& run, int index) const;
    void ProcessBatch(RunState& run, int from, int to);
    void LogStatistics(const RunState& run, int method) const;
    int CheckOverlap(const CObjTriMesh& source) const;
};
