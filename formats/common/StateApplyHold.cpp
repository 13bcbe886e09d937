// Both deliverables export this for tests (see CantifloraState::holdApplies): a test host loads a
// deliverable, finds it with dlsym and holds a state load at the point where the organ has its
// audio thread held off, to play a block against it. Nothing calls it in a host.
#include "core/CantifloraState.h"

extern "C" __attribute__ ((visibility ("default"))) void cantifloraHoldStateApplies (void (*hold) (void* context), void* context) noexcept
{
    CantifloraState::holdApplies (hold, context);
}
