#pragma once

#include <juce_core/juce_core.h>

namespace ferrovox::testsupport
{

/** What a finished program printed (stdout and stderr together) and its exit code; -1 when it
    could not start or did not finish in time. */
struct ChildRun
{
    int exitCode = -1;
    juce::String output;
};

/** Runs `program` with `args` and waits at most timeoutMs for it to finish. */
inline ChildRun runProgram (const juce::String& program, const juce::StringArray& args, int timeoutMs)
{
    juce::StringArray command { program };
    command.addArray (args);
    juce::ChildProcess process;
    ChildRun run;
    if (process.start (command))
    {
        run.output = process.readAllProcessOutput();
        if (process.waitForProcessToFinish (timeoutMs))
            run.exitCode = (int) process.getExitCode();
    }
    return run;
}

} // namespace ferrovox::testsupport
