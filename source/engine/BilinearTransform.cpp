/*
 * Turns an analog transfer function into a digital one by replacing s with 2r (1 - 1/z) / (1 +
 * 1/z). Orders up to three use written-out formulas; higher orders go through a weight matrix that
 * buildWeights derives from binomial coefficients and that is kept until the order or rate
 * changes.
 */
#include "BilinearTransform.h"

#include <cstddef>
#include <initializer_list>
#include <utility>

using std::size_t;

namespace torvel
{
long long BilinearTransform::binomial (int n, int k) noexcept
{
    // Zero outside the valid range lets buildWeights sum over every l without bounding k - l.
    if (k < 0 || k > n)
        return 0;
    if (k == 0)
        return 1;
    // Multiplying before dividing keeps the integer division exact: C(4, 2) = 4 * C(3, 1) / 2 = 12
    // / 2 = 6.
    return static_cast<long long> (n) * binomial (n - 1, k - 1) / k;
}

// Multiplying numerator and denominator by (1 + 1/z)^N, the power s^i becomes
// (2r)^i (1 - 1/z)^i (1 + 1/z)^(N - i); the weight of z^-k in it is
// (2r)^i * sum over l of C(i, l) (-1)^l C(N - i, k - l).
void BilinearTransform::buildWeights (int order, double r)
{
    const auto size = static_cast<size_t> (order + 1);
    weights.assign (size * size, 0.0);

    for (int k = 0; k <= order; ++k)
    {
        double scale = 1.0;
        for (int i = 0; i <= order; ++i)
        {
            long long sum = 0;
            for (int l = 0; l <= i; ++l)
            {
                const long long sign = (l % 2 == 0) ? 1 : -1;
                sum += sign * binomial (i, l) * binomial (order - i, k - l);
            }
            // Row k is the output power of 1/z, column i the input power of s. For order 1, row 1
            // holds 1 and -2r, as in the written-out case.
            weights[static_cast<size_t> (k) * size + static_cast<size_t> (i)] = scale * static_cast<double> (sum);
            scale *= 2.0 * r;
        }
    }

    cachedOrder = order;
    cachedRate = r;
}

// Inputs are in ascending powers of s, outputs in ascending powers of 1/z, with order + 1 entries
// each. The result is not normalised, so a[0] is generally not 1. The outputs must not overlap the
// inputs, which are read again after out[0] is written.
void BilinearTransform::transform (const double* B, const double* A, int order, double r, double* b, double* a)
{
    const double K = 2.0 * r;

    switch (order)
    {
        case 0:
            b[0] = B[0];
            a[0] = A[0];
            return;

        case 1:
            for (auto [in, out] : { std::pair { B, b }, std::pair { A, a } })
            {
                out[0] = in[0] + in[1] * K;
                out[1] = in[0] - in[1] * K;
            }
            return;

        case 2:
        {
            const double K2 = K * K;
            for (auto [in, out] : { std::pair { B, b }, std::pair { A, a } })
            {
                // An input of 1, 0, 0 gives 1, 2, 1, the expansion of (1 + 1/z)^2.
                out[0] = in[0] + in[1] * K + in[2] * K2;
                out[1] = 2.0 * in[0] - 2.0 * in[2] * K2;
                out[2] = in[0] - in[1] * K + in[2] * K2;
            }
            return;
        }

        case 3:
        {
            const double K2 = K * K;
            const double K3 = K2 * K;
            for (auto [in, out] : { std::pair { B, b }, std::pair { A, a } })
            {
                out[0] = in[0] + in[1] * K + in[2] * K2 + in[3] * K3;
                out[1] = 3.0 * in[0] + in[1] * K - in[2] * K2 - 3.0 * in[3] * K3;
                out[2] = 3.0 * in[0] - in[1] * K - in[2] * K2 + 3.0 * in[3] * K3;
                out[3] = in[0] - in[1] * K + in[2] * K2 - in[3] * K3;
            }
            return;
        }

        default:
            break;
    }

    // Only a new order or rate rebuilds the table, which may allocate.
    if (order != cachedOrder || r != cachedRate)
        buildWeights (order, r);

    const auto size = static_cast<size_t> (order + 1);
    for (size_t k = 0; k < size; ++k)
    {
        double sumB = 0.0;
        double sumA = 0.0;
        for (size_t i = 0; i < size; ++i)
        {
            sumB += weights[k * size + i] * B[i];
            sumA += weights[k * size + i] * A[i];
        }
        b[k] = sumB;
        a[k] = sumA;
    }
}
} // namespace torvel
