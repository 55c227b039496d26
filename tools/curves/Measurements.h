#pragma once

#include "Table.h"

#include <deque>
#include <vector>

namespace ferrovox::curves
{

/** What the measurements produce: data tables for the plots and key figures for the README
    and the tests. */
struct Results
{
    std::deque<Table> tables; // a deque: references from addTable stay valid
    std::vector<Figure> figures;

    Table& addTable (juce::String fileName, juce::StringArray columns);
    void addFigure (juce::String name, double value, juce::String unit, juce::String meaning);
};

/** One measurement of the processor: its name on the command line and what it fills in. */
struct Measurement
{
    const char* name;
    const char* description;
    void (*run) (Results&);
};

/** Every measurement, in the order the tool runs them. */
const std::vector<Measurement>& allMeasurements();

// Each measurement runs the real processor at 48 kHz, stereo with the same signal on both
// channels, block 512, with hiss, flutter and automatic gain off unless it measures them.
void measureFrequencyResponse (Results&);
void measureDistortion (Results&);
void measureHysteresisLoops (Results&);
void measureWowFlutter (Results&);
void measureHiss (Results&);
void measureLevelControl (Results&);

} // namespace ferrovox::curves
