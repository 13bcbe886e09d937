#include "OouraFFT.h"

#include "engine/KeptForTheProcess.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <immintrin.h>
#include <map>
#include <mutex>
#include <utility>

namespace torvel::details
{
namespace
{
constexpr double quarterPi = 0.7853981633974483;

bool isValidSize (std::uint64_t n) noexcept
{
    return n >= 2 && (n & (n - 1)) == 0;
}

int log2OfPowerOfTwo (std::size_t n) noexcept
{
    int bits = 0;
    while ((std::size_t { 1 } << bits) < n)
        ++bits;
    return bits;
}

/** Puts `count` interleaved complex values (count a power of two) into bit-reversed order.
    The index is split into a low and a high half of its bits; scratch receives the reversal of
    every low-half value (2^ceil(bits / 2) entries, at most the square root of twice count), and the
    reversal of the whole index is put together from two look-ups. */
void permuteBitReversed (double* a, std::size_t count, std::int32_t* scratch) noexcept
{
    const int bits = log2OfPowerOfTwo (count);
    const int lowBits = (bits + 1) / 2;
    const int highBits = bits - lowBits;
    const std::size_t lowCount = std::size_t { 1 } << lowBits;
    const std::size_t highCount = std::size_t { 1 } << highBits;

    // Reversal over lowBits bits, built by doubling: bit k of the index lands on bit lowBits-1-k.
    scratch[0] = 0;
    for (std::size_t filled = 1, topBit = lowCount >> 1; filled < lowCount; filled <<= 1, topBit >>= 1)
        for (std::size_t k = 0; k < filled; ++k)
            scratch[filled + k] = scratch[k] + static_cast<std::int32_t> (topBit);

    const int narrowing = lowBits - highBits; // 0 or 1: the high half may be one bit shorter

    for (std::size_t high = 0; high < highCount; ++high)
    {
        const auto reversedHigh = static_cast<std::size_t> (scratch[high]) >> narrowing;

        for (std::size_t low = 0; low < lowCount; ++low)
        {
            const std::size_t index = (high << lowBits) | low;
            const std::size_t reversed = (static_cast<std::size_t> (scratch[low]) << highBits) | reversedHigh;

            if (index < reversed)
            {
                std::swap (a[2 * index], a[2 * reversed]);
                std::swap (a[2 * index + 1], a[2 * reversed + 1]);
            }
        }
    }
}

/** The twiddles of radix-4 group g: w1 = W[g] from the bit-reversed table, w2 = w1^2 (which the
    table holds at g/2, turned by a quarter for odd g), w3 = w1 * w2 by the triple-angle identities. */
struct GroupTwiddles
{
    GroupTwiddles (const double* table, std::size_t group) noexcept
    {
        w1r = table[2 * group];
        w1i = table[2 * group + 1];

        const std::size_t half = group >> 1;
        if ((group & 1) == 0)
        {
            w2r = table[2 * half];
            w2i = table[2 * half + 1];
        }
        else
        {
            w2r = -table[2 * half + 1];
            w2i = table[2 * half];
        }

        w3r = w1r - 2.0 * w2i * w1i;
        w3i = 2.0 * w2i * w1r - w1i;
    }

