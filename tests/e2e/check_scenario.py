#!/usr/bin/env python3
"""Plays one scripted match scenario with the flick program and checks what happened in its trace.

    check_scenario.py FLICK SCENARIO_DIR WORK_DIR NAME

Runs `FLICK --headless --script SCENARIO_DIR/NAME.script --trace WORK_DIR/NAME.trace` with the options the
script names on its first line ("# flick: ..."), then checks the trace lines (host calls, host events,
state changes, sounds, dumps) with the checks registered for NAME below. Exit status 0 when every check
holds; otherwise the failed checks are printed with the trace lines around them.
"""
import json
import pathlib
import shlex
import subprocess
import sys

CHECKS = {}


def scenario(function):
    CHECKS[function.__name__] = function
    return function


class CheckFailed(Exception):
    pass


class Trace:
    def __init__(self, lines):
        self.lines = lines

    def calls(self, name):
        return [l for l in self.lines if l.get("call") == name]

    def messages(self, code):
        return [l for l in self.calls("sendMessage") if l["code"] == code]

    def host(self, kind):
        return [l for l in self.lines if l.get("host") == kind]

    def sounds(self, path):
        return [l for l in self.lines if l.get("sound") == path]

    def states(self):
        return [l for l in self.lines if "states" in l]

    def dump(self, frame):
        for l in self.lines:
            if "dump" in l and l["frame"] == frame:
                return l["dump"]
        raise CheckFailed("no dump at frame %d" % frame)

    def first_state_change(self, after, predicate):
        """The first state line after `after` whose states match."""
        for l in self.states():
            if l["frame"] > after and predicate(l["states"]):
                return l
        return None


def expect(condition, message):
    if not condition:
        raise CheckFailed(message)


def expect_eq(actual, expected, what):
    if actual != expected:
        raise CheckFailed("%s: expected %r, got %r" % (what, expected, actual))


def near(a, b, tolerance=1.0):
    return abs(a - b) <= tolerance


def piece_positions(team):
    return [(round(p["x"], 1), round(p["y"], 1)) for p in team["pieces"]]


def on_field(team):
    return [p for p in team["pieces"] if p["x"] > -400]


# Formation of the first period, screen points (1280x720).
TEAM1_START = [(384.8, 137.1), (533.7, 306.0), (384.8, 474.9)]
TEAM2_START = [(895.2, 137.1), (746.3, 306.0), (895.2, 474.9)]
CENTRE = (640.0, 306.0)
RELEASE = "sounds/button_release.mp3"
GOAL = "sounds/goal.mp3"
OWN_GOAL = "sounds/negative_goal.mp3"
WHISTLE = "sounds/apito.mp3"


def at(position, expected, tolerance=1.0):
    return near(position[0], expected[0], tolerance) and near(position[1], expected[1], tolerance)


@scenario
def kickoff(t):
    start = next(l["frame"] for l in t.lines if l.get("scene") == "PassAndPlayLayer")
    code10 = t.messages(10)
    expect_eq(len(code10), 1, "messages with code 10")
    # One second (30 frames of 1/30 s) after the match layer starts.
    expect(29 <= code10[0]["frame"] - start <= 31, "code 10 %d frames after the layer started, not about 30"
           % (code10[0]["frame"] - start))
    for frame in (10, 25):
        d = t.dump(frame)
        expect_eq(d["layerStateClass"], "PreMatchState", "match flow at frame %d" % frame)
        expect_eq(d["startDelayElapsed"], False, "start delay elapsed at frame %d" % frame)
    d = t.dump(32)
    expect_eq(d["layerStateClass"], "FirstPeriodState", "match flow after the start delay")
    expect_eq(d["hud"]["clock"], "0:20", "clock at the start of a 20 s period")
    expect_eq(d["hud"]["period"], "1", "period shown")
    # The seed fixes the draw: team 1 kicks off, team 2 waits (translucent).
    expect_eq(d["team1"]["stateClass"], "TeamPlayingState", "team 1 after the draw")
    expect_eq(d["team2"]["stateClass"], "TeamWaitingState", "team 2 after the draw")
    expect_eq(d["team1"]["startedFirstPeriod"], True, "team 1 marked as the side that kicked off")
    expect_eq(d["kickButtonVisible"], True, "kick button shown for the side that plays")
    expect(all(at(p, q) for p, q in zip(piece_positions(d["team1"]), TEAM1_START)), "team 1 formation")
    expect(all(at(p, q) for p, q in zip(piece_positions(d["team2"]), TEAM2_START)), "team 2 formation")
    expect(at((d["ball"]["x"], d["ball"]["y"]), CENTRE), "ball on the centre spot")
    # The clock counts down once the period runs: 8 frames later it still shows the full period.
    expect_eq(t.dump(40)["hud"]["clock"], "0:20", "clock 8 frames into the period")
    expect(any(l["frame"] >= code10[0]["frame"] for l in t.sounds(WHISTLE)), "kick-off whistle")


