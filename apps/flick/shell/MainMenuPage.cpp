/*
 * Fills the start page: the list of things to do, the computer's level shown inside its own row,
 * and the crests of both sides as the picture. Row ids stay the same in both languages, since they
 * are what MenuPage hands back when a row is chosen or stepped.
 */
#include "shell/MenuPages.h"

#include "engine/node/Node.h"
#include "shell/MenuPictures.h"

using namespace engine;
using namespace menupictures;
using Kind = MenuRow::Kind;

void MainMenuPage::fill(MenuContent& c, const PageContext& context) const {
    c.title = "FLICK";
    c.rows = {
        {"play", context.text("Play (pass and play)", "Jogar (passa e joga)"), "", Kind::ACTION, true, {}},
        {"computer",
         context.text("Play against the computer", "Jogar contra o computador"),
         (context.portuguese ? "Nível " : "Level ") + std::to_string(context.stored.computerLevel),
         Kind::CHOICE,
         true,
         {}},
        {"training", context.text("Training", "Treino"), "", Kind::ACTION, true, {}},
        {"online", context.text("Play online", "Jogar online"), "", Kind::ACTION, true, {}},
        {"host", context.text("Host a match", "Criar um jogo"), "", Kind::ACTION, true, {}},
        {"join", context.text("Join a match", "Entrar num jogo"), "", Kind::ACTION, true, {}},
        {"settings", context.text("Settings", "Definições"), "", Kind::ACTION, true, {}},
        {"howto", context.text("How to play", "Como jogar"), "", Kind::ACTION, true, {}},
        {"replays", context.text("Replays", "Repetições"), "", Kind::ACTION, true, {}},
        {"quit", context.text("Quit", "Sair"), "", Kind::ACTION, true, {}}};
    // A CHOICE row normally steps its value on Enter. With `activates` set, Enter or a click on
    // the label reports the row as chosen instead, while Left and Right still change the level.
    for (MenuRow& row : c.rows) row.activates = row.id == "computer";
    c.hints = context.text("Up/Down choose    Left/Right computer level    Enter select",
                           "Cima/Baixo escolher    Esq./Dir. nível do computador    Enter confirmar");
    const std::array<int, 2> teams = context.settings.teams, uniforms = context.settings.uniforms;
    c.illustration = [teams, uniforms](const Size& box) {
        Node* both = Node::create();
        const Size half(box.width * 0.5f, box.height * 0.5f);
        // Each crest gets half the box in both directions and starts a quarter of the height up,
        // which centres it: in a box 400 high it is 200 high and stands from 100 to 300.
        Node* left = crest(teams[0], uniforms[0], half);
        left->setPosition(0, box.height * 0.25f);
        Node* right = crest(teams[1], uniforms[1], half);
        right->setPosition(box.width * 0.5f, box.height * 0.25f);
        both->addChild(left);
        both->addChild(right);
        return both;
    };
}
