/*
 * Runs one min/max fit from the caller's cloud to the stored result, and supplies the degeneracy
 * tests, statistics and frame arithmetic that the shapes build on. RunFit drives the virtual shape
 * operations in a fixed order: sort and copy the points, take the constraints, check the set, find
 * start values, iterate, then store the result and the statistics. The fit frame, the probe radii
 * and the caller's point order are members shared by these steps, so later steps rely on what
 * earlier ones have set. Points enter the frame through ToWorking and results leave it through
 * ToWorldOrientation and ToWorldUnits.
 */
#include "fitting/minmax/CQNLMinMaxFitBase.h"

#include <algorithm>
#include <cmath>

#include "core/model/CQNLObject.h"
#include "core/services/CQNLDisplaySwitches.h"
#include "core/services/CQNLDocInterface.h"
#include "core/services/CQNLMonitor.h"
#include "fitting/FitPointOrder.h"

namespace {

constexpr double kTwoPiF = 6.2831855;          // 2 pi as a float
constexpr double kPiF = 3.1415927410125732;     // pi as a float

} // namespace

CQNLMinMaxFitBase::CQNLMinMaxFitBase() = default;
CQNLMinMaxFitBase::~CQNLMinMaxFitBase() = default;

int CQNLMinMaxFitBase::RunFit(CObjPtCloud* input, float* position, float* position2, float* direction1,
                              float* direction2, float* radius, float* halfAngle, float* extra, const int* modes,
                              const std::vector<float>& probeRadii, CQNLMinMaxOutput& output, int type)
{
    const int timer = m_pMonitor->StartTimer();
    m_bObjectiveRose = false;

    // The sampling, the start values and the solver's ties follow the point order: the fit
    // takes the points (and their probe radii) in an order fixed by what they hold, so that the
    // same points in another order (a scan stored by another program) give the same answer.
    m_InputIndex = QnlPositionOrderIndices(input->m_Points);
    const std::vector<std::size_t>& order = m_InputIndex;
    CObjPtCloud copy;
    copy = *input;
    for (std::size_t i = 0; i < order.size(); ++i)
        copy.m_Points[i] = input->m_Points[order[i]];
    copy.CalcBoundingBox();
    m_fScale = 1.0f;
    m_Shift[0] = m_Shift[1] = m_Shift[2] = 0.0f;
    m_pMonitor->LogFormat("scale = %f, shift = %f  %f  %f\n", m_fScale, m_Shift[0], m_Shift[1], m_Shift[2]);

    // The radii are sorted along with the points. An empty list stays empty, which Compensated
    // reads as "no compensation"; in a list that is too short, the points without an entry get
    // radius 0.
    m_ProbeRadii.assign(probeRadii.empty() ? 0 : order.size(), 0.0f);
    for (std::size_t i = 0; i < m_ProbeRadii.size(); ++i)
        if (order[i] < probeRadii.size())
            m_ProbeRadii[i] = probeRadii[order[i]] * m_fScale;

    int rc = SetupParameters(position, direction1, direction2, *radius, *halfAngle, modes, type);
    if (rc != 0)
        return rc;

    CObjPtCloud scratch;
    // The result may be either local cloud, so the pointer is valid only until RunFit returns.
    CObjPtCloud* cloud = PrepareCloud(&copy, &scratch);
    if (cloud == nullptr)
        return evDegeneratePtPos;
    // The index travels with the point, so a copied point still finds its radius through
    // ProbeRadius. It has to be set before the first step that may compensate, which the start
    // values can already do.
    for (int i = 0; i < cloud->GetNumPoints(); ++i)
        cloud->m_Points[static_cast<std::size_t>(i)].state = i;

    if ((rc = CheckPoints(cloud)) != 0)
        return rc;
    if ((rc = CalcInitialValues(cloud)) != 0)
        return rc;

    // The sector is measured about the start shape, so this test has to follow CalcInitialValues.
    // It uses the compensated points because those are the ones the shape has to hold or stay
    // inside of. A shape that keeps the base CalcSectorAngles leaves first at 0, which the base
    // CheckSectorAngle rejects, so a shape without sectors has to override CheckSectorAngle as
    // well.
    if (IsEnclosing(type)) {
        CObjPtCloud compensated;
        CObjPtCloud* tested = Compensated(cloud, compensated);
        double first = 0.0, second = 0.0;
        if (CalcSectorAngles(tested, first, second) != 0)
            return evCalculationFailed;
        if ((rc = CheckSectorAngle(first)) != 0)
            return rc;
    }

    rc = (type == kChebyshev || type == kTangential) ? SolveLP(cloud) : Fit(cloud, type);
    if (rc != 0)
        return rc;

    // No error return follows from here on, which is how a failed fit leaves the caller's values
    // and the output record as they were.
    StoreResult(cloud, type, position, position2, direction1, direction2, radius, halfAngle, extra);
    CalcStatistics(cloud, output);
    // CalcStatistics still needs the order, so it is dropped only now. The local reference order
    // names the same vector and is empty from here on.
    m_InputIndex.clear();
    FinalCheck(input);

    m_pMonitor->LogElapsed(timer, "Fitting");
    m_pMonitor->LogText("\n");
    return evOk;
}