@scenario
def ordinary_turn(t):
    before = t.dump(38)
    expect_eq(before["team1"]["stateClass"], "TeamPlayingState", "team 1 plays")
    expect_eq(before["hud"]["moves"], "3", "moves shown before the first flick")
    for frame, moves, left in ((46, 1, "2"), (76, 2, "1"), (106, 3, "0")):
        d = t.dump(frame)
        expect_eq(d["team1"]["moves"], moves, "team 1 moves at frame %d" % frame)
        expect_eq(d["hud"]["moves"], left, "moves left on the HUD at frame %d" % frame)
        expect_eq(d["isGameSleeping"], False, "a flicked piece moves at frame %d" % frame)
        expect_eq(d["team1"]["stateClass"], "TeamPlayingState", "team 1 keeps the turn at frame %d" % frame)
    expect_eq(len(t.sounds(RELEASE)), 3, "release sounds")
    # Each flick waited until everything rested.
    for frame in (69, 99):
        expect_eq(t.dump(frame)["isGameSleeping"], True, "everything rests before the flick after frame %d" % frame)
    # The third flick was released at frame 104; the turn passes in the first frame at rest, not before.
    change = t.first_state_change(104, lambda s: s["team2"] == "TeamPlayingState")
    expect(change is not None, "the turn never passed to team 2")
    expect_eq(change["states"]["team1"], "TeamWaitingState", "team 1 after its turn")
    expect_eq(change["states"]["sleeping"], True, "everything rests when the turn passes")
    for l in t.states():
        if 104 < l["frame"] < change["frame"]:
            expect(l["states"]["team2"] == "TeamWaitingState", "team 2 played before the pieces rested")
    d = t.dump(125)
    expect_eq(d["team2"]["stateClass"], "TeamPlayingState", "team 2 plays")
    expect_eq(d["team1"]["moves"], 0, "team 1 moves reset")
    expect_eq(d["hud"]["moves"], "3", "moves shown for team 2")
    expect_eq(d["team1"]["touches"], 3, "team 1 touches")
    expect_eq(d["team1"]["faults"] + d["team2"]["faults"], 0, "fouls")
    expect_eq(d["hud"]["rightTurnTimerVisible"], True, "team 2's turn timer on the right")
    expect_eq(d["hud"]["leftTurnTimerVisible"], False, "team 1's turn timer hidden")
    moved = piece_positions(d["team1"])
    expect(moved[0][0] > TEAM1_START[0][0] + 50, "the lower piece went right: %r" % (moved[0],))
    expect(moved[1][1] < TEAM1_START[1][1] - 50, "the middle piece went down: %r" % (moved[1],))
    expect(moved[2][0] > TEAM1_START[2][0] + 50, "the upper piece went right: %r" % (moved[2],))


def lane_cleared(t):
    """Team 2 kicks off (seed 1) and moves its middle piece out of the lane; team 1 then plays."""
    d = t.dump(120)
    expect_eq(d["team1"]["stateClass"], "TeamPlayingState", "team 1 plays after team 2's three flicks")
    expect_eq(d["team2"]["touches"], 3, "team 2 flicked three times")
    middle = d["team2"]["pieces"][1]
    expect(middle["y"] > 400, "team 2's middle piece left the lane: %r" % ((middle["x"], middle["y"]),))
    return d


