#include "connected/ConnectedMatchLayer.h"

#include <algorithm>
#include <utility>

#include "animations/AnimationDrawer.h"
#include "config/GameProperties.h"
#include "config/GameValues.h"
#include "config/GlobalResources.h"
#include "config/Resources.h"
#include "connected/BluetoothContactListener.h"
#include "connected/ConnectedMatchBallMovingState.h"
#include "connected/ConnectedMatchBallSleepingState.h"
#include "connected/ConnectedMatchBallStoppedState.h"
#include "connected/ConnectedRules.h"
#include "connected/ConnectedTeamStates.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/input/MenuItemImage.h"
#include "field/Field.h"
#include "host/Command.h"
#include "host/MessageHandler.h"
#include "host/PeerProtocol.h"
#include "pieces/BallSprite.h"
#include "pieces/BluetoothButtonSprite.h"
#include "pieces/FieldPiece.h"
#include "pieces/GoalKeeper.h"
#include "pieces/SoccerTeam.h"
#include "rules/BallMovingState.h"
#include "rules/BreakTimeState.h"
#include "scenes/GameSnapshot.h"

using namespace ConnectedRules;

// Shared by all layers and empty until someone sets it; updateAllPositions calls it with the
// measured drift before any body is corrected.
std::function<void(const ConnectedMatchLayer::SnapMeasurement&)> ConnectedMatchLayer::snapObserver;

namespace {

/// Commands the queue keeps while a connected match reads it (about 100 bytes each).
constexpr int PLAYING_QUEUE_CAPACITY = 65536;
/// How long after the peer's laid clearance arrives it is shot here, as the peer shoots it after laying.
constexpr float PEER_CLEARANCE_DELAY_SECONDS = 0.5f;
/// Log tag of the connected match.
const char* const LOG_TAG = "connected";

// True only for a team that is acting on this device; its sleeping, waiting and goalkeeper states
// answer false. handleFault passes this test on to find out whose move made the contact.
bool isMoving(const SoccerTeam* team) {
    return isIn<ConnectedMatchMyTeamPlayingState>(team) || isIn<ConnectedMatchTeamKickState>(team);
}

// The index is not checked here: the handlers may read their items because executeCommand has run
// rejectReason first.
const std::string& item(const Command* command, int i) {
    return command->items[size_t(i)];
}

int intItem(const Command* command, int i) {
    return PeerProtocol::readInt(item(command, i));
}

float floatItem(const Command* command, int i) {
    return static_cast<float>(PeerProtocol::readFloat(item(command, i)));
}

// A missing piece counts as the origin, so the list that is sent keeps its length and order.
b2Vec2 bodyPosition(const BaseEntity* entity) {
    return entity && entity->body ? entity->body->GetPosition() : b2Vec2(0.0f, 0.0f);
}

}  // namespace

ConnectedMatchLayer::ConnectedMatchLayer() = default;

ConnectedMatchLayer::~ConnectedMatchLayer() {
    // The world outlives this part of the layer: it must not call a listener that is gone.
    if (world) world->SetContactListener(nullptr);
    MessageHandler& handler = MessageHandler::getInstance();
    // Another layer may have registered itself in the meantime; its pointer and its queue capacity
    // are then left alone.
    if (handler.layer == this) {
        handler.layer = nullptr;
        handler.queue->setCapacity(SyncQueue::DEFAULT_CAPACITY);
    }
}

bool ConnectedMatchLayer::init() {
    // When the base layer fails, nothing has been registered with the handler and the queue keeps
    // its commands.
    if (!MatchLayer::init()) return false;
    goalKickPending = false;
    goalPending = false;
    ownGoalPending = false;

    MessageHandler& handler = MessageHandler::getInstance();
    handler.layer = this;
    // Commands left from before this match (another scene does not read the queue) must not act on it.
    handler.queue->clear();
    // A burst from the peer waits in the queue while this layer drains it, one command a frame; the small
    // bound is for scenes that never read the queue.
    handler.queue->setCapacity(PLAYING_QUEUE_CAPACITY);

    contactListener = std::make_unique<BluetoothContactListener>(this);
    world->SetContactListener(contactListener.get());
    return true;
}

