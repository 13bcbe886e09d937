#pragma once

namespace torvel
{
/** Band-limited impulse table of the divider-organ core: row r holds the impulse for an edge that
    falls r / 256 of a sample after a sample boundary, tap n belongs to the sample n after the edge's
    sample. Every tap samples one symmetric windowed sinc g with g (0) = 0.86 (cut-off 0.43 of the
    rate): tap n of row r = g (n - 7 - r / 256), so an impulse peaks 7 samples after its edge. */
struct DividerOrganKernel
{
    static constexpr int numRows = 256;
    static constexpr int numTaps = 16;
    /** Taps of the edge's own sample before the peak. */
    static constexpr int peakDelaySamples = 7;

    alignas (64) float taps[numRows][numTaps];
};

/** The table, computed by the compiler and stored as constant data. */
extern const DividerOrganKernel dividerOrganKernel;
} // namespace torvel
