#pragma once

#include <vector>

namespace torvel
{
/** Coefficients of a recursive filter of any order N:
    H(z) = (b0 + b1/z + ... + bN/z^N) / (1 + a1/z + ... + aN/z^N).

    The constructors divide every coefficient by the given a0. The static designs cover the
    framework's twelve digital types (selected by number, see Type), two first-order shelves and
    analogue prototypes mapped by the bilinear transform. Designs are computed in double precision
    and stored as T (float or double). Constructing a set allocates; assigning a design of an order
    that fits into an existing set's capacity (design()) does not. */
template <typename T>
class IirCoefficients
{
public:
    /** Design types in the order of the designed filter's type number. */
    enum Type
    {
        firstOrderLowPass = 0,
        firstOrderHighPass = 1,
        firstOrderAllPass = 2,
        lowPass = 3,
        bandPass = 4,
        highPass = 5,
        allPass = 6,
        notch = 7,
        peak = 8,
        lowShelf = 9,
        highShelf = 10,
        tilt = 11
    };

    static constexpr T defaultQ = T (0.70710677);

    /** The empty set: order 0, numerator {0}; it outputs silence. */
    IirCoefficients();
    IirCoefficients (T b0, T b1, T a0, T a1);
    IirCoefficients (T b0, T b1, T b2, T a0, T a1, T a2);
    IirCoefficients (T b0, T b1, T b2, T b3, T a0, T a1, T a2, T a3);
    /** numerator b[0..order], denominator a[0..order]. */
    IirCoefficients (const T* b, const T* a, int order);

    int order() const noexcept { return static_cast<int> (denominator.size()); }

    /** Replaces this set by the design of the given type; a type outside 0..11 gives the empty set.
        Types 0-2 use the cut-off only, 3-7 the Q too, 8-11 also the linear gain. */
    void design (int type, double sampleRate, T cutoffHz, T q, T gain);

    static IirCoefficients makeFirstOrderLowPass (double sampleRate, T cutoffHz);
    static IirCoefficients makeFirstOrderHighPass (double sampleRate, T cutoffHz);
    static IirCoefficients makeFirstOrderAllPass (double sampleRate, T cutoffHz);
    static IirCoefficients makeLowPass (double sampleRate, T cutoffHz, T q = defaultQ);
    static IirCoefficients makeBandPass (double sampleRate, T cutoffHz, T q = defaultQ);
    static IirCoefficients makeHighPass (double sampleRate, T cutoffHz, T q = defaultQ);
    static IirCoefficients makeAllPass (double sampleRate, T cutoffHz, T q = defaultQ);
    static IirCoefficients makeNotch (double sampleRate, T cutoffHz, T q = defaultQ);
    static IirCoefficients makePeak (double sampleRate, T cutoffHz, T q, T gain);
    static IirCoefficients makeLowShelf (double sampleRate, T cutoffHz, T q, T gain);
    static IirCoefficients makeHighShelf (double sampleRate, T cutoffHz, T q, T gain);
    /** Gain 1/gain at 0 Hz and gain at half the sample rate. */
    static IirCoefficients makeTilt (double sampleRate, T cutoffHz, T q, T gain);

    /** First-order shelves: gain^2 at 0 Hz (low) or at half the sample rate (high), 1 at the other
        end; a gain of 0 or less gives the identity. */
    static IirCoefficients makeFirstOrderLowShelf (double sampleRate, T cutoffHz, T gain);
    static IirCoefficients makeFirstOrderHighShelf (double sampleRate, T cutoffHz, T gain);

    /** Analogue prototypes (ascending powers of s) mapped with s = 2r (1 - 1/z) / (1 + 1/z),
        without prewarping. */
    static IirCoefficients fromAnalog (T B0, T B1, T A0, T A1, double r);
    static IirCoefficients fromAnalog (T B0, T B1, T B2, T A0, T A1, T A2, double r);
    static IirCoefficients fromAnalog (T B0, T B1, T B2, T B3, T A0, T A1, T A2, T A3, double r);
    static IirCoefficients fromAnalog (const T* B, const T* A, int order, double r);

    /** |H| and arg H at a frequency in Hz. */
    double getMagnitudeForFrequency (double hz, double sampleRate) const noexcept;
    double getPhaseForFrequency (double hz, double sampleRate) const noexcept;
    void getMagnitudeForFrequencyArray (const double* hz, double* magnitudes, int count, double sampleRate) const noexcept;
    void getPhaseForFrequencyArray (const double* hz, double* phases, int count, double sampleRate) const noexcept;

    std::vector<T> denominator; // a1..aN
    std::vector<T> numerator;   // b0..bN

private:
    void assignEmpty();
    void assign (const double* b, const double* a, int newOrder);
};
} // namespace torvel
