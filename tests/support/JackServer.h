#pragma once

#include "ChildProgram.h"

#include <memory>

namespace ferrovox::hosttest
{

/** A JACK server on the dummy driver (no sound card needed) under a name no running server
    uses, so tests running side by side never share one. Stopped when the object goes.
*/
class JackServer
{
public:
    JackServer();
    ~JackServer();

    /** Starts jackd and waits (at most timeoutMs) until a client can connect. */
    bool start (juce::String& error, int timeoutMs = 15000);

    /** The variable that points JACK clients started by the test at this server. */
    juce::String environment() const { return "JACK_DEFAULT_SERVER=" + name; }

    /** Full names of the ports that belong to the client, e.g. "Ferrovox:out_1". */
    juce::StringArray portsOf (const juce::String& client);

    /** Waits (at most timeoutMs) until the client has registered at least `count` ports. */
    bool waitForPorts (const juce::String& client, int count, int timeoutMs);

    static constexpr int sampleRate = 48000;
    static constexpr int blockSize = 256;

private:
    bool startNamed (juce::String& error, int timeoutMs);
    bool canConnect();

    static constexpr int namePoolSize = 4;

    juce::String name;
    std::unique_ptr<ChildProgram> jackd;
};

} // namespace ferrovox::hosttest