    double w1r, w1i, w2r, w2i, w3r, w3i;
};

/** One radix-4 stage over groups of 4q complex values. Within a group the four sub-blocks are
    combined as decimation in frequency on bit-reversed data: x0 = A0 + A1, x1 = A0 - A1,
    x2 = A2 + A3, x3 = A2 - A3, then A0 = x0 + x2, A1 = w1 (x1 + i x3), A2 = w2 (x0 - x2),
    A3 = w3 (x1 - i x3), with one set of twiddles per group. */
void radix4Stage (double* a, std::size_t count, std::size_t q, const double* table) noexcept
{
    const std::size_t stride = 2 * q;

    for (std::size_t group = 0, base = 0; base < count; ++group, base += 4 * q)
    {
        double* const block = a + 2 * base;

        if (group == 0)
        {
            for (std::size_t j = 0; j < stride; j += 2)
            {
                double* const p0 = block + j;
                double* const p1 = p0 + stride;
                double* const p2 = p1 + stride;
                double* const p3 = p2 + stride;

                const double x0r = p0[0] + p1[0], x0i = p0[1] + p1[1];
                const double x1r = p0[0] - p1[0], x1i = p0[1] - p1[1];
                const double x2r = p2[0] + p3[0], x2i = p2[1] + p3[1];
                const double x3r = p2[0] - p3[0], x3i = p2[1] - p3[1];

                p0[0] = x0r + x2r;
                p0[1] = x0i + x2i;
                p2[0] = x0r - x2r;
                p2[1] = x0i - x2i;
                p1[0] = x1r - x3i;
                p1[1] = x1i + x3r;
                p3[0] = x1r + x3i;
                p3[1] = x1i - x3r;
            }
            continue;
        }

        const GroupTwiddles w (table, group);

        for (std::size_t j = 0; j < stride; j += 2)
        {
            double* const p0 = block + j;
            double* const p1 = p0 + stride;
            double* const p2 = p1 + stride;
            double* const p3 = p2 + stride;

            const double x0r = p0[0] + p1[0], x0i = p0[1] + p1[1];
            const double x1r = p0[0] - p1[0], x1i = p0[1] - p1[1];
            const double x2r = p2[0] + p3[0], x2i = p2[1] + p3[1];
            const double x3r = p2[0] - p3[0], x3i = p2[1] - p3[1];

            p0[0] = x0r + x2r;
            p0[1] = x0i + x2i;

            const double y2r = x0r - x2r, y2i = x0i - x2i;
            p2[0] = w.w2r * y2r - w.w2i * y2i;
            p2[1] = w.w2r * y2i + w.w2i * y2r;

            const double y1r = x1r - x3i, y1i = x1i + x3r;
            p1[0] = w.w1r * y1r - w.w1i * y1i;
            p1[1] = w.w1r * y1i + w.w1i * y1r;

            const double y3r = x1r + x3i, y3i = x1i - x3r;
            p3[0] = w.w3r * y3r - w.w3i * y3i;
            p3[1] = w.w3r * y3i + w.w3i * y3r;
        }
    }
}

/** The last stage when four sub-blocks of q values remain: one group, no twiddles. The inverse
    transform conjugates its results here (its input was conjugated by the real-to-complex step). */
void radix4LastStage (double* a, std::size_t q, bool conjugate) noexcept
{
    const std::size_t stride = 2 * q;
    const double sign = conjugate ? -1.0 : 1.0;

    for (std::size_t j = 0; j < stride; j += 2)
    {
        double* const p0 = a + j;
        double* const p1 = p0 + stride;
        double* const p2 = p1 + stride;
        double* const p3 = p2 + stride;

        const double x0r = p0[0] + p1[0], x0i = p0[1] + p1[1];
        const double x1r = p0[0] - p1[0], x1i = p0[1] - p1[1];
        const double x2r = p2[0] + p3[0], x2i = p2[1] + p3[1];
        const double x3r = p2[0] - p3[0], x3i = p2[1] - p3[1];

        p0[0] = x0r + x2r;
        p0[1] = sign * (x0i + x2i);
        p2[0] = x0r - x2r;
        p2[1] = sign * (x0i - x2i);
        p1[0] = x1r - x3i;
        p1[1] = sign * (x1i + x3r);
        p3[0] = x1r + x3i;
        p3[1] = sign * (x1i - x3r);
    }
}

/** The last stage when two halves of `half` values remain: sums and differences, no twiddles. */
void radix2LastStage (double* a, std::size_t half, bool conjugate) noexcept
{
    const std::size_t stride = 2 * half;
    const double sign = conjugate ? -1.0 : 1.0;

    for (std::size_t j = 0; j < stride; j += 2)
    {
        double* const p0 = a + j;
        double* const p1 = p0 + stride;

        const double dr = p0[0] - p1[0], di = p0[1] - p1[1];
        p0[0] = p0[0] + p1[0];
        p0[1] = sign * (p0[1] + p1[1]);
        p1[0] = dr;
        p1[1] = sign * di;
    }
}

/** The same stages two butterflies at a time (two neighbouring complex values per 256-bit vector),
    for q >= 2. Every value goes through the same operations in the same order as above, so the
    results are bit for bit the same. */
__attribute__ ((target ("avx"), always_inline)) inline __m256d swapPairs (__m256d v) noexcept
{
    return _mm256_permute_pd (v, 0x5); // (re, im) -> (im, re) in both lanes
}

/** y * w for a twiddle w, as (yr wr - yi wi, yi wr + yr wi). */
__attribute__ ((target ("avx"), always_inline)) inline __m256d twiddle (__m256d y, double wr, double wi) noexcept
{
    return _mm256_addsub_pd (_mm256_mul_pd (y, _mm256_set1_pd (wr)), _mm256_mul_pd (swapPairs (y), _mm256_set1_pd (wi)));
}

/** The radix-4 butterfly before its twiddles, on two neighbouring complex values of each of the
    four sub-blocks at p0, p0 + stride, p0 + 2 stride and p0 + 3 stride. */
struct Butterfly4
{
    __m256d y0, y1, y2, y3;
};

__attribute__ ((target ("avx"), always_inline)) inline Butterfly4 butterfly4 (const double* p0, std::size_t stride) noexcept
{
    const __m256d a0 = _mm256_loadu_pd (p0), a1 = _mm256_loadu_pd (p0 + stride);
    const __m256d a2 = _mm256_loadu_pd (p0 + 2 * stride), a3 = _mm256_loadu_pd (p0 + 3 * stride);
    const __m256d x0 = _mm256_add_pd (a0, a1), x1 = _mm256_sub_pd (a0, a1);
    const __m256d x2 = _mm256_add_pd (a2, a3), x3 = _mm256_sub_pd (a2, a3);
    const __m256d x3Swapped = swapPairs (x3);

    // y1 = (x1r - x3i, x1i + x3r), y3 = (x1r + x3i, x1i - x3r)
    return { _mm256_add_pd (x0, x2),
             _mm256_addsub_pd (x1, x3Swapped),
             _mm256_sub_pd (x0, x2),
             _mm256_addsub_pd (x1, _mm256_xor_pd (x3Swapped, _mm256_set1_pd (-0.0))) };
}

__attribute__ ((target ("avx"))) void radix4StageAvx (double* a, std::size_t count, std::size_t q, const double* table) noexcept
{
    const std::size_t stride = 2 * q;

    for (std::size_t group = 0, base = 0; base < count; ++group, base += 4 * q)
    {
        double* const block = a + 2 * base;
        const GroupTwiddles w (table, group == 0 ? 1 : group);

        for (std::size_t j = 0; j < stride; j += 4)
        {
            double* const p0 = block + j;
            const Butterfly4 y = butterfly4 (p0, stride);

            _mm256_storeu_pd (p0, y.y0);
            if (group == 0)
            {
                _mm256_storeu_pd (p0 + stride, y.y1);
                _mm256_storeu_pd (p0 + 2 * stride, y.y2);
                _mm256_storeu_pd (p0 + 3 * stride, y.y3);
            }
            else
            {
                _mm256_storeu_pd (p0 + stride, twiddle (y.y1, w.w1r, w.w1i));
                _mm256_storeu_pd (p0 + 2 * stride, twiddle (y.y2, w.w2r, w.w2i));
                _mm256_storeu_pd (p0 + 3 * stride, twiddle (y.y3, w.w3r, w.w3i));
            }
        }
    }
}

__attribute__ ((target ("avx"))) void radix4LastStageAvx (double* a, std::size_t q, bool conjugate) noexcept
{
    const std::size_t stride = 2 * q;
    const __m256d sign = conjugate ? _mm256_set_pd (-1.0, 1.0, -1.0, 1.0) : _mm256_set1_pd (1.0);

    for (std::size_t j = 0; j < stride; j += 4)
    {
        double* const p0 = a + j;
        const Butterfly4 y = butterfly4 (p0, stride);

        _mm256_storeu_pd (p0, _mm256_mul_pd (sign, y.y0));
        _mm256_storeu_pd (p0 + stride, _mm256_mul_pd (sign, y.y1));
        _mm256_storeu_pd (p0 + 2 * stride, _mm256_mul_pd (sign, y.y2));
        _mm256_storeu_pd (p0 + 3 * stride, _mm256_mul_pd (sign, y.y3));
    }
}

bool processorHasAvx() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx");
}

/** Chosen once, before main, from what the processor offers. */
const bool useAvx = processorHasAvx();

/** Real-to-complex split after the complex FFT Z of the N/2 pairs z[m] = x[2m] + i x[2m+1]:
    for 0 < k < N/4, with D = Z[k] - conj (Z[N/2 - k]) and w = (1 - sin t) / 2 + i cos t / 2
    (t = 2 pi k / N, taken from the half-scaled table c), X[k] = Z[k] - D w and
    X[N/2 - k] = Z[N/2 - k] + conj (D w). Bin N/4 is left as it is. */
void splitRealForward (double* a, std::size_t n, std::size_t nc, const double* c) noexcept
{
    const std::size_t half = n / 2;

    for (std::size_t j = 2, k = 1; j < half; j += 2, ++k)
    {
        const std::size_t mirror = n - j;
        const double wr = 0.5 - c[nc - k];
        const double wi = c[k];
        const double xr = a[j] - a[mirror];
        const double xi = a[j + 1] + a[mirror + 1];
        const double yr = wr * xr - wi * xi;
        const double yi = wr * xi + wi * xr;

        a[j] -= yr;
        a[j + 1] -= yi;
        a[mirror] += yr;
        a[mirror + 1] -= yi;
    }
}

/** The inverse of splitRealForward, leaving the conjugate of Z (the last complex stage of the
    inverse conjugates back): Z[k] = X[k] - E conj (w) with E = X[k] - conj (X[N/2 - k]). */
void splitRealInverse (double* a, std::size_t n, std::size_t nc, const double* c) noexcept
{
    const std::size_t half = n / 2;

    a[1] = -a[1];

    for (std::size_t j = 2, k = 1; j < half; j += 2, ++k)
    {
        const std::size_t mirror = n - j;
        const double wr = 0.5 - c[nc - k];
        const double wi = c[k];
        const double xr = a[j] - a[mirror];
        const double xi = a[j + 1] + a[mirror + 1];
        const double yr = wr * xr + wi * xi;
        const double yi = wr * xi - wi * xr;

        a[j] -= yr;
        a[j + 1] = yi - a[j + 1];
        a[mirror] += yr;
        a[mirror + 1] = yi - a[mirror + 1];
    }

    a[half + 1] = -a[half + 1];
}
} // namespace

