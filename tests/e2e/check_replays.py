#!/usr/bin/env python3
"""Replays recorded by flick play back the same, and bad replay files are refused.

  check_replays.py FLICK WORKDIR matches   records 20 autoplayed runs (pass and play, every training
                                           drill, against the computer) with --record and checks each with
                                           --replay --headless --verify (exit 0); one with an input moved
                                           fails with exit 4 naming a frame at or after the change; damaged
                                           files (truncated, another version, an event for a past frame,
                                           garbage bytes, a huge line) are refused with exit 2 and their line
  check_replays.py FLICK WORKDIR link      two programs play a connected match over loopback, each
                                           recording; both replays verify on their own
 check_replays.py FLICK WORKDIR menu      a match started from the menu, paused, with clicks, a drag across a
                                           disc and Escape made inside the how-to-play page opened over the
                                           pause screen (which takes them all), then played on: its replay
                                           verifies
  check_replays.py FLICK WORKDIR video     a replay's --video file is read by ffprobe as 30 fps H.264 with
                                           an AAC sound track, both of the expected length, also for a part
                                           (--from/--to), and heard; a match whose sound was turned off in
                                           the game is silent there; --mute writes no sound track

Every wait is bounded.
"""
import array
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import time

PERIOD = "8"


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def run(args, timeout=300):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=timeout)


def record_runs(flick, workdir):
    """The 20 recorded runs: (name, extra arguments)."""
    runs = []
    for seed in range(1, 7):
        runs.append(("pass%d" % seed, ["--autoplay", "--seed", str(seed), "--period", PERIOD]))
    for drill in range(5):
        for theme in (0, 2):
            runs.append(("drill%d-theme%d" % (drill, theme),
                         ["--mode", "training", "--drill", str(drill), "--theme", str(theme), "--autoplay",
                          "--seed", str(40 + drill * 3 + theme)]))
    for level in (1, 2):
        runs.append(("cpu%d" % level, ["--cpu", str(level), "--autoplay", "--seed", str(60 + level),
                                       "--period", PERIOD]))
        runs.append(("cpu%d-both" % level, ["--cpu", str(level), "--cpu2", str(3 - level), "--seed",
                                            str(70 + level), "--period", PERIOD]))
    return runs


def record(flick, workdir, name, extra):
    path = os.path.join(workdir, name + ".flickreplay")
    result = run([flick, "--headless", "--no-draw", "--record", path] + extra)
    if result.returncode != 0:
        fail("recording %s exited %d: %s" % (name, result.returncode, result.stderr))
    return path


def verify(flick, path):
    return run([flick, "--replay", path, "--headless", "--verify"])