void ConnectedMatchLayer::initTeams() {
    const GameProperties& record = properties();
    // Properties of any other type give a null pointer, and the device then takes the role that is
    // not the server's.
    const auto* connected = dynamic_cast<const ConnectedMatchProperties*>(&record);
    const bool isServer = connected && connected->isServer;

    // The fourth argument is true for the team the peer plays: team 2 on the server, team 1 on the
    // other device.
    team1 = new SoccerTeam(SoccerTeam::PLAYER_ONE, record.firstTeamId, record.firstUniformId, !isServer,
                           field.get());
    team1->autorelease();
    addTeam(team1, entityManager.get());
    team2 = new SoccerTeam(SoccerTeam::PLAYER_TWO, record.secondTeamId, record.secondUniformId, isServer,
                           field.get());
    team2->autorelease();
    addTeam(team2, entityManager.get());

    // The two branches must mirror each other so that exactly one team can move. Team 1 plays on
    // the server and sleeps on the other device, while team 2 waits on the server and sleeps as
    // the player's own team on the other.
    if (isServer) {
        team1->getFSM()->SetInitialState(std::make_unique<ConnectedMatchMyTeamPlayingState>(field.get()));
        team2->getFSM()->SetInitialState(std::make_unique<ConnectedMatchTeamWaitingState>(field.get()));
    } else {
        team1->getFSM()->SetInitialState(std::make_unique<ConnectedMatchTeamSleepingState>(field.get()));
        team2->getFSM()->SetInitialState(std::make_unique<ConnectedMatchMyTeamSleepingState>(
            field.get(), ConnectedMatchMyTeamSleepingState::TURN_PASSED));
    }
    // The server's player kicks off the first period on both devices.
    team1->startedFirstPeriod = true;
}

void ConnectedMatchLayer::initBall() {
    // The ball's first state has to fit the teams' first states: the server moves first, so its
    // ball starts in the judging state and the other device's ball starts asleep.
    const auto* connected = dynamic_cast<const ConnectedMatchProperties*>(&properties());
    if (connected && connected->isServer)
        addBall(entityManager.get(), std::make_unique<ConnectedMatchBallStoppedState>(field.get()));
    else
        addBall(entityManager.get(), std::make_unique<ConnectedMatchBallSleepingState>(field.get()));
}

void ConnectedMatchLayer::update(float dt) {
    MatchLayer::update(dt);
    glides.advance(dt);
    // A period that kicked off behind the player's pause runs this loop for its animations only: the
    // peer's commands wait in the queue for the resume.
    if (isPausedByUser()) return;
    // Nothing moved during half-time counts: the second period lays its own formations on both devices.
    if (moveStarted && isGameSleeping() && !ownGoalPending && !goalPending &&
        !stateMachine->IsInState<BreakTimeState>()) {
        moveStarted = false;
        sendAllPositions();
    }
    // Commands that arrive during half-time come from the peer's second period, which may have begun a
    // little before this one: they wait until it begins here too.
    if (stateMachine->IsInState<BreakTimeState>()) return;
    SyncQueue& queue = *MessageHandler::getInstance().queue;
    if (queue.size() >= 1) {
        std::unique_ptr<Command> command = queue.pop();
        executeCommand(command.get());
    }
}

void ConnectedMatchLayer::resumeGame() {
    if (team1) team1->resumeTimer();
    if (team2) team2->resumeTimer();
    // The buttons return only in the states that use them, the kick button in the player's own
    // move and the confirm button while the goalkeeper is placed. Both teams are asked because the
    // player's own team is team 1 on one device and team 2 on the other.
    if (kickButton &&
        (isIn<ConnectedMatchMyTeamPlayingState>(team1) || isIn<ConnectedMatchMyTeamPlayingState>(team2)))
        kickButton->setVisible(true);
    if (confirmButton &&
        (isIn<ConnectedMatchGKPreparingState>(team1) || isIn<ConnectedMatchGKPreparingState>(team2)))
        confirmButton->setVisible(true);
    MatchLayer::resumeGame();
}

void ConnectedMatchLayer::resumeGameAnimationGoal(float) {
    resumeGame();
}

