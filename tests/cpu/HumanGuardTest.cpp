// The mouse of a person playing against the computer in a window: touches that begin on what the
// computer plays are taken before the game sees them; the computer's own touches and everything else
// pass.
#include <memory>

#include "cpu/CpuMatchFixture.h"
#include "cpu/HumanGuard.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventTouch.h"
#include "engine/input/MenuItemImage.h"
#include "engine/input/Touch.h"
#include "engine/node/Director.h"
#include "pieces/FieldPiece.h"
#include "pieces/SoccerTeam.h"
#include "rules/TeamPlayingState.h"
#include "rules/TeamWaitingState.h"

namespace {

constexpr int MOUSE = 0;
constexpr int COMPUTER = 1;

// A whole drag of one touch straight to the dispatcher, as a window delivers the mouse's.
void dragWith(int id, const engine::Vec2& from, const engine::Vec2& to) {
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    auto* touch = new engine::Touch();
    touch->setTouchInfo(id, from);
    engine::EventTouch began(engine::EventTouch::EventCode::BEGAN, touch);
    dispatcher->dispatchTouchEvent(&began);
    touch->moveTo(to);
    engine::EventTouch moved(engine::EventTouch::EventCode::MOVED, touch);
    dispatcher->dispatchTouchEvent(&moved);
    engine::EventTouch ended(engine::EventTouch::EventCode::ENDED, touch);
    dispatcher->dispatchTouchEvent(&ended);
    touch->release();
}

}  // namespace

class HumanGuardTest : public CpuMatchFixture {
  protected:
    void SetUp() override {
        CpuMatchFixture::SetUp();
        guard = std::make_unique<cpu::HumanGuard>(COMPUTER);
        guard->computerPlays = [](int team) { return team == 2; };
        guard->match = [this] { return layer; };
        guard->screenShown = [this] { return screen; };
    }
    void TearDown() override {
        guard.reset();
        CpuMatchFixture::TearDown();
    }
    engine::Vec2 disc(SoccerTeam* team, int index) const { return team->getButton(index)->getPosition(); }
    engine::Vec2 kickButton() const {
        return layer->kickButton->getParent()->convertToWorldSpace(layer->kickButton->getPosition());
    }

    std::unique_ptr<cpu::HumanGuard> guard;
    bool screen = false;
};

TEST_F(HumanGuardTest, TakesThePersonsTouchesOnWhatTheComputerPlays) {
    startFirstPeriod();  // team 2, the computer's, to move
    ASSERT_TRUE(layer->team2->getFSM()->IsInState<TeamPlayingState>());
    ASSERT_TRUE(layer->kickButton->isVisible());
    struct Case {
        const char* what;
        int id;
        engine::Vec2 at;
        bool taken;
    } cases[] = {
        {"the mouse on the computer's disc", MOUSE, disc(layer->team2, 1), true},
        {"the computer on its own disc", COMPUTER, disc(layer->team2, 1), false},
        {"the mouse on the person's disc", MOUSE, disc(layer->team1, 0), false},
        {"the mouse on the kick button in the computer's turn", MOUSE, kickButton(), true},
        {"the mouse on the empty pitch", MOUSE, {640, 450}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(guard->takes(c.id, c.at), c.taken) << c.what;

    // A host screen over the game: it gets every touch.
    screen = true;
    EXPECT_FALSE(guard->takes(MOUSE, disc(layer->team2, 1)));
    screen = false;
    // The person's turn: the kick button is theirs, the computer's discs stay the computer's.
    layer->team2->getFSM()->ChangeState(std::make_unique<TeamWaitingState>(layer->getField()));
    layer->team1->getFSM()->ChangeState(std::make_unique<TeamPlayingState>(layer->getField()));
    step();
    EXPECT_FALSE(guard->takes(MOUSE, kickButton()));
    EXPECT_TRUE(guard->takes(MOUSE, disc(layer->team2, 1)));
}

TEST_F(HumanGuardTest, InstalledTheMouseCannotFlickTheComputersDiscButTheComputerCan) {
    startFirstPeriod();
    guard->install(*engine::Director::getInstance()->getEventDispatcher());
    const engine::Vec2 from = disc(layer->team2, 1);
    const engine::Vec2 back(from.x + 150, from.y);

    dragWith(MOUSE, from, back);
    step();
    EXPECT_EQ(layer->team2->moves, 0);
    EXPECT_EQ(layer->team2->touchedPieceIndex, -1);

    dragWith(COMPUTER, from, back);
    step();
    EXPECT_EQ(layer->team2->moves, 1);
}
