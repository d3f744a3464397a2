#!/usr/bin/env python3
"""Headless flick programs paired through a real nats-server (the Debian package) that this script
starts with JetStream on a free loopback port, and stops.

  check_online.py FLICK WORKDIR quick         two programs in the quick lobby play a whole match; the
                                              goals, fouls, turn ends and final figures agree
  check_online.py FLICK WORKDIR friend        a friend code pairs two programs while a third waiting in
                                              the quick lobby is not taken
  check_online.py FLICK WORKDIR ten           ten programs started at once form five matches, nobody
                                              paired twice
  check_online.py FLICK WORKDIR killed        a waiter killed while waiting is never matched
  check_online.py FLICK WORKDIR failures      no server, a wrong password and a full server: each its own
                                              message, exit status 3, the password never shown
  check_online.py FLICK WORKDIR deploy        the project's server configuration (deploy/nats/flick.conf):
                                              two programs pair by a friend code as its game user, who may
                                              not publish or subscribe anywhere else
  check_online.py FLICK WORKDIR menu          the start menu's Play online page (headless, driven by a
                                              script): no server set, a wrong password (never shown), a
                                              full server and no server answering (in Portuguese) each
                                              say so on the page; a quick search cancelled there leaves
                                              no ticket that a later player could be paired with
  check_online.py FLICK WORKDIR tls           a server that speaks only TLS, its certificate made now
                                              by openssl: two programs pair through tls:// with the
                                              authority in online.ca; without it, or over nats://, each
                                              fails with its own message
  check_online.py FLICK WORKDIR cluster       three nodes; the node one player is connected to is killed
                                              mid-match; the match ends normally on both sides and the
                                              trace shows the gap

Every wait is bounded; everything listens on 127.0.0.1 only.
"""
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import time

# The scripts imported from the source tree leave it as it is (no bytecode cache).
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from check_link import events  # noqa: E402  the match as one side saw it

PERIOD = "20"
WORKDIR = None
SERVERS = []


def fail(message):
    print("FAIL: " + message)
    if WORKDIR:
        for name in sorted(os.listdir(WORKDIR)):
            if name.endswith((".err", ".out")):
                text = open(os.path.join(WORKDIR, name)).read()
                if text.strip():
                    print("--- %s ---\n%s" % (name, text[-3000:]))
    stop_servers()
    sys.exit(1)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def closed_port():
    """A port nobody answers on for as long as the returned socket lives: it is bound here and never listens,
    so a server another test starts meanwhile cannot take it (a connection there is refused)."""
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    return s, s.getsockname()[1]