void ConnectedMatchLayer::applyGKShoot(float) {
    if (stateMachine->IsInState<BreakTimeState>()) return;
    shootAgreedClearance(lastPositionsSent);
    // The clearance is watched like a move; the peer sees its result in the next 330.
    ballTo<ConnectedMatchBallMovingState>(ball, field.get());
}

void ConnectedMatchLayer::shootAgreedClearance(const std::string& laidPositions) {
    // The clearance is drawn from the positions the two devices share when it is laid (the 330 the
    // acting device sent at that rest), so the peer shoots the same one (FNV-1a, then a small LCG).
    uint32_t hash = 2166136261u;
    for (unsigned char c : laidPositions) hash = (hash ^ c) * 16777619u;
    hash = hash * 1103515245u + 12345u;
    const float u = float((hash >> 8) & 0xffff) / 65535.0f;
    hash = hash * 1103515245u + 12345u;
    shootClearance(u, ((hash >> 16) & 1u) == 1u);
}

void ConnectedMatchLayer::replayPeerClearance(float) {
    if (stateMachine->IsInState<BreakTimeState>()) return;
    shootAgreedClearance(peerClearancePositions);
}

bool ConnectedMatchLayer::layPeerClearance(const b2Vec2& receivedBall) {
    // The peer's acting team is asleep here (ConnectedMatchTeamSleepingState); the clearance it laid puts
    // the ball on the shooting spot in front of the goal that team defends.
    SoccerTeam* peer = nullptr;
    for (SoccerTeam* team : {team1, team2})
        if (isIn<ConnectedMatchTeamSleepingState>(team)) peer = team;
    if (!peer || !ball) return false;
    const Field::Side side = peer->getSide(isFirstPeriod());
    const b2Vec2 spot = field->getPosInVexel(field->getBallGoalShootPos(side));
    if ((spot - receivedBall).Length() > 1e-4f) return false;
    const engine::Rect area = field->getFieldAreaRect(Field::GOAL_INNER_AREA, side);
    if (!Field::isPosInsideRect(field->getPosInDevice(ball->body->GetPosition()), area)) return false;
    // The ball rests in that goalkeeper area here too: the same lay as the peer's.
    verifyAndAdjustButtonsInInnerArea();
    stopBall(ball);
    ball->setPositionInVexel(field->getBallGoalShootPos(side));
    return true;
}

// Flags left from the previous move have to go, because a goal flag that stayed set would hold
// back this move's position list in update.
void ConnectedMatchLayer::onLocalMoveStarted() {
    moveStarted = true;
    goalKickPending = false;
    goalPending = false;
    ownGoalPending = false;
}

void ConnectedMatchLayer::startConnectedHalfTime() {
    // Positions not sent by now would reach the peer during its half-time, to be obeyed in its second
    // period, on formations laid for the other sides.
    moveStarted = false;
    peerShooter = nullptr;
    awaitingPositions = false;
    for (SoccerTeam* team : {team1, team2})
        if (team) teamTo<ConnectedMatchTeamWaitingState>(team, field.get());
}

void ConnectedMatchLayer::startConnectedSecondPeriod() {
    if (!ball || !team1 || !team2) return;
    const auto* connected = dynamic_cast<const ConnectedMatchProperties*>(&properties());
    Field* pitch = field.get();
    // The kick-off changes hands: the server opened the match with team 1, so now its player and
    // ball sleep while the other device plays team 2 and judges the ball. Both branches must stay
    // mirrored, or both devices would move at once, or neither.
    if (connected && connected->isServer) {
        ballTo<ConnectedMatchBallSleepingState>(ball, pitch);
        teamTo<ConnectedMatchMyTeamSleepingState>(team1, pitch,
                                                  ConnectedMatchMyTeamSleepingState::TURN_PASSED);
        teamTo<ConnectedMatchTeamSleepingState>(team2, pitch);
    } else {
        ballTo<ConnectedMatchBallStoppedState>(ball, pitch);
        teamTo<ConnectedMatchTeamWaitingState>(team1, pitch);
        teamTo<ConnectedMatchMyTeamPlayingState>(team2, pitch);
    }
}

