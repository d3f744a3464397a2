#pragma once
// A console reporter that also keeps the median of every benchmark (over its repetitions) and, once all
// have run, prints the figures asked for: one line each, "FIGURE name: value unit (how)". Ratios are
// taken between medians measured in the same run.
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace benchsupport {

class FigureReporter : public benchmark::ConsoleReporter {
  public:
    /// Median of the benchmark `name` (real time, nanoseconds) or of its counter `counter`.
    using Medians = std::function<double(const std::string& name, const std::string& counter)>;
    /// Prints one figure from the medians.
    using Figure = std::function<void(const Medians& medians)>;

    void ReportRuns(const std::vector<Run>& runs) override;
    /// Adds a figure printed by printFigures().
    void addFigure(const Figure& figure) { figures_.push_back(figure); }
    void printFigures() const;

  private:
    // benchmark name -> "" (real time per iteration, ns) or counter name -> median.
    std::map<std::string, std::map<std::string, double>> medians_;
    std::vector<Figure> figures_;
};

/// Prints "FIGURE name: value unit (detail)" on standard output.
void printFigure(const std::string& name, double value, const std::string& unit, const std::string& detail);

/// Initialises Google Benchmark with repetitions and medians as defaults (the command line may override
/// them), runs every registered benchmark through `reporter`, then prints its figures.
int runBenchmarks(int argc, char** argv, FigureReporter& reporter, int repetitions = 9);

}  // namespace benchsupport
