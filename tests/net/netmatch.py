#!/usr/bin/env python3
"""Two headless, autoplayed flick programs playing each other across a network this script makes.

  netmatch.py FLICK WORKDIR CONDITION [--mode quick|bluetooth] [--seed N] [--period S] [--grace S]

CONDITION is one of
  clean             a plain link
  delay:MS          MS ms one-way delay with +-20 % jitter (vde_switch + wirefilter)
  loss:PCT          PCT % of the packets dropped, each direction (nftables)
  partition:S       every packet dropped for S seconds from a few seconds into the first period (nftables)
  kill              the joining program is SIGKILLed a few seconds into the first period
  silent            a connection that never sends its hello reaches the listener before the real peer

The listening program runs in one network namespace, the joining one in another; a third holds the
bridge between them (veth pairs), or, for delay, a wirefilter joins two vde_switches. Every name carries
this run's own tag, so parallel runs never meet, and everything made here is removed at the end, also
when the run is interrupted. Every wait is bounded.

What it reports, one line per run (and 0 as the exit status when the cell meets its expectation, 1 when
it does not, 77 when it cannot run: not root, no namespaces, a tool missing):
  both exit statuses, whether the goals, fouls and turn ends came in the same order on both sides,
  whether the final statistics are equal, and for gaps what the traces show.
Expectations: a whole match with exit 0 on both sides, the same events and equal statistics, for clean,
delay, loss and partitions shorter than the reconnect grace (partitions longer than the 5 s of silence
that make a gap also show a gap and a resume in both traces; a shorter cut is carried by the connection
itself); a partition at least as long as the grace ends both sides with exit 3 within the silence, the
grace and 2 s after the cut (the countdown runs grace seconds from the gap); a killed peer ends the other
with exit 3 within grace + 2 s; a silent connection is closed after about 10 s and the real peer then
plays the whole match.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import time

# The shared support is imported from the source tree, which stays as it is (no bytecode cache).
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from programs import Program, wait_for  # noqa: E402
from traces import TraceError, events  # noqa: E402

SKIP = 77
PORT = 47111
LISTEN_ADDR = "10.77.0.1"
JOIN_ADDR = "10.77.0.2"
# How long a connection may stay silent before the listener closes it, and the allowance around it.
HELLO_SECONDS = 10
# A link silent this long is a gap: a cut must last longer to show one, and a lost session ends this much
# after the cut plus the grace.
SILENCE_SECONDS = 5


class Skip(Exception):
    pass


class Net:
    """The namespaces, links and filters of one run; `close` removes whatever was made."""

    def __init__(self, tag, workdir):
        self.tag = tag
        self.workdir = workdir
        self.listener_ns = "fl%sa" % tag
        self.joiner_ns = "fl%sb" % tag
        self.bridge_ns = "fl%sx" % tag
        self.namespaces = []
        self.daemons = []  # pid files of vde_switch and wirefilter

    def run(self, *args, ns=None, check=True):
        command = (["ip", "netns", "exec", ns] if ns else []) + list(args)
        done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=20)
        if check and done.returncode != 0:
            raise RuntimeError("%s: %s" % (" ".join(command), done.stderr.strip()))
        return done

    def add_namespace(self, name):
        done = subprocess.run(["ip", "netns", "add", name], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              text=True, timeout=20)
        if done.returncode != 0:
            raise Skip("cannot make a network namespace: " + done.stderr.strip())
        self.namespaces.append(name)
        self.run("ip", "link", "set", "lo", "up", ns=name)

    def bridge(self):
        """Listener and joiner namespaces, each with a veth into a bridge in a third namespace."""
        for ns in (self.listener_ns, self.joiner_ns, self.bridge_ns):
            self.add_namespace(ns)
        self.run("ip", "link", "add", "br0", "type", "bridge", ns=self.bridge_ns)
        self.run("ip", "link", "set", "br0", "up", ns=self.bridge_ns)
        for ns, addr, side in ((self.listener_ns, LISTEN_ADDR, "a"), (self.joiner_ns, JOIN_ADDR, "b")):
            outer = "v" + side
            self.run("ip", "link", "add", outer, "type", "veth", "peer", "name", "eth0", ns=self.bridge_ns)
            self.run("ip", "link", "set", "eth0", "netns", ns, ns=self.bridge_ns)
            self.run("ip", "link", "set", outer, "master", "br0", ns=self.bridge_ns)
            self.run("ip", "link", "set", outer, "up", ns=self.bridge_ns)
            self.run("ip", "addr", "add", addr + "/24", "dev", "eth0", ns=ns)
            self.run("ip", "link", "set", "eth0", "up", ns=ns)

    def vde(self, delay_ms):
        """Listener and joiner namespaces, each with a tap on its own vde_switch; a wirefilter joins the
        two switches with the delay (both directions) and +-20 % jitter."""
        for tool in ("vde_switch", "wirefilter"):
            if not shutil.which(tool):
                raise Skip(tool + " is not installed (Debian package vde2)")
        for ns in (self.listener_ns, self.joiner_ns):
            self.add_namespace(ns)
        for ns, addr, side in ((self.listener_ns, LISTEN_ADDR, "a"), (self.joiner_ns, JOIN_ADDR, "b")):
            sock = os.path.join(self.workdir, "sw" + side)
            pid = sock + ".pid"
            self.run("vde_switch", "-s", sock, "-t", "tap0", "-d", "-p", pid, ns=ns)
            self.daemons.append(pid)
            # The switch may daemonise before its tap device exists.
            deadline = time.time() + 10
            while self.run("ip", "link", "show", "tap0", ns=ns, check=False).returncode != 0:
                if time.time() > deadline:
                    raise RuntimeError("vde_switch made no tap device in " + ns)
                time.sleep(0.05)
            self.run("ip", "addr", "add", addr + "/24", "dev", "tap0", ns=ns)
            self.run("ip", "link", "set", "tap0", "up", ns=ns)
        jitter = max(1, int(round(delay_ms * 0.2)))
        pid = os.path.join(self.workdir, "wirefilter.pid")
        deadline = time.time() + 5
        while not all(os.path.exists(os.path.join(self.workdir, "sw" + s, "ctl")) for s in "ab"):
            if time.time() > deadline:
                raise RuntimeError("the vde switches did not start")
            time.sleep(0.05)
        self.run("wirefilter", "-v", "%s:%s" % (os.path.join(self.workdir, "swa"), os.path.join(self.workdir, "swb")),
                 "-d", "%d+%dU" % (delay_ms, jitter), "--daemon", "--pidfile", pid)
        self.daemons.append(pid)

    def filter_table(self):
        """An nftables table in both program namespaces, with an input chain that drops nothing yet."""
        if not shutil.which("nft"):
            raise Skip("nft is not installed (Debian package nftables)")
        for ns in (self.listener_ns, self.joiner_ns):
            self.run("nft", "add", "table", "inet", "flick", ns=ns)
            self.run("nft", "add", "chain", "inet", "flick", "in",
                     "{ type filter hook input priority 0 ; policy accept ; }", ns=ns)

    def drop(self, rule):
        for ns in (self.listener_ns, self.joiner_ns):
            self.run("nft", "add", "rule", "inet", "flick", "in", *rule.split(), ns=ns)

    def undrop(self):
        for ns in (self.listener_ns, self.joiner_ns):
            self.run("nft", "flush", "chain", "inet", "flick", "in", ns=ns)

    def close(self):
        for pid_file in self.daemons:
            try:
                os.kill(int(open(pid_file).read().strip()), signal.SIGTERM)
            except (OSError, ValueError):
                pass
        for ns in reversed(self.namespaces):
            subprocess.run(["ip", "netns", "del", ns], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=20)
        self.namespaces = []
        self.daemons = []


def in_namespace(flick, ns, workdir, name, args):
    """One side of the match, run in network namespace `ns`, dumping every third frame."""
    return Program(flick, workdir, name, ["--dump-every", "3"] + args, prefix=["ip", "netns", "exec", ns])


def kicked_off(program):
    return any(isinstance(l.get("states"), dict) and l["states"].get("layer") == "FirstPeriodState"
               for l in program.lines())


def flick_has(flick, option):
    done = subprocess.run([flick, "--help"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          timeout=20)
    return option in done.stdout


def silent_peer(net, seconds):
    """A connection from the joiner's namespace that sends nothing; prints how long until the listener
    closed it (or 'open' after `seconds`)."""
    code = ("import socket,sys,time\n"
            "s=socket.create_connection((%r,%d),timeout=5)\n"
            "s.settimeout(%d)\n"
            "t=time.time()\n"
            "try:\n"
            "    d=s.recv(65536)\n"
            "    while d:\n"
            "        d=s.recv(65536)\n"
            "    print('closed %%.2f'%%(time.time()-t))\n"
            "except socket.timeout:\n"
            "    print('open')\n"
            "except OSError:\n"
            "    print('closed %%.2f'%%(time.time()-t))\n") % (LISTEN_ADDR, PORT, seconds)
    return subprocess.Popen(["ip", "netns", "exec", net.joiner_ns, sys.executable, "-c", code],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("flick")
    parser.add_argument("workdir")
    parser.add_argument("condition")
    parser.add_argument("--mode", default="quick", choices=["quick", "bluetooth"])
    parser.add_argument("--seed", default="11")
    parser.add_argument("--period", type=int, default=20)
    parser.add_argument("--grace", type=int, default=30)
    args = parser.parse_args()

    kind, _, value = args.condition.partition(":")
    if kind not in ("clean", "delay", "loss", "partition", "kill", "silent"):
        print("netmatch: unknown condition '%s'" % args.condition, file=sys.stderr)
        return 2
    number = float(value) if value else 0.0
    cell = "%s %s seed %s" % (args.condition, args.mode, args.seed)
    if os.geteuid() != 0:
        print("SKIP %s: needs root to make network namespaces" % cell)
        return SKIP

    if os.path.isdir(args.workdir):
        shutil.rmtree(args.workdir)
    os.makedirs(args.workdir)
    tag = "%x" % (os.getpid() % 0xfffff)
    net = Net(tag, args.workdir)
    programs = []

    def interrupted(signum, _frame):
        raise KeyboardInterrupt("signal %d" % signum)

    signal.signal(signal.SIGTERM, interrupted)
    signal.signal(signal.SIGHUP, interrupted)
    try:
        if kind == "delay":
            net.vde(int(number))
        else:
            net.bridge()
        net.filter_table()

        common = ["--autoplay", "--seed", args.seed, "--period", str(args.period), "--mode", args.mode]
        grace = args.grace
        if flick_has(args.flick, "--reconnect-grace"):
            common += ["--reconnect-grace", str(grace)]
        listener = in_namespace(args.flick, net.listener_ns, args.workdir, "server",
                                ["--listen", "%s:%d" % (LISTEN_ADDR, PORT)] + common)
        programs.append(listener)
        time.sleep(0.5)
        silent = None
        if kind == "silent":
            silent = silent_peer(net, HELLO_SECONDS + 10)
            time.sleep(0.5)
        if kind == "loss":
            net.drop("numgen random mod 100 < %d drop" % int(number))
        joiner = in_namespace(args.flick, net.joiner_ns, args.workdir, "joiner",
                              ["--connect", "%s:%d" % (LISTEN_ADDR, PORT)] + common)
        programs.append(joiner)

        # A whole match: two periods, the break, the final screen, and the link's own waits.
        match_seconds = 2 * args.period + 60 + (number if kind == "partition" else 0) + (
            3 * number / 1000.0 * 30 if kind == "delay" else 0)
        cut_at = None
        notes = []
        if kind in ("partition", "kill"):
            if not wait_for(lambda: kicked_off(listener) and kicked_off(joiner), 60, programs):
                raise RuntimeError("the first period did not start on both sides within 60 s")
            time.sleep(3)
            cut_at = time.time()
            if kind == "partition":
                net.drop("drop")
                # The end of the cut, unless both sides ended meanwhile.
                wait_for(lambda: listener.poll() is not None and joiner.poll() is not None, number, [])
                net.undrop()
            else:
                joiner.process.send_signal(signal.SIGKILL)
                joiner.process.wait()
                joiner.poll()

        deadline = time.time() + match_seconds
        while time.time() < deadline and any(p.poll() is None for p in programs):
            time.sleep(0.2)
        timed_out = [p.name for p in programs if p.poll() is None]
        for p in programs:
            p.stop()
        statuses = [p.process.returncode for p in programs]

        if silent is not None:
            try:
                out, _ = silent.communicate(timeout=HELLO_SECONDS + 15)
            except subprocess.TimeoutExpired:
                silent.kill()
                out, _ = silent.communicate()
            notes.append("silent connection " + (out.strip() or "gave nothing"))

        sides = {p.name: events(p.lines()) for p in programs}
        s_events, s_final = sides["server"]
        j_events, j_final = sides.get("joiner", ([], None))
        same_events = s_events == j_events and bool(s_events)
        equal_stats = s_final is not None and s_final == j_final
        gaps = {p.name: (sum(1 for l in p.lines() if l.get("link") == "gap"),
                         sum(1 for l in p.lines() if l.get("link") == "resumed")) for p in programs}

        # What this cell expects.
        ok = True
        why = []
        lost_expected = kind == "kill" or (kind == "partition" and number >= grace)
        if timed_out:
            ok = False
            why.append("still running after %d s: %s" % (match_seconds, ", ".join(timed_out)))
        if lost_expected:
            ended = [listener] if kind == "kill" else programs
            for p in ended:
                took = (p.ended_at or time.time()) - cut_at
                notes.append("%s ended %.1f s after the %s" % (p.name, took, "kill" if kind == "kill" else "cut"))
                if p.process.returncode != 3:
                    ok = False
                    why.append("%s exit %s, expected 3" % (p.name, p.process.returncode))
                # A killed peer's connection breaks at once; a cut is a gap only after the silence.
                allowed = grace + 2 + (SILENCE_SECONDS if kind == "partition" else 0)
                if took > allowed:
                    ok = False
                    why.append("%s took %.1f s, more than %s grace + 2 s" %
                               (p.name, took, "the silence, " if kind == "partition" else ""))
        else:
            if statuses != [0, 0]:
                ok = False
                why.append("exit statuses %s, expected [0, 0]" % statuses)
            if not same_events:
                ok = False
                why.append("the two sides saw different events")
            if not equal_stats:
                ok = False
                why.append("final statistics differ: %s / %s" % (s_final, j_final))
            if kind == "partition" and number > SILENCE_SECONDS and not all(g[0] >= 1 and g[1] >= 1 for g in gaps.values()):
                ok = False
                why.append("a trace shows no gap and resume: %s" % gaps)
            if kind == "silent":
                closed = notes[-1].split()
                if "closed" not in closed or not (HELLO_SECONDS - 1 <= float(closed[-1]) <= HELLO_SECONDS + 3):
                    ok = False
                    why.append("the silent connection was not closed after about %d s" % HELLO_SECONDS)

        print("RESULT %s: exit %s, events %s (%d), statistics %s, gaps %s%s -> %s%s" % (
            cell, statuses, "same" if same_events else "differ", len(s_events),
            "equal" if equal_stats else "differ", gaps, "".join("; " + n for n in notes),
            "PASS" if ok else "FAIL", "".join("; " + w for w in why)))
        if not ok:
            for p in programs:
                tail = p.stderr().strip().splitlines()[-5:]
                if tail:
                    print("  %s stderr: %s" % (p.name, " | ".join(tail)))
            print("  traces kept in " + args.workdir)
        return 0 if ok else 1
    except Skip as skip:
        print("SKIP %s: %s" % (cell, skip))
        return SKIP
    except KeyboardInterrupt as stop:
        print("STOPPED %s: %s" % (cell, stop))
        return 1
    except TraceError as error:
        print("RESULT %s: broken trace: %s -> FAIL" % (cell, error))
        return 1
    except (RuntimeError, subprocess.TimeoutExpired) as error:
        print("RESULT %s: harness error: %s -> FAIL" % (cell, error))
        return 1
    finally:
        for p in programs:
            p.stop()
        net.close()


if __name__ == "__main__":
    sys.exit(main())
