// State machines: the order of Enter and Exit, when a state object is destroyed, exact-class queries, and
// the turn-time bar of timed team states. Run under the address sanitizer as well: a state used after its
// machine destroyed it shows up there.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/StateMachine.h"
#include "rules/TeamState.h"

namespace {

using Log = std::vector<std::string>;

// The machine is given this object's address, so an Owner must stay where it was made. The log is
// declared first and therefore destroyed last, after the machine and the states it still holds.
struct Owner {
    Log log;
    std::unique_ptr<StateMachine<Owner>> machine = std::make_unique<StateMachine<Owner>>(this);
};

// The label, kept before the state that is named by it (a state's name is borrowed).
struct Labelled {
    const std::string label;
};

// Records its life on the owner's log under its own label.
class Recording : private Labelled, public State<Owner> {
  public:
    // Bases are built in the order the class lists them, so Labelled must stay before State: the
    // other way round, State would be given a label not yet constructed. The destructions list may
    // be null, and then nothing is noted; otherwise it has to outlive the state.
    explicit Recording(std::string label, Log* destructions = nullptr)
        : Labelled{std::move(label)}, State<Owner>(nullptr, Labelled::label), destructions(destructions) {}
    ~Recording() override {
        if (destructions) destructions->push_back("~" + label);
    }
    void Enter(Owner* owner) override { owner->log.push_back("Enter " + label); }
    void Execute(Owner* owner) override { owner->log.push_back("Execute " + label); }
    void Exit(Owner* owner) override { owner->log.push_back("Exit " + label); }
    // Every message is logged, but only KICK is reported as handled, so a test can tell a message
    // that was delivered from one that was accepted.
    bool OnMessage(Owner* owner, const Telegram& telegram) override {
        owner->log.push_back("Message " + label + " " + std::to_string(telegram.type));
        return telegram.type == Telegram::KICK;
    }

