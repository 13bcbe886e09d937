#pragma once

// Standard error of the test process kept in a file for a while: JUCE's leak detector writes its
// reports there when a deliverable is unloaded.

#include <cstdio>
#include <string>

#include <unistd.h>

namespace hosttest
{
/** What the process writes to stderr while it lives, kept in a file instead. */
class StderrCapture
{
public:
    StderrCapture()
    {
        std::fflush (stderr);
        saved = dup (STDERR_FILENO);
        file = std::tmpfile();
        if (saved >= 0 && file != nullptr)
            dup2 (fileno (file), STDERR_FILENO);
    }

    ~StderrCapture()
    {
        restore();
        if (file != nullptr)
            std::fclose (file);
    }

    /** Stops capturing and returns what was written. */
    std::string finish()
    {
        restore();
        std::string text;
        if (file == nullptr)
            return text;
        std::rewind (file);
        char buffer[4096];
        for (size_t read = 0; (read = std::fread (buffer, 1, sizeof (buffer), file)) > 0;)
            text.append (buffer, read);
        return text;
    }

private:
    void restore()
    {
        if (saved < 0)
            return;
        std::fflush (stderr);
        dup2 (saved, STDERR_FILENO);
        close (saved);
        saved = -1;
    }

    int saved = -1;
    std::FILE* file = nullptr;
};
} // namespace hosttest
