#pragma once

#include <functional>
#include <string>

namespace sv::bench
{
/** One row of the benchmark table: a figure measured beside its anchor in
    the same run. Both name Google Benchmark functions of the same program;
    the row's values are the medians over the repetitions. */
struct PairedRow
{
    std::string figure;          ///< The row's name in the table.
    std::string figureBenchmark; ///< The benchmark that measures it.
    std::string anchor;          ///< What a user would otherwise run.
    std::string anchorBenchmark; ///< The benchmark that measures that.
    std::string goal;            ///< The ratio aimed at, as text ("<= 1.1x").
};

/** Adds a row; returns true, so that a file can add its rows while static
    objects are made. */
bool addPairedRow (PairedRow row);

/** Registers what must go after the run while JUCE is still up (a loaded
    plug-in, a relay); returns true, like addPairedRow. */
bool atEndOfRun (std::function<void()> cleanUp);

/** Runs the benchmarks with repetitions in random interleaved order (unless
    the command line chooses otherwise), keeps the console output, prints
    one "SVROW|figure|value|anchor|value|ratio|goal" line per paired row, then
    runs the clean-ups. Returns the program's exit code. */
int runPairedBenchmarks (int argc, char** argv);

/** Formats a time given in nanoseconds with a readable unit ("2.10 us"). */
std::string formatNanoseconds (double nanoseconds);
} // namespace sv::bench
