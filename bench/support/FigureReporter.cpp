#include "FigureReporter.h"

#include <vector>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace benchsupport {

void FigureReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        // The median of the repetitions; a single run stands for itself.
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
        if (!median && !single) continue;
        // By the benchmark's name, and with its arguments ("BM_Draw/1280/720") for one of several.
        std::vector<std::string> keys = {run.run_name.function_name};
        if (!run.run_name.args.empty()) keys.push_back(run.run_name.function_name + "/" + run.run_name.args);
        for (const std::string& key : keys) {
            std::map<std::string, double>& values = medians_[key];
            // Real time per iteration, in nanoseconds whatever unit the benchmark reports in.
            values[""] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
            for (const auto& [name, counter] : run.counters) values[name] = counter.value;
        }
    }
    ConsoleReporter::ReportRuns(runs);
}

void FigureReporter::printFigures() const {
    Medians medians = [this](const std::string& name, const std::string& counter) {
        auto it = medians_.find(name);
        if (it == medians_.end()) return std::nan("");
        auto value = it->second.find(counter);
        return value == it->second.end() ? std::nan("") : value->second;
    };
    for (const Figure& figure : figures_) figure(medians);
}

void printFigure(const std::string& name, double value, const std::string& unit, const std::string& detail) {
    std::printf("FIGURE %s: %.4g %s (%s)\n", name.c_str(), value, unit.c_str(), detail.c_str());
    std::fflush(stdout);
}

int runBenchmarks(int argc, char** argv, FigureReporter& reporter, int repetitions) {
    // Defaults first, so that flags given on the command line win.
    std::vector<std::string> defaults = {"--benchmark_repetitions=" + std::to_string(repetitions),
                                         "--benchmark_report_aggregates_only=true"};
    std::vector<char*> args;
    args.push_back(argv[0]);
    for (std::string& d : defaults) args.push_back(d.data());
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.printFigures();
    return 0;
}

}  // namespace benchsupport
