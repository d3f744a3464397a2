/*
 * Fills the two pages that link two computers for a match, one that waits for a player and one
 * that connects to the waiting side. Each puts its action first, then the stored port or address
 * as a text row, then the way back. Both add the same reminder about the period length through one
 * helper, so the wording cannot differ between them.
 */
#include "shell/MenuPages.h"

using Kind = MenuRow::Kind;

namespace {

// Both programs must agree on the game: the same period length on each side.
void samePeriod(MenuContent& c, const PageContext& context) {
    c.lines.push_back(context.text("Both need the same period length.",
                                   "Os dois precisam da mesma duração de cada parte."));
}

}  // namespace

void HostPage::fill(MenuContent& c, const PageContext& context) const {
    c.title = context.text("HOST A MATCH", "CRIAR UM JOGO");
    c.lines.push_back(context.text("Wait here until the other computer joins this one's address and port.",
                                   "Espere aqui até o outro computador entrar pelo endereço e porta deste."));
    samePeriod(c, context);
    c.rows.push_back(
        {"wait", context.text("Wait for a player", "Esperar por um jogador"), "", Kind::ACTION, true, {}});
    // A TEXT row holds a string, so the stored number is converted here; an edited port comes back
    // through MenuPage's onText as text too, under the id "port".
    c.rows.push_back({"port",
                      context.text("Port", "Porta"),
                      std::to_string(context.stored.hostPort),
                      Kind::TEXT,
                      true,
                      {}});
    c.rows.push_back({"back", context.text("Back", "Voltar"), "", Kind::ACTION, true, {}});
}

void JoinPage::fill(MenuContent& c, const PageContext& context) const {
    c.title = context.text("JOIN A MATCH", "ENTRAR NUM JOGO");
    c.lines.push_back(context.text("Connect to a computer that is waiting for a player (Host a match there).",
                                   "Ligue a um computador que espera por um jogador (Criar um jogo lá)."));
    samePeriod(c, context);
    // As the first row, this is where MenuPage puts the selection when asked for row 0, so Enter
    // connects to the stored address without further steps.
    c.rows.push_back({"connect", context.text("Connect", "Ligar"), "", Kind::ACTION, true, {}});
    c.rows.push_back({"address",
                      context.text("Address (host:port)", "Endereço (máquina:porta)"),
                      context.stored.joinAddress,
                      Kind::TEXT,
                      true,
                      {}});
    c.rows.push_back({"back", context.text("Back", "Voltar"), "", Kind::ACTION, true, {}});
}
