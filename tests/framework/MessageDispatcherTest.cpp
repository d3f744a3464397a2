// Telegram delivery between two teams and the ball, including telegrams sent from inside a handler, and
// the entity register's lookups.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/EntityManager.h"
#include "framework/MessageDispatcher.h"
#include "framework/StateMachine.h"

namespace {

using Log = std::vector<std::string>;

struct Team;
struct Ball;
using Register = BasicEntityManager<Team, Ball>;
using Dispatcher = BasicMessageDispatcher<Team, Ball>;

// Every delivery is written to one shared log as "<receiver> <type> <sender>-><receiver> <extra>".
std::string entry(const std::string& who, const Telegram& t) {
    // A turn-ended telegram from player one to player two reads "team2 0 0->1": the label, the
    // type's number, then the raw sender and receiver values.
    return who + " " + std::to_string(t.type) + " " + std::to_string(t.sender) + "->" +
           std::to_string(t.receiver) + (t.extraInfo ? " +extra" : "");
}

// Test owners with the members the real team and ball offer the framework.
struct Team {
    enum PLAYERS { PLAYER_ONE = 0, PLAYER_TWO = 1 };
    // The register's keys are 1 and 2, while the enum values are 0 and 1. Telegrams carry the enum
    // values, so the two must not be mixed.
    static int playerToInt(PLAYERS p) { return p == PLAYER_TWO ? 2 : 1; }

    Team(PLAYERS player, std::string label, Log* log) : player(player), label(std::move(label)), log(log) {}
    bool HandleMessage(const Telegram& t) { return machine.HandleMessage(t); }

