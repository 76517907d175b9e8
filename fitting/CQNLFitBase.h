#pragma once
// Base of the iterative least-squares fits of one geometric element to a point cloud (circle,
// ellipse, sphere, cylinder). An element is a vector of float parameters; a derived class says
// how many, computes start values, and for given parameters the residual of every point (the
// point minus its nearest point on the element) and the Jacobian of those nearest points with
// respect to the free parameters, so that parameters + least-squares step move the element
// towards the points. The base runs Gauss-Newton steps on a sample of at most 1000 points,
// stops on the relative decrease of the root-mean-square error and returns the best set it
// evaluated. A set bit of the fixed mask keeps its parameter at the caller's value.
//
// Planar elements are fitted in plane coordinates: ProjectToBestPlane keeps the plane frame
// (R p + t gives plane coordinates, R^T ((u, v, 0) - t) space) so that the derived class can
// carry its result back into space. Single precision; logs to the monitor; never shows a
// message. One object serves one fit at a time and may fit several clouds in turn.

#include <vector>

#include "core/model/CQNLBase.h"
#include "objects/CObjPtCloud.h"

class CFitParameterPrompt;
class CMathFloatMatrix;
class CMathFloatVector;
class CQNLObject;

class CQNLFitBase : public CQNLBase {
public:
    // One bit per parameter in parameter order; true = held at the caller's value.
    using Mask = std::vector<bool>;

    // Identity plane frame, normal (0, 0, 1), empty work cloud, no prompt.
    CQNLFitBase();
    ~CQNLFitBase() override;

    // Asks the user for fixed values: may write a parameter and set its bit. 0 = go on, any
    // other value = cancelled. The base asks nothing.
    virtual int AskParameters(CMathFloatVector& params, Mask& fixed);
    // Creates the workspace object of the fitted element, adds it to the document with the
    // source (kept) and returns 0; -1 without a document (nothing is created).
    virtual int CreateResultObject(CQNLObject* source, const CMathFloatVector& params) = 0;
    // Writes start values of the free parameters from all points of the prepared cloud.
    // 0 = written, any other value = failure code.
    virtual int CalcStartValues(CObjPtCloud* cloud, CMathFloatVector& params, const Mask& fixed) = 0;
    virtual int ParameterCount() const = 0;
    // ResidualDims x n rows, one column per free parameter in parameter order. 0, or -1 when
    // fewer usable points remain than there are columns.
    virtual int CalcJacobian(CObjPtCloud* cloud, const CMathFloatVector& params, const Mask& fixed,
                             CMathFloatMatrix& jacobian) = 0;
    // ResidualDims consecutive entries per point in coordinate order. 0 or -1.
    virtual int CalcResiduals(CObjPtCloud* cloud, const CMathFloatVector& params, CMathFloatVector& residuals) = 0;
    virtual int ResidualDims() const = 0;
    // The cloud the start values and the iteration work on: the given one (base) or the work
    // cloud after filling it; null for failure. Never one the caller must free.
    virtual CObjPtCloud* PrepareCloud(CObjPtCloud* cloud);

    // Fits the element: -1 below ParameterCount points or when the cloud cannot be prepared,
    // the start-value code when that fails, else the result of GaussNewton on a sample of at
    // most 1000 points of the prepared cloud (drawn with the point count as seed, so a cloud
    // fitted twice gives the same result). Fixed parameters are read from params on entry.
    int FitCloud(CObjPtCloud* cloud, CMathFloatVector& params, const Mask& fixed);
    // At most 20 evaluations from the values in params; stops when the error falls below 1e-6
    // or by less than 0.1 % three times in a row. params receives the best evaluated set, also
    // on failure. Returns 0, or -1 when the Jacobian, the residuals or a step cannot be
    // computed.
    int GaussNewton(CObjPtCloud* cloud, CMathFloatVector& params, const Mask& fixed);
    // Fits the plane of the cloud (normal into m_PlaneNormal, reference point the centre of the
    // points' smallest rectangle), stores the frame and writes the plane coordinates (u, v, 0)
    // of every point into out. -1 when the plane fit fails.
    int ProjectToBestPlane(CObjPtCloud* cloud, CObjPtCloud* out);

    // True when bit k is clear (bits past the end of the mask are clear).
    static bool IsFree(const Mask& fixed, int k)
    {
        return k >= static_cast<int>(fixed.size()) || !fixed[static_cast<std::size_t>(k)];
    }
    // The number of free parameters among the first count.
    static int FreeCount(const Mask& fixed, int count);

    // The command of the iterative fits: asks the parameters (Cancel ends it), then fits every
    // point list of the selection with one parameter vector and mask and adds each result;
    // any other object, or a failed fit, gets "Error in Fit Object <name>". The results form
    // the undo step "Fit Object". Defined with the fit commands.
    void FitObjectCommand(const std::vector<CQNLObject*>& selection);

    // The prompt AskParameters uses (not owned); null asks nothing.
    void SetParameterPrompt(CFitParameterPrompt* prompt) { m_pPrompt = prompt; }

    float m_PlaneRotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float m_PlaneTranslation[3] = {0, 0, 0};
    float m_PlaneNormal[3] = {0, 0, 1};
    CObjPtCloud m_WorkCloud;

protected:
    // The radius prompt of the circle and sphere fits: preset 1.0; a ticked fixed-radius box
    // writes the typed radius into params[index] and sets its bit. -1 when cancelled.
    int AskFixedRadius(const char* title, int index, CMathFloatVector& params, Mask& fixed);
    // params[k] = start[k] for the free parameters among the first count.
    static void WriteFreeStart(CMathFloatVector& params, const Mask& fixed, const float* start, int count);
    // Hands a new result object to the document with the source kept and names its group;
    // deletes it and returns -1 when there is no document.
    int AddResultObject(CQNLObject* source, CQNLObject* object, const char* group);

    CFitParameterPrompt* m_pPrompt = nullptr;
};
