// The audio-thread paths of the overdrive clipper and the echo and phaser pedals: after construction and
// prepare they must not touch the heap, whatever the block size, rate or settings changes.
#include "engine/DiodeClipper.h"
#include "engine/Echo.h"
#include "engine/LfoTable.h"
#include "engine/Phaser.h"
#include "support/AllocationProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Prepares the effects and fills the buffers first, then counts heap allocations while settings
// change, blocks render and the effects reset. Audio and effect state carry over from one block
// size to the next, so the larger blocks meet effects that have already run. The clipper works in
// place on the left channel, which the echo and then the phaser process further.
TEST (EffectsAllocationTest, RenderResetAndSettersAllocateNothing)
{
    torvel::DiodeClipper clipper;
    torvel::Echo echo;
    torvel::Phaser phaser;
    torvel::LfoTable lfo;
    clipper.prepare (4096, 1, 16 * 48000.0);
    echo.prepare (48000.0);
    phaser.prepare (48000.0);
    lfo.prepare (48000.0);

    std::vector<float> left (4096), right (4096);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = right[i] = std::sin (0.05f * static_cast<float> (i));
    torvel::LinearRamp mix, enable;
    mix.setCurrentAndTarget (0.5f);
    enable.setCurrentAndTarget (1.0f);

    // Must stay below the vectors and the prepare calls, whose allocations would otherwise be
    // counted.
    const allocationprobe::ScopedCount count;
    for (const int blockSize : { 1, 7, 256, 4096 })
    {
        clipper.setDiodeType (3);
        clipper.setTemperature (2.8);
        clipper.setResistanceAndCutoff (10000.0, 19088.04);
        for (int i = 0; i < blockSize; ++i)
            left[static_cast<size_t> (i)] = clipper.processSample (0, left[static_cast<size_t> (i)]);

        echo.setTempo (90.0 + blockSize);
        // The odd sizes 1 and 7 pass false and the even sizes 256 and 4096 pass true, so both
        // settings are rendered.
        echo.setTiming (0.3f, blockSize % 2 == 0);
        echo.setFeedback (1.15f);
        echo.setEnabled (true);
        echo.processBlock (left.data(), right.data(), blockSize, mix, enable);

        phaser.setRate (0.4f);
        phaser.setFeedback (-0.7f);
        phaser.process (left.data(), right.data(), blockSize, mix, enable);

        for (int i = 0; i < blockSize; ++i)
            (void)(lfo.getNextValue (4) + lfo.getNextValueScaled (4) + lfo.getNextValueCentred (0));
    }
    clipper.reset();
    echo.reset();
    phaser.reset();
    EXPECT_EQ (count.allocations(), 0u);
}
