#pragma once
// Engine of the min/max fits: instead of a sum of squares these minimise the largest deviation
// of any point (type 0 Chebyshev, type 3 tangential, which the shapes turn into the two faces
// of the Chebyshev band), or find the smallest shape that holds all points (1 circumscribing)
// or the largest one inside all points (2 inscribing). Each iteration linearises the signed
// point-to-shape distance about the current parameters and solves one linear program
// (CQNLSimplexSolver); the best parameters seen are kept; the loop ends on CConvCheck (3, 21,
// 8, 1e-6, absolute) or after 20 programs. Clouds above MaxPoints are fitted on a sample of the
// current worst half plus a random half drawn once per fit (seeded with the point count, so
// two runs on one cloud give one result); the objective always covers every point.
//
// A shape derives from the base and supplies its geometry: parameters, signed distance
// (positive outside), gradient, start values, probe compensation and its result. Axis shapes
// and the plane keep their axis in the fit frame m_FitFrame: with M its matrix read row by row
// (the transpose of CQNLQTrafo's rotation R) and t its translation, a world point p has the
// working coordinates q = M^T p + t = R p + t; the working z axis is the shape's axis, whose
// world direction is the third column of M.
//
// Status codes: 0 ok, -1 too few points, -2 degenerate point set, -3 contradictory
// parameters, -4 calculation failed. Constraint modes per value (position, direction 1,
// direction 2, radius, half angle): 0 estimated, 1 start value, 2 fixed. Parameter flags: 0
// free, 1 start value (only until CalcInitialValues ends), 2 fixed, 3 bounded below by zero.
// Runs on the caller's thread; logs to the monitor; never shows a message.

#include <cstddef>
#include <utility>
#include <vector>

#include "core/math/CQNLQTrafo.h"
#include "core/model/CQNLBase.h"
#include "fitting/CCalcFitCircle.h"
#include "fitting/CCalcFitLine.h"
#include "fitting/CCalcFitPlane.h"
#include "fitting/minmax/CQNLMinMaxOutput.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPtCloud.h"

class CQNLObject;

class CQNLMinMaxFitBase : public CQNLBase {
public:
    enum FitType { kChebyshev = 0, kCircumscribing = 1, kInscribing = 2, kTangential = 3 };
    enum Mode { kModeEstimated = 0, kModeStart = 1, kModeFixed = 2 };
    enum Flag { kFree = 0, kStart = 1, kFixed = 2, kNonNegative = 3 };
    enum Status {
        evOk = 0, evInsufficientPts = -1, evDegeneratePtPos = -2, evWrongParameters = -3,
        evCalculationFailed = -4, evExceptionalError = -5, evWarning = 1
    };
    // Indices of the constraint-mode record.
    enum { kPosition = 0, kDirection1 = 1, kDirection2 = 2, kRadius = 3, kHalfAngle = 4 };

    CQNLMinMaxFitBase();
    ~CQNLMinMaxFitBase() override;

    // Fits the shape to the cloud. position, direction 1, direction 2 (three floats each),
    // radius and half angle carry the constraint values in and the results out (each shape
    // writes what it has); second position and extra are outputs of some shapes. modes holds
    // five constraint modes; probeRadii one entry per input point or none. Returns the status;
    // on failure the outputs and the output record are not touched.
    int RunFit(CObjPtCloud* input, float* position, float* position2, float* direction1, float* direction2,
               float* radius, float* halfAngle, float* extra, const int* modes,
               const std::vector<float>& probeRadii, CQNLMinMaxOutput& output, int type);

    // The command of the min/max fits: asks the fit type and the constraints (Cancel ends it),
    // then fits every point list of the selection in turn, logging each status and adding each
    // result to the undo step "Fit Object"; "Fitting..." shows in the status bar meanwhile. A
    // value given as start value starts the next object from the previous object's result.
    // Defined with the fit commands.
    void FitCommand(const std::vector<CQNLObject*>& selection);
    // Dialog 384 for the shape kind: 0 after OK with the modes, the values whose mode is not
    // estimated (the half angle in radians), the probe radius and the fit type; -1 after Cancel
    // with nothing written.
    int AskConstraints(float* position, float* direction1, float* direction2, float& radius, float& halfAngle,
                       int* modes, float& probeRadius, int& type);

