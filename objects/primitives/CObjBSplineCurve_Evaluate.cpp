// Evaluation of the B-spline curve: de Boor at a parameter and the sample polyline the curve
// draws and picks with. The fits of fitting/CCalcBSplineCurve build on these.
#include <vector>

#include "objects/primitives/CObjBSplineCurve.h"
#include "objects/CObjPtCloud.h"

int CObjBSplineCurve::EvaluableDimension() const
{
    const CObjBSplineCurve& c = *this;
    const int N = c.GetNumControlPoints();
    const int p = c.GetDegree();
    // Four control points of degree 3 need exactly 8 knots. This equality keeps the knot and row
    // indices used by Evaluate and SampleCurve in range.
    if (N == 0 || p < 0 || c.GetNumKnots() != N + p + 1)
        return 0;
    // The column count is used rather than the stored dimension, so loops over coordinates match
    // the matrix even if the two differ.
    return c.GetControlPoints()->GetCols();
}

// Although const, this updates the cached span, so calls on one curve from several threads need a
// lock.
bool CObjBSplineCurve::Evaluate(double x, double* out) const
{
    const CObjBSplineCurve& c = *this;
    const int N = c.GetNumControlPoints();
    const int p = c.GetDegree();
    const int dim = EvaluableDimension();
    if (dim == 0)
        return false;
    auto take = [&](int row) {
        for (int k = 0; k < dim; ++k)
            out[k] = c.GetControlPointCoord(row, k);
    };
    // Spans are half open, so none contains the end knot t[N]. With knots 0 0 0 0 1 1 1 1 and N =
    // 4, x = 1 is answered here with control point 3.
    if (x >= c.GetKnot(N)) {
        take(N - 1);
        return true;
    }
    if (x < c.GetKnot(p)) {
        take(0);
        return true;
    }
    // Span k in p .. N-1 with t[k] <= x < t[k+1], searched from the cached span.
    c.SetSpan(c.GetSpan());
    int k = c.GetSpan();
    if (k > N - 1)
        k = p;
    // The search below only moves upwards, so a cached span that starts after x must go back to
    // the first one.
    if (!(c.GetKnot(k) <= x))
        k = p;
    // A repeated knot equal to x is stepped over too, which lands on a span of positive length.
    while (k < N - 1 && !(x < c.GetKnot(k + 1)))
        ++k;
    c.SetSpan(k);
    std::vector<double> d(static_cast<size_t>(p + 1) * dim);
    for (int i = 0; i <= p; ++i)
        for (int j = 0; j < dim; ++j)
            d[static_cast<size_t>(i) * dim + j] = c.GetControlPointCoord(k - p + i, j);
    // Each round blends neighbours in place. Index i runs downwards so that d[i - 1] still holds
    // the previous round's value. For degree 1, knots 0 0 1 1, control values 2 and 6 and x =
    // 0.25, a is 0.25 and the result is 0.75 * 2 + 0.25 * 6 = 3.
    for (int r = 1; r <= p; ++r)
        for (int i = p; i >= r; --i) {
            const double left = c.GetKnot(k - p + i), right = c.GetKnot(k + 1 + i - r);
            // Coinciding knots get weight 0 instead of a division by zero.
            const double a = right > left ? (x - left) / (right - left) : 0.0;
            for (int j = 0; j < dim; ++j)
                d[static_cast<size_t>(i) * dim + j] =
                    (1.0 - a) * d[static_cast<size_t>(i - 1) * dim + j] + a * d[static_cast<size_t>(i) * dim + j];
        }
    for (int j = 0; j < dim; ++j)
        out[j] = d[static_cast<size_t>(p) * dim + j];
    return true;
}

void CObjBSplineCurve::SampleCurve(int count, CObjPtCloud* cloud) const
{
    const CObjBSplineCurve& c = *this;
    const int N = c.GetNumControlPoints();
    const int K = c.GetNumKnots();
    const int p = c.GetDegree();
    const int dim = EvaluableDimension();
    if (dim == 0)
        return;
    std::vector<double> value(static_cast<size_t>(dim));
    auto append = [&](const double* v) {
        CQNLPt q;
        q.x = static_cast<float>(v[0]);
        // Coordinates the curve lacks become 0, and those past the third are dropped.
        q.y = dim > 1 ? static_cast<float>(v[1]) : 0.0f;
        q.z = dim > 2 ? static_cast<float>(v[2]) : 0.0f;
        cloud->AddPoint(q);
    };
    auto appendAt = [&](double x) {
        if (Evaluate(x, value.data()))
            append(value.data());
    };
    auto appendControl = [&](int row) {
        for (int j = 0; j < dim; ++j)
            value[j] = c.GetControlPointCoord(row, j);
        append(value.data());
    };
    appendControl(0);
    // K - p - 2 equals N - 1, the last span. The knot of span p is skipped because the first
    // control point already stands for the start.
    for (int i = p; i <= K - p - 2; ++i) {
        const double t0 = c.GetKnot(i), t1 = c.GetKnot(i + 1);
        if (i > p)
            appendAt(t0);
        // Both span ends are left out: count 3 over 0 to 1 gives 0.25, 0.5 and 0.75. The next span
        // or the last control point supplies the end.
        for (int j = 1; j <= count; ++j)
            appendAt(t0 + j * (t1 - t0) / (count + 1));
    }
    appendControl(N - 1);
}
