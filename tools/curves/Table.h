#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace ferrovox::curves
{

/** Rows of numbers under named columns, written as CSV (one header line, '.' decimals). */
class Table
{
public:
    Table (juce::String fileName, juce::StringArray columns);

    void add (std::initializer_list<double> row);
    void add (const std::vector<double>& row);

    const juce::String& getFileName() const noexcept { return fileName; }
    const juce::StringArray& getColumns() const noexcept { return columns; }
    const std::vector<std::vector<double>>& getRows() const noexcept { return rows; }

    /** Writes the table into `folder`; false with a message when the file cannot be written. */
    bool writeTo (const juce::File& folder, juce::String& error) const;

private:
    juce::String fileName;
    juce::StringArray columns;
    std::vector<std::vector<double>> rows;
};

/** One key figure: what the measurement found, for the README and the tests. */
struct Figure
{
    juce::String name;
    double value;
    juce::String unit;
    juce::String meaning;
};

} // namespace ferrovox::curves