@scenario
def shot_goal(t):
    lane_cleared(t)
    d = t.dump(128)
    expect_eq(d["team1"]["stateClass"], "SelectKickPlayerState", "team 1 after the kick button")
    expect_eq(d["team2"]["previousStateClass"], "TeamWaitingState", "team 2 waited again on KICK")
    expect_eq(d["kickButtonVisible"], False, "kick button hidden while choosing the kicker")
    d = t.dump(134)
    expect_eq(d["team1"]["kicker"], 1, "the middle piece is the kicker")
    expect_eq(d["team1"]["stateClass"], "TeamWaitingState", "team 1 waits for the goalkeeper")
    expect_eq(d["team2"]["stateClass"], "TeamGKPreparingState", "team 2 places its goalkeeper")
    expect_eq(d["confirmButtonVisible"], True, "confirm button shown")
    expect_eq(d["team2"]["goalKeeper"]["joystickVisible"], True, "joystick shown")
    expect_eq(d["goalKeeperAreaLeftVisible"], True, "the right small box is lit for team 2's goalkeeper")
    gk_before = d["team2"]["goalKeeper"]["y"]
    d = t.dump(162)
    expect(d["team2"]["goalKeeper"]["y"] > gk_before + 50, "the joystick moved the goalkeeper up: %.1f -> %.1f"
           % (gk_before, d["team2"]["goalKeeper"]["y"]))
    d = t.dump(168)
    expect_eq(d["team1"]["stateClass"], "TeamKickState", "team 1 shoots after the confirm")
    expect_eq(d["team1"]["previousStateClass"], "TeamWaitingState", "team 1 came from waiting")
    expect_eq(d["team2"]["stateClass"], "TeamWaitingState", "team 2 waits for the shot")
    expect_eq(d["hud"]["moves"], "1", "one flick for the shot")
    expect_eq(d["confirmButtonVisible"], False, "confirm button hidden after the confirm")
    goals = t.sounds(GOAL)
    expect_eq(len(goals), 1, "goal sounds")
    change = t.first_state_change(175, lambda s: s["team2"] == "TeamPlayingState")
    expect(change is not None and change["frame"] == goals[0]["frame"], "team 2 plays from the goal's frame")
    d = t.dump(205)
    expect_eq(d["team1"]["goals"], 1, "team 1 goals")
    expect_eq(d["team1"]["kicks"], 1, "team 1 kicks")
    expect_eq(d["hud"]["leftScore"], "1", "left score")
    expect_eq(d["hud"]["rightScore"], "0", "right score")
    expect(at((d["ball"]["x"], d["ball"]["y"]), CENTRE), "ball back on the centre spot")
    expect_eq(d["paused"], True, "play halted during the goal pause")
    expect_eq(t.dump(300)["paused"], True, "play still halted 3 s after the goal")
    d = t.dump(310)
    expect_eq(d["paused"], False, "play resumed 3.5 s after the goal")
    expect_eq(d["team2"]["stateClass"], "TeamPlayingState", "the conceding side plays")
    expect(all(at(p, q) for p, q in zip(piece_positions(d["team2"]), TEAM2_START)), "team 2 formation reset")
    expect(all(at(p, q) for p, q in zip(piece_positions(d["team1"]), TEAM1_START)), "team 1 formation reset")
    stats = t.calls("showStatistics")
    expect_eq(stats, [], "no statistics call without a pause")


@scenario
def goal_kick(t):
    lane_cleared(t)
    change = t.first_state_change(125, lambda s: s["team2"] == "TeamPlayingState")
    expect(change is not None, "team 2 never got the goal kick")
    expect_eq(change["states"]["team1"], "TeamWaitingState", "team 1 after the goal kick")
    expect_eq(change["states"]["sleeping"], True, "the goal kick is given at rest")
    expect_eq(t.sounds(GOAL) + t.sounds(OWN_GOAL), [], "goal sounds in an ordinary turn")
    d = t.dump(160)
    expect_eq(d["team1"]["goals"] + d["team2"]["goals"], 0, "goals")
    expect_eq(d["team1"]["moves"], 0, "team 1's turn ended early")
    # The ball waits at the field-side lower corner of team 2's large box, with team 2's nearest piece
    # one piece width beyond it.
    expect(at((d["ball"]["x"], d["ball"]["y"]), (912.2, 120.2)), "ball at the goal-kick spot: %r"
           % ((d["ball"]["x"], d["ball"]["y"]),))
    kickers = [p for p in d["team2"]["pieces"] if at((p["x"], p["y"]), (996.7, 120.2), 2.0)]
    expect_eq(len(kickers), 1, "team 2 pieces at the goal-kick placement")
    expect_eq(d["hud"]["moves"], "3", "team 2 has a full turn")


