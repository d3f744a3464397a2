package com.vtq.flickarena.testhost;

import com.vtq.flickarena.activities.vexel.VexelGame;
import com.vtq.flickarena.engine.DesktopEngine;
import com.vtq.flickarena.models.gameproperties.MatchProperties;
import java.util.List;

/** Runs against a host that lacks some of its methods: the message and back-key methods are missing,
 *  the statistics method has the wrong signature, the result method is not static and the achievements
 *  class does not exist. Each such call must be a no-op that leaves no exception pending (one would be
 *  thrown here when the native call returns), while the methods that exist still work. */
public final class MissingHostMethodTests {
    private MissingHostMethodTests() {}

    static void missingMethodsAreSkipped() {
        String[][] skipped = {
            {"sendMessage", "missing method"},
            {"keyBackClicked", "missing method"},
            {"showStatistics", "wrong signature"},
            {"showResult", "instance method"},
            {"achievementsPersistency", "missing class"},
        };
        int[] values = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1};
        for (boolean onNewThread : new boolean[] {false, true}) {
            for (String[] s : skipped) {
                HostLog.take();
                Checks.isTrue(DesktopEngine.callHost(s[0], values, "João", onNewThread), s[0] + " accepted");
                Checks.equal(List.of(), HostLog.take(), s[0] + " with a " + s[1] + " does nothing");
            }
            HostLog.take();
            DesktopEngine.callHost("showDescription", new int[] {2}, "", onNewThread);
            Checks.equal(List.of("showDescription 2"), HostLog.take(), "an existing method is still called");
        }
    }

    static void gameRunsWithoutThem() {
        MatchProperties p = new MatchProperties();
        p.gameMode = 3;
        p.time = 60;
        p.names("João", "Zoë");
        VexelGame.gameProperties = p;
        Checks.isTrue(DesktopEngine.init(1280, 720), "the headless engine starts");
        DesktopEngine.step(3);
        HostLog.take();
        DesktopEngine.pressBack();
        VexelGame._sendMessageToVexel(100, "");
        DesktopEngine.step(3);
        Checks.equal(List.of(), HostLog.take(), "back key and pause reach no missing method");
        Checks.equal(2, DesktopEngine.sceneStackDepth(), "the game scene keeps running");
    }

    public static void main(String[] args) {
        Checks.run("calls to missing host methods are skipped", MissingHostMethodTests::missingMethodsAreSkipped);
        Checks.run("a match runs against the incomplete host", MissingHostMethodTests::gameRunsWithoutThem);
        Checks.finish();
    }
}
