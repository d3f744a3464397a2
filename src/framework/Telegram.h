#pragma once
// A game event on its way to a state machine: who sent it, for whom, what kind, and an optional borrowed
// payload. Telegrams live on the sender's stack for one synchronous delivery; receivers never keep them.
#include <cstdint>

class Telegram {
  public:
    /// Kinds of telegram. The numbers are fixed: floating buttons store one as their identity and the
    /// training drills compare against KICK and GOALKEEPER_READY. 3, 11, 12 and 13 are unused.
    enum MESSAGE_TYPE : int32_t {
        TURN_ENDED = 0,            ///< the sender's turn is over; the receiver plays now
        KICK = 1,                  ///< a shot at goal was announced
        FAULT = 2,                 ///< a foul; extraInfo is the offending FieldPiece*
        FAULT_FINISHED = 4,        ///< the peer finished handling a foul
        GOALKEEPER_READY = 5,      ///< the defending goalkeeper is placed
        GOAL = 6,                  ///< the ball entered the defending team's goal during a shot or foul kick
        OWN_GOAL = 7,              ///< the ball entered the goal of the team that moved it
        GOAL_KICK = 8,             ///< play restarts with a goal kick
        KICKER_SELECTED = 9,       ///< the shooting team chose its kicker
        FAULT_KICK_ENDED = 10,     ///< the foul kick ended without a goal
        HELP = 14,                 ///< identity of the training help button; never sent
        FIRST_PERIOD_ENDED = 15,   ///< the peer ended the first period
        SECOND_PERIOD_ENDED = 16,  ///< the peer ended the match
        GAME_PAUSED = 17,          ///< the match clock stops
        GAME_RESUMED = 18,         ///< the match clock runs again
    };

    Telegram(int sender, int receiver, MESSAGE_TYPE type) : Telegram(sender, receiver, type, nullptr) {}
    Telegram(int sender, int receiver, MESSAGE_TYPE type, void* extraInfo)
        : sender(sender), receiver(receiver), type(type), extraInfo(extraInfo) {}
    virtual ~Telegram() = default;

    /// The sending team's player value; 0 for broadcasts and pause/resume; -1 for period ends from the peer.
    int sender;
    /// The receiving team's player value, same conventions.
    int receiver;
    MESSAGE_TYPE type;
    /// Optional payload, not owned; null unless the kind says otherwise.
    void* extraInfo;
};
