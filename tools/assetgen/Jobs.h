// The list of generation jobs: one job writes one asset file (relative path) under the output root.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace assetgen {

struct Context {
    std::string outDir;
    std::string impactFont;   // bold condensed sans, copied as fonts/Impact.ttf and used for HUD lettering
    std::string displayFont;  // display face, copied as fonts/EDOSZ.ttf
    std::string letterFont;   // heavy face for the goal lettering
    std::string out(const std::string& relative) const { return outDir + "/" + relative; }
};

struct Job {
    std::string path;  // relative to the asset root
    std::function<void(const Context&, const std::string& fullPath)> run;
};

void addFieldJobs(std::vector<Job>& jobs);
void addPieceJobs(std::vector<Job>& jobs);
void addHudJobs(std::vector<Job>& jobs);
void addMessageJobs(std::vector<Job>& jobs);
void addSoundJobs(std::vector<Job>& jobs);
void addFontJobs(std::vector<Job>& jobs);

}  // namespace assetgen
