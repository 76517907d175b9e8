#pragma once
// Tools of the jaw alignment on grid scans. A grid scan is a cloud (or a mesh made from one)
// whose points carry their grid position in the state word (scan line << 16 | position along
// the line) and whose scan id holds the grid size packed the same way. Each scan comes from a
// ".dat" file in the data folder: a "%d  %d" size line, the depth values line by line and a
// last line with the scan's transform (12 floats: rotation column by column, then translation).
//
// Sources by topic: CQNLJawAlignTools_Scans.cpp (scan files, thinning and meshing, moving
// objects), CQNLJawAlignTools_Frames.cpp (scan-line directions, angles and part frames),
// CQNLJawAlignTools_Features.cpp (line features and buccal-view segmentation),
// CQNLJawAlignTools_Regi.cpp (part registration and part-pair alignment); the commands in
// commands/registration/.
//
// Transforms between the operations are a rotation of nine floats row by row and a
// translation, p' = R p + t.

#include <string>
#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/CQNLPt.h"

class CQNLObject;
class CObjPtCloud;
class CObjTriMesh;

class CQNLJawAlignTools : public CQNLBase {
public:
    CQNLJawAlignTools() = default;
    ~CQNLJawAlignTools() override;

    // ---- Scan files and grid-scan operations ----------------------------------------------

    // "<DataPath>/<name>.dat", or "" when the name is not a plain file name.
    static std::string ScanFilePath(const std::string& name);
    // The transform line of the object's scan file (CQNLJawAlignScanText): 0 with the 12 floats
    // (the identity when fewer than 12 follow the grid), -1 when the file is missing or unsafe
    // to name, has no size line, fewer grid values than its size asks for, or a transform that
    // is not finite or no rotation.
    int ReadTransformFile(CQNLObject* object, float* transform);
    int ReadTransformFile(const std::string& path, float* transform);
    // destination = source moved by the transform record (logged as R and T); the destination
    // takes the source's scan id.
    void TransformMeshLogged(CObjTriMesh* source, CObjTriMesh* destination, const float* transform);
    // destination = source moved by the placement (rotation, translation) of the placement
    // object; it takes the source's scan id and keeps the source's placement record. Source
    // and destination may be one object.
    void ApplyPlacement(CQNLObject* source, CQNLObject* placement, CQNLObject* destination);
    // Thins (smoothing mask, skip) and meshes (slope factor) a grid-scan cloud or mesh into the
    // emptied destination, then drops parts of fewer than minSize triangles; the destination
    // keeps the unthinned grid size as its scan id. 0, or -1 for another kind of object or
    // when the grid cannot be thinned or meshed.
    int PreprocessMesh(CQNLObject* source, CObjTriMesh* destination, int mask, int skip, float factor, int minSize);
    // The part meshed on its grid and lifted 0.05 mm along its mean vertex normal.
    void MeshPart(CObjPtCloud* part, CObjTriMesh* destination);
    // The unit direction of the longest run of one scan line (first point to last point of the
    // run, in storage order); 0, or -1 when no line holds two points.
    int ScanLineDirection(CObjPtCloud* cloud, float* direction);
    // The angle at cell i between the directions to the first vertex at i + k or later and the
    // last at i - k or earlier (pi on a straight line); -1 when cell i is empty or either side
    // runs off the line.
    float TurnAngle(const std::vector<CQNLPt*>& cells, int i, int k);
    // (k below 1 is no offset: -1 as well.)
    // The tangent axes of a cloud at the point nearest its centre: n = that point's normal,
    // d = the scan-line direction projected into the tangent plane (both unit). 0, or -1 when
    // the cloud is empty, the point has no normal, no line holds two points or d is along n.
    int TangentAxes(CObjPtCloud* cloud, float* d, float* n);
    // The local frame of a part at the vertex nearest its centre: rows d x n, d, n (n the
    // vertex normal, d the scan-line direction in the tangent plane) and t = -R p, so that p
    // goes to the origin. 0, or -1 when the part has no point, no scan-line direction or a
    // direction along its normal.
    int PartFrame(CObjPtCloud* cloud, const float* p, float* R, float* t);
    // The transform that carries the moving part's frame placed at p onto the fixed part's
    // frame at its centre. 0, or -1 when either frame cannot be built.
    int PreAlignParts(CObjPtCloud* moving, const float* p, CObjPtCloud* fixed, float* R, float* t);
    // The camera axes that look at a mesh's part straight along its normal, the scan lines
    // upwards: 0 with right, up and the viewing direction, or -1 (camera to be left alone).
    int PartViewAxes(CObjTriMesh* mesh, float* right, float* up, float* direction);
    // False for a cloud whose scan id is below 1; else true when it has fewer than minPoints
    // points or spans fewer than minLines scan lines (first point to last point).
    static bool IsSmallPart(const CObjPtCloud* part, int minPoints, int minLines);