@scenario
def clearance(t):
    d = t.dump(160)
    expect(at((d["ball"]["x"], d["ball"]["y"]), (912.2, 120.2)), "goal kick for team 2 first")
    expect_eq(d["team2"]["stateClass"], "TeamPlayingState", "team 2 plays its goal kick")
    # Team 2's second flick (released at frame 204) leaves the ball at rest in its own small box while
    # team 2 plays: the goalkeeper's clearance is set up, then fired half a second later.
    stop = t.first_state_change(204, lambda s: s["ball"] == "BallStoppedState")
    expect(stop is not None, "the ball never stopped")
    d = t.dump(226)
    expect(d["ball"]["awake"] is False, "ball waiting for the clearance")
    # Placed beside the right goalkeeper's start: (1030.9 - (19.7 + 31.0) / 2, 306).
    expect(at((d["ball"]["x"], d["ball"]["y"]), (1005.5, 306.0), 1.5), "ball at the clearance spot: %r"
           % ((d["ball"]["x"], d["ball"]["y"]),))
    expect_eq(d["team2"]["stateClass"], "TeamPlayingState", "the defender still plays")
    expect_eq(d["team2"]["moves"], 2, "team 2 has used two flicks")
    moving = t.first_state_change(stop["frame"], lambda s: s["ball"] == "BallMovingState")
    expect(moving is not None, "the clearance never moved the ball")
    expect(14 <= moving["frame"] - stop["frame"] <= 17, "clearance %d frames after the stop, not 0.5 s"
           % (moving["frame"] - stop["frame"]))
    expect_eq(len([s for s in t.sounds(RELEASE) if s["frame"] > 204]), 0, "no flick made the clearance")
    d = t.dump(270)
    expect(d["ball"]["x"] < 1000, "the clearance sends the ball away from the right goal: %r"
           % ((d["ball"]["x"], d["ball"]["y"]),))
    expect_eq(d["team1"]["goals"] + d["team2"]["goals"], 0, "goals")


@scenario
def own_goal(t):
    d = t.dump(368)
    expect_eq(d["team1"]["stateClass"], "TeamPlayingState", "team 1 plays its second turn")
    expect_eq(d["team2"]["stateClass"], "TeamWaitingState", "team 2 waits")
    expect(d["team1"]["pieces"][0]["x"] > d["ball"]["x"] + 50, "team 1's lower piece stands right of the ball")
    expect_eq(t.sounds(GOAL), [], "goal sounds")
    own = t.sounds(OWN_GOAL)
    expect_eq(len(own), 1, "own-goal sounds")
    expect(own[0]["frame"] > 374, "the own goal came from team 1's flick at frame 374")
    d = t.dump(400)
    expect_eq(d["team2"]["goals"], 1, "the other side scores the own goal")
    expect_eq(d["team1"]["goals"], 0, "team 1 goals")
    expect_eq((d["hud"]["leftScore"], d["hud"]["rightScore"]), ("0", "1"), "scores on the HUD")
    expect_eq(d["team1"]["stateClass"], "TeamPlayingState", "team 1 keeps the turn")
    expect_eq(d["team2"]["stateClass"], "TeamWaitingState", "team 2 still waits")
    expect_eq(d["team1"]["moves"], 0, "team 1 moves reset")
    expect_eq(d["hud"]["moves"], "3", "three moves shown again")
    expect(at((d["ball"]["x"], d["ball"]["y"]), CENTRE), "ball back on the centre spot")
    expect(all(at(p, q) for p, q in zip(piece_positions(d["team1"]), TEAM1_START)), "team 1 formation reset")
    expect_eq(d["paused"], True, "play halted after the own goal")
    expect_eq(t.dump(490)["paused"], True, "still halted 3 s after the own goal")
    d = t.dump(505)
    expect_eq(d["paused"], False, "play resumed 3.5 s after the own goal")
    expect_eq(d["team1"]["stateClass"], "TeamPlayingState", "team 1 plays on")
    expect_eq(d["team1"]["timerPaused"], False, "team 1's turn timer runs")