class Server:
    """One nats-server with JetStream; `routes` makes it a node of a cluster."""

    def __init__(self, name, extra="", route_port=None, routes=()):
        self.name = name
        self.port = free_port()
        self.dir = os.path.join(WORKDIR, "nats-" + name)
        os.makedirs(os.path.join(self.dir, "js"), exist_ok=True)
        conf = os.path.join(self.dir, "server.conf")
        with open(conf, "w") as f:
            f.write("host: 127.0.0.1\nport: %d\nserver_name: %s\nmax_payload: 1100000\n" % (self.port, name))
            f.write('jetstream { store_dir: "%s" }\n' % os.path.join(self.dir, "js"))
            f.write(extra)
            if route_port:
                f.write("cluster { name: flicktest, host: 127.0.0.1, port: %d, routes: [%s] }\n" %
                        (route_port, ", ".join('"nats-route://127.0.0.1:%d"' % r for r in routes)))
        self.log = open(os.path.join(self.dir, "server.log"), "w")
        self.process = subprocess.Popen(["nats-server", "-c", conf], stdout=self.log, stderr=self.log)
        SERVERS.append(self)
        deadline = time.time() + 10
        while time.time() < deadline:
            if self.process.poll() is not None:
                fail("nats-server %s ended at once:\n%s" % (name, open(os.path.join(self.dir, "server.log")).read()))
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=0.2):
                    break
            except OSError:
                time.sleep(0.05)
        else:
            fail("nats-server %s took no connection within 10 s" % name)

    def url(self):
        return "nats://127.0.0.1:%d" % self.port

    def kill(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
            self.process.wait()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.kill()


def stop_servers():
    for server in SERVERS:
        server.stop()


def prepare(workdir):
    global WORKDIR
    WORKDIR = workdir
    if os.path.isdir(workdir):
        shutil.rmtree(workdir)
    os.makedirs(workdir)
    if not shutil.which("nats-server"):
        print("SKIP: nats-server is not installed (scripts/setup.sh installs it)")
        sys.exit(0)


def start(flick, name, args, settings=None):
    home = os.path.join(WORKDIR, name + "-home")
    os.makedirs(os.path.join(home, "config", "flick"), exist_ok=True)
    if settings is not None:
        with open(os.path.join(home, "config", "flick", "settings.json"), "w") as f:
            json.dump(settings, f)
    env = dict(os.environ)
    env["XDG_CONFIG_HOME"] = os.path.join(home, "config")
    env["XDG_CACHE_HOME"] = os.path.join(home, "cache")
    env["XDG_DATA_HOME"] = os.path.join(home, "data")
    trace = os.path.join(WORKDIR, name + ".trace")
    out = open(os.path.join(WORKDIR, name + ".out"), "w")
    err = open(os.path.join(WORKDIR, name + ".err"), "w")
    process = subprocess.Popen([flick, "--headless", "--no-draw", "--mute", "--trace", trace] + args,
                               stdout=out, stderr=err, env=env)
    return process, trace


def output(name):
    return open(os.path.join(WORKDIR, name + ".out")).read()


def stderr_of(name):
    return open(os.path.join(WORKDIR, name + ".err")).read()


def wait(process, seconds, name):
    try:
        return process.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        fail("%s did not end within %d s" % (name, seconds))


def wait_for_output(name, text, process, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        found = [line for line in output(name).splitlines() if text in line]
        if found:
            return found[0]
        if process.poll() is not None:
            fail("%s ended (exit %s) before printing '%s'" % (name, process.returncode, text))
        time.sleep(0.05)
    fail("%s printed no '%s' within %d s" % (name, text, seconds))


def lines(trace):
    with open(trace) as f:
        return [json.loads(line) for line in f if line.strip()]


def check_whole_match(pair, label):
    """Both programs of `pair` ((name, process, trace), twice) end 0 with the same match."""
    seen = {}
    for name, process, trace in pair:
        status = wait(process, 400, name)
        if status != 0:
            fail("%s: exit status %s, expected 0\n%s" % (name, status, stderr_of(name)))
        trace_lines = lines(trace)
        if not any(l.get("link") == "up" for l in trace_lines):
            fail(name + ": the link never came up")
        if not any(isinstance(l.get("dump"), dict) and l["dump"].get("matchEnded") for l in trace_lines):
            fail(name + ": the match never ended")
        match_events, final = events(trace_lines)
        if final is None:
            fail(name + ": no final statistics")
        server = [l for l in trace_lines if l.get("call") == "loadGameProperties"][0]["isServer"]
        seen[name] = (match_events, final, server, trace_lines)
    (a, b) = [seen[name] for name, _, _ in pair]
    if a[2] == b[2]:
        fail("%s: both sides have isServer %s" % (label, a[2]))
    if a[0] != b[0]:
        fail("%s: the two sides saw different matches:\n %s\n %s" % (label, a[0], b[0]))
    if a[1] != b[1]:
        fail("%s: final statistics differ: %s and %s" % (label, a[1], b[1]))
    print("%s: whole match, %d events, final statistics %s on both sides" % (label, len(a[0]), a[1]))
    return seen


def common(seed):
    return ["--autoplay", "--seed", str(seed), "--period", PERIOD, "--dump-every", "3"]


def check_quick(flick):
    server = Server("one")
    a, at = start(flick, "ann", common(3) + ["--online", server.url(), "--names", "Ann,x"])
    wait_for_output("ann", "searching", a, 10)
    b, bt = start(flick, "bob", common(3) + ["--online", server.url(), "--names", "Bob,x"])
    seen = check_whole_match([("ann", a, at), ("bob", b, bt)], "quick match")
    # Each side shows both chosen names, in the places of their teams.
    props = [[l for l in seen[n][3] if l.get("call") == "loadGameProperties"][0] for n in ("ann", "bob")]
    for p in props:
        if (p["firstPlayerName"], p["secondPlayerName"]) != ("Ann", "Bob"):
            fail("names %s / %s, expected Ann / Bob" % (p["firstPlayerName"], p["secondPlayerName"]))


def check_friend(flick):
    server = Server("one")
    q, _ = start(flick, "quick", common(5) + ["--online", server.url(), "--names", "Quick,x"])
    wait_for_output("quick", "searching", q, 10)
    h, ht = start(flick, "host", common(5) + ["--online", server.url(), "--friend", "new", "--names", "Host,x"])
    line = wait_for_output("host", "friend code", h, 10)
    code = line.split()[-1]
    if len(code) != 6:
        fail("the friend code '%s' is not 6 characters" % code)
    g, gt = start(flick, "guest", common(5) + ["--online", server.url(), "--friend", code.lower(), "--names", "Guest,x"])
    check_whole_match([("host", h, ht), ("guest", g, gt)], "friend code " + code)
    if q.poll() is not None:
        fail("the quick waiter ended (exit %s); it should still be waiting" % q.returncode)
    if "paired" in output("quick"):
        fail("the quick waiter was paired:\n" + output("quick"))
    q.terminate()
    q.wait()
    print("the quick waiter was not taken")


def check_ten(flick):
    server = Server("one")
    players = []
    for i in range(10):
        name = "p%d" % i
        # Enough frames to pair and start; the match itself is not played out here.
        process, trace = start(flick, name, ["--online", server.url(), "--names", "P%d,x" % i, "--period", PERIOD,
                                             "--frames", "90"])
        players.append((name, process))
    partner = {}
    for name, process in players:
        status = wait(process, 60, name)
        # The first of a pair to reach its last frame leaves; the other then ends with 3.
        if status not in (0, 3):
            fail("%s: exit status %s\n%s" % (name, status, stderr_of(name)))
        paired = [l for l in output(name).splitlines() if "paired with" in l]
        if len(paired) != 1:
            fail("%s: %d pairings:\n%s" % (name, len(paired), output(name)))
        partner[name] = "p" + paired[0].split()[-1][1:]
    for name, other in partner.items():
        if other == name or partner.get(other) != name:
            fail("pairs do not match: %s" % partner)
    print("ten programs, five matches: %s" % sorted({tuple(sorted(p)) for p in partner.items()}))


def check_killed(flick):
    server = Server("one")
    ghost, _ = start(flick, "ghost", ["--online", server.url(), "--names", "Ghost,x", "--period", PERIOD])
    wait_for_output("ghost", "searching", ghost, 10)
    time.sleep(0.5)
    ghost.send_signal(signal.SIGKILL)
    ghost.wait()
    a, _ = start(flick, "ann", ["--online", server.url(), "--names", "Ann,x", "--period", PERIOD, "--frames", "90"])
    b, _ = start(flick, "bob", ["--online", server.url(), "--names", "Bob,x", "--period", PERIOD, "--frames", "90"])
    for name, process in (("ann", a), ("bob", b)):
        if wait(process, 60, name) not in (0, 3):
            fail("%s: exit status %s\n%s" % (name, process.returncode, stderr_of(name)))
    if "paired with Bob" not in output("ann") or "paired with Ann" not in output("bob"):
        fail("ann and bob were not paired with each other:\n%s\n%s" % (output("ann"), output("bob")))
    print("the killed waiter was not matched")


def check_failures(flick):
    closed, port = closed_port()
    began = time.time()
    p, _ = start(flick, "noserver", ["--online", "nats://127.0.0.1:%d" % port])
    status = wait(p, 10, "noserver")
    took = time.time() - began
    if status != 3 or "no online server answers" not in stderr_of("noserver") or took > 5:
        fail("no server: exit %s after %.1f s, '%s'" % (status, took, stderr_of("noserver")))
    password = "correct-horse-staple"
    guarded = Server("guarded", 'max_connections: 1\nauthorization { users: [ { user: "flick", password: "%s" } ] }\n'
                     % password)
    wrong, _ = start(flick, "wrong", ["--online", guarded.url()],
                     settings={"online": {"user": "flick", "password": "not-the-" + password}})
    status = wait(wrong, 10, "wrong")
    err = stderr_of("wrong") + output("wrong")
    if status != 3 or "refused the user name or password" not in err or "not-the-" in err:
        fail("wrong password: exit %s, '%s'" % (status, err))
    holder, _ = start(flick, "holder", ["--online", guarded.url(), "--period", PERIOD],
                      settings={"online": {"user": "flick", "password": password}})
    wait_for_output("holder", "searching", holder, 10)
    full, _ = start(flick, "full", ["--online", guarded.url()],
                    settings={"online": {"user": "flick", "password": password}})
    status = wait(full, 10, "full")
    err = stderr_of("full") + output("full")
    holder.terminate()
    holder.wait()
    if status != 3 or "server is full" not in err or password in err:
        fail("full server: exit %s, '%s'" % (status, err))
    # The credentials file the settings name: one that is not there, or is no credentials file, is named.
    # On a server of its own: the full one may still count the holder's connection for a moment.
    credentials_server = Server("credentials", 'authorization { users: [ { user: "flick", password: "%s" } ] }\n' % password)
    for name, contents in (("nocreds", None), ("badcreds", "-----BEGIN NATS USER JWT-----\nnone\n")):
        path = os.path.join(WORKDIR, name + ".creds")
        if contents is not None:
            with open(path, "w") as f:
                f.write(contents)
        p, _ = start(flick, name, ["--online", credentials_server.url()], settings={"online": {"credentials": path}})
        status = wait(p, 10, name)
        if status != 3 or "the credentials file '%s' cannot be used" % path not in stderr_of(name):
            fail("%s: exit %s, '%s'" % (name, status, stderr_of(name)))
    print("no server (%.1f s), a wrong password, a full server and an unusable credentials file: each its own "
          "message, exit 3" % took)


# The main menu's rows: play, computer, training, online, ...; Quick match is the online page's first.
TO_QUICK = "2 key down\n3 key down\n4 key down\n5 key enter\n7 key enter\n"


def start_menu(flick, name, script, settings, frames, extra=()):
    path = os.path.join(WORKDIR, name + ".script")
    with open(path, "w") as f:
        f.write(script)
    return start(flick, name, ["--menu", "--frames", str(frames), "--script", path, "--dump-every", "5"] +
                 list(extra), settings=dict(howToPlaySeen=True, **settings))


def menu_lines(trace):
    """The lines shown on the online page in the program's last dump of it."""
    shown = [l["dump"]["menu"] for l in lines(trace) if isinstance(l.get("dump"), dict) and
             l["dump"].get("menu", {}).get("page") == "online"]
    return shown[-1]["lines"] if shown else []


def check_menu(flick):
    password = "menu-secret-" + str(os.getpid())
    guarded = Server("guarded", 'authorization { users: [ { user: "flick", password: "%s" } ] }\n' % password)
    full = Server("full", "max_connections: 1\n")
    open_server = Server("open")
    holder, _ = start(flick, "holder", ["--online", full.url(), "--period", PERIOD])
    wait_for_output("holder", "searching", holder, 10)
    closed, dead = closed_port()
    runs = {
        "unset": (start_menu(flick, "unset", TO_QUICK, {}, 60), "No server is set for online play"),
        "wrong": (start_menu(flick, "wrong", TO_QUICK, {"online": {"servers": guarded.url(), "user": "flick",
                                                                   "password": "not-" + password}}, 150),
                  "refused the user name or password"),
        "fullmenu": (start_menu(flick, "fullmenu", TO_QUICK, {"online": {"servers": full.url()}}, 150),
                     "The online server is full"),
        "pt": (start_menu(flick, "pt", TO_QUICK, {"online": {"servers": "nats://127.0.0.1:%d" % dead}}, 200,
                          ["--lang", "pt"]), "Nenhum servidor online responde em nats://127.0.0.1:%d" % dead),
    }
    # Searching two seconds, then Escape: the search ends and its ticket leaves the lobby.
    cancel = start_menu(flick, "cancel", TO_QUICK + "70 dump\n75 key back\n90 dump\n",
                        {"online": {"servers": open_server.url()}}, 100, ["--period", PERIOD])
    for name, ((process, trace), expected) in runs.items():
        wait(process, 30, name)
        shown = menu_lines(trace)
        if not any(expected in line for line in shown):
            fail("%s: the online page does not say '%s': %s" % (name, expected, shown))
        everything = open(trace).read() + output(name) + stderr_of(name)
        if password in everything:
            fail("%s: the password was shown or written" % name)
        print("%s: %s" % (name, [line for line in shown if expected in line][0]))
    holder.terminate()
    holder.wait()
    process, trace = cancel
    wait(process, 30, "cancel")
    dumps = [l["dump"]["menu"] for l in lines(trace) if isinstance(l.get("dump"), dict)]
    if not any(d.get("page") == "online-wait" and d.get("online", {}).get("phase") == "searching" for d in dumps):
        fail("cancel: never searching: %s" % dumps)
    if dumps[-1].get("page") != "online" or not any(l.get("search") == "cancelled" for l in lines(trace)):
        fail("cancel: not back on the online page after Escape: %s" % dumps[-1])
    late, _ = start(flick, "late", ["--online", open_server.url(), "--period", PERIOD, "--wait", "4"])
    status = wait(late, 30, "late")
    if status != 3 or "nobody came" not in stderr_of("late"):
        fail("a player after the cancelled search: exit %s, %s%s" % (status, output("late"), stderr_of("late")))
    print("a search cancelled on the page left no ticket: the next player found nobody")


def make_certificates(directory):
    """A certificate authority and a server certificate for 127.0.0.1 that it signs, made now."""
    def run(*args):
        done = subprocess.run(["openssl", *args], cwd=directory, capture_output=True, text=True, timeout=60)
        if done.returncode != 0:
            fail("openssl %s: %s" % (" ".join(args), done.stderr))
    os.makedirs(directory, exist_ok=True)
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    run("req", "-x509", *ec, "-keyout", "ca.key", "-out", "ca.pem", "-days", "1", "-subj", "/CN=flick test authority")
    run("req", *ec, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1")
    with open(os.path.join(directory, "san.ext"), "w") as f:
        f.write("subjectAltName=IP:127.0.0.1\n")
    run("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
        "server.pem", "-days", "1", "-extfile", "san.ext")
    return [os.path.join(directory, name) for name in ("ca.pem", "server.pem", "server.key")]


def check_tls(flick):
    if not shutil.which("openssl"):
        print("SKIP: openssl is not installed")
        sys.exit(0)
    ca, cert, key = make_certificates(os.path.join(WORKDIR, "certs"))
    password = "tls-secret-" + str(os.getpid())
    server = Server("tls", 'tls { cert_file: "%s", key_file: "%s" }\n'
                    'authorization { users: [ { user: "flick", password: "%s" } ] }\n' % (cert, key, password))
    url = "tls://127.0.0.1:%d" % server.port
    trusted = {"online": {"ca": ca, "user": "flick", "password": password}}
    a, at = start(flick, "tls-a", ["--online", url, "--period", PERIOD, "--frames", "900", "--wait", "20"],
                  settings=trusted)
    wait_for_output("tls-a", "searching", a, 10)
    b, bt = start(flick, "tls-b", ["--online", url, "--period", PERIOD, "--frames", "900", "--wait", "20"],
                  settings=trusted)
    for name, process, trace in (("tls-a", a, at), ("tls-b", b, bt)):
        wait_for_output(name, "paired with", process, 15)
        deadline = time.time() + 15
        while not os.path.exists(trace) or not any(l.get("link") == "up" for l in lines(trace)):
            if time.time() > deadline:
                fail("%s: paired over TLS, but the link never came up" % name)
            time.sleep(0.1)
    for process in (a, b):
        process.terminate()
        process.wait()
    untrusted, _ = start(flick, "untrusted", ["--online", url],
                         settings={"online": {"user": "flick", "password": password}})
    status = wait(untrusted, 10, "untrusted")
    err = stderr_of("untrusted")
    if status != 3 or "certificate" not in err:
        fail("a tls:// server whose authority is not trusted: exit %s, '%s'" % (status, err))
    # Without an authority to check the certificate against, a nats:// address to it is refused too.
    plain, _ = start(flick, "plain", ["--online", "nats://127.0.0.1:%d" % server.port],
                     settings={"online": {"user": "flick", "password": password}})
    status = wait(plain, 10, "plain")
    plain_err = stderr_of("plain")
    if status != 3 or ("speaks only TLS" not in plain_err and "certificate" not in plain_err):
        fail("nats:// to a server that speaks only TLS: exit %s, '%s'" % (status, plain_err))
    for name in ("tls-a", "tls-b", "untrusted", "plain"):
        if password in output(name) + stderr_of(name) + (open(os.path.join(WORKDIR, name + ".trace")).read()
                                                         if os.path.exists(os.path.join(WORKDIR, name + ".trace"))
                                                         else ""):
            fail("%s: the password was shown or written" % name)
    print("TLS: paired and linked through %s; untrusted: '%s'; plain: '%s'" % (url, err.strip(), plain_err.strip()))


def raw_client(port, user, password, commands):
    """Speaks the NATS protocol as the game user would and returns what the server answered."""
    with socket.create_connection(("127.0.0.1", port), timeout=5) as s:
        s.settimeout(2)
        said = s.recv(4096)
        s.sendall(('CONNECT {"user":"%s","pass":"%s","verbose":false,"pedantic":false}\r\n' % (user, password)).encode())
        for command in commands:
            s.sendall(command.encode())
        s.sendall(b"PING\r\n")
        deadline = time.time() + 3
        while time.time() < deadline and b"PONG" not in said:
            try:
                chunk = s.recv(4096)
            except socket.timeout:
                break
            if not chunk:
                break
            said += chunk
        return said.decode(errors="replace")


def check_deploy(flick):
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    password = "deploy-" + str(os.getpid())
    port = free_port()
    env = dict(os.environ, FLICK_NATS_HOST="127.0.0.1", FLICK_NATS_PORT=str(port),
               FLICK_NATS_STORE=os.path.join(WORKDIR, "store"), FLICK_NATS_PASSWORD=password,
               FLICK_NATS_MAX_CONNECTIONS="100")
    log = open(os.path.join(WORKDIR, "deploy-server.log"), "w")
    server = subprocess.Popen(["nats-server", "-c", os.path.join(root, "deploy", "nats", "flick.conf")], env=env,
                              stdout=log, stderr=log)
    try:
        deadline = time.time() + 10
        while time.time() < deadline:
            try:
                with socket.create_connection(("127.0.0.1", port), timeout=0.2):
                    break
            except OSError:
                if server.poll() is not None:
                    fail("nats-server refused deploy/nats/flick.conf:\n" +
                         open(os.path.join(WORKDIR, "deploy-server.log")).read())
                time.sleep(0.05)
        url = "nats://127.0.0.1:%d" % port
        settings = {"online": {"user": "flick", "password": password}}
        h, _ = start(flick, "host", ["--online", url, "--friend", "new", "--names", "Host,x", "--period", PERIOD,
                                     "--frames", "150"], settings=settings)
        code = wait_for_output("host", "friend code", h, 10).split()[-1]
        g, _ = start(flick, "guest", ["--online", url, "--friend", code, "--names", "Guest,x", "--period", PERIOD,
                                      "--frames", "150"], settings=settings)
        for name, process in (("host", h), ("guest", g)):
            if wait(process, 60, name) not in (0, 3):
                fail("%s: exit status %s\n%s" % (name, process.returncode, stderr_of(name)))
        if "paired with Guest" not in output("host") or "paired with Host" not in output("guest"):
            fail("the two were not paired under the project's configuration")
        allowed = raw_client(port, "flick", password, ["SUB flick.m.x.1 1\r\n", "PUB flick.m.x.2 2\r\nhi\r\n"])
        if "Permissions Violation" in allowed or "PONG" not in allowed:
            fail("the game user may not use the match subjects: " + allowed)
        for command in ("PUB other.subject 2\r\nhi\r\n", "SUB other.subject 1\r\n",
                        "PUB $JS.API.STREAM.DELETE.KV_flick_lobby 0\r\n\r\n", "SUB $KV.> 1\r\n"):
            said = raw_client(port, "flick", password, [command])
            if "Permissions Violation" not in said:
                fail("the game user was allowed '%s': %s" % (command.strip(), said))
        print("the project's configuration pairs two programs and refuses its game user everything else")
    finally:
        server.terminate()
        try:
            server.wait(timeout=5)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()


def check_cluster(flick):
    routes = [free_port() for _ in range(3)]
    nodes = [Server("node%d" % (i + 1), route_port=routes[i], routes=routes) for i in range(3)]
    time.sleep(2)  # the cluster elects its JetStream leader
    urls = ",".join(n.url() for n in nodes)
    a, at = start(flick, "ann", common(7) + ["--online", urls, "--names", "Ann,x"])
    wait_for_output("ann", "searching", a, 15)
    b, bt = start(flick, "bob", common(7) + ["--online", nodes[1].url() + "," + nodes[2].url(), "--names", "Bob,x"])
    wait_for_output("ann", "paired", a, 20)
    time.sleep(4)  # mid-match
    nodes[0].kill()  # the node Ann is connected to (the first of her list)
    seen = check_whole_match([("ann", a, at), ("bob", b, bt)], "cluster match")
    gap = [l for l in seen["ann"][3] if l.get("link") in ("gap", "resumed")]
    if [l["link"] for l in gap][:2] != ["gap", "resumed"]:
        fail("ann's trace shows no gap and resume: %s" % gap)
    print("the gap in ann's trace: %s" % gap[:2])


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        sys.exit(2)
    flick, workdir, what = sys.argv[1], sys.argv[2], sys.argv[3]
    prepare(workdir)
    checks = {"quick": check_quick, "friend": check_friend, "ten": check_ten, "killed": check_killed,
              "failures": check_failures, "cluster": check_cluster, "deploy": check_deploy, "menu": check_menu,
              "tls": check_tls}
    if what not in checks:
        print(__doc__)
        sys.exit(2)
    try:
        checks[what](flick)
    finally:
        stop_servers()


if __name__ == "__main__":
    main()
