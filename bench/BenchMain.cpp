/*
 * Runs the registered benchmarks through a console reporter that also remembers each throughput by
 * benchmark name and block size. The ratios are printed from that store, so they can come only
 * after the run has filled it.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace
{
// Prints the usual table, then the ratios between benchmarks that share a block size, which is
// what the speed targets are stated in.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
        {
            const auto name = run.benchmark_name();
            // A name without a slash carries no block size, so a run such as editorFullRepaint
            // appears in the table but in no ratio.
            const auto slash = name.find ('/');
            if (slash == std::string::npos || run.error_occurred)
                continue;
            const auto it = run.counters.find ("items_per_second");
            // "Engine/512" is stored as rates["Engine"][512]; the text after the slash has to
            // begin with a number, or std::stoi throws.
            if (it != run.counters.end())
                rates[name.substr (0, slash)][std::stoi (name.substr (slash + 1))] = it->second.value;
        }
    }

    void printRatios() const
    {
        const auto print = [this] (const char* label, const char* numerator, const char* denominator) {
            const auto n = rates.find (numerator);
            const auto d = rates.find (denominator);
            if (n == rates.end() || d == rates.end())
                return;
            // Only block sizes measured for both names give a line. Time is the inverse of rate,
            // so the division is turned round: 50 million per second against a floor of 100
            // million prints 2.00.
            for (const auto& [frames, rate] : n->second)
                if (const auto other = d->second.find (frames); other != d->second.end())
                    std::printf ("%-44s %5d frames: %6.2f\n", label, frames, other->second / rate);
        };

        std::printf ("\nCost ratios (time per channel-sample, first over second):\n");
        print ("engine / floor", "Engine", "Floor");
        print ("processor callback / engine", "ProcessorCallback", "Engine");
        std::printf ("\nThroughput, million channel-samples per second:\n");
        for (const auto& [name, byFrames] : rates)
            for (const auto& [frames, rate] : byFrames)
                std::printf ("%-44s %5d frames: %8.1f\n", name.c_str(), frames, rate / 1.0e6);
    }

private:
    std::map<std::string, std::map<int, double>> rates;
};
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