@scenario
def restart(t):
    backs = t.calls("keyBackClicked")
    expect_eq([b["frame"] for b in backs], [70, 80, 91], "back calls (key, key, HUD button)")
    expect_eq([m["code"] for m in t.host("message")], [100, 101, 100, 102], "codes the host raised")
    expect_eq([b["button"] for b in t.host("button")], ["resume", "restart"], "buttons pressed")
    expect_eq(len(t.calls("showStatistics")), 2, "statistics calls, one per pause")
    expect_eq(t.dump(75)["hostScreen"]["screen"], "pause", "pause screen after the back key")
    d = t.dump(85)
    expect_eq(d["hostScreen"]["screen"], "none", "a second back key closes the pause screen")
    expect_eq(d["paused"], False, "and resumes the match")
    expect_eq(d["team1"]["touches"], 1, "the first match's touch")
    expect_eq(t.dump(95)["hostScreen"]["screen"], "pause", "the HUD pause button pauses too")
    d = t.dump(104)
    expect_eq(d["layerStateClass"], "PreMatchState", "a fresh match waits for its start delay")
    expect_eq(d["hostScreen"]["screen"], "none", "no host screen over the new match")
    expect_eq(d["team1"]["touches"] + d["team2"]["touches"], 0, "fresh statistics")
    expect_eq(d["pausedByUser"], False, "the new match is not paused")
    expect_eq(d["sceneStackDepth"], 2, "the new match replaced the old one above the start scene")
    expect_eq((d["hud"]["leftName"], d["hud"]["rightName"]), ("Player 1", "Player 2"), "same players")
    code10 = t.messages(10)
    expect_eq(len(code10), 2, "code 10 for each match")
    expect(29 <= code10[1]["frame"] - 101 <= 32, "the new match starts 1 s after the restart")
    expect_eq(t.dump(140)["hud"]["clock"], "0:20", "same period length")


@scenario
def foul(t):
    whistles = [s for s in t.sounds(WHISTLE) if s["frame"] > 134]
    expect_eq(len(whistles), 1, "foul whistles")
    d = t.dump(160)
    expect_eq(d["team1"]["faults"], 1, "team 1 fouls")
    expect_eq(d["team2"]["faults"], 0, "team 2 fouls")
    expect_eq(d["foulCheckArmed"], False, "foul check disarmed after the charge")
    expect_eq(d["team1"]["stateClass"], "TeamGKPreparingState", "the offender places its goalkeeper")
    expect_eq(d["team2"]["stateClass"], "TeamWaitingState", "the fouled side waits")
    expect_eq(d["team2"]["previousStateClass"], "TeamWaitingState", "the fouled side waited again on FAULT")
    expect_eq(d["team2"]["kicker"], 0, "the fouled piece (team 2's lower one) takes the kick")
    expect_eq(len(on_field(d["team1"])), 0, "team 1 pieces left on the field")
    expect_eq(len(on_field(d["team2"])), 1, "team 2 pieces left on the field")
    expect_eq(d["ball"]["faultOccurred"], True, "ball marks the foul")
    expect_eq(d["confirmButtonVisible"], True, "confirm button for team 1's goalkeeper")
    expect_eq(d["goalKeeperAreaRightVisible"], True, "the left small box is lit for team 1's goalkeeper")
    d = t.dump(215)
    expect_eq(d["team2"]["stateClass"], "FaultKickState", "the fouled side takes its foul kick")
    expect_eq(d["team1"]["stateClass"], "TeamWaitingState", "the offender waits")
    kicker = on_field(d["team2"])
    expect(len(kicker) == 1 and at((kicker[0]["x"], kicker[0]["y"]), (767.6, 306.0)),
           "the kicker at the foul-kick spot, alone: %r" % (piece_positions(d["team2"]),))
    expect_eq(len(on_field(d["team1"])), 0, "only the goalkeeper defends")
    expect(at((d["ball"]["x"], d["ball"]["y"]), CENTRE) and d["ball"]["awake"] is False,
           "ball asleep on the centre spot")
    expect_eq(d["hud"]["moves"], "1", "one flick for the foul kick")
    d = t.dump(240)
    expect_eq(d["ball"]["stateClass"], "BallMovingState", "the foul kick moves the ball")
    change = t.first_state_change(234, lambda s: s["team1"] == "TeamPlayingState")
    expect(change is not None, "team 1 never got the turn back")
    expect_eq(change["states"]["team2"], "TeamWaitingState", "team 2 after the foul kick")
    expect_eq(change["states"]["sleeping"], True, "the foul kick ends at rest")
    d = t.dump(265)
    expect(all(at(p, q) for p, q in zip(piece_positions(d["team1"]), TEAM1_START)), "team 1 formation back")
    expect(all(at(p, q) for p, q in zip(piece_positions(d["team2"]), TEAM2_START)), "team 2 formation back")
    expect(at((d["ball"]["x"], d["ball"]["y"]), CENTRE), "ball back on the centre spot")
    expect_eq(d["foulCheckArmed"], True, "foul check armed again")