    PLAYERS player;
    std::string label;
    Log* log;
    // What the team's state does after logging a telegram (may send more).
    std::function<void(const Telegram&)> reaction;
    // Built with the address of this team, which is how Listening gets the team whose log and
    // reaction it uses.
    StateMachine<Team> machine{this};
};

struct Ball {
    explicit Ball(Log* log) : log(log) {}
    bool HandleMessage(const Telegram& t) {
        log->push_back(entry("ball", t));
        return true;
    }
    Log* log;
};

class Listening : public State<Team> {
  public:
    Listening() : State<Team>(nullptr, "Listening") {}
    void Enter(Team*) override {}
    void Execute(Team*) override {}
    void Exit(Team*) override {}
    // Logs before reacting, so a telegram always stands in the log ahead of those it causes. The
    // opposite order would hide the nesting the tests look for.
    bool OnMessage(Team* team, const Telegram& t) override {
        team->log->push_back(entry(team->label, t));
        // The reaction is empty unless a test sets it, and calling an empty std::function throws.
        if (team->reaction) team->reaction(t);
        return true;
    }
};

class Match : public ::testing::Test {
  protected:
    Match() {
        one.machine.SetInitialState(std::make_unique<Listening>());
        two.machine.SetInitialState(std::make_unique<Listening>());
        // Registered out of order: delivery must still follow the keys.
        entities.registerEntity(&two);
        entities.registerEntity(&one);
        // The ball has its own slot and is not registered, so it never counts among the entities.
        entities.ball = &ball;
    }
    Log log;
    // Members are built in the order declared: the log comes before the teams and ball that take
    // its address, and the register before the dispatcher.
    Team one{Team::PLAYER_ONE, "team1", &log};
    Team two{Team::PLAYER_TWO, "team2", &log};
    Ball ball{&log};
    Register entities;
    Dispatcher dispatcher{&entities};
};

TEST_F(Match, BroadcastReachesTheBallThenTheTeamsInKeyOrderOnce) {
    dispatcher.BroadCastMessage(Telegram::GOAL, nullptr);
    // A broadcast has no particular sender or receiver, so both fields read 0, which looks the
    // same as player one's raw value.
    EXPECT_EQ(log, (Log{"ball 6 0->0", "team1 6 0->0", "team2 6 0->0"}));
}

TEST_F(Match, BroadcastCarriesItsPayloadToEveryReceiver) {
    int offendingPiece = 0;
    // Only the presence of the pointer is logged, so the integer's value does not matter.
    dispatcher.BroadCastMessage(Telegram::FAULT, &offendingPiece);
    EXPECT_EQ(log, (Log{"ball 2 0->0 +extra", "team1 2 0->0 +extra", "team2 2 0->0 +extra"}));
}

TEST_F(Match, TeamToTeamCarriesRawPlayerValuesNotKeys) {
    dispatcher.DispatchMessage(Team::PLAYER_ONE, Team::PLAYER_TWO, Telegram::TURN_ENDED);
    dispatcher.DispatchMessage(Team::PLAYER_TWO, Team::PLAYER_ONE, Telegram::GOALKEEPER_READY);
    // With register keys these would read "1->2" and "2->1".
    EXPECT_EQ(log, (Log{"team2 0 0->1", "team1 5 1->0"}));
}

// A telegram sent while handling a broadcast is handled completely before the broadcast moves on, so the
// second team sees the first team's telegram before the broadcast itself.
TEST_F(Match, NestedTelegramsAreDeliveredDepthFirst) {
    one.reaction = [this](const Telegram& t) {
        // Team one also gets the reply sent by team two, so without this check each telegram it
        // received would set off a new exchange.
        if (t.type != Telegram::GOAL_KICK) return;
        dispatcher.DispatchMessage(Team::PLAYER_ONE, Team::PLAYER_TWO, Telegram::FAULT_KICK_ENDED);
        dispatcher.DispatchMessage(Team::PLAYER_ONE, Team::PLAYER_TWO, Telegram::TURN_ENDED);
    };
    two.reaction = [this](const Telegram& t) {
        if (t.type == Telegram::TURN_ENDED)
            dispatcher.DispatchMessage(Team::PLAYER_TWO, Team::PLAYER_ONE, Telegram::KICKER_SELECTED);
    };
    dispatcher.BroadCastMessage(Telegram::GOAL_KICK, nullptr);
    // Team one logs the broadcast (8) and sends 10, then 0. Team two answers the 0 with 9, which
    // team one logs before its own handler has returned. Only then does the broadcast reach team
    // two as its last entry.
    EXPECT_EQ(log, (Log{"ball 8 0->0", "team1 8 0->0", "team2 10 0->1", "team2 0 0->1", "team1 9 1->0",
                        "team2 8 0->0"}));
}

TEST_F(Match, RegisteringASecondTeamOfTheSamePlayerKeepsTheFirst) {
    Team impostor{Team::PLAYER_ONE, "impostor", &log};
    // The second registration is ignored without an exception: key 1 still finds the first team
    // and the count stays at two.
    entities.registerEntity(&impostor);
    EXPECT_EQ(entities.getEntityById(1), &one);
    EXPECT_EQ(entities.getEntityById(2), &two);
    EXPECT_EQ(entities.getEntities().size(), 2u);
}

TEST_F(Match, UnknownIdsRaiseNotFound) {
    // The values on either side of the keys 1 and 2, and a negative one. Zero matters because it
    // is PLAYER_ONE's raw value, which is not a valid id.
    for (int id : {0, 3, -1}) {
        try {
            entities.getEntityById(id);
            // Reached only if the lookup returned without throwing, so a missing exception cannot
            // pass unnoticed.
            ADD_FAILURE() << "id " << id << " was found";
        } catch (const EntityNotFoundError& error) {
            EXPECT_EQ(error.id, id);
        }
    }
    EXPECT_THROW(entities.removeEntity(nullptr), EntityNotFoundError);
}

TEST_F(Match, RemovedTeamIsGoneAndRemovingItAgainRaises) {
    entities.removeEntity(&one);
    EXPECT_THROW(entities.getEntityById(1), EntityNotFoundError);
    EXPECT_EQ(entities.getEntityById(2), &two);
    // The register no longer knows the team, although the object itself still exists; removal is
    // not silently repeatable.
    EXPECT_THROW(entities.removeEntity(&one), EntityNotFoundError);
}

TEST_F(Match, UnregisteredSenderRaisesBeforeAnythingIsDelivered) {
    entities.removeEntity(&one);
    // First the missing team is the sender, then the receiver. Both are looked up before delivery,
    // so the log stays empty even when the receiver is present.
    EXPECT_THROW(dispatcher.DispatchMessage(Team::PLAYER_ONE, Team::PLAYER_TWO, Telegram::TURN_ENDED),
                 EntityNotFoundError);
    EXPECT_THROW(dispatcher.DispatchMessage(Team::PLAYER_TWO, Team::PLAYER_ONE, Telegram::TURN_ENDED),
                 EntityNotFoundError);
    EXPECT_TRUE(log.empty());
}

}  // namespace