    // ---- Shape operations -------------------------------------------------------------------

    // The cloud to work on: the copy unchanged (base) or the scratch cloud in a shape frame;
    // null when it cannot be prepared.
    virtual CObjPtCloud* PrepareCloud(CObjPtCloud* copy, CObjPtCloud* scratch) { return copy; }
    // Point count above which the programs work on a sample.
    virtual int MaxPoints() { return 1000; }
    // Squared axis distance below which a point gives no gradient row.
    virtual float DegenerateLimit() { return 0.0f; }
    // Covered angles (radians) of the points about the shape; 0 = computed. The base writes
    // nothing.
    virtual int CalcSectorAngles(CObjPtCloud* cloud, double& first, double& second) { return 0; }
    // The values a parameter bounded below (flag kNonNegative) may take: from 0 up (base). The
    // programs' steps keep within them, so that a parameter standing at its limit is not
    // stepped out of the shape's valid range by any step.
    virtual void ParameterLimits(int parameter, double& lower, double& upper) const;
    // Applies an LP solution (objective change first, then the steps) and writes the new
    // objective; 0, or -1 when the step leaves the shape's valid range.
    virtual int UpdateObjective(CObjPtCloud* cloud, double& objective, const std::vector<double>& solution, int type);
    // Called last by RunFit with the cloud as the caller gave it.
    virtual void FinalCheck(CObjPtCloud* input) {}
    // Debug displays of a working cloud and of the current shape; no step of the fit calls them.
    virtual void ShowWorkCloud(CObjPtCloud* cloud) {}
    virtual void ShowIntermediate() {}
    // Logs the parameter list, takes the given constraint values and their modes; -3 for
    // contradictory input.
    virtual int SetupParameters(const float* position, const float* direction1, const float* direction2,
                                float radius, float halfAngle, const int* modes, int type) = 0;
    // Parameters back to world values into the element values and the outputs the shape has.
    virtual void StoreResult(CObjPtCloud* cloud, int type, float* position, float* position2, float* direction1,
                             float* direction2, float* radius, float* halfAngle, float* extra) = 0;
    // Start parameters and final flags; -2 when the start fit fails, -4 when its refit on the
    // probe-compensated cloud fails.
    virtual int CalcInitialValues(CObjPtCloud* cloud) = 0;
    // -1 with too few points, -2 for a degenerate set, else 0.
    virtual int CheckPoints(CObjPtCloud* cloud) = 0;
    // Copies source into destination (unless they are one cloud) with every point moved by its
    // probe radius along the shape's normal at the point.
    virtual void CompensateProbeRadius(CObjPtCloud* source, CObjPtCloud* destination) = 0;
    // Derivatives of the signed distance by the parameters; -1 (no row) within the degenerate
    // limit.
    virtual int DistanceGradient(const float* point, std::vector<float>& row) = 0;
    // Positive outside, negative inside; foot (when asked for) points from the nearest shape
    // point to the point, in world orientation.
    virtual float SignedDistance(const float* point, float* foot) = 0;
    // -2 when the points cover less than 200 degrees (limit taken with the float pi).
    virtual int CheckSectorAngle(double angle);
    // LP iteration of the circumscribing and inscribing types.
    virtual int Fit(CObjPtCloud* cloud, int type);
    // Adds the result object(s) to the document with the source kept; -1 without a document.
    virtual int CreateResultObject(CQNLObject* source, int type) = 0;

    // ---- Engine -----------------------------------------------------------------------------

