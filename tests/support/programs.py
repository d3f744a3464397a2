"""Starting headless flick programs for a check and waiting on them, every wait bounded.

  Program(flick, workdir, name, args, ...)   one program: its trace, output and errors under workdir
  wait_for(predicate, seconds, programs)     polls until the predicate holds, a program ends or time is up
"""
import json
import os
import subprocess
import time

from traces import read_trace


class Program:
    """A headless, undrawn, muted flick writing its trace to WORKDIR/NAME.trace, its standard output and
    errors to NAME.out and NAME.err, with configuration, data and cache directories of its own
    (NAME-config, NAME-data, NAME-cache), so that nothing stored on this machine or by another program of
    the check reaches it. `settings`: the settings file it finds; `env`: more environment; `prefix`: what
    the command runs under (e.g. `ip netns exec NS`)."""

    def __init__(self, flick, workdir, name, args, settings=None, env=None, prefix=()):
        self.name = name
        self.trace = os.path.join(workdir, name + ".trace")
        self.err_path = os.path.join(workdir, name + ".err")
        environment = dict(os.environ)
        environment.update(env or {})
        for kind in ("cache", "config", "data"):
            environment["XDG_%s_HOME" % kind.upper()] = os.path.join(workdir, "%s-%s" % (name, kind))
        if settings is not None:
            folder = os.path.join(environment["XDG_CONFIG_HOME"], "flick")
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, "settings.json"), "w") as f:
                json.dump(settings, f)
        command = list(prefix) + [flick, "--headless", "--no-draw", "--mute", "--trace", self.trace] + list(args)
        with open(os.path.join(workdir, name + ".out"), "w") as out, open(self.err_path, "w") as err:
            self.process = subprocess.Popen(command, stdout=out, stderr=err, env=environment)
        self.pid = self.process.pid
        self.ended_at = None

    @property
    def returncode(self):
        return self.process.returncode

    def poll(self):
        """The exit status, or None while it runs; the first call that sees the end notes its time."""
        status = self.process.poll()
        if status is not None and self.ended_at is None:
            self.ended_at = time.time()
        return status

    def wait(self, seconds):
        """The exit status once it ends within `seconds`; else it is killed and None returned."""
        try:
            status = self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            self.stop()
            return None
        self.poll()
        return status

    def send_signal(self, signum):
        self.process.send_signal(signum)

    def stop(self):
        """Kills it if it still runs."""
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def lines(self):
        return read_trace(self.trace)

    def stderr(self):
        return open(self.err_path).read() if os.path.exists(self.err_path) else ""


def wait_for(predicate, seconds, programs):
    """True once `predicate()` holds within `seconds`. When one of `programs` ends first the predicate is
    asked once more and its answer returned: what has not happened by then will not."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        if predicate():
            return True
        if any(p.poll() is not None for p in programs):
            return predicate()
        time.sleep(0.1)
    return False
