// The main of every benchmark program: JUCE's message thread on the main
// thread, then Google Benchmark with the paired rows.
#include "benchmarks/support/PairedRows.h"

#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    return sv::bench::runPairedBenchmarks (argc, argv);
}
