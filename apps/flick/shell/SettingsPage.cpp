/*
 * Turns the current settings into the rows of the settings menu. fill() reads the PageContext and
 * writes the title, rows and hints of the MenuContent; it changes no setting itself. The ids given
 * to the rows are the link back: Shell::step() and Shell::typed() compare against the same texts
 * to find the stored value to change, and then have the page filled again. Rows with an image
 * carry a callback that builds it for the box it is given.
 */
#include "shell/MenuPages.h"

#include <cstdio>

#include "config/Resources.h"
#include "engine/node/Node.h"
#include "engine/render/Sprite.h"
#include "shell/MenuPictures.h"

using namespace engine;
using namespace menupictures;
using Kind = MenuRow::Kind;

// Whole minutes, then the rest padded to two digits: 90 gives "1:30" and 600 gives "10:00".
std::string minutesAndSeconds(int seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    return text;
}

void SettingsPage::fill(MenuContent& c, const PageContext& context) const {
    c.title = context.text("SETTINGS", "DEFINIÇÕES");
    // The returned callback holds its own copy of the path, because it stays in the row after
    // fill() has returned.
    auto picture = [](const std::string& path) {
        return [path](const Size& box) { return circularPicture(path, box); };
    };
    auto crestOf = [](int team, int uniform) {
        return [team, uniform](const Size& box) { return crest(team, uniform, box); };
    };
    // Copied out so that the field row's callback captures a plain int and not the context, which
    // lives only as long as the caller's. The row shows theme + 1, so theme 0 reads "1".
    const int theme = context.settings.theme;
    // An empty path is the default picture. Only the shown value is replaced by a label; the
    // picture callback still receives the empty path.
    auto pictureValue = [&context](const std::string& path) {
        return path.empty() ? context.text("(default)", "(predefinida)") : path;
    };
    // The team and uniform rows of one player draw the same crest from both numbers, so a change
    // to either shows on both rows.
    c.rows = {
        {"name1",
         context.text("Player 1 name", "Nome do jogador 1"),
         context.settings.names[0],
         Kind::TEXT,
         true,
         {}},
        {"name2",
         context.text("Player 2 name", "Nome do jogador 2"),
         context.settings.names[1],
         Kind::TEXT,
         true,
         {}},
        {"picture1", context.text("Player 1 picture", "Imagem do jogador 1"),
         pictureValue(context.settings.pictures[0]), Kind::TEXT, true, picture(context.settings.pictures[0])},
        {"picture2", context.text("Player 2 picture", "Imagem do jogador 2"),
         pictureValue(context.settings.pictures[1]), Kind::TEXT, true, picture(context.settings.pictures[1])},
        {"team1", context.text("Player 1 team", "Equipa do jogador 1"),
         std::to_string(context.settings.teams[0]), Kind::CHOICE, true,
         crestOf(context.settings.teams[0], context.settings.uniforms[0])},
        {"uniform1", context.text("Player 1 uniform", "Equipamento do jogador 1"),
         std::to_string(context.settings.uniforms[0]), Kind::CHOICE, true,
         crestOf(context.settings.teams[0], context.settings.uniforms[0])},
        {"team2", context.text("Player 2 team", "Equipa do jogador 2"),
         std::to_string(context.settings.teams[1]), Kind::CHOICE, true,
         crestOf(context.settings.teams[1], context.settings.uniforms[1])},
        {"uniform2", context.text("Player 2 uniform", "Equipamento do jogador 2"),
         std::to_string(context.settings.uniforms[1]), Kind::CHOICE, true,
         crestOf(context.settings.teams[1], context.settings.uniforms[1])},
        {"theme", context.text("Field", "Campo"), std::to_string(theme + 1), Kind::CHOICE, true,
         [theme](const Size& box) {
             Node* n = Node::create();
             // fitted() may give no sprite; the row then gets an empty node instead of a null one.
             if (Sprite* s = fitted(Resources::getFieldBackground(theme), box)) n->addChild(s);
             return n;
         }},
        {"period",
         context.text("Period length", "Duração de cada parte"),
         minutesAndSeconds(context.settings.periodSeconds),
         Kind::CHOICE,
         true,
         {}},
        {"language",
         context.text("Language", "Língua"),
         context.portuguese ? "Português" : "English",
         Kind::CHOICE,
         true,
         {}},
        {"sound",
         context.text("Sound volume", "Volume do som"),
         std::to_string(context.stored.soundVolume) + "%",
         Kind::CHOICE,
         true,
         {}},
        {"music",
         context.text("Music volume", "Volume da música"),
         std::to_string(context.stored.musicVolume) + "%",
         Kind::CHOICE,
         true,
         {}},
        {"fullscreen",
         context.text("Full screen", "Ecrã inteiro"),
         context.fullscreen ? context.text("On", "Sim") : context.text("Off", "Não"),
         Kind::CHOICE,
         true,
         {}},
        {"back", context.text("Back", "Voltar"), "", Kind::ACTION, true, {}}};
    // Replaces the general hints that Shell::content() puts in before it calls fill().
    c.hints = context.text("Enter types a name or a picture file    Left/Right change    Esc back",
                           "Enter escreve um nome ou ficheiro    Esq./Dir. mudar    Esc voltar");
}