bool OouraFFT::init (std::uint64_t n)
{
    if (n == size)
        return isValidSize (n);

    if (! isValidSize (n))
    {
        size = 0;
        tables.reset();
        cosSinTable = nullptr;
        workBuffer.clear();
        return false;
    }

    auto shared = tablesFor (n);
    workBuffer.resize (static_cast<std::size_t> (n));
    tables = std::move (shared);
    cosSinTable = tables->cosSinTable.data();
    size = n;
    return true;
}

std::shared_ptr<const OouraFFT::Tables> OouraFFT::tablesFor (std::uint64_t n)
{
    struct Cache
    {
        std::mutex lock;
        std::map<std::uint64_t, std::weak_ptr<const Tables>> bySize;
    };
    // Never destroyed: a convolver may let go of its transform during the process's exit.
    static auto* const cache = torvel::keptForTheProcess (new Cache());

    const std::lock_guard<std::mutex> guard (cache->lock);
    auto& slot = cache->bySize[n];
    if (auto existing = slot.lock())
        return existing;

    std::shared_ptr<const Tables> made = makeTables (n);
    slot = made;
    return made;
}

std::shared_ptr<OouraFFT::Tables> OouraFFT::makeTables (std::uint64_t n)
{
    auto made = std::make_shared<Tables>();
    const auto count = static_cast<std::size_t> (n);
    std::vector<std::int32_t> bitReversalWork (2 + static_cast<std::size_t> (std::sqrt (static_cast<double> (count))));
    made->cosSinTable.resize (count / 2);

    double* const w = made->cosSinTable.data();
    std::int32_t* const scratch = bitReversalWork.data();
    const std::size_t nw = count / 4;

    // Twiddles of the complex stages: exp (i 2 pi k / (N/2)) for k < N/8, built from one octant
    // (cosine and sine swap roles in the second), then put in bit-reversed order.
    if (nw > 2)
    {
        const std::size_t h = nw / 2;
        const double delta = quarterPi / static_cast<double> (h);

        w[0] = 1.0;
        w[1] = 0.0;
        w[h] = std::cos (delta * static_cast<double> (h));
        w[h + 1] = w[h];

        for (std::size_t j = 2; j < h; j += 2)
        {
            const double x = std::cos (delta * static_cast<double> (j));
            const double y = std::sin (delta * static_cast<double> (j));
            w[j] = x;
            w[j + 1] = y;
            w[nw - j] = y;
            w[nw - j + 1] = x;
        }

        if (h > 2)
            permuteBitReversed (w, nw / 2, scratch);
    }

    // The permutation as a table: each index is sent through the same routine once.
    const std::size_t pairs = count / 2;
    made->reversedIndex.assign (pairs, 0);
    made->exchangePairs.clear();
    if (pairs >= 2)
    {
        std::vector<double> indices (2 * pairs);
        for (std::size_t m = 0; m < pairs; ++m)
            indices[2 * m] = static_cast<double> (m);
        permuteBitReversed (indices.data(), pairs, scratch);
        for (std::size_t m = 0; m < pairs; ++m)
        {
            // indices[2 r] now holds the m that moved to r.
            const auto from = static_cast<std::size_t> (indices[2 * m]);
            made->reversedIndex[from] = static_cast<std::uint32_t> (m);
        }
        for (std::size_t m = 0; m < pairs; ++m)
            if (m < made->reversedIndex[m])
            {
                made->exchangePairs.push_back (static_cast<std::uint32_t> (m));
                made->exchangePairs.push_back (made->reversedIndex[m]);
            }
    }

    // Half-scaled cosines and sines of 2 pi k / N for the real-to-complex split.
    const std::size_t nc = nw;
    if (nc > 1)
    {
        double* const c = w + nw;
        const std::size_t h = nc / 2;
        const double delta = quarterPi / static_cast<double> (h);

        c[0] = std::cos (delta * static_cast<double> (h));
        c[h] = 0.5 * c[0];

        for (std::size_t j = 1; j < h; ++j)
        {
            c[j] = 0.5 * std::cos (delta * static_cast<double> (j));
            c[nc - j] = 0.5 * std::sin (delta * static_cast<double> (j));
        }
    }

    return made;
}

