#include "BufferRoutines.h"

namespace torvel
{
void copyFirstChannel (juce::AudioBuffer<float>& dst, const juce::AudioBuffer<float>& src, int numSamples) noexcept
{
    juce::FloatVectorOperations::copy (dst.getWritePointer (0), src.getReadPointer (0), numSamples);
}
} // namespace torvel
