/*
 * Fills the two pages of online play from the context: the one where a search is chosen and the
 * one shown while it runs. Both append to the lines they are given, so a message already there
 * stays above their text. Neither starts or stops anything: the row ids are what the menu page
 * reports back when the player acts. The waiting page follows the search's kind and phase, and
 * draws the friend code on a card once there is one to offer.
 */
#include "shell/MenuPages.h"

#include "config/Resources.h"
#include "engine/node/Node.h"
#include "engine/render/DrawNode.h"
#include "engine/render/Label.h"

using namespace engine;
using Kind = MenuRow::Kind;

namespace {

/// The friend code in large letters on a light card, centred in `box`.
Node* codeCard(const std::string& code, const Size& box) {
    Node* card = Node::create();
    // The card's height is bound by the box and by its own width: a 300x400 box gives width 270
    // and height min(180, 108) = 108, with its corner at (15, 146).
    const float width = box.width * 0.9f, height = std::min(box.height * 0.45f, width * 0.4f);
    const Vec2 origin((box.width - width) * 0.5f, (box.height - height) * 0.5f);
    DrawNode* back = DrawNode::create();
    back->drawSolidRect(origin, origin + Vec2(width, height), Color4F(0.96f, 0.94f, 0.86f, 1.0f));
    card->addChild(back);
    Label* letters = Label::createWithTTF(code, Resources::FONT_IMPACT, height * 0.7f);
    if (letters) {
        const Size size = letters->getContentSize();
        // Long codes shrink to nine tenths of the card's width; short ones keep the font's size.
        if (size.width > width * 0.9f && size.width > 0) letters->setScale(width * 0.9f / size.width);
        letters->setTextColor(Color4B(20, 30, 60, 255));
        letters->setPosition(box.width * 0.5f, box.height * 0.5f);
        card->addChild(letters);
    }
    return card;
}

}  // namespace

void OnlinePage::fill(MenuContent& c, const PageContext& context) const {
    c.title = context.text("PLAY ONLINE", "JOGAR ONLINE");
    const std::string& servers = context.stored.online.servers;
    if (servers.empty()) {
        c.lines.push_back(context.text(
            "No server is set for online play. Type one as Server below (nats://HOST:PORT), or set "
            "online.servers in the settings file",
            "Não há servidor para jogar online. Escreva um em Servidor, abaixo (nats://MÁQUINA:PORTA), ou "
            "defina online.servers no ficheiro de definições"));
        // The sentence above has no full stop, so that the settings path can go in brackets before
        // it.
        if (!context.settingsPath.empty()) c.lines.back() += " (" + context.settingsPath + ")";
        c.lines.back() += ".";
    } else {
        c.lines.push_back(context.text(
            "Quick match plays the next player waiting for a game with the same period length. A friend "
            "code pairs you with the friend who types it.",
            "A partida rápida joga com o próximo jogador à espera de um jogo com a mesma duração de cada "
            "parte. Um código de amigo junta-o ao amigo que o escrever."));
    }
    // The rows stay enabled without a server, and the two text rows show what the context holds,
    // so a rebuilt page keeps the typed code.
    c.rows = {
        {"quick", context.text("Quick match", "Partida rápida"), "", Kind::ACTION, true, {}},
        {"newcode",
         context.text("Play a friend: make a code", "Jogar com um amigo: criar um código"),
         "",
         Kind::ACTION,
         true,
         {}},
        {"code", context.text("Friend's code", "Código do amigo"), context.friendCode, Kind::TEXT, true, {}},
        {"joincode",
         context.text("Play a friend: join their code", "Jogar com um amigo: entrar com o código"),
         "",
         Kind::ACTION,
         true,
         {}},
        {"servers", context.text("Server", "Servidor"), servers, Kind::TEXT, true, {}},
        {"back", context.text("Back", "Voltar"), "", Kind::ACTION, true, {}}};
    c.hints = context.text("Enter select or type    Esc back", "Enter confirmar ou escrever    Esc voltar");
}

void OnlineWaitPage::fill(MenuContent& c, const PageContext& context) const {
    // Without a search the default view stands in: the page then reads as a quick match that is
    // connecting, at 0:00.
    const OnlineView view = context.online ? *context.online : OnlineView();
    const std::string time = minutesAndSeconds(view.seconds);
    const bool friendGame =
        view.search == OnlineView::Search::NEW_CODE || view.search == OnlineView::Search::JOIN_CODE;
    c.title = friendGame ? context.text("PLAY A FRIEND", "JOGAR COM UM AMIGO")
                         : context.text("QUICK MATCH", "PARTIDA RÁPIDA");
    // Connecting is tested first because it looks the same for each kind of search; the later
    // branches depend on the kind alone.
    if (view.phase == OnlineView::Phase::CONNECTING) {
        c.lines.push_back(context.text("Connecting to the online server… ", "A ligar ao servidor online… ") +
                          time);
    } else if (view.search == OnlineView::Search::NEW_CODE) {
        c.lines.push_back(context.text(
            "Give your friend this code: they choose Play online, type it as Friend's code and join.",
            "Dê este código ao seu amigo: ele escolhe Jogar online, escreve-o como Código do amigo e "
            "entra."));
        c.lines.push_back(context.text("Waiting for your friend… ", "À espera do seu amigo… ") + time);
    } else if (view.search == OnlineView::Search::JOIN_CODE) {
        c.lines.push_back(context.text("Joining the game of code ", "A entrar no jogo do código ") +
                          view.code + "… " + time);
    } else {
        // Reached by a quick match, and by a view whose search is NONE. The period length is named
        // because it decides who can be paired.
        c.lines.push_back(context.text("Searching… ", "À procura… ") + time);
        c.lines.push_back(context.text("For the next player waiting for a game with periods of ",
                                       "Pelo próximo jogador à espera de um jogo com partes de ") +
                          minutesAndSeconds(context.settings.periodSeconds) + ".");
    }
    // A new code is offered only in the CODE phase; before that the card would have nothing to
    // show. The copy row goes in ahead of Cancel, so a page opened on its first row copies on
    // Enter here and cancels in the other states, as the two hints say.
    if (view.search == OnlineView::Search::NEW_CODE && view.phase == OnlineView::Phase::CODE) {
        c.rows.push_back(
            {"copy", context.text("Copy the code", "Copiar o código"), view.copied, Kind::ACTION, true, {}});
        // The drawing function runs after this method has returned and the local view is gone, so
        // it holds its own copy of the code.
        const std::string code = view.code;
        c.illustration = [code](const Size& box) { return codeCard(code, box); };
        c.hints = context.text("Enter on Copy puts the code on the clipboard    Esc cancel",
                               "Enter em Copiar põe o código na área de transferência    Esc cancelar");
    } else {
        c.hints = context.text("Enter or Esc cancel", "Enter ou Esc cancelar");
    }
    // Added last in both cases, so the search can be cancelled from a row in whatever state it is.
    c.rows.push_back({"cancel", context.text("Cancel", "Cancelar"), "", Kind::ACTION, true, {}});
}