void OouraFFT::complexTransform (bool conjugateResult) noexcept
{
    double* const a = workBuffer.data();
    const std::size_t count = static_cast<std::size_t> (size) / 2;
    const double* const table = cosSinTable;

    std::size_t q = 1;
    if (count > 4)
    {
        radix4Stage (a, count, 1, table);
        q = 4;
        while (4 * q < count)
        {
            if (useAvx)
                radix4StageAvx (a, count, q, table);
            else
                radix4Stage (a, count, q, table);
            q *= 4;
        }
    }

    if (4 * q == count)
    {
        if (useAvx && q >= 2)
            radix4LastStageAvx (a, q, conjugateResult);
        else
            radix4LastStage (a, q, conjugateResult);
    }
    else
    {
        radix2LastStage (a, q, conjugateResult);
    }
}

void OouraFFT::forwardFromReversed() noexcept
{
    double* const a = workBuffer.data();
    const auto n = static_cast<std::size_t> (size);

    if (n > 4)
    {
        complexTransform (false);
        splitRealForward (a, n, n / 4, cosSinTable + n / 4);
    }
    else if (n == 4)
    {
        complexTransform (false);
    }

    const double difference = a[0] - a[1];
    a[0] += a[1];
    a[1] = difference;
}

void OouraFFT::permuteByTable() noexcept
{
    double* const a = workBuffer.data();
    const std::uint32_t* const pairs = tables->exchangePairs.data();
    const std::size_t count = tables->exchangePairs.size();

    for (std::size_t p = 0; p < count; p += 2)
    {
        const std::size_t i = 2 * static_cast<std::size_t> (pairs[p]);
        const std::size_t r = 2 * static_cast<std::size_t> (pairs[p + 1]);
        std::swap (a[i], a[r]);
        std::swap (a[i + 1], a[r + 1]);
    }
}