void ConnectedMatchLayer::sendAllPositions() {
    std::array<b2Vec2, PeerProtocol::POSITION_BODIES> positions{};
    size_t k = 0;
    for (SoccerTeam* team : {team1, team2})
        for (int i = 0; i < GameValues::NUM_FIELD_PIECES; ++i)
            positions[k++] = bodyPosition(team ? team->getButton(i) : nullptr);
    positions[k] = bodyPosition(ball);
    lastPositionsSent = PeerProtocol::allPositionsText(positions);
    MessageHandler::getInstance().sendMessageToAndroid(PeerProtocol::CMD_UPDATE_ALL_POSITIONS,
                                                       lastPositionsSent);
}

SoccerTeam* ConnectedMatchLayer::teamOfWire(int wire) const {
    // Teams carry the same numbers on both devices, so nothing is mirrored here; a number that
    // does not read as PLAYER_TWO gives team 1.
    return SoccerTeam::intToPlayer(wire) == SoccerTeam::PLAYER_TWO ? team2 : team1;
}

// Gives the reason for a refusal, or nothing when the command may run. The general item check
// comes first, because the piece lookups below parse the texts it has accepted.
std::optional<std::string> ConnectedMatchLayer::rejectReason(const Command& command) const {
    if (std::optional<std::string> reason = PeerProtocol::checkItems(command)) return reason;
    const std::optional<PeerProtocol::Layout> layout = PeerProtocol::layoutOf(command.code);
    if (!layout) return std::nullopt;
    // Piece indices name pieces of the team of the first wire number ('p') or of the other team ('q').
    SoccerTeam* named = nullptr;
    for (int i = 0; i < layout->items; ++i) {
        const char kind = layout->kinds[i];
        const std::string& text = command.items[size_t(i)];
        // Only the first 'w' chooses the team. If it names team 1, a 'p' item of 3 means piece 3
        // of team 1 and a 'q' item of 3 means piece 3 of team 2; a 'p' with no 'w' before it has
        // no team and is refused.
        if (kind == 'w' && !named) named = teamOfWire(PeerProtocol::readInt(text));
        if (kind != 'p' && kind != 'q') continue;
        SoccerTeam* team = kind == 'p' ? named : (named == team1 ? team2 : team1);
        FieldPiece* piece = team ? team->getButton(PeerProtocol::readInt(text)) : nullptr;
        if (!piece) return "code " + std::to_string(command.code) + ": no piece " + text;
        // A flick is replayed only on a piece the peer plays.
        if (command.code == PeerProtocol::CMD_MOVE_BUTTON && !dynamic_cast<BluetoothButtonSprite*>(piece))
            return "code " + std::to_string(command.code) + ": piece " + text + " is not the peer's";
    }
    return std::nullopt;
}

void ConnectedMatchLayer::executeCommand(Command* command) {
    if (!command) return;
    // The check comes before any handler, so a refused command changes nothing in the match, only
    // the counter and the log.
    if (std::optional<std::string> reason = rejectReason(*command)) {
        ++rejectedCommands;
        engine::logLine(engine::LogPriority::WARN, LOG_TAG, "peer command refused, " + *reason);
        return;
    }
    switch (command->code) {
        case PeerProtocol::CMD_MOVE_BUTTON:
            moveButton(command);
            break;
        case PeerProtocol::CMD_KICK:
            kick(command);
            break;
        case PeerProtocol::CMD_KICKER_SELECTED:
            kickerSelected(command);
            break;
        case PeerProtocol::CMD_GOALKEEPER_READY:
            goalkeeperReady(command);
            break;
        case PeerProtocol::CMD_SCORE_GOAL:
            scoreGoal(command);
            break;
        case PeerProtocol::CMD_SCORE_OWN_GOAL:
            scoreOwnGoal(command);
            break;
        case PeerProtocol::CMD_FOUL:
            foul(command);
            break;
        case PeerProtocol::CMD_FINISH_FOUL:
            finishFoul(command);
            break;
        case PeerProtocol::CMD_FINISH_TURN:
            finishTurn(command);
            break;
        case PeerProtocol::CMD_UPDATE_ALL_POSITIONS:
            updateAllPositions(command);
            break;
        case PeerProtocol::CMD_FINISH_PERIOD:
            finishPeriod(command);
            break;
        case PeerProtocol::CMD_FINISH_GAME:
            finishGame(command);
            break;
        // A code that passes the check but has no handler is dropped without being counted or
        // logged.
        default:
            break;
    }
}

