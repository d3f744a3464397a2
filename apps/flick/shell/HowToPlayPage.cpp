/*
 * Fills the rules page in the chosen language: the title, five paragraphs of rules, a picture of
 * the flick and a single row to leave. The page only describes itself in a MenuContent; MenuPage
 * lays it out, draws it and reports the row's id when it is chosen.
 */
#include "shell/MenuPages.h"

#include <string>
#include <vector>

#include "shell/MenuPictures.h"

using namespace engine;
using namespace menupictures;
using Kind = MenuRow::Kind;

void HowToPlayPage::fill(MenuContent& c, const PageContext& context) const {
    c.title = context.text("HOW TO PLAY", "COMO JOGAR");
    // A message line the shell put first (a settings file reset ...) stays above the rules.
    std::vector<std::string> rules;
    // Both lists carry the same five rules in the same order, so a rule changed in one needs the
    // same change in the other. More than three lines also makes MenuPage::build start from its
    // smaller text size.
    if (context.portuguese) {
        rules = {
            "Arraste para trás a partir de um dos seus discos e solte: o disco sai disparado no "
            "sentido contrário, mais forte quanto mais puxar.",
            "Cada vez tem três toques em 30 segundos; depois joga o outro lado.",
            "O botão de remate anuncia um remate à baliza: escolha o rematador; o defensor coloca o "
            "guarda-redes com o joystick e confirma; o rematador tem um toque.",
            "Um disco que toca primeiro num disco adversário comete falta: o lado que a sofreu "
            "tem um toque livre só contra o guarda-redes.",
            "Esc põe o jogo em pausa e mostra as estatísticas."};
    } else {
        rules = {
            "Drag back from one of your discs and let go: it is flicked the other way, harder the "
            "further you pull.",
            "A turn is three flicks in 30 seconds; then the other side plays.",
            "The kick button announces a shot at goal: choose the kicker; the defender places the "
            "goalkeeper with the joystick and confirms; the kicker gets one flick.",
            "A disc that first touches an opposing disc commits a foul: the fouled side gets a free "
            "flick against the goalkeeper alone.",
            "Escape pauses the match and shows the statistics."};
    }
    c.lines.insert(c.lines.end(), rules.begin(), rules.end());
    // Copied out of `context` because the picture is drawn only when MenuPage::build calls the
    // function, after fill has returned; a captured reference could be dangling by then.
    const int team = context.settings.teams[0], uniform = context.settings.uniforms[0];
    c.illustration = [team, uniform](const Size& box) { return flickDiagram(box, team, uniform); };
    c.rows = {{"back", context.text("Back", "Voltar"), "", Kind::ACTION, true, {}}};
    c.hints = context.text("Enter or Esc back", "Enter ou Esc voltar");
}
