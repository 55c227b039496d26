#include "JackServer.h"

#include <jack/jack.h>
#include <thread>
#include <unistd.h>

namespace ferrovox::hosttest
{

namespace
{
    /** A client of the test's own, opened without ever starting a server. */
    struct ProbeClient
    {
        explicit ProbeClient (const juce::String& server)
        {
            jack_set_error_function ([] (const char*) {});
            jack_set_info_function ([] (const char*) {});
            jack_status_t status {};
            client = jack_client_open ("ferrovox-test-probe", (jack_options_t) (JackNoStartServer | JackServerName),
                                       &status, server.toRawUTF8());
        }

        ~ProbeClient()
        {
            if (client != nullptr)
                jack_client_close (client);
        }

        jack_client_t* client = nullptr;
    };
} // namespace

JackServer::JackServer() = default;

JackServer::~JackServer()
{
    if (jackd != nullptr)
        jackd->stop (5000);
}

bool JackServer::canConnect()
{
    return ProbeClient (name).client != nullptr;
}

bool JackServer::start (juce::String& error, int timeoutMs)
{
    // JACK keeps a machine-wide table of eight server names in shared memory and frees an entry
    // only when a server of the same name starts after its owner died. A server killed before it
    // could clean up would hold its entry for good if every test used a fresh name, so the tests
    // take their names from a small pool and move on to the next name while one is in use.
    for (int slot = 1; slot <= namePoolSize; ++slot)
    {
        name = "ferrovox-test-" + juce::String (slot);
        if (startNamed (error, timeoutMs))
            return true;

        if (! error.contains ("already active") || error.contains ("Too many servers"))
            return false;
    }

    return false;
}

bool JackServer::startNamed (juce::String& error, int timeoutMs)
{
    jackd = std::make_unique<ChildProgram>();
    if (! jackd->start ({ "jackd", "--no-realtime", "--name", name, "-d", "dummy", "-r", juce::String (sampleRate), "-p",
                         juce::String (blockSize) }))
    {
        error = "cannot start jackd (install jackd2)";
        return false;
    }

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (juce::Time::getMillisecondCounter() < deadline)
    {
        if (! jackd->isRunning())
        {
            error = "jackd ended (" + describeWaitStatus (jackd->waitForExit (0)) + "):\n" + jackd->output();
            return false;
        }

        if (canConnect())
            return true;

        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }

    error = "jackd did not accept clients within " + juce::String (timeoutMs) + " ms:\n" + jackd->output();
    return false;
}

juce::StringArray JackServer::portsOf (const juce::String& client)
{
    juce::StringArray result;
    ProbeClient probe (name);

    if (probe.client == nullptr)
        return result;

    const auto pattern = "^" + client + ":";
    if (const char** ports = jack_get_ports (probe.client, pattern.toRawUTF8(), nullptr, 0))
    {
        for (auto** port = ports; *port != nullptr; ++port)
            result.add (*port);
        jack_free (ports);
    }

    return result;
}

bool JackServer::waitForPorts (const juce::String& client, int count, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    for (;;)
    {
        if (portsOf (client).size() >= count)
            return true;

        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }
}

} // namespace ferrovox::hosttest