void ConnectedMatchLayer::moveButton(Command* command) {
    SoccerTeam* team = teamOfWire(intItem(command, 0));
    auto* piece = dynamic_cast<BluetoothButtonSprite*>(team->getButton(intItem(command, 1)));
    if (!piece) return;
    piece->applyImpulseButton(b2Vec2(floatItem(command, 2), floatItem(command, 3)), floatItem(command, 4),
                              floatItem(command, 5));
    awaitingPositions = true;
    // A shot is counted when it is taken, on both devices: an announced shot whose kicker never flicks
    // (no kicker in time, the shot's time used up, the period over) is no kick.
    if (team == peerShooter) {
        team->kicks += 1;
        peerShooter = nullptr;
    }
}

void ConnectedMatchLayer::kick(Command*) {
    messageDispatcher->BroadCastMessage(Telegram::KICK);
}

void ConnectedMatchLayer::kickerSelected(Command* command) {
    SoccerTeam* team = teamOfWire(intItem(command, 0));
    FieldPiece* piece = team->getButton(intItem(command, 1));
    if (!piece) return;
    team->kicker = piece;
    piece->isKicker = true;
    peerShooter = team;
    messageDispatcher->BroadCastMessage(Telegram::KICKER_SELECTED);
}

void ConnectedMatchLayer::goalkeeperReady(Command* command) {
    SoccerTeam* team = teamOfWire(intItem(command, 0));
    // The goalkeeper has to stand in its final place before the telegram lets the waiting states
    // go on to the kick.
    if (team->goalKeeper)
        team->goalKeeper->setPositionInDevice(b2Vec2(floatItem(command, 1), floatItem(command, 2)));
    messageDispatcher->BroadCastMessage(Telegram::GOALKEEPER_READY);
}

void ConnectedMatchLayer::scoreGoal(Command* command) {
    awaitingPositions = false;  // no positions follow a goal: both sides lay the kick-off
    BallMovingState::haltForGoal(this);
    messageDispatcher->BroadCastMessage(Telegram::GOAL);
    teamOfWire(intItem(command, 0))->goalScore(isFirstPeriod());
    engine::AudioEngine::getInstance()->playEffect(Resources::SOUND_GOAL, false, 1.0f, 0.0f, 1.0f);
    if (animationDrawer) animationDrawer->goalAnimation();
    goalPending = false;
}

void ConnectedMatchLayer::scoreOwnGoal(Command* command) {
    awaitingPositions = false;  // no positions follow a goal: both sides lay the kick-off
    BallMovingState::haltForGoal(this);
    messageDispatcher->BroadCastMessage(Telegram::OWN_GOAL);
    SoccerTeam* culprit = teamOfWire(intItem(command, 0));
    (culprit == team1 ? team2 : team1)->goalScore(isFirstPeriod());
    engine::AudioEngine::getInstance()->playEffect(Resources::SOUND_OWN_GOAL, false, 1.0f, 0.0f, 1.0f);
    if (animationDrawer)
        animationDrawer->warningAnimation(GlobalResources::getResource(GlobalResources::TEXT_OWN_GOAL));
    ownGoalPending = false;
}

void ConnectedMatchLayer::foul(Command* command) {
    handleBlueToothFault(
        {intItem(command, 0), intItem(command, 1), intItem(command, 2), intItem(command, 3)});
}

void ConnectedMatchLayer::finishFoul(Command*) {
    // The kicking device ended its foul kick with FAULT_KICK_ENDED (the ball back on the centre spot,
    // the formations laid again) before passing the move; this device lays the same before it plays.
    messageDispatcher->BroadCastMessage(Telegram::FAULT_KICK_ENDED);
    messageDispatcher->BroadCastMessage(Telegram::FAULT_FINISHED);
}

