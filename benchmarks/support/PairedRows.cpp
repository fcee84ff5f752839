#include "benchmarks/support/PairedRows.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string_view>
#include <vector>

namespace sv::bench
{
namespace
{
std::vector<PairedRow>& rows()
{
    static std::vector<PairedRow> all;
    return all;
}

std::vector<std::function<void()>>& cleanUps()
{
    static std::vector<std::function<void()>> all;
    return all;
}

double toNanoseconds (double value, benchmark::TimeUnit unit)
{
    switch (unit)
    {
        case benchmark::kSecond:      return value * 1e9;
        case benchmark::kMillisecond: return value * 1e6;
        case benchmark::kMicrosecond: return value * 1e3;
        case benchmark::kNanosecond:  break;
    }

    return value;
}

/** The console's output, plus the median of each benchmark kept aside. A
    benchmark may give the value of each repetition itself as the counter
    "figure_ns" (the median of latencies with rare long outliers, the time of
    one block out of a timed stretch); otherwise the mean time per iteration
    of each repetition is what the median is taken over. */
class MedianReporter final : public benchmark::ConsoleReporter
{
public:
    MedianReporter() : benchmark::ConsoleReporter (OO_Tabular) {}

    void ReportRuns (const std::vector<Run>& reports) override
    {
        for (const auto& run : reports)
        {
            if (run.error_occurred || run.run_type != Run::RT_Aggregate || run.aggregate_name != "median")
                continue;

            const auto counter = run.counters.find ("figure_ns");
            medians[run.run_name.function_name] = counter != run.counters.end()
                                                      ? counter->second.value
                                                      : toNanoseconds (run.GetAdjustedRealTime(), run.time_unit);
        }

        benchmark::ConsoleReporter::ReportRuns (reports);
    }

    std::map<std::string, double> medians;
};

bool hasFlag (int argc, char** argv, std::string_view flag)
{
    for (int i = 1; i < argc; ++i)
        if (std::string_view (argv[i]).substr (0, flag.size()) == flag)
            return true;

    return false;
}
} // namespace

bool addPairedRow (PairedRow row)
{
    rows().push_back (std::move (row));
    return true;
}

bool atEndOfRun (std::function<void()> cleanUp)
{
    cleanUps().push_back (std::move (cleanUp));
    return true;
}

std::string formatNanoseconds (double nanoseconds)
{
    char text[32];

    if (nanoseconds >= 1e6)
        std::snprintf (text, sizeof (text), "%.2f ms", nanoseconds / 1e6);
    else if (nanoseconds >= 1e3)
        std::snprintf (text, sizeof (text), "%.2f us", nanoseconds / 1e3);
    else
        std::snprintf (text, sizeof (text), "%.0f ns", nanoseconds);

    return text;
}

int runPairedBenchmarks (int argc, char** argv)
{
    // A ratio needs medians of several runs of both sides, taken in turns so
    // that a busy moment of the machine does not fall on one side only.
    std::vector<char*> arguments (argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=9";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::string aggregatesOnly = "--benchmark_display_aggregates_only=true";

    if (! hasFlag (argc, argv, "--benchmark_repetitions"))
        arguments.push_back (repetitions.data());
    if (! hasFlag (argc, argv, "--benchmark_enable_random_interleaving"))
        arguments.push_back (interleave.data());
    if (! hasFlag (argc, argv, "--benchmark_display_aggregates_only") && ! hasFlag (argc, argv, "--benchmark_report_aggregates_only"))
        arguments.push_back (aggregatesOnly.data());

    auto count = (int) arguments.size();
    arguments.push_back (nullptr);
    benchmark::Initialize (&count, arguments.data());

    if (benchmark::ReportUnrecognizedArguments (count, arguments.data()))
        return 1;

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();

    for (const auto& row : rows())
    {
        const auto figure = reporter.medians.find (row.figureBenchmark);
        const auto anchor = reporter.medians.find (row.anchorBenchmark);

        // A side that was filtered out or failed leaves its cells empty.
        const auto value = figure != reporter.medians.end() ? formatNanoseconds (figure->second) : std::string ("-");
        const auto anchorValue = anchor != reporter.medians.end() ? formatNanoseconds (anchor->second) : std::string ("-");
        std::string ratio = "-";

        if (figure != reporter.medians.end() && anchor != reporter.medians.end() && anchor->second > 0.0)
        {
            char text[32];
            std::snprintf (text, sizeof (text), "%.2fx", figure->second / anchor->second);
            ratio = text;
        }

        std::printf ("SVROW|%s|%s|%s|%s|%s|%s\n", row.figure.c_str(), value.c_str(), row.anchor.c_str(),
                     anchorValue.c_str(), ratio.c_str(), row.goal.c_str());
    }

    std::fflush (stdout);

    for (auto& cleanUp : cleanUps())
        cleanUp();

    return 0;
}
} // namespace sv::bench