int CQNLMinMaxFitBase::CheckSectorAngle(double angle)
{
    // The limit is about 3.4907 rad. A half circle of points (3.1416) is refused, while a sector
    // exactly at the limit passes.
    return angle < 200.0 * kPiF / 180.0 ? evDegeneratePtPos : 0;
}

// The sector is the full circle less the widest gap between neighbouring directions. Points at 10,
// 100 and 190 degrees leave gaps of 90, 90 and, across the zero direction, 180, so they cover 180
// degrees.
void CQNLMinMaxFitBase::CalcSectorAngle(CObjPtCloud* cloud, float a, float b, double& angle)
{
    const double* m = m_FitFrame.m;
    std::vector<double> angles;
    angles.reserve(cloud->m_Points.size());
    for (const CQNLPt& p : cloud->m_Points) {
        const float su = static_cast<float>(m[0] * p.x + m[3] * p.y + m[6] * p.z);
        const float sv = static_cast<float>(m[1] * p.x + m[4] * p.y + m[7] * p.z);
        const float u = static_cast<float>(su + m_FitFrame.tx) - a;
        const float v = static_cast<float>(sv + m_FitFrame.ty) - b;
        const float h = std::sqrt(u * u + v * v);
        // A point on the axis has no direction and would divide by zero below.
        if (h == 0.0f)
            continue;
        // Rounding can push the ratio just past 1, where acos gives NaN and the sort would lose
        // its ordering.
        const float c = std::clamp(u / h, -1.0f, 1.0f);
        const double alpha = std::acos(static_cast<double>(c));
        // acos only reaches from 0 to pi, so the sign of v picks the half: u = 0, v = -1 becomes
        // 3/2 pi. A point at v = 0 with positive u gets 2 pi instead of 0, which is the same
        // direction and leaves the gaps right.
        angles.push_back(v > 0.0f ? alpha : kTwoPiF - alpha);
    }
    // Without any point off the axis nothing is covered (a gap of -1 would give 2 pi + 1).
    double out = 0.0;
    if (!angles.empty()) {
        std::sort(angles.begin(), angles.end());
        // Starts with the gap that runs from the last direction over zero to the first. With a
        // single direction this is the whole circle, and the sector becomes 0.
        double gap = angles.front() + kTwoPiF - angles.back();
        for (std::size_t i = 1; i < angles.size(); ++i)
            gap = std::max(gap, angles[i] - angles[i - 1]);
        out = kTwoPiF - gap;
    }
    angle = out;
    m_pMonitor->LogFormat("sector angle = %f\xC2\xB0 (rad: = %f)\n", out * 180.0 / kPiF, out);
}