void ConnectedMatchLayer::finishTurn(Command*) {
    // The turn or the shot is over: a shooter that did not flick in time took no kick.
    peerShooter = nullptr;
    layPeerTurnEnd();
    messageDispatcher->BroadCastMessage(Telegram::TURN_ENDED);
}

void ConnectedMatchLayer::updateAllPositions(Command* command) {
    std::array<BaseEntity*, PeerProtocol::POSITION_BODIES> bodies{};
    size_t k = 0;
    for (SoccerTeam* team : {team1, team2})
        for (int i = 0; i < GameValues::NUM_FIELD_PIECES; ++i) bodies[k++] = team->getButton(i);
    bodies[k] = ball;

    // A clearance the peer laid at this rest is laid here as well before anything is measured, and shot
    // as the peer shoots it, half a second later.
    const b2Vec2 receivedBall(floatItem(command, 12), floatItem(command, 13));
    if (layPeerClearance(receivedBall)) {
        peerClearancePositions.clear();
        for (const std::string& value : command->items) peerClearancePositions += value + ";";
        scheduleOnce([this](float dt) { replayPeerClearance(dt); }, PEER_CLEARANCE_DELAY_SECONDS,
                     "replayPeerClearance");
    }

    // How far the two simulations had drifted apart, before the correction.
    SnapMeasurement snap;
    for (size_t i = 0; i < bodies.size(); ++i) {
        if (!bodies[i] || !bodies[i]->body) continue;
        const b2Vec2 received(floatItem(command, int(2 * i)), floatItem(command, int(2 * i + 1)));
        const float error = (bodies[i]->body->GetPosition() - received).Length();
        snap.errorMetres[i] = error;
        snap.maxErrorMetres = std::max(snap.maxErrorMetres, error);
        snap.bodies += 1;
        if (error > SnapGlides::MIN_METRES) snap.glides += 1;
    }
    awaitingPositions = false;
    lastSnap = snap;
    snapsMeasured += 1;
    glidesStarted += snap.glides;
    if (snapObserver) snapObserver(snap);

    // The bodies take the received positions at once; a picture that would jump glides there instead.
    for (size_t i = 0; i < bodies.size(); ++i) {
        if (!bodies[i]) continue;
        const engine::Vec2 drawnAt = bodies[i]->getPosition();
        bodies[i]->stopBody();
        bodies[i]->setPositionInDevice(
            b2Vec2(floatItem(command, int(2 * i)), floatItem(command, int(2 * i + 1))));
        if (snap.errorMetres[i] > SnapGlides::MIN_METRES) glides.start(bodies[i], drawnAt);
    }
}

// The telegram goes straight to this layer's own HandleMessage, not through the dispatcher as the
// turn and foul telegrams do.
void ConnectedMatchLayer::finishPeriod(Command*) {
    HandleMessage(Telegram(-1, -1, Telegram::FIRST_PERIOD_ENDED));
}

void ConnectedMatchLayer::finishGame(Command*) {
    HandleMessage(Telegram(-1, -1, Telegram::SECOND_PERIOD_ENDED));
}

void ConnectedMatchLayer::handleFault() {
    if (!foulCheckArmed) return;
    // Only the first contact since the queue was emptied can be a foul; when it is not this device's
    // move, the peer decides, silently here.
    FieldPiece* offender = nullptr;
    FieldPiece* victim = nullptr;
    if (!foulAtHeadOfContacts(isMoving, offender, victim)) return;

    foulCheckArmed = false;
    clearCollisions();
    setUpFoulKick(offender, victim);
    MessageHandler::getInstance().sendMessageToAndroid(
        PeerProtocol::CMD_FOUL,
        PeerProtocol::foulText(SoccerTeam::playerToInt(offender->team->player), offender->index,
                               SoccerTeam::playerToInt(victim->team->player), victim->index));
    messageDispatcher->BroadCastMessage(Telegram::FAULT, offender);
    offender->team->faults += 1;
    layFoulKick(victim);
    announceFoul();
}

