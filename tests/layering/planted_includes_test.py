#!/usr/bin/env python3
"""Copies src/ and apps/ of the tree, plants one include at a time and runs the layering check on the
copy: the untouched copy passes, every planted wrong-way include fails with a line that names it, and
the includes that follow the layers still pass.

Usage: planted_includes_test.py CHECKER ROOT
"""
import os
import shutil
import subprocess
import sys
import tempfile

# (what is planted, file, text appended, expected exit status, text the report must hold)
CASES = [
    ("untouched tree", None, None, 0, "every include follows the layers"),
    ("engine includes the game", "src/engine/base/Ref.cpp", '#include "scenes/MatchLayer.h"\n', 1,
     'src/engine/base/Ref.cpp: "scenes/MatchLayer.h" runs upwards from engine to scenes'),
    ("constants include a piece", "src/config/Resources.cpp", '#include "pieces/FieldPiece.h"\n', 1,
     "runs upwards from config to pieces"),
    ("rules include the application", "src/rules/BallMovingState.cpp", '#include "app/GameApplication.h"\n',
     1, "runs upwards from rules to app"),
    ("field includes framework beside it", "src/field/Field.cpp", '#include "framework/Telegram.h"\n', 1,
     "runs sideways from field to framework"),
    ("the game includes the desktop host", "src/scenes/MatchLayer.cpp", '#include "../../apps/flick/trace/Trace.h"\n',
     1, "runs upwards from scenes to apps/flick/trace"),
    ("the game includes SDL", "src/hud/MatchHudLayer.cpp", "#include <SDL2/SDL.h>\n", 1,
     "<SDL2/SDL.h> belongs to engine only"),
    ("the game includes JNI", "src/app/GameApplication.cpp", "#include <jni.h>\n", 1,
     "<jni.h> belongs to platform/jni only"),
    ("a downward include", "src/scenes/MatchLayer.cpp", '#include "config/GameValues.h"\n', 0,
     "every include follows the layers"),
    ("a host includes the application", "apps/flick/trace/Trace.cpp", '#include "app/GameApplication.h"\n', 0,
     "every include follows the layers"),
    ("a stored file includes the menu", "apps/flick/store/SettingsStore.cpp", '#include "shell/Shell.h"\n', 1,
     'apps/flick/store/SettingsStore.cpp: "shell/Shell.h" runs upwards from apps/flick/store to apps/flick/shell'),
    ("the link includes the menu beside it", "apps/flick/net/PeerLink.cpp", '#include "shell/MenuPage.h"\n', 1,
     "runs sideways from apps/flick/net to apps/flick/shell"),
    ("the frame loop includes the program", "apps/flick/run/Runner.cpp", '#include "play/DesktopGame.h"\n', 1,
     "runs upwards from apps/flick/run to apps/flick/play"),
    ("a room includes the program's main", "apps/flick/autoplay/Autoplay.cpp", '#include "main.cpp"\n', 1,
     "runs upwards from apps/flick/autoplay to apps/flick"),
    ("the autoplayer includes the frame loop", "apps/flick/autoplay/Autoplay.cpp", '#include "run/Runner.h"\n',
     0, "every include follows the layers"),
]


def run_case(checker, root, case):
    name, path, text, expected_status, expected_text = case
    with tempfile.TemporaryDirectory(prefix="flick_layering_") as copy:
        for top in ("src", "apps"):
            shutil.copytree(os.path.join(root, top), os.path.join(copy, top))
        if path:
            with open(os.path.join(copy, path), "a", encoding="utf-8") as planted:
                planted.write(text)
        layers = os.path.join(os.path.dirname(checker), "layers.txt")
        result = subprocess.run([sys.executable, checker, copy, layers], capture_output=True, text=True)
    report = (result.stdout + result.stderr).replace(copy + "/", "")
    problems = []
    if result.returncode != expected_status:
        problems.append(f"exit status {result.returncode}, expected {expected_status}")
    if expected_text not in report:
        problems.append(f"report lacks '{expected_text}'")
    for problem in problems:
        print(f"FAIL {name}: {problem}\n{report}")
    if not problems:
        print(f"ok   {name}")
    return not problems


def struck_arrow_case(checker, root):
    """A known wrong-way arrow whose include is gone must be struck from the list."""
    layers = os.path.join(os.path.dirname(checker), "layers.txt")
    with tempfile.TemporaryDirectory(prefix="flick_layering_") as copy:
        for top in ("src", "apps"):
            shutil.copytree(os.path.join(root, top), os.path.join(copy, top))
        with open(layers, encoding="utf-8") as source:
            text = source.read()
        known = text.split("[known]", 1)[1]
        arrows = [line.split("#", 1)[0].strip() for line in known.splitlines()]
        arrows = [line for line in arrows if "->" in line]
        if not arrows:
            print("ok   struck arrow (no known arrows are left)")
            return True
        source_file, header = (part.strip() for part in arrows[0].split("->"))
        path = os.path.join(copy, source_file)
        with open(path, encoding="utf-8") as planted:
            lines = planted.read().splitlines(keepends=True)
        with open(path, "w", encoding="utf-8") as planted:
            planted.writelines(line for line in lines if f'"{header}"' not in line)
        result = subprocess.run([sys.executable, checker, copy, layers], capture_output=True, text=True)
    report = result.stdout + result.stderr
    wanted = f"known arrow {source_file} -> {header} no longer exists"
    if result.returncode == 1 and wanted in report:
        print("ok   struck arrow")
        return True
    print(f"FAIL struck arrow: exit status {result.returncode}, report:\n{report}")
    return False


def main(argv):
    checker, root = argv[1], argv[2]
    results = [run_case(checker, root, case) for case in CASES]
    results.append(struck_arrow_case(checker, root))
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
