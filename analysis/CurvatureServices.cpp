/*
 * Forwards status, cursor and progress calls to the application's services, and does the small
 * numeric work of curvature estimation through LAPACK and the fitting classes. Routines that
 * return a code turn any solver failure into -1, and TangentFrame is NormalFrame without its third
 * row.
 */
#include "analysis/CurvatureServices.h"

#include <cmath>
#include <cstdio>

#include "core/math/CRegMathCore.h"
#include "core/math/QNLLapack.h"
#include "fitting/CFitMath.h"
#include "core/services/CQNLProgress.h"
#include "platform/CQNLUserInterface.h"

namespace QnlCurv {

void Status(const std::string& text)
{
    QnlProgress().SetStatusText(text, 0);
}

WaitCursor::WaitCursor()
{
    QnlUI().BeginWaitCursor();
}

WaitCursor::~WaitCursor()
{
    QnlUI().EndWaitCursor();
}

void StatusFormat(const char* format, int a, int b)
{
    // Longer text is cut to 127 characters plus the terminator.
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    Status(text);
}

void Progress(int perMille)
{
    // These operations cannot be cancelled: an ESC answer is not acted on.
    QnlProgress().SetProgress(perMille);
}

void FitPlaneScatter(int n, const float* xyz, float* centroid, float* normal)
{
    CRegMathCore().FitPlaneSvd(xyz, n, centroid, normal);
}

int TangentFrame(const float* normal, float* frame)
{
    float R[9];
    if (NormalFrame(normal, R) != 0)
        return -1;
    for (int i = 0; i < 6; ++i)
        frame[i] = R[i];
    return 0;
}

int NormalFrame(const float* normal, float* R)
{
    CFitMath fit;
    return fit.RotationToDirection(normal, R) != 0 ? -1 : 0;
}

int SolveSmall(int n, float* A, float* b)
{
    int ipiv[8], info = 0;
    const int one = 1;
    // The upper bound protects ipiv, which holds eight pivots.
    if (n < 1 || n > 8)
        return -1;
    // Overwrites A with its LU factors, so the caller cannot reuse it; a positive info means an
    // exactly zero pivot.
    sgetrf_(&n, &n, A, &n, ipiv, &info);
    if (info != 0)
        return -1;
    sgetrs_("N", &n, &one, A, &n, ipiv, b, &n, &info, 1);
    return info != 0 ? -1 : 0;
}

int PrincipalFromTensor(const float* M, const float* N, float& k1, float& k2, float& mean, float* dir1, float* dir2)
{
    float A[9], w[3], work[10];
    for (int i = 0; i < 9; ++i)
        A[i] = M[i];
    const int three = 3, lwork = 10;
    int info = 0;
    ssyev_("V", "L", &three, A, &three, w, work, &lwork, &info, 1, 1);
    if (info != 0)
        return -1;
    // Eigenvectors are the columns of A. The first one within 60 degrees of N counts as the normal
    // direction and is left out; column 2 is dropped by default.
    auto dotN = [&](int k) { return std::fabs(A[3 * k] * N[0] + A[3 * k + 1] * N[1] + A[3 * k + 2] * N[2]); };
    int a = 0, b = 1;
    if (dotN(0) > 0.5f) {
        a = 1;
        b = 2;
    } else if (dotN(1) > 0.5f) {
        b = 2;
    }
    // With w[a] = 0.0375 and w[b] = 0.0125, ka is 0.1 and kb is 0, as on a cylinder of radius 10.
    const float ka = 3.0f * w[a] - w[b], kb = 3.0f * w[b] - w[a];
    const bool aFirst = std::fabs(ka) > std::fabs(kb);
    const int c1 = aFirst ? a : b, c2 = aFirst ? b : a;
    k1 = aFirst ? ka : kb;
    k2 = aFirst ? kb : ka;
    for (int i = 0; i < 3; ++i) {
        dir1[i] = A[3 * c1 + i];
        dir2[i] = A[3 * c2 + i];
    }
    mean = (k1 + k2) * 0.5f;
    return 0;
}

}  // namespace QnlCurv