void CQNLMinMaxFitBase::CalcStatistics(CObjPtCloud* cloud, CQNLMinMaxOutput& output)
{
    CObjPtCloud compensated;
    // From here on cloud may be the local compensated copy, so distances, extremes and sectors all
    // refer to the compensated points.
    cloud = Compensated(cloud, compensated);
    CalcSectorAngles(cloud, output.m_dFirstAngle, output.m_dSecondAngle);

    const std::size_t n = cloud->m_Points.size();
    output.m_Distances.assign(n, 0.0);
    output.m_Directions.assign(3 * n, 0.0);
    double sum = 0.0, minimum = 0.0, maximum = 0.0;
    int minIndex = -1, maxIndex = -1;
    // Without a matching order the working index is taken as the caller's index.
    const bool reordered = m_InputIndex.size() == n;
    for (std::size_t j = 0; j < n; ++j) {
        const std::size_t i = reordered ? m_InputIndex[j] : j;
        float foot[3] = {0, 0, 0};
        double d = SignedDistance(&cloud->m_Points[j].x, foot);
        for (float& f : foot)
            f /= m_fScale;
        // The reported distance is the length of the foot vector and so has no sign; the signed d
        // serves the extremes and the sum of squares. A point on the shape keeps the zero
        // direction set by assign.
        const double w = std::sqrt(static_cast<double>(foot[0]) * foot[0] + static_cast<double>(foot[1]) * foot[1] +
                                   static_cast<double>(foot[2]) * foot[2]);
        if (w > 0.0)
            for (int k = 0; k < 3; ++k)
                output.m_Directions[3 * i + static_cast<std::size_t>(k)] = foot[k] / w;
        output.m_Distances[i] = w;
        d /= m_fScale;
        // The first point seeds both extremes, so a cloud lying wholly on one side is not pulled
        // to 0. On a tie the earlier working point stays.
        if (j == 0 || d < minimum)
            minimum = d, minIndex = static_cast<int>(i);
        if (j == 0 || d > maximum)
            maximum = d, maxIndex = static_cast<int>(i);
        sum += d * d;
    }
    output.m_dRange = std::fabs(maximum - minimum);
    output.m_nInnerIndex = minIndex;
    output.m_nOuterIndex = maxIndex;
    // Signed distances from -0.02 to 0.03 give an inner deviation of 0.02, an outer one of 0.03
    // and a range of 0.05. If no point lies on or beyond one side, that side gets -1 as both
    // deviation and index.
    output.m_dInnerDeviation = -minimum;
    output.m_dOuterDeviation = maximum;
    if (n == 0 || minimum > 0.0)
        output.m_dInnerDeviation = -1, output.m_nInnerIndex = -1;
    if (n == 0 || maximum < 0.0)
        output.m_dOuterDeviation = -1, output.m_nOuterIndex = -1;

    // Fixed parameters are not estimated and are added back: 10 points with 5 parameters, one of
    // them fixed, leave 6 degrees of freedom. At 0 or below, the standard deviation is reported as
    // 0 instead of dividing.
    int freedom = static_cast<int>(n) - static_cast<int>(m_Params.size());
    for (int flag : m_ParamFlags)
        freedom += flag == kFixed ? 1 : 0;
    output.m_dSumOfSquares = sum;
    output.m_dStdDeviation = freedom > 0 ? std::sqrt(std::fabs(sum / freedom)) : 0.0;

    m_pMonitor->LogFormat("variance = %f, standard deviation = %f\n", output.m_dSumOfSquares, output.m_dStdDeviation);
    m_pMonitor->LogFormat("extremal inner point = %d, deviation = %.8f\n", output.m_nInnerIndex,
                          output.m_dInnerDeviation);
    m_pMonitor->LogFormat("extremal outer point = %d, deviation = %.8f\n", output.m_nOuterIndex,
                          output.m_dOuterDeviation);
    m_pMonitor->LogFormat("range = %f\n", output.m_dRange);
}

void CQNLMinMaxFitBase::CalcInnerOuterDeviation(CObjPtCloud* cloud, float& inner, float& outer)
{
    // Starting at 0 keeps both results from going negative: with every point outside, inner is 0,
    // where CalcStatistics reports -1. The points are taken as given, without probe compensation.
    float minimum = 0.0f, maximum = 0.0f;
    for (const CQNLPt& p : cloud->m_Points) {
        const float d = SignedDistance(&p.x, nullptr);
        minimum = std::min(minimum, d);
        maximum = std::max(maximum, d);
    }
    inner = -minimum;
    outer = maximum;
}

bool CQNLMinMaxFitBase::CheckIdentical(CObjPtCloud* cloud)
{
    const std::vector<CQNLPt>& pts = cloud->m_Points;
    // Comparing neighbours is enough, as exact equality carries through the chain. An empty cloud
    // or a single point counts as identical.
    for (std::size_t i = 1; i < pts.size(); ++i)
        if (pts[i].x != pts[i - 1].x || pts[i].y != pts[i - 1].y || pts[i].z != pts[i - 1].z)
            return false;
    m_pMonitor->LogText("All points identical!\n");
    return true;
}

