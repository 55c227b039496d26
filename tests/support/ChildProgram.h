#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <sys/types.h>

namespace ferrovox::hosttest
{

/** A program the test starts and always stops again: its output (stdout and stderr together)
    goes to a file, it dies with the test process, and every wait is bounded.
*/
class ChildProgram
{
public:
    ChildProgram() = default;
    ~ChildProgram();

    /** Starts argv[0] (searched in PATH) with the test's environment plus `environment`
        ("NAME=value" entries, replacing variables of the same name). With keepInputOpen the
        program reads from a pipe that stays open until closeInput(), otherwise from /dev/null.
    */
    bool start (const juce::StringArray& argv, const juce::StringArray& environment = {}, bool keepInputOpen = false);

    void write (const juce::String& text);
    void closeInput();

    bool isRunning();
    bool signal (int signalNumber);

    /** The wait status once the program has ended, or nothing if it still runs after timeoutMs. */
    std::optional<int> waitForExit (int timeoutMs);

    /** Asks the program to end (SIGTERM), then kills it if it has not ended within timeoutMs. */
    void stop (int timeoutMs = 5000);

    /** Waits until the output contains `text`; false when timeoutMs pass or the program ends first. */
    bool waitForOutput (const juce::String& text, int timeoutMs);

    juce::String output() const;
    pid_t getPid() const noexcept { return pid; }

private:
    pid_t pid = -1;
    int inputPipe = -1;
    std::optional<int> exitStatus;
    juce::TemporaryFile outputFile { ".log" };

    JUCE_DECLARE_NON_COPYABLE (ChildProgram)
};

/** "exit 0", "signal 15" and so on, for failure messages. */
juce::String describeWaitStatus (std::optional<int> status);

} // namespace ferrovox::hosttest