void OouraFFT::inverseInto (float* data) noexcept
{
    double* const a = workBuffer.data();
    const auto n = static_cast<std::size_t> (size);
    const std::size_t nc = n / 4;

    a[1] = 0.5 * (a[0] - a[1]);
    a[0] -= a[1];

    if (n > 4)
    {
        splitRealInverse (a, n, nc, cosSinTable + n / 4);
        permuteByTable();
        complexTransform (true);
    }
    else if (n == 4)
    {
        complexTransform (false);
    }

    const double scale = 2.0 / static_cast<double> (n);
    for (std::size_t i = 0; i < n; ++i)
        data[i] = static_cast<float> (a[i] * scale);
}

void OouraFFT::fft (const float* data, float* re, float* im) noexcept
{
    if (size == 0)
        return;

    fftPacked (data, size, re, im);

    const auto half = static_cast<std::size_t> (size / 2);
    re[half] = im[0]; // the packed form carries the Nyquist bin in the imaginary slot of bin 0
    im[0] = 0.0f;
    im[half] = 0.0f;
}

void OouraFFT::ifft (float* data, const float* re, const float* im) noexcept
{
    if (size == 0)
        return;

    const auto n = static_cast<std::size_t> (size);
    double* const a = workBuffer.data();
    const std::size_t half = n / 2;

    for (std::size_t k = 0; k < half; ++k)
    {
        a[2 * k] = static_cast<double> (re[k]);
        a[2 * k + 1] = -static_cast<double> (im[k]);
    }
    a[1] = static_cast<double> (re[half]);

    inverseInto (data);
}