@scenario
def kickoff_foul(t):
    """A foul while the first period's banner is still up: the banner gives way to the FOUL warning, and
    the two texts are never on screen together."""
    shown = [(l["frame"], l["dump"]["warnings"]) for l in t.lines if "dump" in l and "warnings" in l["dump"]]
    for frame, warnings in shown:
        expect(len(warnings) <= 1, "frame %d shows %r at once" % (frame, warnings))
    banner = [frame for frame, warnings in shown if warnings == ["FIRST PERIOD"]]
    expect(banner and banner[0] <= 32, "the kick-off banner shows from the kick-off")
    foul = [s["frame"] for s in t.sounds(WHISTLE) if s["frame"] > banner[0]]
    expect_eq(len(foul), 1, "foul whistles")
    expect(foul[0] < banner[0] + 80, "the foul came while the banner, 2.8 s long, was still up")
    expect_eq(t.dump(foul[0] - 1)["warnings"], ["FIRST PERIOD"], "warnings just before the foul")
    expect_eq(t.dump(foul[0])["warnings"], ["FOUL"], "warnings from the foul on")
    expect_eq(t.dump(foul[0])["team1"]["faults"], 1, "team 1 charged with the foul")
    expect_eq(t.dump(foul[0] + 40)["warnings"], [], "the FOUL warning gone after its second")


