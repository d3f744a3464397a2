/*
 * Builds the texts of the training screens as values for a StatisticsPanel to show. Two lookups by
 * drill number give a drill's name and its help, and the two screen builders put them together
 * with the buttons: one for a drill about to begin or paused, one for a drill just ended. Each
 * text is chosen between English and Portuguese at the moment it is needed. Nothing is kept
 * between calls, so they need no order.
 */
#include "desktop/TrainingScreens.h"

#include <cstdio>

#include "training/LevelFive.h"
#include "training/LevelFour.h"
#include "training/LevelThree.h"
#include "training/TrainingGameLayerScene.h"

namespace TrainingScreens {

namespace {

bool portuguese(engine::LanguageType language) {
    return language == engine::LanguageType::PORTUGUESE;
}

// Both translations stand side by side at each call, so neither can be changed without seeing the
// other. A language other than Portuguese gets the English text.
std::string pick(engine::LanguageType language, const char* english, const char* portugueseText) {
    return portuguese(language) ? portugueseText : english;
}

}  // namespace

// The number counts from 0 but the text from 1: drill 0 reads "DRILL 1". The --achievements
// listing prints these names too, so a change here also shows there.
std::string drillName(int drill, engine::LanguageType l) {
    switch (drill) {
        case 0:
            return pick(l, "DRILL 1: BOX TO BOX", "TREINO 1: DE ÁREA A ÁREA");
        case 1:
            return pick(l, "DRILL 2: INTO THE SMALL BOX", "TREINO 2: À PEQUENA ÁREA");
        case 2:
            return pick(l, "DRILL 3: BEAT THE KEEPER", "TREINO 3: BATER O GUARDA-REDES");
        case 3:
            return pick(l, "DRILL 4: IN GOAL", "TREINO 4: NA BALIZA");
        case 4:
            return pick(l, "DRILL 5: DRIBBLE AND SHOOT", "TREINO 5: CONDUZIR E REMATAR");
        default:
            return pick(l, "TRAINING", "TREINO");
    }
}

// The figures in these texts (five flicks, three goals to pass) are plain words and are not read
// from the levels. When a level's rules change, both languages must be changed here by hand.
std::vector<std::string> drillHelp(int drill, engine::LanguageType l) {
    switch (drill) {
        case 0:
            return {pick(l, "Flick your disc into the dark large box at the other end.",
                         "Lança o teu disco para a grande área escura do outro lado."),
                    pick(l, "Drag back from the disc and let go. You have five flicks.",
                         "Puxa o disco para trás e larga. Tens cinco lances."),
                    pick(l, "The quicker you are, the better the medal.",
                         "Quanto mais rápido, melhor a medalha.")};
        case 1:
            return {pick(l, "Push the ball into the dark small box with your disc.",
                         "Empurra a bola para a pequena área escura com o teu disco."),
                    pick(l, "Five flicks. A ball that stops in a goal loses the drill.",
                         "Cinco lances. Uma bola parada numa baliza perde o treino."),
                    pick(l, "The quicker you are, the better the medal.",
                         "Quanto mais rápido, melhor a medalha.")};
        case 2:
            return {pick(l, "Five shots from the half-way line, one flick each.",
                         "Cinco remates do meio-campo, um lance cada."),
                    pick(l, "Get the ball past the goalkeeper into the goal.",
                         "Mete a bola na baliza, para lá do guarda-redes."),
                    pick(l, "Score three or more to pass.", "Marca três ou mais para passar.")};
        case 3:
            return {
                pick(l, "The game takes five shots at your goal.", "O jogo faz cinco remates à tua baliza."),
                pick(l, "Move your goalkeeper with the joystick, then press the tick.",
                     "Move o guarda-redes com o joystick e carrega no visto."),
                pick(l, "Let in two goals at most to pass.", "Sofre no máximo dois golos para passar.")};
        case 4:
            return {pick(l, "Dribble the ball into the dark centre circle and let it stop.",
                         "Conduz a bola até ao círculo central escuro e deixa-a parar."),
                    pick(l, "Press kick, wait for the goalkeeper, then shoot.",
                         "Carrega em rematar, espera pelo guarda-redes e remata."),
                    pick(l, "Five rounds: score three or more to pass.",
                         "Cinco rondas: marca três ou mais para passar.")};
        default:
            return {pick(l, "Practise on the empty pitch.", "Treina no campo vazio.")};
    }
}

StatisticsPanel::Content description(int drill, engine::LanguageType l, bool starting) {
    StatisticsPanel::Content content;
    content.title = drillName(drill, l);
    content.lines = drillHelp(drill, l);
    // The first string is the button's key and stays the same in both languages; only the label is
    // translated. Code that reacts to the button can therefore compare the key whatever the
    // language.
    content.buttons = {{"resume", starting ? pick(l, "PLAY", "JOGAR") : pick(l, "RESUME", "CONTINUAR")}};
    return content;
}

StatisticsPanel::Content result(const TrainingGameLayerScene* layer, bool won, int medal,
                                engine::LanguageType l) {
    StatisticsPanel::Content content;
    // With no layer the number is -1, which drillName() turns into its general "TRAINING" title.
    const int drill = layer ? layer->trainingId() : -1;
    content.title =
        won ? pick(l, "DRILL PASSED", "TREINO CONCLUÍDO") : pick(l, "DRILL FAILED", "TREINO FALHADO");
    content.subtitle = drillName(drill, l);
    // An empty figure means that there is nothing to report, and the line is then left out below.
    char figure[96] = "";
    // The counts are fields of the level classes, so the layer's real type picks the figure. A
    // null layer fails each cast and the last test, which leaves the figure empty. Both
    // translations of a format must keep the same conversions in the same order, since they share
    // the arguments.
    if (const auto* three = dynamic_cast<const LevelThree*>(layer)) {
        std::snprintf(figure, sizeof figure, pick(l, "Goals: %d of %d", "Golos: %d de %d").c_str(),
                      three->goals, three->attempts);
    } else if (const auto* four = dynamic_cast<const LevelFour*>(layer)) {
        // Saves are what did not go in: five attempts with two goals conceded give "Saves: 3 of
        // 5".
        std::snprintf(figure, sizeof figure, pick(l, "Saves: %d of %d", "Defesas: %d de %d").c_str(),
                      four->attempts - four->goalsConceded, four->attempts);
    } else if (const auto* five = dynamic_cast<const LevelFive*>(layer)) {
        std::snprintf(figure, sizeof figure, pick(l, "Goals: %d of %d", "Golos: %d de %d").c_str(),
                      five->goals, five->attempts);
    } else if (layer) {
        // The remaining drills are measured by time. The seconds are padded to two digits: 65 s
        // gives "Time: 1:05".
        const int s = layer->clockSeconds();
        std::snprintf(figure, sizeof figure, pick(l, "Time: %d:%02d", "Tempo: %d:%02d").c_str(), s / 60,
                      s % 60);
    }
    if (figure[0]) content.lines.push_back(figure);
    // A medal needs a win as well as a value from 1 (bronze) to 3 (gold). Otherwise content.medal
    // keeps its default and no medal line is added.
    if (won && medal >= 1 && medal <= 3) {
        content.medal = medal;
        content.lines.push_back(medal == 3   ? pick(l, "Gold medal", "Medalha de ouro")
                                : medal == 2 ? pick(l, "Silver medal", "Medalha de prata")
                                             : pick(l, "Bronze medal", "Medalha de bronze"));
    }
    content.buttons = {{"restart", pick(l, "RESTART", "REINICIAR")},
                       {"next", pick(l, "NEXT DRILL", "PRÓXIMO")},
                       {"quit", pick(l, "QUIT", "SAIR")}};
    return content;
}

}  // namespace TrainingScreens
