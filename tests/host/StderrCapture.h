#pragma once

// Standard error of the test process kept in a file for a while: JUCE's leak detector writes its
// reports there when a deliverable is unloaded.

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace hosttest
{
/** What the process writes to stderr while it lives, kept in a file instead. The file has a name,
    told on the real stderr at the start: a process that dies while capturing (a sanitizer's report,
    an X server lost) leaves what it wrote there. A capture that finishes removes it.
*/
class StderrCapture
{
public:
    StderrCapture()
    {
        std::fflush (stderr);
        const char* folder = std::getenv ("TMPDIR");
        path = std::string (folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/cantiflora-stderr-XXXXXX";
        const int fd = mkstemp (path.data());
        if (fd < 0)
            return;
        file = fdopen (fd, "w+");
        if (file == nullptr)
        {
            close (fd);
            unlink (path.c_str());
            return;
        }
        std::fprintf (stderr, "stderr is kept in %s until the capture ends\n", path.c_str());
        std::fflush (stderr);
        saved = dup (STDERR_FILENO);
        if (saved >= 0)
            dup2 (fd, STDERR_FILENO);
    }

    ~StderrCapture()
    {
        restore();
        if (file != nullptr)
        {
            std::fclose (file);
            unlink (path.c_str());
        }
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

    StderrCapture (const StderrCapture&) = delete;
    StderrCapture& operator= (const StderrCapture&) = delete;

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

    std::string path;
    int saved = -1;
    std::FILE* file = nullptr;
};
} // namespace hosttest