    // LP iteration of the Chebyshev and tangential types; 0, -2 or -4.
    int SolveLP(CObjPtCloud* cloud);
    // Objective of the current parameters: type 0 the largest |d|, type 1 the largest d and
    // type 2 the smallest d plus the size parameter, other types 0.
    float MaxDeviation(CObjPtCloud* cloud, int type);
    // Fills (first call of a fit) or refreshes the working sample: the count / 2 worst points
    // first, then the random part, whose points follow their source indices. The worst points
    // are those of largest |d| for the band types, of largest d for the circumscribing and of
    // smallest d for the inscribing type (those that bound the shape).
    void SamplePoints(CObjPtCloud* cloud, int count, CObjPtCloud* sample, int type = kChebyshev);
    // Sector (radians) the points cover about the axis through (a, b) of the fit frame's
    // working xy plane; 0 when no point lies off that axis.
    void CalcSectorAngle(CObjPtCloud* cloud, float a, float b, double& angle);
    // The statistics of the working cloud, each point's values and the extremal indices given
    // in the caller's order (m_InputIndex).
    void CalcStatistics(CObjPtCloud* cloud, CQNLMinMaxOutput& output);
    // Magnitudes of the most negative and the largest positive signed distance (0 when none).
    void CalcInnerOuterDeviation(CObjPtCloud* cloud, float& inner, float& outer);
    // Degeneracy tests; true = degenerate (logged).
    bool CheckIdentical(CObjPtCloud* cloud);
    bool CheckCollinear(CObjPtCloud* cloud);
    bool CheckCoplanar(CObjPtCloud* cloud);
    // A unit vector perpendicular to v; -1 (out untouched) for a zero v.
    int PerpendicularVector(const float* v, float* out);

    // The increment of an axis frame: rotation R = Ry(phiY) Rx(phiX) about the point
    // (cX, cY, cZ) of the current working frame, mapping q to R^T (q - c).
    static void AxisIncrementTrafo(CQNLQTrafo& trafo, double phiX, double phiY, double cX, double cY, double cZ);

    int GetDialogShapeKind() const { return m_nDialogShapeKind; }

    // ---- State ------------------------------------------------------------------------------

