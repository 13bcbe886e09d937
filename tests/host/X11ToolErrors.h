#pragma once

struct _XDisplay;

namespace hosttest
{
/** Keeps the X errors of a test tool's own connection (the editor probe's, the screen reader's:
    they look at windows that may be gone by then) from ending the test. Every other error goes to
    the handler this one replaced: a host that sets no handler of its own keeps Xlib's, which
    ends the process. The first call installs the handler; any thread. */
void ignoreXErrorsOf (_XDisplay* toolConnection);
} // namespace hosttest