namespace {

// The least-squares segment of the cloud: start, unit direction and length; false (logged)
// when the fit fails or the segment has no length.
bool FitSegment(CCalcFitLine& fit, CQNLMonitor* monitor, CObjPtCloud* cloud, float* start, float* dir,
                float& length)
{
    float end[3];
    if (fit.FitLineSegment(cloud, start, end) != 0) {
        monitor->LogText("Check collinear: Fit line failed!\n");
        return false;
    }
    for (int k = 0; k < 3; ++k)
        dir[k] = end[k] - start[k];
    length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    // Has to come before the division; dir is not a unit vector when this returns false.
    if (length == 0.0f) {
        monitor->LogText("Check collinear: Fit line length = 0!\n");
        return false;
    }
    for (int k = 0; k < 3; ++k)
        dir[k] /= length;
    return true;
}

} // namespace

bool CQNLMinMaxFitBase::CheckCollinear(CObjPtCloud* cloud)
{
    float start[3], dir[3], length = 0.0f;
    // A cloud without a usable segment counts as collinear, so the callers refuse it.
    if (!FitSegment(m_FitLine, m_pMonitor, cloud, start, dir, length))
        return true;
    float largest = 0.0f;
    for (const CQNLPt& p : cloud->m_Points)
        largest = std::max(largest, std::sqrt(m_pMath->PointLineDistanceSq(&p.x, start, dir)));
    // The limit scales with the cloud: along a segment 100 long, the points are collinear when all
    // lie less than 1 from the line.
    if (largest < 0.01f * length) {
        m_pMonitor->LogText("All points collinear\n");
        return true;
    }
    return false;
}

bool CQNLMinMaxFitBase::CheckCoplanar(CObjPtCloud* cloud)
{
    // The line is fitted only for its length, which scales the flatness limit as in
    // CheckCollinear. A failed line or plane fit counts as coplanar.
    float start[3], dir[3], length = 0.0f;
    if (!FitSegment(m_FitLine, m_pMonitor, cloud, start, dir, length))
        return true;
    float centre[3], normal[3];
    if (m_FitPlane.FitPlane(cloud, centre, normal) != 0) {
        m_pMonitor->LogText("Check coplanar: Fit plane failed!\n");
        return true;
    }
    float largest = 0.0f;
    for (const CQNLPt& p : cloud->m_Points)
        largest = std::max(largest, m_pMath->AbsPlaneDistance(&p.x, centre, normal));
    if (largest < 0.01f * length) {
        m_pMonitor->LogText("All points coplanar\n");
        return true;
    }
    return false;
}

int CQNLMinMaxFitBase::PerpendicularVector(const float* v, float* out)
{
    // Two components, one of them the largest, are swapped with one sign changed, which makes the
    // dot product with v zero. Including the largest keeps w away from zero unless v itself is
    // zero. For example, (0, 0, 2) gives (-2, 0, 0) and then (-1, 0, 0).
    const float ax = std::fabs(v[0]), ay = std::fabs(v[1]), az = std::fabs(v[2]);
    float w[3];
    if (ax >= ay && ax >= az)
        w[0] = v[1], w[1] = -v[0], w[2] = 0.0f;
    else if (ay >= ax && ay >= az)
        w[0] = 0.0f, w[1] = v[2], w[2] = -v[1];
    else
        w[0] = -v[2], w[1] = 0.0f, w[2] = v[0];
    if (m_pMath->Normalize(w[0], w[1], w[2]) != 0)
        return -1;
    out[0] = w[0], out[1] = w[1], out[2] = w[2];
    return 0;
}

// ---- Frame and unit helpers ---------------------------------------------------------------

void CQNLMinMaxFitBase::ToWorking(const float* p, float* q) const
{
    const double* m = m_FitFrame.m;
    // q is written while p is still being read, so the two must not be the same array. The rotated
    // part is rounded to float before the translation is added, just as in CalcSectorAngle.
    for (int c = 0; c < 3; ++c)
        q[c] = static_cast<float>(static_cast<float>(m[c] * p[0] + m[3 + c] * p[1] + m[6 + c] * p[2]) +
                                  (c == 0 ? m_FitFrame.tx : c == 1 ? m_FitFrame.ty : m_FitFrame.tz));
}

void CQNLMinMaxFitBase::ToWorldOrientation(const float* v, float* out) const
{
    const double* m = m_FitFrame.m;
    // The local copy lets v and out be the same array.
    float r[3];
    for (int row = 0; row < 3; ++row)
        r[row] = static_cast<float>(m[3 * row] * v[0] + m[3 * row + 1] * v[1] + m[3 * row + 2] * v[2]);
    out[0] = r[0], out[1] = r[1], out[2] = r[2];
}

