package com.vtq.flickarena.testhost;

import com.vtq.flickarena.activities.vexel.VexelGame;
import com.vtq.flickarena.engine.DesktopEngine;
import com.vtq.flickarena.models.gameproperties.MatchProperties;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;

/** The running engine driven from Java: the launch reads the record, the host's messages (peer codes from
 *  another thread, control codes on the game thread), reloads, and every host call with its arguments. This
 *  thread is the game thread: it calls step. */
public final class GameThreadTests {
    private GameThreadTests() {}

    /** The scene the first launch ran for a pass-and-play record. */
    static String matchScene = "";

    static MatchProperties passAndPlay(int theme, String first, String second) {
        MatchProperties p = new MatchProperties();
        p.gameMode = 3;
        p.theme = theme;
        p.time = 120;
        p.teams(3, 7, 11, 2);
        p.names(first, second);
        return p;
    }

    static void launchReadsTheRecord() {
        VexelGame.gameProperties = passAndPlay(1, "João", "Zoë");
        HostLog.take();
        Checks.isTrue(DesktopEngine.init(1280, 720), "the headless engine starts");
        Checks.equal("", DesktopEngine.gameProperties(), "nothing read before the first frame");
        DesktopEngine.step(5);
        Checks.equal(Records.GETTER_ORDER, HostLog.take(), "the launch read the record once");
        Map<String, String> record = Records.parse(DesktopEngine.gameProperties());
        Checks.equal("MatchProperties", record.get("class"), "the application holds a match record");
        Checks.equal("João", record.get("firstPlayerName"), "accented first name reached the application");
        Checks.equal("Zoë", record.get("secondPlayerName"), "accented second name reached the application");
        matchScene = DesktopEngine.runningScene();
        System.out.println("pass-and-play scene: " + matchScene);
        Checks.isTrue(!matchScene.isEmpty() && !matchScene.equals("InitialScene"), "mode 3 runs a game scene");
        Checks.equal(2, DesktopEngine.sceneStackDepth(), "the game scene is pushed over the empty scene");
    }

    static void peerCodesFromAnotherThread() {
        final int count = 2000;
        Checks.equal(0, DesktopEngine.queueSize(), "the queue starts empty");
        Thread host = new Thread(() -> {
            for (int i = 0; i < count; ++i) {
                VexelGame._sendMessageToVexel(200 + i % 151, i + ";João;;Zoë 😀;");
            }
        }, "host-messages");
        host.start();
        // The game thread keeps running frames while the host thread pushes.
        while (host.isAlive()) DesktopEngine.step(1);
        try {
            host.join();
        } catch (InterruptedException e) {
            throw new RuntimeException(e);
        }
        DesktopEngine.step(1);
        Checks.equal(count, DesktopEngine.queueSize(), "every command is queued");
        String[] taken = DesktopEngine.takeQueue();
        Checks.equal(count, taken.length, "every command comes out");
        boolean inOrder = true;
        for (int i = 0; i < taken.length && inOrder; ++i) {
            inOrder = taken[i].equals((200 + i % 151) + "|" + i + "|João||Zoë 😀");
            if (!inOrder) Checks.equal((200 + i % 151) + "|" + i + "|João||Zoë 😀", taken[i], "command " + i);
        }
        Checks.isTrue(inOrder, "commands keep their order, code and items");
        Checks.equal(0, DesktopEngine.queueSize(), "the queue is empty after taking");

        String[][] splits = {
            {"2000", "12;34", "2000|12|34"},
            {"2000", "a;;b;", "2000|a||b"},
            {"330", "", "330"},
            {"2001", ";", "2001|"},
        };
        for (String[] s : splits) VexelGame._sendMessageToVexel(Integer.parseInt(s[0]), s[1]);
        String[] split = DesktopEngine.takeQueue();
        Checks.equal(splits.length, split.length, "one command per message");
        for (int i = 0; i < splits.length && i < split.length; ++i) {
            Checks.equal(splits[i][2], split[i], "text \"" + splits[i][1] + "\" splits into its items");
        }
    }