def events(path):
    """(line number, text) of the event lines."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    return [(i + 1, line) for i, line in enumerate(lines) if line[:1].isdigit()]


def check_matches(flick, workdir):
    runs = record_runs(flick, workdir)
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        paths = list(pool.map(lambda r: record(flick, workdir, r[0], r[1]), runs))
        results = list(pool.map(lambda p: verify(flick, p), paths))
    scored = 0
    for (name, _), path, result in zip(runs, paths, results):
        if result.returncode != 0:
            fail("%s does not verify (exit %d): %s" % (name, result.returncode, result.stderr))
        if "the replay ends as recorded" not in result.stdout:
            fail("%s: no verdict on standard output: %r" % (name, result.stdout))
        end = events(path)[-1][1].split()
        if end[1] != "end":
            fail("%s: the last line is not the end line: %r" % (name, end))
        if end[2:4] != ["0", "0"]:
            scored += 1
        touches = sum(1 for _, line in events(path) if " down " in line)
        if touches == 0:
            fail("%s: the replay holds no touch" % name)
    if scored == 0:
        fail("no recorded run has a goal: the checks never compare a score")

    # One input moved (where the first flick is released): the disc goes elsewhere, and the first checked
    # frame after it differs.
    source = paths[0]
    with open(source, encoding="utf-8") as f:
        lines = f.read().split("\n")
    ups = [i for i, line in enumerate(lines) if re.match(r"^\d+ up ", line)]
    target = ups[0]
    parts = lines[target].split()
    changed_frame = int(parts[0])
    parts[3] = "%.3f" % (float(parts[3]) - 150.0)
    lines[target] = " ".join(parts)
    altered = os.path.join(workdir, "altered.flickreplay")
    with open(altered, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    result = verify(flick, altered)
    if result.returncode != 4:
        fail("the altered replay exited %d, not 4: %s" % (result.returncode, result.stderr))
    match = re.search(r"the replay differs at frame (\d+)", result.stderr)
    if not match or int(match.group(1)) < changed_frame:
        fail("the altered replay (input at frame %d) names no frame at or after it: %r" %
             (changed_frame, result.stderr))

    check_bad_files(flick, workdir, source)
    print("ok: 20 replays verified (%d with goals); an altered one differs at frame %s (input changed at %d)"
          % (scored, match.group(1), changed_frame))


def check_bad_files(flick, workdir, source):
    with open(source, "rb") as f:
        good = f.read()
    lines = good.split(b"\n")
    first_event = next(i for i, line in enumerate(lines) if line[:1].isdigit())
    middle = first_event + 5
    cases = [
        ("truncated mid-line", good[: len(good) // 2 + 3], None, "truncated"),
        ("truncated at a line end", b"\n".join(lines[: middle + 1]) + b"\n", None, "ends without its end line"),
        ("another version", good.replace(b"flick-replay 1\n", b"flick-replay 7\n", 1), 1,
         "format version '7' is not read here"),
        ("an event for a past frame", b"\n".join(lines[:middle] + [b"0 down 0 10 10"] + lines[middle:]),
         middle + 1, "already past"),
        ("garbage bytes", b"\n".join(lines[:middle] + [b"12 \xff\xfe\x00junk"] + lines[middle:]), middle + 1,
         "unexpected byte"),
        ("a huge line", b"\n".join(lines[:middle] + [b"99999999 host 5 " + b"x" * 100000] + lines[middle:]),
         middle + 1, "longer than"),
        ("an unknown event", b"\n".join(lines[:middle] + [b"999999 jump 1 2"] + lines[middle:]), middle + 1,
         "unknown event 'jump'"),
        ("no header", b"flick-replay 1\n0 end 0 0 0000000000000000\n", 2, "the header has no"),
    ]
    for name, data, line, expected in cases:
        path = os.path.join(workdir, "bad-%s.flickreplay" % name.replace(" ", "-"))
        with open(path, "wb") as f:
            f.write(data)
        result = verify(flick, path)
        if result.returncode != 2:
            fail("%s: exit %d, not 2: %s" % (name, result.returncode, result.stderr))
        if expected not in result.stderr:
            fail("%s: the message does not say %r: %r" % (name, expected, result.stderr))
        named = re.search(re.escape(path) + r":(\d+): ", result.stderr)
        if not named or (line is not None and int(named.group(1)) != line):
            fail("%s: the message names no line%s: %r" % (name, "" if line is None else " %d" % line,
                                                          result.stderr))


def check_link(flick, workdir):
    port_file = os.path.join(workdir, "port")
    common = ["--headless", "--no-draw", "--autoplay", "--period", PERIOD, "--mode", "quick"]
    server_replay = os.path.join(workdir, "server.flickreplay")
    joiner_replay = os.path.join(workdir, "joiner.flickreplay")
    server = subprocess.Popen([flick] + common + ["--seed", "31", "--listen", "127.0.0.1:0", "--port-file",
                                                  port_file, "--record", server_replay],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    try:
        deadline = time.time() + 20
        while not (os.path.exists(port_file) and open(port_file).read().strip()):
            if time.time() > deadline or server.poll() is not None:
                fail("the listening program wrote no port")
            time.sleep(0.05)
        port = open(port_file).read().strip()
        joiner = run([flick] + common + ["--seed", "32", "--connect", "127.0.0.1:" + port, "--record",
                                         joiner_replay], timeout=240)
        if joiner.returncode != 0:
            fail("the joining program exited %d: %s" % (joiner.returncode, joiner.stderr))
        server.wait(timeout=60)
        if server.returncode != 0:
            fail("the listening program exited %d: %s" % (server.returncode, server.stderr.read()))
    finally:
        if server.poll() is None:
            server.kill()
            server.wait()
    for name, path in (("listening", server_replay), ("joining", joiner_replay)):
        peers = sum(1 for _, line in events(path) if " peer " in line)
        if peers == 0:
            fail("the %s side's replay holds no peer command" % name)
        result = verify(flick, path)
        if result.returncode != 0:
            fail("the %s side's replay does not verify (exit %d): %s" % (name, result.returncode, result.stderr))
    print("ok: both sides of a connected match verify from their replays")


def dumps(trace):
    with open(trace, encoding="utf-8") as f:
        return {entry["frame"]: entry["dump"] for entry in map(json.loads, f) if "dump" in entry}


def check_menu_game(flick, workdir):
    env = dict(os.environ)
    env["XDG_CONFIG_HOME"] = os.path.join(workdir, "config")
    env["XDG_DATA_HOME"] = os.path.join(workdir, "data")
    os.makedirs(os.path.join(env["XDG_CONFIG_HOME"], "flick"))
    with open(os.path.join(env["XDG_CONFIG_HOME"], "flick", "settings.json"), "w") as f:
        json.dump({"howToPlaySeen": True}, f)
    # Pause, How to play; inside it clicks where Quit and then the question's Quit would lie beneath and a
    # drag across a disc of the side to play, then Escape back to the pause screen; Resume, and a flick
    # of the game's own.
    resume, howto, quit, yes = "407 158", "717 158", "872 158", "547 288"
    script = os.path.join(workdir, "menu.script")
    with open(script, "w") as f:
        f.write("3 key enter\n60 key back\n"
                f"70 down {howto}\n72 up {howto}\n80 dump\n"
                f"90 down {quit}\n92 up {quit}\n95 down {yes}\n97 up {yes}\n"
                "100 down 534 306\n102 move 444 276\n104 move 400 260\n106 up 400 260\n115 dump\n"
                "120 key back\n125 dump\n"
                f"130 down {resume}\n132 up {resume}\n140 dump\n"
                "150 down 385 137\n152 move 340 120\n154 move 300 110\n156 up 300 110\n200 dump\n")
    replay = os.path.join(workdir, "menu.flickreplay")
    trace = os.path.join(workdir, "trace.jsonl")
    result = subprocess.run([flick, "--headless", "--menu", "--period", PERIOD, "--seed", "3", "--frames", "300",
                             "--script", script, "--trace", trace, "--record", replay], env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=300)
    if result.returncode != 0:
        fail("the menu game exited %d: %s" % (result.returncode, result.stderr))
    seen = dumps(trace)
    if seen[80]["hostScreen"]["screen"] != "none" or seen[115]["team1"]["moves"] != 0 or seen[115].get("paused") is False:
        fail("how to play did not take the input made over it: %s" % {f: seen[f]["hostScreen"]["screen"] for f in seen})
    if seen[125]["hostScreen"]["screen"] != "pause" or seen[140]["hostScreen"]["screen"] != "none" or \
            seen[200]["team1"]["moves"] != 1:
        fail("the match did not go on from the pause screen as played: %s" %
             {f: (seen[f]["hostScreen"]["screen"], seen[f]["team1"]["moves"]) for f in sorted(seen)})
    checked = verify(flick, replay)
    if checked.returncode != 0:
        fail("the replay of the menu game with how to play does not verify (exit %d): %s" %
             (checked.returncode, checked.stderr))
    print("ok: a menu game's input inside how to play replays as played")


def loudness(path):
    """(mean, max) volume of a video's sound in dB, as ffmpeg's volumedetect measures it."""
    result = run(["ffmpeg", "-hide_banner", "-nostats", "-i", path, "-map", "0:a:0", "-af", "volumedetect", "-f", "null", "-"])
    mean = re.search(r"mean_volume: (-?[\d.]+|-inf) dB", result.stderr)
    most = re.search(r"max_volume: (-?[\d.]+|-inf) dB", result.stderr)
    if result.returncode != 0 or not mean or not most:
        fail("ffmpeg cannot measure the sound of %s: %s" % (path, result.stderr[-500:]))
    return float(mean.group(1)), float(most.group(1))


def probe(ffprobe, path):
    result = run([ffprobe, "-v", "error", "-count_frames", "-show_entries",
                  "stream=codec_type,codec_name,avg_frame_rate,r_frame_rate,nb_read_frames,sample_rate,channels,duration",
                  "-of", "json", path])
    if result.returncode != 0:
        fail("ffprobe cannot read %s: %s" % (path, result.stderr))
    streams = json.loads(result.stdout)["streams"]
    return ([s for s in streams if s["codec_type"] == "video"], [s for s in streams if s["codec_type"] == "audio"])


def frame_peaks(path):
    """The loudest sample of each 1/30 s of a video's sound (mono, 16 bits)."""
    result = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-map", "0:a:0", "-ac", "1", "-ar", "48000", "-f",
                             "s16le", "-"], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    if result.returncode != 0:
        fail("ffmpeg cannot decode the sound of %s: %s" % (path, result.stderr[-500:]))
    samples = array.array("h")
    samples.frombytes(result.stdout[: len(result.stdout) // 2 * 2])
    return [max(map(abs, samples[i:i + 1600]), default=0) for i in range(0, len(samples), 1600)]


def check_video(flick, workdir):
    ffprobe = shutil.which("ffprobe")
    if not ffprobe or not shutil.which("ffmpeg"):
        print("SKIP: no ffprobe or ffmpeg")
        sys.exit(77)
    path = record(flick, workdir, "video-source", ["--mode", "training", "--drill", "1", "--autoplay",
                                                   "--seed", "5"])
    frames = int(events(path)[-1][1].split()[0]) + 1
    for name, extra, expected in (("whole", [], frames / 30.0), ("part", ["--from", "1", "--to", "3.5"], 2.5)):
        out = os.path.join(workdir, name + ".mp4")
        trace = os.path.join(workdir, name + ".jsonl")
        result = run([flick, "--replay", path, "--headless", "--video", out, "--trace", trace] + extra)
        if result.returncode != 0:
            fail("--video (%s) exited %d: %s" % (name, result.returncode, result.stderr))
        videos, sounds = probe(ffprobe, out)
        if len(videos) != 1 or len(sounds) != 1:
            fail("the %s video has %d video and %d sound streams, not one each" % (name, len(videos), len(sounds)))
        stream, sound = videos[0], sounds[0]
        if stream["r_frame_rate"] != "30/1":
            fail("the %s video runs at %s, not 30/1" % (name, stream["r_frame_rate"]))
        seconds = int(stream["nb_read_frames"]) / 30.0
        if abs(seconds - expected) > 2 / 30.0:
            fail("the %s video lasts %.3f s (%s frames), not %.3f s" % (name, seconds, stream["nb_read_frames"],
                                                                        expected))
        if sound["codec_name"] != "aac" or int(sound["channels"]) != 2 or abs(float(sound["duration"]) - expected) > 0.1:
            fail("the %s video's sound is not %.3f s of stereo AAC: %s" % (name, expected, sound))
        mean, _ = loudness(out)
        if mean < -50:
            fail("the %s video's sound is silent (mean %.1f dB) though the drill plays its sounds" % (name, mean))
        if name == "whole":
            # Each effect the game played is heard from its frame: louder there than just before.
            with open(trace) as f:
                effects = sorted({e["frame"] for e in map(json.loads, f) if "sound" in e and not e["music"]})
            peaks = frame_peaks(out)
            late = [frame for frame in effects[:6] if frame >= 3 and
                    max(peaks[frame:frame + 2]) < 1.5 * max(max(peaks[frame - 3:frame]), 300)]
            if len(effects) < 3 or late:
                fail("the effects played at frames %s are not heard from their frames (not at %s; peaks %s)" %
                     (effects[:6], late, peaks[:effects[5] + 3] if len(effects) > 5 else peaks[:100]))

    # A match whose sound the player turned off with the HUD's button in its first frames: from then on
    # the video is silent; with --mute it has no sound at all.
    script = os.path.join(workdir, "sound-off.script")
    with open(script, "w") as f:
        f.write("3 down 1225 665\n4 up 1225 665\n8 dump\n")
    trace = os.path.join(workdir, "sound-off.jsonl")
    quiet = record(flick, workdir, "sound-off", ["--autoplay", "--seed", "1", "--period", PERIOD, "--script", script,
                                                 "--trace", trace])
    with open(trace) as f:
        hud = [json.loads(line)["dump"] for line in f if '"dump"' in line][0]
    out = os.path.join(workdir, "sound-off.mp4")
    result = run([flick, "--replay", quiet, "--headless", "--video", out, "--from", "1", "--to", "4"])
    if result.returncode != 0:
        fail("--video of the match without sound exited %d: %s" % (result.returncode, result.stderr))
    _, most = loudness(out)
    if most > -80:
        fail("the sound was turned off in the match (HUD %s), yet its video is heard (max %.1f dB)" %
             (hud.get("hud", {}), most))
    out = os.path.join(workdir, "muted.mp4")
    result = run([flick, "--replay", path, "--headless", "--video", out, "--to", "1", "--mute"])
    if result.returncode != 0 or probe(ffprobe, out)[1]:
        fail("--mute still gave the video a sound track (exit %d): %s" % (result.returncode, result.stderr))
    print("ok: --video writes 30 fps video with its sound of the replay's length, and of a part; sound turned "
          "off in the game is silent in the video, --mute leaves it out")


def main():
    if len(sys.argv) != 4:
        fail(__doc__)
    flick, workdir, what = sys.argv[1:]
    shutil.rmtree(workdir, ignore_errors=True)
    os.makedirs(workdir)
    {"matches": check_matches, "link": check_link, "menu": check_menu_game, "video": check_video}[what](flick, workdir)


if __name__ == "__main__":
    main()
