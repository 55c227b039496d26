/*
 * Holds what the measurements produce and lists the measurements the tool runs. addTable appends
 * to the deque and returns a reference that stays valid as later tables are added, so a
 * measurement can keep filling a table. The measurement list is built on the first call and shared
 * by later ones.
 */
#include "Measurements.h"

namespace ferrovox::curves
{

Table& Results::addTable (juce::String fileName, juce::StringArray columns)
{
    tables.emplace_back (std::move (fileName), std::move (columns));
    return tables.back();
}

void Results::addFigure (juce::String name, double value, juce::String unit, juce::String meaning)
{
    figures.push_back ({ std::move (name), value, std::move (unit), std::move (meaning) });
}

const std::vector<Measurement>& allMeasurements()
{
    static const std::vector<Measurement> list {
        { "response", "small-signal frequency response per tape type, speed and warmth", measureFrequencyResponse },
        { "distortion", "THD and harmonics against input level, drive and bias", measureDistortion },
        { "hysteresis", "output against input for a 50 Hz sine", measureHysteresisLoops },
        { "flutter", "wow and flutter delay deviation and its spectrum", measureWowFlutter },
        { "hiss", "hiss spectrum and level per speed", measureHiss },
        { "levels", "limiter step response and automatic gain settling", measureLevelControl },
    };
    return list;
}

} // namespace ferrovox::curves
