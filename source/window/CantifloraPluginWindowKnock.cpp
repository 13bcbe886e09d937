// The case knock: a click on the organ's case (outside the panel's controls) plays one of the
// case-knock samples through the instrument while the "Case Sound" option is on.
#include "CantifloraPluginWindow.h"

#include "../core/CantifloraProcessor.h"

namespace
{
/** The case in the design space: the strip above the top bar's controls, both sides, and the band
    between the panel and the pages. */
constexpr int topStripBottom = 23;
constexpr int leftSideRight = 36;
constexpr int rightSideLeft = 865;
constexpr int bandTop = 434;
constexpr int bandBottom = 460;
/** Largest speed variation of a knock (its pitch rises a little and its level drops by half). */
constexpr double maxKnockVariation = 0.05;
/** The knocks take the first five of the decoded samples in turn (1, 2, 3, 4, 0, 1, ...); the
    sixth is decoded with them but never knocked. */
constexpr int lastKnockInTurn = 4;
} // namespace

bool CantifloraPluginWindow::isOnCase (juce::Point<int> position) noexcept
{
    return position.y <= topStripBottom || position.x < leftSideRight || position.x > rightSideLeft || (position.y >= bandTop && position.y <= bandBottom);
}

void CantifloraPluginWindow::mouseDown (const juce::MouseEvent& event)
{
    if (processor.caseSound && isOnCase (event.getPosition()))
    {
        // Each knock takes the next of the samples in turn, so the case never knocks twice alike.
        const int current = processor.caseKnockIndex.load (std::memory_order_relaxed);
        const int next = current >= lastKnockInTurn ? 0 : current + 1;
        processor.triggerCaseKnock (next, static_cast<double> (random.nextFloat()) * maxKnockVariation);
    }

    for (auto* knob : knobs)
        knob->dismissBubble();
}