    CQNLPtCloudFunc m_CloudFunc;
    CCalcFitLine m_FitLine;
    CCalcFitPlane m_FitPlane;
    CCalcFitCircle m_FitCircle;
    // One probe radius per working point, indexed by the point's state field (its index).
    std::vector<float> m_ProbeRadii;
    // The caller's index of each working point (RunFit orders the points); empty: the same.
    std::vector<std::size_t> m_InputIndex;
    std::vector<double> m_ElementValues;
    std::vector<int> m_ElementModes;
    std::vector<double> m_Params;
    std::vector<int> m_ParamFlags;
    CQNLQTrafo m_FitFrame;
    float m_fDegenerateLimit = 0.0f;
    std::vector<std::pair<CQNLPt*, float>> m_SampleList;
    // 0 at the start of each LP iteration; lowered while a full step makes the objective worse.
    int m_nStepExponent = 0;
    float m_fScale = 1.0f;
    float m_Shift[3] = {0, 0, 0};
    bool m_bObjectiveRose = false;
    int m_nDialogShapeKind = 4;

protected:
    // Working coordinates q = M^T p + t of a world point.
    void ToWorking(const float* p, float* q) const;
    // World orientation M v of a working vector.
    void ToWorldOrientation(const float* v, float* out) const;
    // The world point of the working point (0, 0, z) of the axis, unscaled and shifted back.
    void AxisPointAtHeight(double z, float* out) const;
    // Third column of M: the world direction of the working z axis.
    void FrameAxis(float* out) const;
    // Frame origin -M t in world (working scale).
    void FrameOrigin(float* out) const;
    // Sets the fit frame from a rotation R (nine floats, row by row) and translation u so that
    // the working coordinates are R p + u.
    void SetFrameFromRotation(const float* R, const float* u);
    // Frame that turns direction onto +z and moves point to the origin.
    void SetFrameFromDirection(const float* point, const float* direction);
    // Working units of a world point: (p - shift) x scale.
    void ToWorkingUnits(const double* p, float* out) const;
    // World point of a working-unit point: p / scale + shift.
    void ToWorldUnits(const float* p, float* out) const;
    // The compensated copy of cloud in scratch when probe radii exist, else cloud itself.
    CObjPtCloud* Compensated(CObjPtCloud* cloud, CObjPtCloud& scratch);
    // Adds the object to the document with the source kept, names its group (when group is
    // not null) and gives it the default point size + 1; deletes it and returns -1 without a
    // document.
    int AddResultObject(CQNLObject* source, CQNLObject* object, const char* group);
    // True for the circumscribing and inscribing types.
    static bool IsEnclosing(int type) { return type == kCircumscribing || type == kInscribing; }
    // Length factor of the current LP step: 2 raised to the step exponent.
    double StepLength() const;
    // Applies an LP step through update(z), which sets the new objective z over every point
    // and returns 0, or nonzero when the step leaves the shape's valid range. A linearisation
    // can promise more than a full step keeps: while the step makes the objective worse
    // (higher, or lower for the inscribing type) or invalid, the state goes back and half the
    // step is tried, down to 2^-12. Returns 0, or update's answer for the smallest step.
    template <class Update>
    int HalvingStep(int type, double zOld, double& z, Update update)
    {
        const std::vector<double> before = m_Params;
        const CQNLQTrafo beforeFrame = m_FitFrame;
        for (m_nStepExponent = 0;; --m_nStepExponent) {
            z = zOld;
            const int rc = update(z);
            const bool worse = rc != 0 || (type == kInscribing ? z < zOld - 1e-8 : z > zOld + 1e-8);
            if (!worse || m_nStepExponent <= -12)
                return rc;
            m_Params = before;
            m_FitFrame = beforeFrame;
        }
    }
    // Folds an axis increment into the fit frame (applied after the current frame).
    void FoldIncrement(double phiX, double phiY, double cX, double cY, double cZ);
    // At most 2 points -1 ("Too less points!"), identical or collinear points -2, else 0.
    int CheckNotCollinear(CObjPtCloud* cloud);
    // Fewer than minimum points -1 ("Too less points!"), identical, collinear or coplanar
    // points -2, else 0.
    int CheckSpatial(CObjPtCloud* cloud, int minimum);
    // Takes a given unit direction into the three element values from index k with their mode:
    // normalised when the mode gives it; -3 for a zero vector.
    int TakeUnitDirection(int k, int mode, const float* given);
    // The smallest and largest parameter t of the points' feet on the line through origin along
    // the unit direction, and the foot at the smallest (the first point wins ties; origin and
    // 0, 0 for an empty cloud).
    void CoveredSegment(CObjPtCloud* cloud, const float* origin, const float* direction, float& tMin, float& tMax,
                        float* start);
    // Takes a given point into the three element values from index k with their mode.
    void TakePoint(int k, int mode, const float* given);
    // Logs "#points = %d, max = %d" and, when the cloud holds more than MaxPoints, "Sampling
    // on"; true when sampling.
    bool StartSampling(CObjPtCloud* cloud, CObjPtCloud* full);
    // Three element values from index k as floats, and back.
    void GetElement3(int k, float* out) const
    {
        for (int i = 0; i < 3; ++i)
            out[i] = static_cast<float>(m_ElementValues[static_cast<std::size_t>(k + i)]);
    }
    void SetElement3(int k, const float* v)
    {
        for (int i = 0; i < 3; ++i)
            m_ElementValues[static_cast<std::size_t>(k + i)] = v[i];
    }
    // Sets the three element modes from index k.
    void SetModes3(int k, int mode)
    {
        for (int i = 0; i < 3; ++i)
            m_ElementModes[static_cast<std::size_t>(k + i)] = mode;
    }
    static bool IsGiven(int mode) { return mode == kModeStart || mode == kModeFixed; }
    // The probe radius of a working point (by its state index; 0 when it has none).
    float ProbeRadius(const CQNLPt& p) const;

private:
    // The LP loop shared by SolveLP and Fit.
    int Iterate(CObjPtCloud* cloud, int type);
    // Fills the rows of one program; returns the row count, or -1 when fewer rows than needed.
    int BuildRows(CObjPtCloud* lp, int type, double z, int columns, std::vector<int>& kinds,
                  std::vector<double>& lower, std::vector<double>& upper, std::vector<double>& matrix);
    void LogInnerOuter(CObjPtCloud* cloud);
    // Trust-region control of the step bound (0 = none) from the gain of the last step against
    // the gain its program promised: a step that kept less than a quarter bounds the next ones
    // to half its size; one that kept most of it at the bound doubles the bound.
    void UpdateStepBound(double& bound, double gain, double promised, int type, const std::vector<double>& solution);
};
