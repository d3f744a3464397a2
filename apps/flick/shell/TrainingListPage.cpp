/*
 * Fills the training menu with five drill rows and a Back row; each drill row carries the best
 * medal per theme, looked up through a callback from the page context.
 */
#include "shell/MenuPages.h"

#include <algorithm>

#include "desktop/TrainingScreens.h"

using Kind = MenuRow::Kind;

void TrainingListPage::fill(MenuContent& c, const PageContext& context) const {
    c.title = context.text("TRAINING", "TREINO");
    c.hints = context.text("Up/Down choose    Enter select    Esc back",
                           "Cima/Baixo escolher    Enter confirmar    Esc voltar");
    c.lines.push_back(
        context.text("Your best medal on each of the three fields, from the first to the third",
                     "A tua melhor medalha em cada um dos três campos, do primeiro ao terceiro"));
    for (int drill = 0; drill < 5; ++drill) {
        std::vector<int> medals;
        // Without a callback each medal is 0, and a result outside 0 to 3 is clamped, so 5 counts
        // as 3.
        for (int theme = 0; theme < StoredSettings::THEMES; ++theme)
            medals.push_back(std::clamp(context.bestMedal ? context.bestMedal(drill, theme) : 0, 0, 3));
        // The id carries the drill number counted from 0: drill0 to drill4.
        MenuRow row{"drill" + std::to_string(drill),
                    TrainingScreens::drillName(drill, context.options.language),
                    "",
                    Kind::ACTION,
                    true,
                    {}};
        row.medals = medals;
        c.rows.push_back(row);
    }
    c.rows.push_back({"back", context.text("Back", "Voltar"), "", Kind::ACTION, true, {}});
}