@scenario
def pause_resume(t):
    backs = t.calls("keyBackClicked")
    expect_eq(len(backs), 1, "back calls")
    pauses = [m for m in t.host("message") if m["code"] == 100]
    expect_eq(len(pauses), 1, "pause codes raised by the host")
    expect(pauses[0]["frame"] >= backs[0]["frame"], "the host pauses after the back call")
    stats = t.calls("showStatistics")
    expect_eq(len(stats), 1, "statistics calls")
    v = stats[0]["values"]
    expect_eq(len(v), 13, "statistics values")
    expect_eq(v, [1, 0, 1, 0, 0, 1, 2, 0, 0, 0, 0, 2, True], "statistics (coat, goals, touches, kicks, fouls, "
              "uniform per side, running)")
    screens = t.host("screen")
    expect_eq([s["screen"] for s in screens[:2]], ["pause", "none"], "host screens")
    d = t.dump(80)
    expect_eq(d["hostScreen"]["screen"], "pause", "pause screen shown")
    expect_eq(d["pausedByUser"], True, "paused by the host")
    expect_eq(d["paused"], True, "match paused")
    expect_eq(d["kickButtonVisible"], False, "kick button hidden behind the pause screen")
    resume = d["hostScreen"]["buttons"]["resume"]
    expect(near(resume["x"], 454.4) and near(resume["y"], 158.4), "resume button where the script presses it")
    clock_paused = d["hud"]["clock"]
    timer_paused = d["team1"]["timerMillis"]
    expect_eq(t.dump(80)["team1"]["timerPaused"], True, "turn timer stopped")
    resumes = [m for m in t.host("message") if m["code"] == 101]
    expect(len(resumes) == 1 and resumes[0]["frame"] == 226, "resume code raised by the button press")
    d = t.dump(230)
    expect_eq(d["hostScreen"]["screen"], "none", "screen closed")
    expect_eq(d["paused"], False, "match running again")
    expect_eq(d["hud"]["clock"], clock_paused, "the clock did not count the 5 s of pause")
    expect(d["team1"]["timerMillis"] - timer_paused < 300, "the turn timer did not count the pause: %d -> %d"
           % (timer_paused, d["team1"]["timerMillis"]))
    expect_eq(d["kickButtonVisible"], True, "kick button back")
    # Play continues: 2 s later the clock shows 2 s less (pause excluded).
    d = t.dump(290)
    elapsed = (70 - 30) + (290 - 226)  # frames of play before and after the pause
    expected = 20 - int(elapsed / 30)
    expect_eq(d["hud"]["clock"], "0:%02d" % expected, "clock after the pause")


@scenario
def host_screens(t):
    d = t.dump(420)
    expect_eq(d["layerStateClass"], "SecondPeriodState", "second period")
    expect_eq((d["hud"]["leftName"], d["hud"]["rightName"]), ("Bruno", "Ana"), "band sides swapped")
    d = t.dump(440)
    screen = d["hostScreen"]
    expect_eq(screen["screen"], "pause", "pause screen shown")
    expect_eq(screen["sides"], ["Bruno", "Ana"], "statistics columns follow the band")
    stats = t.calls("showStatistics")[-1]["values"]
    expect_eq([row[1:] for row in screen["rows"]],
              [[stats[7], stats[1]], [stats[8], stats[2]], [stats[9], stats[3]], [stats[10], stats[4]]],
              "each column holds its side's figures")
    expect_eq(d["paused"], True, "match paused")
    d = t.dump(470)
    expect_eq(d["hostScreen"]["screen"], "none", "the host's resume closed the pause screen")
    expect_eq(d["paused"], False, "match running again")
    closed = [s for s in t.host("screen") if s["frame"] >= 460]
    expect(closed and closed[0]["screen"] == "none" and closed[0]["frame"] == 460, "screen closed with the resume")


@scenario
def halftime(t):
    expect_eq(t.dump(60)["layerStateClass"], "FirstPeriodState", "first period")
    brk = t.first_state_change(0, lambda s: s["layer"] == "BreakTimeState")
    expect(brk is not None, "half time never came")
    # 2 s from the start of the period (frame 30), at rest with team 1 playing.
    expect(88 <= brk["frame"] <= 93, "half time at frame %d" % brk["frame"])
    expect_eq((brk["states"]["team1"], brk["states"]["team2"]), ("TeamWaitingState", "TeamWaitingState"),
              "both sides wait at half time")
    d = t.dump(100)
    expect_eq(d["paused"], True, "play paused at half time")
    expect_eq(d["kickButtonVisible"], False, "kick button hidden at half time")
    expect_eq(d["hud"]["clock"], "0:00", "clock at half time")
    expect_eq(t.dump(250)["breakSeconds"], 5, "half-time seconds counted")
    second = t.first_state_change(brk["frame"], lambda s: s["layer"] == "SecondPeriodState")
    expect(second is not None, "the second period never started")
    expect(abs(second["frame"] - brk["frame"] - 300) <= 2, "second period %d frames after half time, not 10 s"
           % (second["frame"] - brk["frame"]))
    # Team 1 kicked off the first period, so team 2 starts the second.
    expect_eq((second["states"]["team1"], second["states"]["team2"]), ("TeamWaitingState", "TeamPlayingState"),
              "sides at the start of the second period")
    d = t.dump(400)
    expect_eq(d["isFirstPeriod"], False, "second period")
    expect_eq(d["hud"]["period"], "2", "period shown")
    expect_eq(d["hud"]["clock"], "0:02", "clock restarted")
    expect_eq((d["hud"]["leftName"], d["hud"]["rightName"]), ("Player 2", "Player 1"), "names swapped on the HUD")
    expect_eq((d["team1"]["defends"], d["team2"]["defends"]), ("RIGHT", "LEFT"), "goals swapped")
    # Second-period formations mirror the first: team 1 now stands where team 2 stood.
    expect(all(at(p, q) for p, q in zip(piece_positions(d["team1"]), TEAM2_START)), "team 1 on the right: %r"
           % (piece_positions(d["team1"]),))
    expect(all(at(p, q) for p, q in zip(piece_positions(d["team2"]), TEAM1_START)), "team 2 on the left")
    expect_eq(d["hud"]["leftTurnTimerVisible"], True, "team 2's timer on the left half")
    expect_eq(d["kickButtonVisible"], True, "kick button for team 2")
    expect_eq(d["matchEnded"], False, "match still running")


