#include "replay/ReplayLibrary.h"
#include "shell/MenuPages.h"

using Kind = MenuRow::Kind;

void ReplaysPage::fill(MenuContent& c, const PageContext& context) const {
    c.title = context.text("REPLAYS", "REPETIÇÕES");
    std::vector<std::string> paths;
    const std::vector<ReplayLibrary::Entry> kept = ReplayLibrary::list();
    if (kept.empty())
        c.lines.push_back(context.text("Every match and drill played is kept here (the last 50).",
                                       "Cada jogo e treino jogado fica aqui (os últimos 50)."));
    // The newest that fit on the page.
    for (const ReplayLibrary::Entry& entry : kept) {
        if (paths.size() == ROWS) break;
        MenuRow row{"replay-" + std::to_string(paths.size()), "", "", Kind::ACTION, entry.readable, {}};
        paths.push_back(entry.path);
        if (entry.readable) {
            row.label = entry.started + "  " + entry.mode + "  " + entry.names;
            row.value = entry.score + "   " + entry.length;
        } else {
            row.label = entry.started + "  " + context.text("(cannot be read)", "(ilegível)");
        }
        c.rows.push_back(row);
    }
    c.rows.push_back({"back", context.text("Back", "Voltar"), "", Kind::ACTION, true, {}});
    c.hints = context.text("Up/Down choose    Enter watch    Esc back",
                           "Cima/Baixo escolher    Enter ver    Esc voltar");
    if (context.replayPaths) *context.replayPaths = paths;
}