    static void hostCalls() {
        record Call(String name, int[] values, String text, String recorded) {}
        List<Call> calls = List.of(
                new Call("sendMessage", new int[] {10}, "", "message 10 "),
                new Call("sendMessage", new int[] {1000}, "João Zoë ⚽ 😀", "message 1000 João Zoë ⚽ 😀"),
                new Call("keyBackClicked", new int[] {}, "", "keyBackClicked"),
                new Call("showStatistics", new int[] {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1}, "",
                        "showStatistics 1 2 3 4 5 6 7 8 9 10 11 12 true"),
                new Call("showStatistics", new int[] {-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 99, 0}, "",
                        "showStatistics -1 0 0 0 0 0 0 0 0 0 0 99 false"),
                new Call("showDescription", new int[] {3}, "", "showDescription 3"),
                new Call("showResult", new int[] {0, 1}, "", "showResult 0 true"),
                new Call("showResult", new int[] {0, 0}, "", "showResult 0 false"),
                new Call("achievementsPersistency", new int[] {4, 2, 1}, "", "achievementsPersistency 4 2 1"));
        for (boolean onNewThread : new boolean[] {false, true}) {
            String where = onNewThread ? " (from a native thread)" : "";
            for (Call c : calls) {
                HostLog.take();
                Checks.isTrue(DesktopEngine.callHost(c.name, c.values, c.text, onNewThread), c.name + " accepted");
                Checks.equal(List.of(c.recorded), HostLog.take(), c.name + " reaches the host" + where);
            }
        }
        // A native thread the bridge attached is detached again when it ends: no Java thread is left over.
        int threadsBefore = Thread.getAllStackTraces().size();
        for (int i = 0; i < 20; ++i) DesktopEngine.callHost("showDescription", new int[] {i}, "", true);
        HostLog.take();
        Checks.equal(threadsBefore, Thread.getAllStackTraces().size(), "attached native threads are detached");
        Checks.isTrue(!DesktopEngine.callHost("showStatistics", new int[] {1, 2}, "", false),
                "too few values are refused");
        Checks.isTrue(!DesktopEngine.callHost("noSuchCall", new int[] {}, "", false), "unknown call refused");
    }

    static void backKeyInAGameLayer() {
        // How many frames the earlier groups ran depends on the host thread's speed: run past the
        // kick-off first, so that its start message is not taken for a reply to the back key or the pause.
        DesktopEngine.step(60);
        HostLog.take();
        DesktopEngine.pressBack();
        DesktopEngine.step(2);
        Checks.equal(List.of("keyBackClicked"), HostLog.take(), "the back key reaches the host once");
    }

    static void pauseShowsStatistics() {
        Checks.equal("PassAndPlayLayer", matchScene, "pass and play launches the pass-and-play match");
        HostLog.take();
        VexelGame._sendMessageToVexel(100, "");
        DesktopEngine.step(2);
        Checks.equal(List.of("showStatistics 3 0 0 0 0 7 11 0 0 0 0 2 true"), HostLog.take(),
                "pause opens the statistics with the thirteen values");
        VexelGame._sendMessageToVexel(101, "");
        DesktopEngine.step(2);
        Checks.equal(List.of(), HostLog.take(), "resume calls no host method");
    }

    static void popAndReload() {
        Checks.equal(matchScene, DesktopEngine.runningScene(), "a match is running");
        HostLog.take();
        VexelGame._sendMessageToVexel(120, "");
        DesktopEngine.step(1);
        Checks.equal("InitialScene", DesktopEngine.runningScene(), "code 120 pops the game scene");
        Checks.equal(1, DesktopEngine.sceneStackDepth(), "only the empty scene is left");
        DesktopEngine.step(30);
        Checks.equal("InitialScene", DesktopEngine.runningScene(), "the empty scene stays idle");
        Checks.equal(List.of(), HostLog.take(), "nothing is read again without a reload");

        MatchProperties changed = passAndPlay(2, "Ana", "Zoë");
        changed.gameMode = 1;
        changed.time = 33;
        VexelGame.gameProperties = changed;
        VexelGame.reloadEmptyScene();
        DesktopEngine.step(5);
        Checks.equal(Records.GETTER_ORDER, HostLog.take(), "the reload reads the record again");
        Map<String, String> record = Records.parse(DesktopEngine.gameProperties());
        Checks.equal("1", record.get("gameMode"), "the changed gameMode is the application's");
        Checks.equal("33", record.get("time"), "the changed period is the application's");
        Checks.equal(matchScene, DesktopEngine.runningScene(), "mode 1 relaunches a match");
        Checks.equal(2, DesktopEngine.sceneStackDepth(), "over the fresh empty scene");
    }

    public static void main(String[] args) {
        Checks.run("the launch reads the settings record", GameThreadTests::launchReadsTheRecord);
        Checks.run("peer codes from a host thread are queued without loss", GameThreadTests::peerCodesFromAnotherThread);
        Checks.run("host calls carry their arguments", GameThreadTests::hostCalls);
        Checks.run("the back key in a game layer reaches the host", GameThreadTests::backKeyInAGameLayer);
        Checks.run("pause in a pass-and-play match shows the statistics", GameThreadTests::pauseShowsStatistics);
        Checks.run("code 120 pops, a reload relaunches with the new record", GameThreadTests::popAndReload);
        Checks.finish();
    }
}
