/*
 * Collects rows of numbers under named columns and writes them as CSV: a header of comma-joined
 * names, then one line per row.
 */
#include "Table.h"

#include <cmath>

namespace ferrovox::curves
{

Table::Table (juce::String name, juce::StringArray columnNames) : fileName (std::move (name)), columns (std::move (columnNames)) {}

void Table::add (std::initializer_list<double> row) { add (std::vector<double> (row)); }

void Table::add (const std::vector<double>& row)
{
    // A row must have one value per column; in release builds this is not checked.
    jassert ((int) row.size() == columns.size());
    rows.push_back (row);
}

bool Table::writeTo (const juce::File& folder, juce::String& error) const
{
    juce::MemoryOutputStream text;
    text << columns.joinIntoString (",") << "\n";
    char number[32];
    for (const auto& row : rows)
    {
        for (size_t i = 0; i < row.size(); ++i)
        {
            if (std::isfinite (row[i]))
                std::snprintf (number, sizeof (number), "%.7g", row[i]);
            else
                std::snprintf (number, sizeof (number), "nan");
            text << (i > 0 ? "," : "") << number;
        }
        text << "\n";
    }

    const auto file = folder.getChildFile (fileName);
    // The file is written in one go; on failure the error names the path.
    if (! file.replaceWithText (text.toString()))
    {
        error = "cannot write '" + file.getFullPathName() + "'";
        return false;
    }
    return true;
}

} // namespace ferrovox::curves