@scenario
def final_whistle(t):
    d = t.dump(440)
    expect_eq(d["layerStateClass"], "SecondPeriodState", "second period")
    backs = t.calls("keyBackClicked")
    expect_eq(len(backs), 1, "end calls to the host")
    d = t.dump(480)
    expect_eq(d["matchEnded"], True, "match ended")
    expect(d["layerStateClass"] == "SecondPeriodState", "the flow stays in the second period")
    expect(backs[0]["frame"] < 480, "the end call came with the final whistle")
    stats = t.calls("showStatistics")
    expect_eq(len(stats), 1, "statistics calls")
    expect_eq(stats[0]["values"][12], False, "statistics report the match over")
    expect_eq(d["hostScreen"]["screen"], "final", "final statistics shown")
    expect_eq(list(d["hostScreen"]["buttons"].keys()), ["quit"], "the final screen only quits")
    expect_eq(d["paused"], True, "play stopped after the final whistle")
    presses = t.host("button")
    expect_eq([p["button"] for p in presses], ["quit"], "buttons pressed")
    pops = [m for m in t.host("message") if m["code"] == 120]
    expect(len(pops) == 1 and pops[0]["frame"] >= presses[0]["frame"], "quit pops the game scene")
    expect(all(l["frame"] <= pops[0]["frame"] for l in t.lines), "the program ended with the quit")
    expect(all(not (("dump" in l) and l["frame"] == 700) for l in t.lines), "no dump after the end")


def main(argv):
    if len(argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    flick, scenario_dir, work_dir, name = argv[1:]
    flick = str(pathlib.Path(flick).resolve())
    if name not in CHECKS:
        print("check_scenario.py: unknown scenario '%s'" % name, file=sys.stderr)
        return 2
    script = (pathlib.Path(scenario_dir) / (name + ".script")).resolve()
    first = script.read_text(encoding="utf-8").splitlines()[0]
    if not first.startswith("# flick:"):
        print("check_scenario.py: %s must start with '# flick: OPTIONS'" % script, file=sys.stderr)
        return 2
    work = pathlib.Path(work_dir).resolve()
    work.mkdir(parents=True, exist_ok=True)
    trace_path = work / (name + ".trace")
    command = [flick, "--headless", "--script", str(script), "--trace", str(trace_path)]
    command += shlex.split(first[len("# flick:"):])
    run = subprocess.run(command, cwd=work, capture_output=True, text=True)
    if run.returncode != 0:
        print("flick exited with %d:\n%s%s" % (run.returncode, run.stdout, run.stderr), file=sys.stderr)
        return 1
    lines = [json.loads(l) for l in trace_path.read_text(encoding="utf-8").splitlines() if l.strip()]
    try:
        CHECKS[name](Trace(lines))
    except CheckFailed as failure:
        print("%s: %s\n(trace: %s; command: %s)" % (name, failure, trace_path, " ".join(command)), file=sys.stderr)
        return 1
    print("%s: every check holds (%d trace lines)" % (name, len(lines)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
