"""Reading a flick program's trace (one JSON object a line) and the match it shows, for the scripts that
run flick programs and check what they wrote.

  read_trace(path)   the trace's lines as objects
  events(lines)      the goals, fouls and turn ends one side saw, in order, and its final statistics
"""
import json
import os


class TraceError(ValueError):
    """A complete line of a trace that is not a JSON object."""


def read_trace(path):
    """Every line of the trace at `path`, parsed; [] while the program has written nothing yet. A last
    line without its newline is still being written (or its writer was killed) and is left out; any other
    line that does not parse is a broken trace and raises TraceError naming the file and the line."""
    if not os.path.exists(path):
        return []
    with open(path) as f:
        text = f.read()
    rows = text.split("\n")
    if rows and rows[-1] != "":
        rows.pop()  # unfinished
    out = []
    for number, row in enumerate(rows, 1):
        if not row.strip():
            continue
        try:
            value = json.loads(row)
        except ValueError as error:
            raise TraceError("%s:%d: not JSON (%s): %r" % (path, number, error, row[:200])) from None
        if not isinstance(value, dict):
            raise TraceError("%s:%d: not a JSON object: %r" % (path, number, row[:200]))
        out.append(value)
    return out


def events(trace_lines):
    """The match as one side saw it: score and foul changes (from the dumps) and turn ends (the 320s sent
    or received), in order; and the final statistics (the values of the last showStatistics of the match's
    end), or None."""
    out, last, final = [], None, None
    for line in trace_lines:
        dump = line.get("dump")
        if isinstance(dump, dict) and "team1" in dump and "team2" in dump:
            figures = (dump["team1"].get("goals"), dump["team2"].get("goals"), dump["team1"].get("faults"),
                       dump["team2"].get("faults"))
            if last is not None and figures != last:
                if figures[:2] != last[:2]:
                    out.append(("score", figures[0], figures[1]))
                if figures[2:] != last[2:]:
                    out.append(("fouls", figures[2], figures[3]))
            last = figures
        code = None
        if line.get("call") == "sendMessage" or line.get("link") == "received":
            code = line.get("code")
        if code == 320:
            out.append(("turn end", line.get("text")))
        if line.get("call") == "showStatistics" and line.get("values") and line["values"][-1] is False:
            final = line["values"]
    return out, final
