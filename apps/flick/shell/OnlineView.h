#pragma once
// What the menu knows of an online search while it runs: the kind of search, how far it is, the friend
// code offered or being joined and how long it has lasted. The search itself runs elsewhere (the menu
// only asks for one and is told how it goes).
#include <string>

struct OnlineView {
    enum class Search { NONE, QUICK, NEW_CODE, JOIN_CODE };
    enum class Phase { CONNECTING, SEARCHING, CODE };
    /// Why a search failed.
    enum class Problem {
        UNREACHABLE,   ///< no server answered
        AUTH,          ///< the user name or password was refused
        FULL,          ///< the server has no room for another player
        NO_SUCH_CODE,  ///< no game waits under the friend's code
        CODE_TAKEN,    ///< someone else took the friend's game
        BAD_CODE,      ///< what was typed is no friend code
        OTHER_GAME,    ///< the friend's game has another period length or version
        OTHER,
    };

    Search search = Search::NONE;
    Phase phase = Phase::CONNECTING;
    std::string code;  ///< the code offered (NEW_CODE, once made) or being joined (JOIN_CODE)
    int seconds = 0;   ///< how long the search has lasted
    /// After the player asked to copy the code: whether it is on the clipboard (empty: not asked).
    std::string copied;
};
