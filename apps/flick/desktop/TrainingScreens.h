#pragma once
// What the desktop host's training screens say: each drill's name and what the player has to do (in
// English and Portuguese), and the result screen's title, figures and medal for a drill just ended.
#include <string>
#include <vector>

#include "desktop/StatisticsPanel.h"
#include "engine/base/LanguageType.h"

class TrainingGameLayerScene;

namespace TrainingScreens {

/// The drill's name, by its --drill number (0 to 4); "Training" for any other number.
std::string drillName(int drill, engine::LanguageType language);
/// A few short lines that tell the player what to do in the drill.
std::vector<std::string> drillHelp(int drill, engine::LanguageType language);

/// The description screen: the drill's name, its help and a resume button ("Play" when the drill has
/// not begun yet).
StatisticsPanel::Content description(int drill, engine::LanguageType language, bool starting = false);
/// The result screen of `layer`'s drill (null: figures unknown): won or lost, the medal, the time taken or
/// the goals (saves in drill four), and restart, next drill and quit.
StatisticsPanel::Content result(const TrainingGameLayerScene* layer, bool won, int medal,
                                engine::LanguageType language);

}  // namespace TrainingScreens
