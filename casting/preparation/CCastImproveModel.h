#pragma once
// Geometry of working-model improvement: a separately scanned mesh (primary crowns, adjacent
// teeth) is registered onto the working model from picked point pairs and merged into it; a
// gingiva mask replaces the gingiva region of a model; a crown is cut out of a model around a
// stored crown point. The class only computes: callers add the results to the document, show
// the messages and keep the undo steps. Constructed on the caller's stack for one call.
//
// Pick clouds: one point per pick (position, surface normal there); point i of the scan picks
// corresponds to point i of the model picks. A crown cylinder of a pick runs from p - L n to
// p + L n with the radius m_fCrownDiameter / 2. The +z axis is the model's occlusal direction.
// Point states and triangle flags of the input meshes serve as scratch marks.

#include <vector>

#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;
struct CQNLPt;
struct CQNLMeshTri;

class CCastImproveModel : public CQNLBase {
public:
    CCastImproveModel() = default;
    ~CCastImproveModel() override = default;

    // The crown cylinder's diameter (mm) and the crown growth angle (degrees): the
    // application's "DefCrownDiameter" and "DefCrownAngle", set by the caller.
    float m_fCrownDiameter = 16.0f;
    float m_fCrownAngle = 60.0f;

    // Registers the crown regions of the scan onto the model: pre-registration from the pick
    // pairs (one pair: a turn search about the model pick's normal; two: a third pair 10 mm off
    // their midpoint; more: the fixed-point fit), then a best fit; the scan becomes the
    // registered crown regions re-cut from the whole scan (its placement the accumulated
    // transform). 0, or a negative code with the scan unchanged.
    int RegisterScanToModel(CObjTriMesh* scan, CObjTriMesh* model, CObjPtCloud* scanPicks, CObjPtCloud* modelPicks);
    // out = the model with the registered scan meshed in around the picked crowns. 0 or -1.
    // A coloured model keeps its vertex colours; the merged part takes the scan's colours, or
    // the model's most common colour when the scan has none.
    int DoMerging(CObjTriMesh* model, CObjTriMesh* scan, CObjPtCloud* modelPicks, CObjTriMesh* out);
    // out = the model whose gingiva region is replaced by the mask (two borders: the outer one
    // joined to the model, the inner one to the crowns). 0 or -1 (out then partial); on -1 a
    // given why says which step failed (e.g. that the mask is no band with two borders).
    int MergeGingivaMask(CObjTriMesh* model, CObjTriMesh* mask, CObjTriMesh* out, std::string* why = nullptr);
    // out = the crown around the crown point (its normal the crown axis) cut out of the model
    // inside a cone-shaped hull of its occlusal region. 0 or -1.
    int CutCrownPosition(CObjTriMesh* model, const CQNLPt& crownPoint, CObjTriMesh* out);
    // The surface normal at a pick: the plane fitted to the vertices within 5 average edge
    // lengths (at least 5 of them), turned to the picked triangle's side; else the triangle's.
    void CalcPickNormal(CObjTriMesh* mesh, int triangle, const float* p, float* n);

    // ---- Steps (public for the tests) --------------------------------------------------------

    // out = the triangles whose three vertices lie inside the crown cylinder (half-length L) of
    // any pick. 0.
    int CutCrownCylinders(CObjTriMesh* mesh, CObjPtCloud* picks, float L, CObjTriMesh* out);
    // Points inside any crown cylinder go to inside, the others to outside, in order.
    void SplitBorderByCylinders(CObjPtCloud* points, CObjPtCloud* picks, float L, CObjPtCloud* inside,
                                CObjPtCloud* outside);
    // Exactly two pairs: each cloud gets a point 10 mm from its midpoint along the sum of its
    // two normals.
    void AddThirdPickPair(CObjPtCloud* scanPicks, CObjPtCloud* modelPicks);
    int PreRegisterToModel(CObjTriMesh* model, CObjPtCloud* scanPicks, CObjPtCloud* modelPicks, CObjTriMesh* crownPart);
    int BestFitToModel(CObjTriMesh* model, CObjTriMesh* crownPart);
    int RecutRegisteredPart(CObjTriMesh* model, CObjTriMesh* scan, CObjPtCloud* scanPicks, CObjTriMesh* crownPart);
    // The model without the triangles within 0.5 mm of the triangles at the seam vertices
    // (seam point states: model vertex indices).
    void CutSeamBand(CObjTriMesh* model, CObjPtCloud* seam, CObjTriMesh* out);
    void SmoothSeam(CObjTriMesh* mesh, CObjPtCloud* seam);
    // Each sample takes the colour of the nearest source point within the radius, else the
    // source's mean colour.
    void TransferColors(CObjPtCloud* samples, CObjPtCloud* source, float radius);
    // Each target vertex takes the state (and, with source vertex colours, the colour) of the
    // source vertex within 0.001 mm, else state 0.
    void TransferVertexStates(CObjTriMesh* source, CObjTriMesh* target);
    // The border with the greatest closed length and the greatest of the others. 0, or -1
    // with fewer than two borders.
    int GetTwoLongestBorders(CObjTriMesh* mesh, CObjPtCloud* first, CObjPtCloud* second);
    // Region growing over triangle edges from the work list (flag 0 = reached): by the angle
    // of the normals to +z, or by the nearness (2.5 mm) of the centroids to the border cloud.
    void GrowByCrownAngle(CObjTriMesh* mesh, std::vector<int>& work);
    void GrowByBorderBand(CObjTriMesh* mesh, CObjPtCloud* border, std::vector<int>& work);
    // The cone-shaped hull of the crown: its occlusal region and a 2.5 mm band offset by
    // 0.25 mm, its border widened by 7 mm and lowered by 16 mm. 0 or -1.
    int BuildCrownHull(CObjTriMesh* crown, const CQNLPt& crownPoint, CObjTriMesh* hull);
};