    using Labelled::label;
    Log* destructions;
};

// This class and the two below add no behaviour. They exist to be distinct types for IsInState and
// WasInState, with ConnectedWaiting derived from Waiting to tell an exact match from an inherited
// one.
class Waiting : public Recording {
  public:
    using Recording::Recording;
};
class ConnectedWaiting : public Waiting {
  public:
    using Waiting::Waiting;
};
class Playing : public Recording {
  public:
    using Recording::Recording;
};

TEST(StateMachine, ChangeOrderAndOneStepHistory) {
    Log destroyed;
    Owner owner;
    {
        // This machine is separate from owner.machine, which stays empty here. The inner block
        // ends its life while owner and destroyed still exist, so that what its destruction did
        // can be checked.
        StateMachine<Owner> machine(&owner);
        EXPECT_EQ(machine.getOwner(), &owner);
        EXPECT_EQ(machine.getCurrentState(), nullptr);

        machine.SetInitialState(std::make_unique<Recording>("A", &destroyed));
        EXPECT_EQ(owner.log, (Log{"Enter A"}));
        EXPECT_EQ(machine.getPreviousState(), nullptr);
        // The plain pointer is compared below while the machine still holds the state as its
        // previous one. The change to C destroys A, and a must not be followed after that.
        State<Owner>* a = machine.getCurrentState();

        machine.ChangeState(std::make_unique<Recording>("B", &destroyed));
        EXPECT_EQ(owner.log, (Log{"Enter A", "Exit A", "Enter B"}));
        EXPECT_TRUE(destroyed.empty()) << "the state just left must survive one more change";
        EXPECT_EQ(machine.getPreviousState(), a);
        State<Owner>* b = machine.getCurrentState();

        owner.log.clear();
        machine.ChangeState(std::make_unique<Recording>("C", &destroyed));
        EXPECT_EQ(owner.log, (Log{"Exit B", "Enter C"}));
        // Only one earlier state is kept: on the change from B to C, B becomes the previous state
        // and A, which held that place, is destroyed.
        EXPECT_EQ(destroyed, (Log{"~A"}));
        EXPECT_EQ(machine.getPreviousState(), b);
        EXPECT_EQ(machine.getCurrentState()->name, "C");

        owner.log.clear();
        machine.Update();
        EXPECT_EQ(owner.log, (Log{"Execute C"}));
    }
    // The machine destroys both its current and its previous state, without calling Exit.
    ASSERT_EQ(destroyed.size(), 3u);
    EXPECT_EQ(destroyed[0], "~A");
    // Only the place of "~A" is fixed, since it went during the change to C. The order in which
    // the machine drops B and C is left open, so those two are sorted before the comparison.
    std::sort(destroyed.begin() + 1, destroyed.end());
    EXPECT_EQ(destroyed, (Log{"~A", "~B", "~C"}));
    EXPECT_EQ(owner.log, (Log{"Execute C"}));
}

// Changes its owner's machine from inside its own operations and then keeps using its own members.
class SelfChanging : public State<Owner> {
  public:
    // The label is a member here and is built after the State base, so it cannot serve as the
    // borrowed name; a string literal, which lives as long as the program, is passed instead.
    explicit SelfChanging(std::string label)
        : State<Owner>(nullptr, "SelfChanging"), label(std::move(label)) {}
    void Enter(Owner*) override {}
    // The change makes this object the previous state, which keeps it alive while label is read
    // afterwards. That covers one change only: a second one within the same call would destroy the
    // object while its method still runs.
    void Execute(Owner* owner) override {
        owner->machine->ChangeState(std::make_unique<SelfChanging>(label + "+"));
        owner->log.push_back("after change, still " + label);
    }
    void Exit(Owner*) override {}
    bool OnMessage(Owner* owner, const Telegram&) override {
        // Appending "!" here and "+" in Execute makes each new state's label tell how it was
        // reached, so the log shows which object was running.
        owner->machine->ChangeState(std::make_unique<SelfChanging>(label + "!"));
        owner->log.push_back("handled by " + label);
        return true;
    }
    const std::string label;
};

TEST(StateMachine, AStateThatChangesItsOwnMachineOutlivesTheChange) {
    Owner owner;
    owner.machine->SetInitialState(std::make_unique<SelfChanging>("s"));
    owner.machine->Update();
    owner.machine->Update();
    EXPECT_TRUE(owner.machine->HandleMessage(Telegram(0, 0, Telegram::GOAL)));
    // The first Update runs s and installs s+, the second runs s+ and installs s++, and the
    // message is then handled by s++. Its true result is returned although s++ is no longer the
    // current state by then.
    EXPECT_EQ(owner.log, (Log{"after change, still s", "after change, still s+", "handled by s++"}));
}

TEST(StateMachine, ChangeToTheSameClassRunsExitAndEnterAndCountsAsHistory) {
    Owner owner;
    StateMachine<Owner>& machine = *owner.machine;
    machine.SetInitialState(std::make_unique<Playing>("playing"));
    EXPECT_FALSE(machine.WasInState<Playing>()) << "no change has happened yet";

    machine.ChangeState(std::make_unique<Waiting>("waiting 1"));
    State<Owner>* first = machine.getCurrentState();
    machine.ChangeState(std::make_unique<Waiting>("waiting 2"));
    // The first waiting state is still alive as the previous one, so the new object cannot have
    // been given the same address, and different pointers do prove a new state.
    EXPECT_NE(machine.getCurrentState(), first);
    EXPECT_EQ(owner.log,
              (Log{"Enter playing", "Exit playing", "Enter waiting 1", "Exit waiting 1", "Enter waiting 2"}));
    EXPECT_TRUE(machine.IsInState<Waiting>());
    EXPECT_TRUE(machine.WasInState<Waiting>());
    // Playing was left two changes ago, and the history reaches back only one.
    EXPECT_FALSE(machine.WasInState<Playing>());
}

TEST(StateMachine, QueriesMatchTheExactClassOnly) {
    Owner owner;
    StateMachine<Owner>& machine = *owner.machine;
    machine.SetInitialState(std::make_unique<ConnectedWaiting>("connected waiting"));
    EXPECT_TRUE(machine.IsInState<ConnectedWaiting>());
    // A dynamic_cast to Waiting would succeed here, so this check fails if the query is ever
    // changed to accept derived classes.
    EXPECT_FALSE(machine.IsInState<Waiting>()) << "a subclass is not its base";
    EXPECT_FALSE(machine.IsInState<Recording>());

    machine.ChangeState(std::make_unique<Waiting>("waiting"));
    EXPECT_TRUE(machine.IsInState<Waiting>());
    EXPECT_FALSE(machine.IsInState<ConnectedWaiting>());
    EXPECT_TRUE(machine.WasInState<ConnectedWaiting>());
    EXPECT_FALSE(machine.WasInState<Waiting>());
}

TEST(StateMachine, EmptyMachineIgnoresUpdatesMessagesAndChanges) {
    Owner owner;
    StateMachine<Owner>& machine = *owner.machine;
    machine.Update();
    EXPECT_FALSE(machine.HandleMessage(Telegram(0, 0, Telegram::KICK)));
    EXPECT_FALSE(machine.IsInState<Waiting>());
    EXPECT_FALSE(machine.WasInState<Waiting>());
    // A change before the first state is a caller's bug: the asserts stop it, a release build ignores it.
#ifdef NDEBUG
    machine.ChangeState(std::make_unique<Waiting>("waiting"));
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // EXPECT_DEATH runs the statement in a child process, so the parent's machine is untouched and
    // the checks below hold in both kinds of build. The "threadsafe" style starts the test program
    // afresh for that child instead of going on from a bare fork.
    EXPECT_DEATH(machine.ChangeState(std::make_unique<Waiting>("waiting")),
                 "ChangeState before SetInitialState");
#endif
    EXPECT_EQ(machine.getCurrentState(), nullptr);
    EXPECT_TRUE(owner.log.empty());

    machine.SetInitialState(std::make_unique<Waiting>("waiting"));
    EXPECT_TRUE(machine.HandleMessage(Telegram(0, 0, Telegram::KICK)));
    // The state receives GOAL as well, as the log shows, but refuses it, and HandleMessage passes
    // that answer on. The 1 and 6 in the log are the numeric values of KICK and GOAL.
    EXPECT_FALSE(machine.HandleMessage(Telegram(0, 0, Telegram::GOAL)));
    EXPECT_EQ(owner.log, (Log{"Enter waiting", "Message waiting 1", "Message waiting 6"}));
}

TEST(TeamState, TurnTimeFractionIsClampedToTheBar) {
    struct Case {
        int64_t timer;
        float duration;
        float expected;
    };
    // The fraction is timer over duration, held between 0 and 1: 7500 of 30000 gives 0.25, 12000
    // of 10000 would be 1.2 and becomes 1, and -1 becomes 0. The last timer, 2 to the power 40,
    // guards the 64-bit type: its low 32 bits are all zero, so narrowing it to 32 bits would show
    // an empty bar instead of a full one.
    const Case cases[] = {
        {12000, 10000.0f, 1.0f},
        {5000, 10000.0f, 0.5f},
        {10000, 10000.0f, 1.0f},
        {0, 30000.0f, 0.0f},
        {-1, 30000.0f, 0.0f},
        {7500, 30000.0f, 0.25f},
        {int64_t{1} << 40, 30000.0f, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(TeamState::turnTimeFraction(c.timer, c.duration), c.expected)
            << c.timer << " of " << c.duration;
    }
}

}  // namespace