void CQNLMinMaxFitBase::AxisPointAtHeight(double z, float* out) const
{
    // Inverts q = M^T p + t for q = (0, 0, z), which gives p = M (q - t). With M the identity, t =
    // (0, 0, 5) and z = 7, the point is (0, 0, 2) before the units are converted.
    const float v[3] = {static_cast<float>(-m_FitFrame.tx), static_cast<float>(-m_FitFrame.ty),
                        static_cast<float>(z - m_FitFrame.tz)};
    float w[3];
    ToWorldOrientation(v, w);
    ToWorldUnits(w, out);
}

void CQNLMinMaxFitBase::FrameAxis(float* out) const
{
    const double* m = m_FitFrame.m;
    out[0] = static_cast<float>(m[2]), out[1] = static_cast<float>(m[5]), out[2] = static_cast<float>(m[8]);
}

void CQNLMinMaxFitBase::FrameOrigin(float* out) const
{
    const float t[3] = {static_cast<float>(-m_FitFrame.tx), static_cast<float>(-m_FitFrame.ty),
                        static_cast<float>(-m_FitFrame.tz)};
    // Unlike AxisPointAtHeight, this leaves out ToWorldUnits, so the scale and shift are still in
    // the result.
    ToWorldOrientation(t, out);
}

void CQNLMinMaxFitBase::SetFrameFromRotation(const float* R, const float* u)
{
    // CQNLQTrafo takes its rotation column by column: M = R^T row by row.
    double m[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[3 * r + c] = R[3 * c + r];
    m_FitFrame.SetFromMatrix(m, u[0], u[1], u[2]);
}

void CQNLMinMaxFitBase::SetFrameFromDirection(const float* point, const float* direction)
{
    const float origin[3] = {0, 0, 0}, zAxis[3] = {0, 0, 1};
    float R[9], u[3];
    m_pMath->TransformFromDirections(point, origin, direction, zAxis, R, u, false);
    SetFrameFromRotation(R, u);
}

void CQNLMinMaxFitBase::ToWorkingUnits(const double* p, float* out) const
{
    // The shift is subtracted in double before the cast, so large coordinates lose fewer digits.
    for (int k = 0; k < 3; ++k)
        out[k] = static_cast<float>((p[k] - m_Shift[k]) * m_fScale);
}

void CQNLMinMaxFitBase::ToWorldUnits(const float* p, float* out) const
{
    for (int k = 0; k < 3; ++k)
        out[k] = p[k] / m_fScale + m_Shift[k];
}

CObjPtCloud* CQNLMinMaxFitBase::Compensated(CObjPtCloud* cloud, CObjPtCloud& scratch)
{
    if (m_ProbeRadii.empty())
        return cloud;
    // The returned pointer then refers to the caller's scratch cloud, which must outlive its use.
    CompensateProbeRadius(cloud, &scratch);
    return &scratch;
}

void CQNLMinMaxFitBase::ParameterLimits(int, double& lower, double& upper) const
{
    lower = 0.0;
    upper = HUGE_VAL;
}

float CQNLMinMaxFitBase::ProbeRadius(const CQNLPt& p) const
{
    const std::size_t k = static_cast<std::size_t>(p.state);
    return p.state >= 0 && k < m_ProbeRadii.size() ? m_ProbeRadii[k] : 0.0f;
}

int CQNLMinMaxFitBase::AddResultObject(CQNLObject* source, CQNLObject* object, const char* group)
{
    // This method takes over the object even on failure: without a document it is deleted, and the
    // caller must not use it again.
    CQNLDocInterface* doc = QnlDocCalls(m_pDoc);
    if (doc == nullptr) {
        delete object;
        return -1;
    }
    doc->AddObject(source, object, 1);
    object->SetPointSize(static_cast<float>(QnlDisplaySwitches().defaultPtSize + 1));
    if (group != nullptr)
        object->SetGroupName(group);
    return 0;
}

void CQNLMinMaxFitBase::AxisIncrementTrafo(CQNLQTrafo& trafo, double phiX, double phiY, double cX, double cY,
                                           double cZ)
{
    const double sx = std::sin(phiX), cx = std::cos(phiX), sy = std::sin(phiY), cy = std::cos(phiY);
    // R row by row; CQNLQTrafo takes its own rotation R^T column by column, which is R row by
    // row, so points map to R^T q.
    const double R[9] = {cy, sy * sx, sy * cx, 0, cx, -sx, -sy, cy * sx, cy * cx};
    trafo.SetFromMatrix(R, 0, 0, 0);
    const double c[3] = {cX, cY, cZ};
    double t[3];
    // t = -R^T c sends the centre c to the origin. With both angles 0, R is the identity and t is
    // simply -c.
    for (int i = 0; i < 3; ++i)
        t[i] = -(R[i] * c[0] + R[3 + i] * c[1] + R[6 + i] * c[2]);
    trafo.tx = t[0], trafo.ty = t[1], trafo.tz = t[2];
}

void CQNLMinMaxFitBase::FoldIncrement(double phiX, double phiY, double cX, double cY, double cZ)
{
    CQNLQTrafo increment;
    AxisIncrementTrafo(increment, phiX, phiY, cX, cY, cZ);
    // The increment is expressed in the current working frame, so it has to act on points the
    // current frame has already mapped; swapping the factors would apply it to world coordinates.
    m_FitFrame = increment.Multiply(m_FitFrame);
}

int CQNLMinMaxFitBase::CheckSpatial(CObjPtCloud* cloud, int minimum)
{
    if (cloud->GetNumPoints() < minimum) {
        m_pMonitor->LogText("Too less points!\n");
        return evInsufficientPts;
    }
    // The tests run from the most to the least degenerate case and stop at the first hit, so the
    // log names the strongest reason.
    return CheckIdentical(cloud) || CheckCollinear(cloud) || CheckCoplanar(cloud) ? evDegeneratePtPos : evOk;
}

int CQNLMinMaxFitBase::TakeUnitDirection(int k, int mode, const float* given)
{
    // The mode is stored even for an estimated direction, whose element values stay unchanged.
    // With a zero vector the modes are already set when -3 is returned.
    SetModes3(k, mode);
    if (!IsGiven(mode))
        return evOk;
    float d[3] = {given[0], given[1], given[2]};
    if (m_pMath->Normalize(d[0], d[1], d[2]) != 0)
        return evWrongParameters;
    SetElement3(k, d);
    return evOk;
}

void CQNLMinMaxFitBase::CoveredSegment(CObjPtCloud* cloud, const float* origin, const float* direction,
                                        float& tMin, float& tMax, float* start)
{
    tMin = tMax = 0.0f;
    std::copy(origin, origin + 3, start);
    // Seeds both limits from the first point: parameters 3, 5 and 9 give 3 to 9, not 0 to 9.
    bool first = true;
    for (const CQNLPt& p : cloud->m_Points) {
        float t = 0.0f, foot[3];
        m_pMath->ProjectPointOnLine(&p.x, origin, direction, &t, foot);
        if (first || t > tMax)
            tMax = t;
        if (first || t < tMin) {
            tMin = t;
            std::copy(foot, foot + 3, start);
        }
        first = false;
    }
}

void CQNLMinMaxFitBase::TakePoint(int k, int mode, const float* given)
{
    SetModes3(k, mode);
    if (IsGiven(mode))
        SetElement3(k, given);
}

bool CQNLMinMaxFitBase::StartSampling(CObjPtCloud* cloud, CObjPtCloud* full)
{
    m_pMonitor->LogFormat("#points = %d, max = %d\n", cloud->GetNumPoints(), MaxPoints());
    // The decision rests on the full cloud, since cloud may be the smaller one; a full cloud of
    // exactly MaxPoints is not sampled.
    const bool sampling = MaxPoints() < full->GetNumPoints();
    if (sampling)
        m_pMonitor->LogText("Sampling on\n");
    return sampling;
}

int CQNLMinMaxFitBase::CheckNotCollinear(CObjPtCloud* cloud)
{
    if (cloud->GetNumPoints() <= 2) {
        m_pMonitor->LogText("Too less points!\n");
        return evInsufficientPts;
    }
    return CheckIdentical(cloud) || CheckCollinear(cloud) ? evDegeneratePtPos : evOk;
}

double CQNLMinMaxFitBase::StepLength() const
{
    // Exponent 0 is the full step, -1 gives 0.5, and the lowest one HalvingStep tries, -12, gives
    // 1/4096.
    return std::ldexp(1.0, m_nStepExponent);
}
