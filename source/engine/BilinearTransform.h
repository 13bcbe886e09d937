#pragma once

#include <vector>

namespace torvel
{
/** Maps an analogue transfer function of order N (numerator B0..BN and denominator A0..AN in
    ascending powers of s) onto digital coefficients with s = 2r (1 - 1/z) / (1 + 1/z).

    Orders up to 3 use closed forms. Higher orders use an (N + 1) x (N + 1) weight matrix, kept
    until the order or the rate changes; building it allocates. One object serves one thread. */
class BilinearTransform
{
public:
    /** Writes b[0..N] and a[0..N], not yet normalised (a[0] is generally not 1). */
    void transform (const double* B, const double* A, int order, double r, double* b, double* a);

    /** C(n, k) computed as n C(n-1, k-1) / k in integers; 0 outside 0 <= k <= n. */
    static long long binomial (int n, int k) noexcept;

private:
    void buildWeights (int order, double r);

    std::vector<double> weights; // row k (power of 1/z), column i (power of s)
    int cachedOrder = -1;
    double cachedRate = 0.0;
};
} // namespace torvel
