/*
 * Lists the kept replays one page at a time. The library is read anew on each fill, the wanted
 * position is snapped to the start of a page, and rows are made for that page alone. The paths
 * handed back cover the whole list, so the number in a row's id is an index into them whichever
 * page is shown.
 */
#include <algorithm>

#include "replay/ReplayLibrary.h"
#include "shell/MenuPages.h"

using Kind = MenuRow::Kind;

size_t ReplaysPage::pageStart(size_t first, size_t count) {
    // With nothing kept, count - 1 would wrap round to a huge number.
    if (count == 0) return 0;
    // Integer division rounds down to a page start: with 15 kept, a wish for 20 becomes 14, then
    // 14 / 9 * 9 = 9.
    return std::min(first, count - 1) / ROWS * ROWS;
}

void ReplaysPage::fill(MenuContent& c, const PageContext& context) const {
    c.title = context.text("REPLAYS", "REPETIÇÕES");
    std::vector<std::string> paths;
    const std::vector<ReplayLibrary::Entry> kept = ReplayLibrary::list();
    if (kept.empty())
        c.lines.push_back(context.text("Every match and drill played is kept here (the last 50).",
                                       "Cada jogo e treino jogado fica aqui (os últimos 50)."));
    const size_t first = pageStart(context.replaysFirst, kept.size());
    const size_t last = std::min(kept.size(), first + ROWS);
    const bool paged = kept.size() > ROWS;
    c.wide = true;
    // Three rows are added to the nine for newer, older and back, so a short last page keeps the
    // same layout. With 20 kept and first at 18, the line reads 19-20 of 20.
    if (paged) {
        // Every page laid out as a full one.
        c.layoutRows = ROWS + 3;
        const std::string shown = std::to_string(first + 1) + "-" + std::to_string(last);
        const std::string of = std::to_string(kept.size());
        c.lines.push_back(context.portuguese
                              ? "Repetições " + shown + " de " + of + ", as mais recentes primeiro"
                              : "Replays " + shown + " of " + of + ", newest first");
    }
    for (size_t i = 0; i < kept.size(); ++i) {
        // Stored before the page test, so paths[i] belongs to row replay-i even for rows not
        // shown.
        paths.push_back(kept[i].path);
        if (i < first || i >= last) continue;
        const ReplayLibrary::Entry& entry = kept[i];
        // An unreadable replay keeps its place and number but can't be chosen.
        MenuRow row{"replay-" + std::to_string(i), "", "", Kind::ACTION, entry.readable, {}};
        if (entry.readable) {
            row.label = entry.started + "  " + entry.mode + "  " + entry.names;
            row.value = entry.score + "   " + entry.length;
        } else {
            row.label = entry.started + "  " + context.text("(cannot be read)", "(ilegível)");
        }
        c.rows.push_back(row);
    }
    if (paged) {
        // At either end of the list the row is disabled, not left out, which keeps the row count
        // steady.
        c.rows.push_back({"newer",
                          context.text("< Newer replays", "< Repetições mais recentes"),
                          "",
                          Kind::ACTION,
                          first > 0,
                          {}});
        c.rows.push_back({"older",
                          context.text("Older replays >", "Repetições mais antigas >"),
                          "",
                          Kind::ACTION,
                          last < kept.size(),
                          {}});
    }
    c.rows.push_back({"back", context.text("Back", "Voltar"), "", Kind::ACTION, true, {}});
    c.hints = paged
                  ? context.text(
                        "Up/Down choose    Left/Right, PgUp/PgDn or wheel: pages    Enter watch    Esc back",
                        "Cima/Baixo escolher    Esq./Dir., PgUp/PgDn ou roda: páginas    Enter ver    "
                        "Esc voltar")
                  : context.text("Up/Down choose    Enter watch    Esc back",
                                 "Cima/Baixo escolher    Enter ver    Esc voltar");
    // Replaces the former list, also with an empty one.
    if (context.replayPaths) *context.replayPaths = paths;
}
