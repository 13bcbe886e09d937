#pragma once

#include "ButtonTestSupport.h"
#include "MenuDescription.h"
#include "RecordingProcessor.h"
#include "core/TorvelParameterChoice.h"

#include <vector>

namespace controlstest
{
/** A processor that owns a choice parameter of five stops. */
class OneChoiceProcessor final : public RecordingProcessor
{
public:
    OneChoiceProcessor()
        : RecordingProcessor ("OneChoice", 2)
    {
        parameter = addRecorded (std::make_unique<torvel::TorvelParameterChoice> (juce::ParameterID { "Voicing", 1 },
                                                                                  0.0f,
                                                                                  nullptr,
                                                                                  juce::StringArray { "Flute", "Principal", "String", "Reed", "Mixture" },
                                                                                  true));
    }

    torvel::TorvelParameterChoice* parameter = nullptr;
};

/** The selected ids that a combo box reported to its listeners, in order. */
struct SelectionRecorder : juce::ComboBox::Listener
{
    void comboBoxChanged (juce::ComboBox* box) override { ids.push_back (box->getSelectedId()); }
    std::vector<int> ids;
};

} // namespace controlstest
