#!/usr/bin/env python3
"""Two flick programs meet through their menus: one hosts a match (Host a match, Wait for a player, on the
port kept in its settings), the other joins it (Join a match, Connect, to the address kept in its
settings). Both must reach the connected match with the link up; the host then leaves through the pause
screen (asked first) and is back at its menu, and the other side hears the goodbye.

usage: menu_link.py FLICK WORKDIR"""
import json
import os
import socket
import subprocess
import sys


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def prepare(work, name, settings, script):
    base = os.path.join(work, name)
    os.makedirs(os.path.join(base, "config", "flick"), exist_ok=True)
    with open(os.path.join(base, "config", "flick", "settings.json"), "w") as f:
        json.dump(dict(howToPlaySeen=True, **settings), f)
    with open(os.path.join(base, "run.script"), "w") as f:
        f.write(script)
    env = dict(os.environ)
    env["XDG_CONFIG_HOME"] = os.path.join(base, "config")
    env["XDG_DATA_HOME"] = os.path.join(base, "data")
    env["XDG_CACHE_HOME"] = os.path.join(base, "cache")
    return base, env


def read(path):
    with open(path) as f:
        return [json.loads(line) for line in f]


def main():
    flick, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    port = free_port()
    # Main menu rows: play, computer, training, online, host, join, ...; the first row of the Host and
    # Join pages starts.
    host_script = "2 key down\n3 key down\n4 key down\n5 key down\n6 key enter\n8 key enter\n"
    join_script = "2 key down\n3 key down\n4 key down\n5 key down\n6 key down\n7 key enter\n9 key enter\n"
    # The host pauses, quits and confirms (the pause screen's quit, then the question's yes).
    host_script += "200 key back\n210 down 381 79\n211 up 381 79\n220 down 273 144\n221 up 273 144\n240 dump\n"
    host_base, host_env = prepare(work, "host", {"hostPort": port}, host_script)
    join_base, join_env = prepare(work, "join", {"joinAddress": f"127.0.0.1:{port}"}, join_script + "260 dump\n")
    common = ["--headless", "--menu", "--seed", "2", "--size", "640x360"]
    host = subprocess.Popen([flick, *common, "--frames", "300", "--script", os.path.join(host_base, "run.script"),
                             "--trace", os.path.join(host_base, "trace.jsonl")], env=host_env,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    join = subprocess.Popen([flick, *common, "--frames", "300", "--script", os.path.join(join_base, "run.script"),
                             "--trace", os.path.join(join_base, "trace.jsonl")], env=join_env,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    failures = []
    for name, proc in (("host", host), ("join", join)):
        try:
            out, err = proc.communicate(timeout=120)
        except subprocess.TimeoutExpired:
            proc.kill()
            out, err = proc.communicate()
            failures.append(f"{name} did not finish")
        print(f"--- {name} (exit {proc.returncode})\n{out}{err}")
    traces = {"host": read(os.path.join(host_base, "trace.jsonl")), "join": read(os.path.join(join_base, "trace.jsonl"))}
    for name, trace in traces.items():
        if not any(e.get("link") == "up" for e in trace):
            failures.append(f"{name}: the link never came up")
        scenes = [e["scene"] for e in trace if "scene" in e]
        if "QuickGameLayer" not in scenes:
            failures.append(f"{name}: no connected match started, scenes {scenes}")
        record = [e for e in trace if e.get("call") == "loadGameProperties"]
        if not record or record[-1]["gameMode"] != 0 or record[-1]["isServer"] != (name == "host"):
            failures.append(f"{name}: the match record is not a connected one of this side: {record[-1:]}")
    host_screens = [e.get("screen") or e.get("button") for e in traces["host"] if e.get("host") in ("screen", "button")]
    for step in ("pause", "quit", "confirm-quit", "yes"):
        if step not in host_screens:
            failures.append(f"host: no '{step}' on the way out, only {host_screens}")
    host_scenes = [e["scene"] for e in traces["host"] if "scene" in e]
    if host_scenes[-1:] != ["MenuScene"]:
        failures.append(f"host: the menu did not come back after quitting, scenes {host_scenes}")
    if host.returncode != 0:
        failures.append(f"host exited with {host.returncode}")
    # The other side learns that the player left (a headless run then ends with the lost-link status).
    if not any(e.get("link") == "closed" for e in traces["join"]):
        failures.append("join: the host's goodbye never arrived")
    if failures:
        sys.exit("\n".join(failures))


if __name__ == "__main__":
    main()
