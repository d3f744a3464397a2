#!/usr/bin/env python3
"""Plays twenty short matches in one flick process, each started from the menu and left from the full-time
screen back to the menu, and checks that every match reached full time, the menu came back each time, and
the resident memory after the last match is within 10 % of that after the first.

usage: shell_matches.py FLICK WORKDIR"""
import json
import os
import subprocess
import sys

MATCHES = 20
CYCLE = 450  # frames per match: play, full time after about 392 frames, back to the menu


def main():
    flick, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    env = dict(os.environ)
    env["XDG_CONFIG_HOME"] = os.path.join(work, "config")
    env["XDG_DATA_HOME"] = os.path.join(work, "data")
    # A settings file that has seen the how-to-play page, so the program opens at the main menu.
    os.makedirs(os.path.join(env["XDG_CONFIG_HOME"], "flick"), exist_ok=True)
    with open(os.path.join(env["XDG_CONFIG_HOME"], "flick", "settings.json"), "w") as f:
        json.dump({"howToPlaySeen": True}, f)
    script = os.path.join(work, "twenty.script")
    with open(script, "w") as f:
        for match in range(MATCHES):
            start = match * CYCLE + 3
            f.write(f"{start} key enter\n")  # Play, the first row of the main menu
            f.write(f"{start + 437} key back\n")  # Escape on the full-time screen: the menu
            f.write(f"{start + 443} dump\n")
            f.write(f"{start + 443} memory\n")
    trace = os.path.join(work, "trace.jsonl")
    run = subprocess.run([flick, "--headless", "--menu", "--period", "1", "--size", "640x360", "--seed", "3",
                          "--script", script, "--trace", trace], env=env, capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"flick exited with {run.returncode}:\n{run.stderr}")
    finals, menus, memory = 0, [], []
    with open(trace) as f:
        for line in f:
            entry = json.loads(line)
            if entry.get("host") == "screen" and entry.get("screen") == "final":
                finals += 1
            if "dump" in entry:
                menus.append(entry["dump"]["scene"])
            if "memory" in entry:
                memory.append(entry["memory"]["residentKiB"])
    failures = []
    if finals != MATCHES:
        failures.append(f"{finals} of {MATCHES} matches reached the full-time screen")
    if menus != ["MenuScene"] * MATCHES:
        failures.append(f"after each match the menu should run, found {menus}")
    if len(memory) != MATCHES or min(memory, default=0) <= 0:
        failures.append(f"every dump should give the resident memory, found {memory}")
    elif memory[-1] > memory[0] * 1.10:
        failures.append(f"resident memory grew from {memory[0]} KiB to {memory[-1]} KiB")
    print("resident KiB after each match:", memory)
    if failures:
        sys.exit("\n".join(failures))


if __name__ == "__main__":
    main()