void OouraFFT::fftPacked (const float* data, std::uint64_t count, float* re, float* im) noexcept
{
    if (size == 0)
        return;

    const auto n = static_cast<std::size_t> (size);
    const auto given = std::min (static_cast<std::size_t> (count), n);
    double* const a = workBuffer.data();

    if (n > 4)
    {
        // Loading and the bit-reversal permutation in one pass: sample pair m goes straight to
        // its reversed place, and the zero padding is written where it lands.
        const std::uint32_t* const reversed = tables->reversedIndex.data();
        const std::size_t fullPairs = given / 2;
        for (std::size_t m = 0; m < fullPairs; ++m)
        {
            double* const to = a + 2 * static_cast<std::size_t> (reversed[m]);
            to[0] = static_cast<double> (data[2 * m]);
            to[1] = static_cast<double> (data[2 * m + 1]);
        }
        for (std::size_t m = fullPairs; m < n / 2; ++m)
        {
            double* const to = a + 2 * static_cast<std::size_t> (reversed[m]);
            to[0] = 2 * m < given ? static_cast<double> (data[2 * m]) : 0.0;
            to[1] = 0.0;
        }
    }
    else
    {
        // One or two complex values: bit-reversed order is their own.
        for (std::size_t i = 0; i < given; ++i)
            a[i] = static_cast<double> (data[i]);
        for (std::size_t i = given; i < n; ++i)
            a[i] = 0.0;
    }
    forwardFromReversed();

    const std::size_t half = n / 2;
    re[0] = static_cast<float> (a[0]);
    im[0] = static_cast<float> (a[1]); // Nyquist
    for (std::size_t k = 1; k < half; ++k)
    {
        re[k] = static_cast<float> (a[2 * k]);
        im[k] = static_cast<float> (-a[2 * k + 1]);
    }
}

void OouraFFT::ifftPacked (float* data, const float* re, const float* im) noexcept
{
    if (size == 0)
        return;

    const auto n = static_cast<std::size_t> (size);
    double* const a = workBuffer.data();
    const std::size_t half = n / 2;

    a[0] = static_cast<double> (re[0]);
    a[1] = static_cast<double> (im[0]);
    for (std::size_t k = 1; k < half; ++k)
    {
        a[2 * k] = static_cast<double> (re[k]);
        a[2 * k + 1] = -static_cast<double> (im[k]);
    }

    inverseInto (data);
}

std::unique_ptr<AudioFFTImpl> makeFftImpl()
{
    return std::make_unique<OouraFFT>();
}
} // namespace torvel::details
