// CRegMathCore::EigenGeneral: eigenvalues and eigenvectors of a general real matrix by the
// EISPACK sequence: balancing (BALANC, radix 2), reduction to Hessenberg form by stabilised
// elementary transformations (ELMHES), accumulation of those (ELTRAN), the double-shift QR
// iteration with back substitution (HQR2) and back transformation (BALBAK).

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/math/CRegMathCore.h"

namespace {

// Computes eigenvalues and eigenvectors by passing one working copy of the matrix through a chain
// of in-place steps. EigenGeneral owns that copy, the vector matrix z and the bookkeeping arrays,
// and the steps must run in its order. Balance sets low, high and scale for the later steps, and
// ReduceHessenberg leaves its multipliers below the subdiagonal, where AccumulateHessenberg reads
// them before QrIteration overwrites the matrix. BalanceBack and NormalizeVectors then turn z into
// the final vectors.
constexpr double kMachEps = 2.220446049250313e-16;  // 2^-52

// Dense n x n matrix stored by rows, indexed from 0.
struct RowMatrix {
    int n;
    std::vector<double> v;
    explicit RowMatrix(int order) : n(order), v(static_cast<size_t>(order) * order, 0.0) {}
    double& operator()(int i, int j) { return v[static_cast<size_t>(i) * n + j]; }
};

// Permutes rows and columns that isolate eigenvalues to the ends and scales the remaining
// block low..high by powers of two until its row and column norms are balanced. scale keeps
// the permutation indices outside low..high and the scale factors inside.
void Balance(RowMatrix& a, int& low, int& high, std::vector<double>& scale)
{
    const int n = a.n;
    const double radix = 2.0, sqrdx = radix * radix;
    int k = 0, l = n - 1;
    // k and l are captured by reference, so a swap covers the ranges current at the call. Storing
    // j in scale[m] lets BalanceBack repeat the swap on the vectors.
    auto exchange = [&](int j, int m) {
        scale[m] = j;
        if (j == m)
            return;
        for (int i = 0; i <= l; i++)
            std::swap(a(i, j), a(i, m));
        for (int i = k; i < n; i++)
            std::swap(a(j, i), a(m, i));
    };
    // Rows whose off-diagonal part (within columns 0..l) is zero go to the bottom.
    for (bool found = true; found && l >= 0;) {
        found = false;
        for (int j = l; j >= 0; j--) {
            bool isolated = true;
            for (int i = 0; i <= l && isolated; i++)
                isolated = i == j || a(j, i) == 0.0;
            if (isolated) {
                exchange(j, l);
                // One row is left, so permutations alone made the matrix triangular. scale[0] now
                // holds an index and not a factor.
                if (l == 0) {
                    low = high = 0;
                    return;
                }
                l--;
                // Shrinking the block can isolate further rows, so the search starts again from
                // the new end.
                found = true;
                break;
            }
        }
    }
    // Columns whose off-diagonal part (within rows k..l) is zero go to the left.
    for (bool found = true; found;) {
        found = false;
        for (int j = k; j <= l; j++) {
            bool isolated = true;
            for (int i = k; i <= l && isolated; i++)
                isolated = i == j || a(i, j) == 0.0;
            if (isolated) {
                exchange(j, k);
                k++;
                found = true;
                break;
            }
        }
    }
    for (int i = k; i <= l; i++)
        scale[i] = 1.0;
    for (bool noconv = true; noconv;) {
        noconv = false;
        for (int i = k; i <= l; i++) {
            double c = 0.0, r = 0.0;
            for (int j = k; j <= l; j++) {
                if (j == i)
                    continue;
                c += std::fabs(a(j, i));
                r += std::fabs(a(i, j));
            }
            // With a zero sum no factor can balance the pair, and one of the loops below would not
            // end.
            if (c == 0.0 || r == 0.0)
                continue;
            double g = r / radix, f = 1.0;
            const double s = c + r;
            // Looks for the f that brings c * f and r / f together; c moves by 4 because f enters
            // squared. For c = 1 and r = 64, c runs through 4, 16 and 64 and f becomes 8, so both
            // norms end at 8.
            while (c < g) {
                f *= radix;
                c *= sqrdx;
            }
            g = r * radix;
            while (c >= g) {
                f /= radix;
                c /= sqrdx;
            }
            // Scaling has to cut the sum of the norms by more than 5 percent, which stops endless
            // small corrections. In the example (64 + 64) / 8 = 16 is below 0.95 * 65 = 61.75.
            if ((c + r) / f < 0.95 * s) {
                g = 1.0 / f;
                scale[i] *= f;
                noconv = true;
                // Dividing the row and multiplying the column by f keeps the eigenvalues. The
                // ranges reach beyond the block because the outer parts enter the back
                // substitution.
                for (int j = k; j < n; j++)
                    a(i, j) *= g;
                for (int j = 0; j <= l; j++)
                    a(j, i) *= f;
            }
        }
    }
    low = k;
    high = l;
}

// Reduces rows and columns low..high to upper Hessenberg form; perm records the interchanges.
void ReduceHessenberg(RowMatrix& a, int low, int high, std::vector<int>& perm)
{
    const int n = a.n;
    for (int m = low + 1; m <= high - 1; m++) {
        double x = 0.0;
        int i = m;
        for (int j = m; j <= high; j++) {
            // Taking the largest element as pivot keeps the multipliers y at magnitude 1 or less.
            if (std::fabs(a(j, m - 1)) > std::fabs(x)) {
                x = a(j, m - 1);
                i = j;
            }
        }
        perm[m] = i;
        if (i != m) {
            // Rows and columns are swapped together, since a similarity transformation is what
            // keeps the eigenvalues.
            for (int j = m - 1; j < n; j++)
                std::swap(a(i, j), a(m, j));
            for (int j = 0; j <= high; j++)
                std::swap(a(j, i), a(j, m));
        }
        if (x == 0.0)
            continue;
        for (i = m + 1; i <= high; i++) {
            double y = a(i, m - 1);
            if (y == 0.0)
                continue;
            y /= x;
            // The multiplier is stored in the place of the eliminated element: pivot -4 and
            // element 2 give -0.5. The row step below is paired with its inverse column step,
            // again to keep the eigenvalues.
            a(i, m - 1) = y;
            for (int j = m; j < n; j++)
                a(i, j) -= y * a(m, j);
            for (int j = 0; j <= high; j++)
                a(j, m) += y * a(j, i);
        }
    }
}

// Accumulates the transformations of ReduceHessenberg into z.
void AccumulateHessenberg(RowMatrix& a, int low, int high, const std::vector<int>& perm, RowMatrix& z)
{
    const int n = a.n;
    std::fill(z.v.begin(), z.v.end(), 0.0);
    for (int i = 0; i < n; i++)
        z(i, i) = 1.0;
    // Builds the product from the last elimination back to the first, so the part of z behind mp
    // is finished when the recorded interchange moves its rows.
    for (int mp = high - 1; mp > low; mp--) {
        for (int i = mp + 1; i <= high; i++)
            z(i, mp) = a(i, mp - 1);
        int i = perm[mp];
        if (i == mp)
            continue;
        for (int j = mp; j <= high; j++) {
            z(mp, j) = z(i, j);
            z(i, j) = 0.0;
        }
        z(i, mp) = 1.0;
    }
}

// Complex division (ar + i ai) / (br + i bi).
void ComplexDivide(double ar, double ai, double br, double bi, double& cr, double& ci)
{
    // Dividing by |br| + |bi| first keeps the squares from overflowing for large divisors.
    // Example: (1 + 2i) / (3 + 4i) gives 0.44 + 0.08i. The inputs are copies, so cr and ci may
    // refer to the same elements.
    double s = std::fabs(br) + std::fabs(bi);
    double ars = ar / s, ais = ai / s, brs = br / s, bis = bi / s;
    s = brs * brs + bis * bis;
    cr = (ars * brs + ais * bis) / s;
    ci = (ais * brs - ars * bis) / s;
}

// Finds all eigenvalues of the Hessenberg matrix h (rows and columns low..high active) by the
// double-shift QR iteration, accumulating the transformations into z, then the eigenvectors by
// back substitution. Returns false when an eigenvalue needs more than 30 iterations or the
// matrix norm is 0.
bool QrIteration(RowMatrix& h, int low, int high, std::vector<double>& wr, std::vector<double>& wi, RowMatrix& z)
{
    const int n = h.n;
    double norm = 0.0;
    for (int i = 0, k = 0; i < n; i++) {
        // The sum starts at the subdiagonal, as k trails i by one; multipliers of the reduction
        // still lie below it.
        for (int j = k; j < n; j++)
            norm += std::fabs(h(i, j));
        k = i;
        if (i < low || i > high) {
            wr[i] = h(i, i);
            wi[i] = 0.0;
        }
    }
    int en = high;
    double t = 0.0, p = 0.0, q = 0.0, r = 0.0, s = 0.0, w = 0.0, x = 0.0, y = 0.0, zz = 0.0;
    while (en >= low) {
        int its = 0;
        const int na = en - 1, enm2 = na - 1;
        for (;;) {
            // Look for a single small sub-diagonal element.
            int l = en;
            // An element negligible against its diagonal neighbours splits the matrix, and rows
            // l..en iterate on their own. If none is found, l ends at low.
            for (; l > low; l--) {
                s = std::fabs(h(l - 1, l - 1)) + std::fabs(h(l, l));
                if (s == 0.0)
                    s = norm;
                if (std::fabs(h(l, l - 1)) <= kMachEps * s)
                    break;
            }
            x = h(en, en);
            if (l == en) {  // one root found
                // t is the sum of the exceptional shifts taken off the diagonal, so it is added
                // back to get the eigenvalue.
                h(en, en) = x + t;
                wr[en] = h(en, en);
                wi[en] = 0.0;
                en = na;
                break;
            }
            y = h(na, na);
            w = h(en, na) * h(na, en);
            if (l == na) {  // two roots found
                // Example with y = 4, x = 3 and w = 2: p = 0.5, q = 2.25 and zz = 0.5 + 1.5 = 2,
                // so the roots are 3 + 2 = 5 and 3 - 2 / 2 = 2. Giving the square root the sign of
                // p avoids cancellation.
                p = (y - x) / 2.0;
                q = p * p + w;
                zz = std::sqrt(std::fabs(q));
                h(en, en) = x + t;
                x = h(en, en);
                h(na, na) = y + t;
                if (q >= 0.0) {  // real pair
                    zz = p + std::copysign(zz, p);
                    wr[na] = x + zz;
                    wr[en] = wr[na];
                    if (zz != 0.0)
                        wr[en] = x - w / zz;
                    wi[na] = 0.0;
                    wi[en] = 0.0;
                    x = h(en, na);
                    s = std::fabs(x) + std::fabs(zz);
                    p = x / s;
                    q = zz / s;
                    r = std::sqrt(p * p + q * q);
                    p /= r;
                    q /= r;
                    // This rotation makes the 2 x 2 block triangular. It also covers the columns
                    // right of the block and the rows above it, because the back substitution
                    // needs the complete triangular form; z takes the same rotation.
                    for (int j = na; j < n; j++) {
                        zz = h(na, j);
                        h(na, j) = q * zz + p * h(en, j);
                        h(en, j) = q * h(en, j) - p * zz;
                    }
                    for (int i = 0; i <= en; i++) {
                        zz = h(i, na);
                        h(i, na) = q * zz + p * h(i, en);
                        h(i, en) = q * h(i, en) - p * zz;
                    }
                    for (int i = low; i <= high; i++) {
                        zz = z(i, na);
                        z(i, na) = q * zz + p * z(i, en);
                        z(i, en) = q * z(i, en) - p * zz;
                    }
                } else {  // complex pair
                    // The positive imaginary part comes first, an order on which the back
                    // substitution and NormalizeVectors rely.
                    wr[na] = x + p;
                    wr[en] = x + p;
                    wi[na] = zz;
                    wi[en] = -zz;
                }
                en = enm2;
                break;
            }
            if (its == 30)
                return false;
            // Regular shifts can cycle without converging, so iterations 10 and 20 take an ad hoc
            // shift from the subdiagonal elements instead.
            if (its == 10 || its == 20) {  // exceptional shift
                t += x;
                for (int i = low; i <= en; i++)
                    h(i, i) -= x;
                s = std::fabs(h(en, na)) + std::fabs(h(na, enm2));
                x = 0.75 * s;
                y = x;
                w = -0.4375 * s * s;
            }
            its++;
            // Look for two consecutive small sub-diagonal elements.
            int m = enm2;
            for (; m >= l; m--) {
                zz = h(m, m);
                r = x - zz;
                s = y - zz;
                // p, q and r are, up to a factor, the first column of the product of the two
                // shifted matrices. Working from x, y and w keeps the arithmetic real even for
                // complex shifts.
                p = (r * s - w) / h(m + 1, m) + h(m, m + 1);
                q = h(m + 1, m + 1) - zz - r - s;
                r = h(m + 2, m + 1);
                s = std::fabs(p) + std::fabs(q) + std::fabs(r);
                p /= s;
                q /= s;
                r /= s;
                // Must come before the next test, which reads the element to the left of row m and
                // would leave the active block.
                if (m == l)
                    break;
                if (std::fabs(h(m, m - 1)) * (std::fabs(q) + std::fabs(r)) <=
                    kMachEps * std::fabs(p) * (std::fabs(h(m - 1, m - 1)) + std::fabs(zz) + std::fabs(h(m + 1, m + 1))))
                    break;
            }
            // Clears the places below the subdiagonal, which may hold remains of earlier sweeps or
            // multipliers of the reduction.
            for (int i = m + 2; i <= en; i++) {
                h(i, i - 2) = 0.0;
                if (i != m + 2)
                    h(i, i - 3) = 0.0;
            }
            // Double QR step on rows l..en and columns m..en.
            for (int k = m; k <= na; k++) {
                const bool notlast = k != na;
                if (k != m) {
                    p = h(k, k - 1);
                    q = h(k + 1, k - 1);
                    r = notlast ? h(k + 2, k - 1) : 0.0;
                    x = std::fabs(p) + std::fabs(q) + std::fabs(r);
                    if (x == 0.0)
                        continue;
                    p /= x;
                    q /= x;
                    r /= x;
                }
                // s takes the sign of p, so p + s adds like signs and loses no digits to
                // cancellation.
                s = std::copysign(std::sqrt(p * p + q * q + r * r), p);
                // The factor x undoes the scaling of p, q and r. Where a sweep starts inside the
                // block, the reflection just flips the sign of the element to the left.
                if (k != m)
                    h(k, k - 1) = -s * x;
                else if (l != m)
                    h(k, k - 1) = -h(k, k - 1);
                p += s;
                x = p / s;
                y = q / s;
                zz = r / s;
                q /= p;
                r /= p;
                // Columns k to k + 2 reach down to the subdiagonal element in row k + 3, so rows
                // below that need no update.
                const int jlast = std::min(en, k + 3);
                if (!notlast) {
                    for (int j = k; j < n; j++) {
                        p = h(k, j) + q * h(k + 1, j);
                        h(k, j) -= p * x;
                        h(k + 1, j) -= p * y;
                    }
                    for (int i = 0; i <= jlast; i++) {
                        p = x * h(i, k) + y * h(i, k + 1);
                        h(i, k) -= p;
                        h(i, k + 1) -= p * q;
                    }
                    for (int i = low; i <= high; i++) {
                        p = x * z(i, k) + y * z(i, k + 1);
                        z(i, k) -= p;
                        z(i, k + 1) -= p * q;
                    }
                } else {
                    for (int j = k; j < n; j++) {
                        p = h(k, j) + q * h(k + 1, j) + r * h(k + 2, j);
                        h(k, j) -= p * x;
                        h(k + 1, j) -= p * y;
                        h(k + 2, j) -= p * zz;
                    }
                    for (int i = 0; i <= jlast; i++) {
                        p = x * h(i, k) + y * h(i, k + 1) + zz * h(i, k + 2);
                        h(i, k) -= p;
                        h(i, k + 1) -= p * q;
                        h(i, k + 2) -= p * r;
                    }
                    for (int i = low; i <= high; i++) {
                        p = x * z(i, k) + y * z(i, k + 1) + zz * z(i, k + 2);
                        z(i, k) -= p;
                        z(i, k + 1) -= p * q;
                        z(i, k + 2) -= p * r;
                    }
                }
            }
        }
    }

    // Back substitution for the vectors of the upper triangular form. A zero matrix has no
    // defined vectors here: the routine fails.
    if (norm == 0.0)
        return false;
    // Column en of h is overwritten by its vector. Going down from n - 1 works because a smaller
    // en reads no column to its right, and the eigenvalues come from wr and wi instead of the
    // diagonal.
    for (en = n - 1; en >= 0; en--) {
        p = wr[en];
        q = wi[en];
        const int na = en - 1;
        if (q == 0.0) {  // real vector
            int m = en;
            h(en, en) = 1.0;
            for (int i = na; i >= 0; i--) {
                w = h(i, i) - p;
                r = 0.0;
                for (int j = m; j <= en; j++)
                    r += h(i, j) * h(j, en);
                // Lower row of a complex pair: its coefficient and sum wait in zz and s until the
                // upper row arrives, and then both unknowns are solved together.
                if (wi[i] < 0.0) {
                    zz = w;
                    s = r;
                    continue;
                }
                m = i;
                if (wi[i] == 0.0) {
                    t = w;
                    // A repeated eigenvalue would cause a division by zero, so a tiny value stands
                    // in. Ordinary case: h(i, i) = 3, p = 5 and r = 4 give -4 / -2 = 2.
                    if (t == 0.0)
                        t = kMachEps * norm;
                    h(i, en) = -r / t;
                } else {  // solve the real 2 x 2 equations
                    x = h(i, i + 1);
                    y = h(i + 1, i);
                    q = (wr[i] - p) * (wr[i] - p) + wi[i] * wi[i];
                    t = (x * s - zz * r) / q;
                    h(i, en) = t;
                    // Dividing by the larger coefficient limits the growth of rounding errors.
                    if (std::fabs(x) > std::fabs(zz))
                        h(i + 1, en) = (-r - w * t) / x;
                    else
                        h(i + 1, en) = (-s - y * t) / zz;
                }
            }
        } else if (q < 0.0) {  // complex vector; the last component is chosen imaginary
            // A pair is handled at its second member; at the first, q is positive and neither
            // branch runs. Column na receives the real part and column en the imaginary part of
            // the vector for the eigenvalue with positive imaginary part.
            int m = na;
            if (std::fabs(h(en, na)) > std::fabs(h(na, en))) {
                h(na, na) = q / h(en, na);
                h(na, en) = -(h(en, en) - p) / h(en, na);
            } else {
                ComplexDivide(0.0, -h(na, en), h(na, na) - p, q, h(na, na), h(na, en));
            }
            h(en, na) = 0.0;
            h(en, en) = 1.0;
            double ra = 0.0, sa = 0.0, vr = 0.0, vi = 0.0;
            for (int i = na - 1; i >= 0; i--) {
                w = h(i, i) - p;
                ra = 0.0;
                sa = 0.0;
                for (int j = m; j <= en; j++) {
                    ra += h(i, j) * h(j, na);
                    sa += h(i, j) * h(j, en);
                }
                if (wi[i] < 0.0) {
                    zz = w;
                    r = ra;
                    s = sa;
                    continue;
                }
                m = i;
                if (wi[i] == 0.0) {
                    ComplexDivide(-ra, -sa, w, q, h(i, na), h(i, en));
                    continue;
                }
                x = h(i, i + 1);
                y = h(i + 1, i);
                vr = (wr[i] - p) * (wr[i] - p) + wi[i] * wi[i] - q * q;
                vi = (wr[i] - p) * 2.0 * q;
                // The divisor vanishes when this pair equals the one being solved for; a tiny
                // value then replaces it.
                if (vr == 0.0 && vi == 0.0)
                    vr = kMachEps * norm * (std::fabs(w) + std::fabs(q) + std::fabs(x) + std::fabs(y) + std::fabs(zz));
                ComplexDivide(x * r - zz * ra + q * sa, x * s - zz * sa - q * ra, vr, vi, h(i, na), h(i, en));
                if (std::fabs(x) > std::fabs(zz) + std::fabs(q)) {
                    h(i + 1, na) = (-ra - w * h(i, na) + q * h(i, en)) / x;
                    h(i + 1, en) = (-sa - w * h(i, en) - q * h(i, na)) / x;
                } else {
                    ComplexDivide(-r - y * h(i, na), -s - y * h(i, en), zz, q, h(i + 1, na), h(i + 1, en));
                }
            }
        }
    }
    // Vectors of the roots isolated by the balancing.
    for (int i = 0; i < n; i++) {
        // Rows outside low..high took no part in the accumulation, so their vector entries are
        // copied straight from h.
        if (i >= low && i <= high)
            continue;
        for (int j = i; j < n; j++)
            z(i, j) = h(i, j);
    }
    // Multiply by the transformation matrix to get the vectors of the full matrix.
    for (int j = n - 1; j >= low; j--) {
        const int m = std::min(j, high);
        for (int i = low; i <= high; i++) {
            zz = 0.0;
            for (int k = low; k <= m; k++)
                zz += z(i, k) * h(k, j);
            z(i, j) = zz;
        }
    }
    return true;
}

// Undoes the balancing on the eigenvector rows.
void BalanceBack(RowMatrix& z, int low, int high, const std::vector<double>& scale)
{
    const int n = z.n;
    // high equals low after the early return of Balance, where scale[0] is an index and must not
    // be applied as a factor.
    for (int i = low; i <= high && high != low; i++)
        for (int j = 0; j < n; j++)
            z(i, j) *= scale[i];
    for (int ii = 0; ii < n; ii++) {
        int i = ii;
        if (i >= low && i <= high)
            continue;
        // Swaps are undone in reverse order: for low = 2 the rows go 1, 0, and behind the block
        // they rise from high + 1.
        if (i < low)
            i = low - 1 - ii;
        const int k = static_cast<int>(scale[i]);
        if (k == i)
            continue;
        for (int j = 0; j < n; j++)
            std::swap(z(i, j), z(k, j));
    }
}

// Divides each real eigenvector by its component of largest magnitude and each complex pair
// by its component of largest modulus (the first of equals); zero vectors stay.
void NormalizeVectors(RowMatrix& z, const std::vector<double>& wi)
{
    const int n = z.n;
    for (int j = 0; j < n; j++) {
        if (wi[j] == 0.0) {
            double big = 0.0;
            // big keeps its sign, so the chosen component becomes exactly 1: (2, -4) turns into
            // (-0.5, 1).
            for (int i = 0; i < n; i++)
                if (std::fabs(z(i, j)) > std::fabs(big))
                    big = z(i, j);
            if (big != 0.0)
                for (int i = 0; i < n; i++)
                    z(i, j) /= big;
        } else if (wi[j] > 0.0 && j + 1 < n) {
            double br = 0.0, bi = 0.0, bigModulus = 0.0;
            for (int i = 0; i < n; i++) {
                double modulus = std::hypot(z(i, j), z(i, j + 1));
                if (modulus > bigModulus) {
                    bigModulus = modulus;
                    br = z(i, j);
                    bi = z(i, j + 1);
                }
            }
            if (bigModulus != 0.0)
                for (int i = 0; i < n; i++)
                    ComplexDivide(z(i, j), z(i, j + 1), br, bi, z(i, j), z(i, j + 1));
            // Skips the imaginary column, which was divided together with the real one.
            j++;
        }
    }
}

} // namespace

int CRegMathCore::EigenGeneral(int n, const double* matrix, double* wr, double* wi, double* vectors)
{
    if (n < 1)
        return 1;
    RowMatrix a(n), z(n);
    // The steps destroy the matrix they work on, so the caller's input is copied.
    std::copy_n(matrix, static_cast<size_t>(n) * n, a.v.begin());
    std::vector<double> scale(static_cast<size_t>(n), 0.0), re(static_cast<size_t>(n), 0.0), im(static_cast<size_t>(n), 0.0);
    std::vector<int> perm(static_cast<size_t>(n), 0);
    int low = 0, high = n - 1;
    Balance(a, low, high, scale);
    ReduceHessenberg(a, low, high, perm);
    AccumulateHessenberg(a, low, high, perm, z);
    // Results are copied out after this point, so the output arrays keep their contents when 1 is
    // returned.
    if (!QrIteration(a, low, high, re, im, z))
        return 1;
    BalanceBack(z, low, high, scale);
    NormalizeVectors(z, im);
    std::copy(re.begin(), re.end(), wr);
    std::copy(im.begin(), im.end(), wi);
    std::copy(z.v.begin(), z.v.end(), vectors);
    return 0;
}
