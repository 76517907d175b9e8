#pragma once
// Bounding elements of a point-reference cloud: the smallest circle around the points and the
// largest circle inside them, both in the points' least-squares plane, and the enclosing box of
// smallest volume in space. Each is found by ten linearised steps: at the current estimate
// the conditions of all points become one linear program (CSimplex) for the corrections, solved
// on the few points whose rows bind (CSimplexRowGeneration: the same optimum as with all
// rows, which a dense tableau of a scan's points could not hold in time or memory). A step
// the solver cannot solve moves nothing and ends the iteration; the best element seen is the
// result (the circles compare their exact radii, the box the volume of its tight box, whose
// faces touch the outermost points in its orientation).
//
// Box angles (a, b, g) give the rotation R with rows (cb cg, cb sg, -sb), (sa sb cg - ca sg,
// sa sb sg + ca cg, sa cb), (ca sb cg + sa sg, ca sb sg - sa cg, ca cb): a point p has box
// coordinates R (p - centre), and the sizes are full edge lengths.

#include <vector>

#include "core/model/CQNLBase.h"
#include "fitting/CFitMath.h"
#include "fitting/minmax/CSimplex.h"
#include "fitting/minmax/CSimplexRowGeneration.h"

class CMathFloatVector;
class CObjPointCloud;

class CBoundingElements : public CQNLBase {
public:
    CBoundingElements();
    ~CBoundingElements() override = default;

    // 0 with the plane normal, the centre in space and the radius; 1 (nothing written) for a
    // cloud without 3 points.
    int FitOuterCircle(CObjPointCloud* cloud, float* normal, float* centre, float* radius);
    int FitInnerCircle(CObjPointCloud* cloud, float* normal, float* centre, float* radius);
    // 0 with the centre, the angles (radians) and the full sizes; 1 (nothing written) for a cloud
    // without 3 points.
    int FitEnclosingBox(CObjPointCloud* cloud, float* centre, float* angles, float* sizes);

    // R and its derivatives by a, b and g (nine floats each, row by row; null ones skipped).
    static void BoxRotation(const float* angles, float* R, float* Ra, float* Rb, float* Rg);

    float m_fTolerance = 1e-4f;

private:
    // Plane coordinates (u, v pairs) of n points.
    int FitCircle(CObjPointCloud* cloud, bool outer, float* normal, float* centre, float* radius);
    static float MaxDistance2D(const CMathFloatVector& uv, int n, float cx, float cy);
    static float MinDistance2D(const CMathFloatVector& uv, int n, float cx, float cy);
    // The points a step's circle program starts from (CSimplexRowGeneration adds the others
    // that turn out to bind), appended to items.
    static void CircleStartItems(const CMathFloatVector& uv, int n, bool outer, const float* centre,
                                 std::vector<int>& items);
    void IterateCircle(const CMathFloatVector& uv, int n, bool outer, float* centre, float& radius);
    void InitialBox(CObjPointCloud* cloud, float* centre, float* angles, float* sizes);
    // The program of one box step; its rows read the cloud, which must outlive it.
    static void BuildBoxProgram(CObjPointCloud* cloud, const float* centre, const float* angles, const float* sizes,
                                CSimplexRowGeneration::Program& program);
    // The points a step's box program starts from, appended to items.
    static void BoxStartItems(CObjPointCloud* cloud, const float* angles, std::vector<int>& items);
    // The box of the angles whose faces touch the outermost points: centre and sizes.
    static void TightBox(CObjPointCloud* cloud, const float* angles, float* centre, float* sizes);
    void IterateBox(CObjPointCloud* cloud, float* centre, float* angles, float* sizes);
    // The tolerance from the cloud's point spacing; false for a cloud without 3 points.
    bool Prepare(CObjPointCloud* cloud);

    CFitMath m_FitMath;
    CSimplex m_Simplex;
};
