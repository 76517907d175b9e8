#pragma once
// Reduction areas of a coping shape mesh, seen from the tooth axes (read from the view's camera:
// occlusal = up, buccal = view direction, mesial = right).
//
// The searches deliver the border of the area as a transition curve: a closed point list on the
// mesh whose points carry their meridian coordinate in normal x, their ring coordinate in normal
// y and +1 (an exact vertex) or -1 (interpolated) in normal z. Front teeth: the buccal side
// between two bounding meridians from the margin up over the top, with the rest of the tooth
// above a cut plane through the upper ends of the two bounding walls. Molars: the buccal wall
// between the bounding meridians only. A closed shape mesh (pontic) ends each wall where its
// near-vertical part ends. Results 0, or -1 (the curve may already hold points).
//
// ClassifyRegions sorts the vertices into the six tooth regions of the fully reduced coping.

#include <vector>

#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;
class CQNLObject;
struct CQNLPt;

class CVorlo_FindRedArea : public CQNLBase {
public:
    // Region codes of ClassifyRegions.
    enum ERegion { kBuccal = 1, kMesial = 2, kOcclusal = 3, kDistal = 4, kOral = 5, kApical = 6 };

    ~CVorlo_FindRedArea() override = default;

    // ---- Searches (CVorlo_FindRedArea_Search.cpp) ----------------------------------------------------
    // h and v are the horizontal and vertical threshold angles in degrees; the axes are the
    // caller's and stay unchanged; the out curve must be empty.
    int FindReductionAreaFront(CObjTriMesh* mesh, const float* buccal, const float* occlusal, float h, float v,
                               CObjPtCloud* curve);
    int FindReductionAreaMolar(CObjTriMesh* mesh, const float* buccal, const float* occlusal, float h, float v,
                               CObjPtCloud* curve);

    // The longest run of consecutive points of the meridian polyline whose normals are nearly
    // horizontal (|nz| < t) and point away from the axis: copies in run, first index and length.
    // -1 when the polyline has fewer than 4 points or no point qualifies.
    int FindWallRun(CObjPtCloud* meridian, CObjPtCloud* run, float t, int& first, int& length);
    // The horizontal direction pointing from the pole outwards along the meridian (not
    // normalised): -1 below 4 points.
    int CalcOutwardDirection(CObjPtCloud* meridian, float* direction);
    // The bounds L and R of the meridians whose walls face the buccal axis b' (local frame)
    // within v radians: the first meridians beyond the angle on each side of the best facing one.
    int FindFacingMeridians(CObjTriMesh* local, const float* buccal, float v, float t, int closed, int& left,
                            int& right);

    // ---- Grid coordinates (CVorlo_FindRedArea_Grid.cpp) ---------------------------------------

    // Five-point closed median and mean passes; the points of state -1 take the smoothed
    // positions and normals, the others stay on their vertices. Returns 0.
    int SmoothTransitionCurve(CObjPtCloud* curve);
    // The meridian and ring coordinates of every curve point (exact vertices from their state;
    // the others projected onto the mesh and placed in their grid cell): -1 at the first point
    // that does not hit the mesh or whose cell lacks a corner.
    int CalcGridCoordinates(CObjTriMesh* mesh, CObjPtCloud* curve, int closed);
    int ProjectToGridCell(CObjTriMesh* mesh, CQNLPt& point, int closed, float& meridian, float& ring);
    // The point's fractions across the cell P0 (r, m), P1 (r + 1, m), P2 (r, m + 1), P3.
    int CalcCellFractions(const CQNLPt* const corners[4], const float* q, float& ringFraction,
                          float& meridianFraction);
    // A coordinate within 0.05 of a whole number becomes that number.
    static float SnapToGrid(float coordinate);

    // ---- Regions (CVorlo_FindRedArea.cpp) --------------------------------------------------------

    // One region code per vertex in vertex order: occlusal within 60 degrees of the occlusal
    // axis seen from the mesh's middle, apical likewise below (closed meshes only), the rest by
    // the quadrant between the buccal and mesial diagonals. The mesh is not changed. Returns 0.
    int ClassifyRegions(CObjTriMesh* mesh, const float* buccal, const float* mesial, const float* occlusal,
                        std::vector<int>& regions);

    // ---- Commands (commands/coping/CVorlo_FindRedArea_Commands.cpp) ---------------------------

    // Find Reduction Area Front (33386) and Molar (33385): every selected shape mesh gets its
    // transition curve (group "Transition curve").
    void FindAreaFront(const std::vector<CQNLObject*>& selection);
    void FindAreaMolar(const std::vector<CQNLObject*>& selection);

private:
    int FindArea(CObjTriMesh* mesh, const float* buccal, const float* occlusal, float h, float v, bool front,
                 CObjPtCloud* curve);
    void FindAreaCommand(const std::vector<CQNLObject*>& selection, bool front);
};