    // ---- Scan-line features and buccal-view segmentation ----------------------------------

    // Appends the feature vertices of one scan line (cells in position order, null where
    // empty): the ends of every piece and the bend points (turning angle below maxAngle)
    // that lie next to another kept cell.
    void FindLineFeatures(const std::vector<CQNLPt*>& cells, int offset, float maxAngle, std::vector<CQNLPt*>& out);
    // The feature vertices of every scan line of the mesh, copied into out line by line (out
    // untouched when there are none).
    void CalcFeaturePoints(CObjTriMesh* mesh, int offset, float maxAngle, CObjPtCloud* out);
    // Cuts the scan mesh into parts: the runs of each scan line between consecutive feature
    // points of that line, linked from line to line while both ends move by less than
    // maxEndDiff positions. Appends at most maxParts new clouds, largest first (the caller
    // owns them); each keeps the pixel indices and the mesh's scan id.
    void SegmentBuccalView(CObjTriMesh* mesh, CObjPtCloud* features, int maxEndDiff, int maxParts,
                           std::vector<CObjPtCloud*>& parts);
    // Replaces everything after the grid of a scan file (its n x m values, in whatever layout
    // of lines) by one transform line, the grid kept byte for byte. The new content must give
    // the transform back when read before it goes to a temporary file renamed over the old one.
    // 0, or -1 when the file cannot be read, its first line is not the "%d  %d" size line, fewer
    // values follow, the transform would not read back or the file cannot be replaced.
    int WriteTransformFile(const std::string& path, const float* transform);

    // ---- Part registration and part-pair alignment ----------------------------------------

    // The best fit of the moving part onto the reference part (a coarse and a fine stage):
    // 0 with the transform, the number of corresponding pairs and their average distance, or
    // -1. Neither cloud is changed (the reference's point states are put back).
    int RegisterPart(CObjPtCloud* moving, CObjPtCloud* reference, float* R, float* t, int& pairs, float& distance);
    // Refines (R, t) of the moving cloud against the reference object by a best fit; on
    // failure the transform stays.
    void BestFitRegistration(CObjPtCloud* moving, CQNLObject* reference, int maxIterations, float factor, float* R,
                             float* t);
    // Places the moving part onto the fixed part from five start positions (step apart in the
    // part's tangent plane) and keeps the best: 0 with out = the moved copy (its placement the
    // transform, the moving part's scan id), -1 when no start reaches 50 pairs.
    int AlignPartPair(CObjPtCloud* moving, float step, CObjPtCloud* fixed, CObjPtCloud* out);
    // Whether a result of count pairs at distance replaces the best so far (none: haveBest
    // false): at least 50 pairs and either more than about 5 % more pairs, or nearly as many
    // at a smaller distance.
    static bool ReplacesBest(bool haveBest, int bestCount, float bestDistance, int count, float distance);

    // ---- Commands -------------------------------------------------------------------------

    void FilterScans(const std::vector<CQNLObject*>& selection);
    void AlignScans(const std::vector<CQNLObject*>& selection);
    void ApplyTrafo(const std::vector<CQNLObject*>& selection, const std::vector<CQNLObject*>& transformed);
    void FeaturePoints(const std::vector<CQNLObject*>& selection);
    void Segment(const std::vector<CQNLObject*>& meshes, const std::vector<CQNLObject*>& features);
    void FilterParts(const std::vector<CQNLObject*>& selection);
    void ProcessMeshes(const std::vector<CQNLObject*>& selection);
    void AlignParts(const std::vector<CQNLObject*>& moving, const std::vector<CQNLObject*>& fixed);

    // Scratch: the kept cell indices of the line-feature search, the reference's point
    // states during a part registration.
    std::vector<int> m_Scratch;
};