void ConnectedMatchLayer::handleBlueToothFault(const std::array<int, 4>& values) {
    foulCheckArmed = false;
    SoccerTeam* offenderTeam = teamOfWire(values[0]);
    SoccerTeam* victimTeam = offenderTeam == team1 ? team2 : team1;
    FieldPiece* offender = offenderTeam ? offenderTeam->getButton(values[1]) : nullptr;
    FieldPiece* victim = victimTeam ? victimTeam->getButton(values[3]) : nullptr;
    if (!offender || !victim) return;

    setUpFoulKick(offender, victim);
    layFoulKick(victim);
    messageDispatcher->BroadCastMessage(Telegram::FAULT, offender);
    offenderTeam->faults += 1;
    announceFoul();
}

void ConnectedMatchLayer::layPeerTurnEnd() {
    SoccerTeam* local = nullptr;
    ConnectedMatchMyTeamSleepingState::Reason reason = ConnectedMatchMyTeamSleepingState::TURN_PASSED;
    for (SoccerTeam* team : {team1, team2}) {
        auto* sleeping =
            team ? dynamic_cast<ConnectedMatchMyTeamSleepingState*>(team->getFSM()->getCurrentState())
                 : nullptr;
        if (sleeping) {
            local = team;
            reason = sleeping->reason;
        }
    }
    // Only while this device's team waits for the peer's turn or shot can the peer's turn end.
    if (!local || reason == ConnectedMatchMyTeamSleepingState::WAITING_FOR_GOALKEEPER) return;
    SoccerTeam* peer = local == team1 ? team2 : team1;
    const bool goalKick = reason == ConnectedMatchMyTeamSleepingState::TURN_PASSED && awaitingPositions;
    // What the peer laid before its 320 this device lays too, from everything at rest. The positions
    // that follow (a 330 after a shot or a goal kick) then find the bodies where they already are.
    for (SoccerTeam* team : {team1, team2})
        for (FieldPiece* piece : team->pieces) piece->stopBody();
    stopBall(ball);
    if (!goalKick) {
        // An ordinary turn or a shot is over: pieces left in a goal box are moved out.
        verifyAndAdjustButtonsInInnerArea();
        return;
    }
    // A move of the peer's ordinary turn ended in a goal mouth (the 320 came before that move's
    // positions): both formations are laid again and this side takes the goal kick from the corner of
    // the box in front of its goal, as the peer laid it.
    const bool left = local->getSide(isFirstPeriod()) == Field::LEFT;
    const engine::Rect& box = field->outerAreaRect[left ? Field::LEFT : Field::RIGHT];
    if (ball)
        ball->setPositionInVexel(left ? engine::Vec2(box.getMaxX(), box.getMaxY())
                                      : engine::Vec2(box.getMinX(), box.getMinY()));
    peer->resetFormation(isFirstPeriod());
    local->resetFormation(isFirstPeriod());
    local->setGoalKickPosition(left);
}

void ConnectedMatchLayer::layFoulKick(FieldPiece* kicker) {
    // The two devices charge a foul at different moments of their simulations (the peer when the 310
    // arrives), so nothing may be left where the contact happened to leave it: the kicker goes to its
    // spot and the ball to the centre spot at once, both at rest, where the foul kick takes them anyway.
    if (kicker && kicker->team && kicker->team->kicker == kicker) kicker->team->placeKickerForFault();
    stopBall(ball);
    if (ball) ball->resetPosition();
}

// Contacts are dropped, not stored, while the check is disarmed, so old ones cannot sit at the
// head of the queue when it is armed again.
void ConnectedMatchLayer::pushCollision(const Collision& pair) {
    if (foulCheckArmed) collisions.push(pair);
}

void ConnectedMatchLayer::fillSnapshot(GameSnapshot& out) const {
    MatchLayer::fillSnapshot(out);
    ConnectedSnapshot connected;
    connected.goalKickPending = goalKickPending;
    connected.goalPending = goalPending;
    connected.ownGoalPending = ownGoalPending;
    connected.rejectedCommands = rejectedCommands;
    connected.snaps = snapsMeasured;
    // This error belongs to the latest list of positions alone, while snaps and rejectedCommands
    // keep counting.
    connected.lastSnapMaxErrorMetres = lastSnap.maxErrorMetres;
    out.connected = connected;
}
