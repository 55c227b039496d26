/*
 * Starts a program with fork and exec, sends its stdout and stderr to a temporary log file, and
 * feeds its stdin from /dev/null or from a pipe the test writes to. waitForExit polls waitpid
 * without blocking until a deadline and caches the wait status; isRunning, stop and the destructor
 * build on it. After that first result, signals and waits no longer touch the pid. stop closes the
 * input, sends SIGTERM and falls back to SIGKILL, so each object leaves no running child behind.
 */
#include "ChildProgram.h"

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace ferrovox::hosttest
{

ChildProgram::~ChildProgram()
{
    stop (2000);
}

bool ChildProgram::start (const juce::StringArray& argv, const juce::StringArray& environment, bool keepInputOpen)
{
    jassert (pid < 0 && ! argv.isEmpty());

    // Everything the child needs is prepared before fork: after it, only system calls.
    std::vector<std::string> argStrings, envStrings;
    for (const auto& arg : argv)
        argStrings.push_back (arg.toStdString());

    // An inherited variable is dropped when any extra entry starts with its name plus '='. For
    // example, "PATH=/x" replaces the inherited PATH, but "HOMEDIR=/y" leaves HOME in place. The
    // extras are then appended.
    for (char** variable = environ; *variable != nullptr; ++variable)
    {
        const juce::String entry (*variable);
        const auto name = entry.upToFirstOccurrenceOf ("=", true, false);
        bool replaced = false;
        for (const auto& extra : environment)
            replaced = replaced || extra.startsWith (name);
        if (! replaced)
            envStrings.push_back (entry.toStdString());
    }
    for (const auto& extra : environment)
        envStrings.push_back (extra.toStdString());

    // These pointers point into argStrings and envStrings, which stay alive through fork and exec.
    std::vector<char*> args, env;
    for (auto& s : argStrings)
        args.push_back (s.data());
    args.push_back (nullptr);
    for (auto& s : envStrings)
        env.push_back (s.data());
    env.push_back (nullptr);

    const auto outputPath = outputFile.getFile().getFullPathName().toStdString();
    // O_CLOEXEC keeps this descriptor out of other programs started later. dup2 in the child gives
    // the copies on stdout and stderr without that flag.
    const int outputFd = ::open (outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (outputFd < 0)
        return false;

    int pipeEnds[2] = { -1, -1 };
    if (keepInputOpen && ::pipe2 (pipeEnds, O_CLOEXEC) != 0)
    {
        ::close (outputFd);
        return false;
    }

    // Taken before fork so the child can tell whether the parent died before prctl took effect. In
    // that case getppid differs and the child exits with 127.
    const pid_t parent = ::getpid();
    pid = ::fork();

    if (pid == 0)
    {
        // Dies with the test, so a crashed test never leaves a server behind.
        ::prctl (PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit (127);

        ::setpgid (0, 0);
        // Stdin is the pipe's read end with keepInputOpen, otherwise /dev/null.
        const int input = keepInputOpen ? pipeEnds[0] : ::open ("/dev/null", O_RDONLY);
        ::dup2 (input, STDIN_FILENO);
        ::dup2 (outputFd, STDOUT_FILENO);
        ::dup2 (outputFd, STDERR_FILENO);
        ::execvpe (args[0], args.data(), env.data());
        ::_exit (127);
    }

    ::close (outputFd);

    // The parent keeps only the write end, so closeInput gives the child end-of-file. If fork
    // failed, the write end is closed at once.
    if (keepInputOpen)
    {
        ::close (pipeEnds[0]);
        inputPipe = pipeEnds[1];
        if (pid < 0)
            closeInput();
    }

    // True only when fork succeeded. A failing exec shows up later as exit status 127.
    return pid > 0;
}

void ChildProgram::write (const juce::String& text)
{
    // Does nothing before start or after closeInput.
    if (inputPipe >= 0)
        [[maybe_unused]] const auto written = ::write (inputPipe, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

void ChildProgram::closeInput()
{
    if (inputPipe >= 0)
        ::close (inputPipe);
    inputPipe = -1;
}

bool ChildProgram::isRunning()
{
    // A zero wait reaps a program that has ended. The pid check makes a never-started object
    // report false.
    return waitForExit (0) == std::nullopt && pid > 0;
}

bool ChildProgram::signal (int signalNumber)
{
    // Once the status is cached, the pid has been reaped and may belong to another process, so no
    // signal is sent.
    return pid > 0 && ! exitStatus.has_value() && ::kill (pid, signalNumber) == 0;
}

std::optional<int> ChildProgram::waitForExit (int timeoutMs)
{
    if (exitStatus.has_value() || pid <= 0)
        return exitStatus;

    // A negative timeout counts as zero, which gives a single waitpid check.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);

    for (;;)
    {
        int status = 0;
        if (::waitpid (pid, &status, WNOHANG) == pid)
        {
            // Cached because the reaped pid cannot be waited for again. Later calls return this
            // value directly.
            exitStatus = status;
            closeInput();
            return exitStatus;
        }

        if (juce::Time::getMillisecondCounter() >= deadline)
            return std::nullopt;

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
}

void ChildProgram::stop (int timeoutMs)
{
    if (pid <= 0 || exitStatus.has_value())
        return;

    // Closing input first lets a program reading stdin see end-of-file as well as SIGTERM.
    closeInput();
    signal (SIGTERM);

    if (! waitForExit (timeoutMs).has_value())
    {
        ::kill (pid, SIGKILL);
        waitForExit (5000);
    }
}

bool ChildProgram::waitForOutput (const juce::String& text, int timeoutMs)
{
    // The log file is re-read from disk on every poll.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    for (;;)
    {
        if (output().contains (text))
            return true;

        // The final check catches output written just before the program ended or the deadline
        // passed.
        if (! isRunning() || juce::Time::getMillisecondCounter() >= deadline)
            return output().contains (text);

        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
}

juce::String ChildProgram::output() const
{
    return outputFile.getFile().loadFileAsString();
}

// For example, exit(3) gives "exit 3" and SIGKILL gives "killed by signal 9".
juce::String describeWaitStatus (std::optional<int> status)
{
    if (! status.has_value())
        return "still running";

    if (WIFEXITED (*status))
        return "exit " + juce::String (WEXITSTATUS (*status));

    if (WIFSIGNALED (*status))
        return "killed by signal " + juce::String (WTERMSIG (*status));

    return "status " + juce::String (*status);
}

} // namespace ferrovox::hosttest
