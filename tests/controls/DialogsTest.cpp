/*
 * Checks what Dialogs asks of the desktop services and what it does with the answer, without
 * showing a window. The fixture's recorder stands in for the real services: confirm and message
 * leave their box and close callback in desktop.boxes, and desktop.answer plays the user by
 * running the oldest of those callbacks. The tests look at the recorded box first, then at whether
 * the caller's own callback ran and was released.
 */
#include "controls/Dialogs.h"

#include "DesktopRecorder.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using Box = torvel::DesktopServices::MessageBox;

// The recorder is in force as long as the fixture lives, so a dialog opened in a test body reaches
// it. Callbacks made from countRuns capture the fixture and must not outlive it.
struct DialogsFixture : testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    controlstest::DesktopRecorder desktop;
    std::unique_ptr<juce::Component> parent = std::make_unique<juce::Component>();
    int runs = 0;
    std::function<void()> countRuns = [this] { ++runs; };
};

TEST_F (DialogsFixture, ConfirmAsksAnOkCancelQuestionAndReturnsBeforeTheAnswer)
{
    torvel::Dialogs::confirm (*parent, "Delete Preset", "Delete preset \"Warm\"?", countRuns);

    // Stops the test here if nothing was recorded, since front() on an empty vector is undefined.
    ASSERT_EQ (desktop.boxes.size(), 1u);
    const Box& box = desktop.boxes.front().box;
    EXPECT_EQ (box.icon, juce::MessageBoxIconType::QuestionIcon);
    EXPECT_EQ (box.buttons, Box::Buttons::okCancel);
    EXPECT_EQ (box.title, "Delete Preset");
    EXPECT_EQ (box.text, "Delete preset \"Warm\"?");
    EXPECT_EQ (box.associatedComponent, parent.get());
    EXPECT_EQ (runs, 0);
}

TEST_F (DialogsFixture, MessageShowsAWarningWithOneButton)
{
    torvel::Dialogs::message (*parent, "Problem saving preset", "The folder is read-only.", {});

    ASSERT_EQ (desktop.boxes.size(), 1u);
    const Box& box = desktop.boxes.front().box;
    EXPECT_EQ (box.icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (box.buttons, Box::Buttons::ok);
    EXPECT_EQ (box.title, "Problem saving preset");
    EXPECT_EQ (box.text, "The folder is read-only.");
    desktop.answer (0); // an empty callback: closing runs nothing and breaks nothing
}

// One case: which dialog is opened, the result its box closes with, whether the parent still
// exists by then, and how often the callback should have run.
struct Answer
{
    bool isConfirmation;
    int result;
    bool parentAlive;
    int expectedRuns;
};

struct DialogAnswers : DialogsFixture, testing::WithParamInterface<Answer>
{
};

TEST_P (DialogAnswers, RunTheCallbackOnlyWhenTheAnswerAndTheParentAllowIt)
{
    const Answer answer = GetParam();
    if (answer.isConfirmation)
        torvel::Dialogs::confirm (*parent, "Overwrite Preset", "Overwrite it?", countRuns);
    else
        torvel::Dialogs::message (*parent, "Preset Browser", "Scan finished.", countRuns);

    // The parent goes after the box was opened but before it is answered. The recorder keeps the
    // box, so its close callback still runs and must itself notice that the parent is gone.
    if (! answer.parentAlive)
        parent.reset();
    desktop.answer (answer.result);

    EXPECT_EQ (runs, answer.expectedRuns);
}

// A confirmation runs its callback only on 1, a message on 0 and 1 alike, as there is nothing to
// refuse. With the parent gone neither runs it: the third case answers OK and still expects 0.
INSTANTIATE_TEST_SUITE_P (Dialogs,
                          DialogAnswers,
                          testing::Values (Answer { true, 1, true, 1 },
                                           Answer { true, 0, true, 0 },
                                           Answer { true, 1, false, 0 },
                                           Answer { false, 0, true, 1 },
                                           Answer { false, 1, true, 1 },
                                           Answer { false, 0, false, 0 }));

TEST_F (DialogsFixture, EachBoxKeepsItsOwnCallbackAndReleasesItWhenItCloses)
{
    auto firstState = std::make_shared<int> (0);
    auto secondState = std::make_shared<int> (0);
    std::weak_ptr<int> firstWatch = firstState, secondWatch = secondState;
    torvel::Dialogs::confirm (*parent, "Delete Preset", "First?", [firstState] { ++*firstState; });
    torvel::Dialogs::confirm (*parent, "Delete Preset", "Second?", [secondState] { ++*secondState; });
    // Keeps the first counter readable after its callback is destroyed. The second gets no such
    // copy, so its weak pointer expires exactly when its callback is released.
    const auto first = firstState;
    firstState.reset();
    secondState.reset();

    // Answers "First?", the oldest box, and must leave the callback of "Second?" alone.
    desktop.answer (1);
    EXPECT_EQ (*first, 1);
    EXPECT_FALSE (secondWatch.expired()); // the second box is still open

    desktop.answer (0);
    EXPECT_TRUE (secondWatch.expired());
    EXPECT_EQ (firstWatch.use_count(), 1); // only the test's copy is left
}
} // namespace
