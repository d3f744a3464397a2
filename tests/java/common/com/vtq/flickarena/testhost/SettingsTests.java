package com.vtq.flickarena.testhost;

import com.vtq.flickarena.activities.vexel.VexelGame;
import com.vtq.flickarena.engine.DesktopEngine;
import com.vtq.flickarena.models.gameproperties.ConnectedMatchProperties;
import com.vtq.flickarena.models.gameproperties.GameProperties;
import com.vtq.flickarena.models.gameproperties.MatchProperties;
import com.vtq.flickarena.models.gameproperties.TrainingProperties;
import java.util.List;
import java.util.Map;

/** The settings record read from VexelGame.gameProperties through the JNI host bridge: the class each
 *  gameMode names, every field, the order of the getter calls, text that is not ASCII, and the records the
 *  bridge must refuse without crashing or leaving an exception behind. */
public final class SettingsTests {
    private SettingsTests() {}

    /** A record whose second name getter fails: the read must be refused, the exception cleared. */
    static final class ThrowingMatchProperties extends MatchProperties {
        @Override
        public String getSecondPlayerName() {
            super.getSecondPlayerName();
            throw new IllegalStateException("no second player");
        }
    }

    /** A record whose getters return null. */
    static final class NullNamesMatchProperties extends MatchProperties {
        @Override
        public String getFirstPlayerName() {
            super.getFirstPlayerName();
            return null;
        }
    }

    record Case(String what, GameProperties props, String expectedClass, Map<String, String> extra) {}

    static MatchProperties match(int mode, int time) {
        MatchProperties p = new MatchProperties();
        p.gameMode = mode;
        p.time = time;
        return p;
    }

    static TrainingProperties training(int id, boolean home) {
        TrainingProperties p = new TrainingProperties();
        p.gameMode = 2;
        p.trainingId = id;
        p.isHome = home;
        return p;
    }

    static ConnectedMatchProperties connected(int mode, int time, boolean server) {
        ConnectedMatchProperties p = new ConnectedMatchProperties();
        p.gameMode = mode;
        p.time = time;
        p.isServer = server;
        return p;
    }

    static void checkRecord(String what, GameProperties p, String expectedClass, Map<String, String> extra,
                            Map<String, String> read) {
        Checks.isTrue(read != null, what + ": record read");
        if (read == null) return;
        Checks.equal(expectedClass, read.get("class"), what + ": record class");
        Checks.equal(String.valueOf(p.gameMode), read.get("gameMode"), what + ": gameMode");
        Checks.equal(String.valueOf(p.theme), read.get("theme"), what + ": theme");
        Checks.equal(String.valueOf(p.firstTeamId), read.get("firstTeamId"), what + ": firstTeamId");
        Checks.equal(String.valueOf(p.firstUniformId), read.get("firstUniformId"), what + ": firstUniformId");
        Checks.equal(String.valueOf(p.secondTeamId), read.get("secondTeamId"), what + ": secondTeamId");
        Checks.equal(String.valueOf(p.secondUniformId), read.get("secondUniformId"), what + ": secondUniformId");
        HostLog.take();
        Checks.equal(p.getFirstPlayerName(), read.get("firstPlayerName"), what + ": firstPlayerName");
        Checks.equal(p.getSecondPlayerName(), read.get("secondPlayerName"), what + ": secondPlayerName");
        Checks.equal(p.getFirstPlayerPicturePath(), read.get("firstPlayerPicturePath"),
                what + ": firstPlayerPicturePath");
        Checks.equal(p.getSecondPlayerPicturePath(), read.get("secondPlayerPicturePath"),
                what + ": secondPlayerPicturePath");
        HostLog.take();
        for (Map.Entry<String, String> e : extra.entrySet()) {
            Checks.equal(e.getValue(), read.get(e.getKey()), what + ": " + e.getKey());
        }
    }

    static void recordsByMode() {
        List<Case> cases = List.of(
                new Case("pass and play", match(3, 90).teams(4, 5, 6, 7), "MatchProperties", Map.of("time", "90")),
                new Case("mode 1 reads a match", match(1, 45).teams(1, 2, 3, 4), "MatchProperties",
                        Map.of("time", "45")),
                new Case("mode 5 reads a match", match(5, 30), "MatchProperties", Map.of("time", "30")),
                new Case("training at home", training(4, true).teams(8, 9, 10, 11), "TrainingProperties",
                        Map.of("trainingId", "4", "isHome", "true")),
                new Case("training away", training(-1, false), "TrainingProperties",
                        Map.of("trainingId", "-1", "isHome", "false")),
                new Case("quick game server", connected(0, 60, true).teams(12, 13, 14, 15),
                        "ConnectedMatchProperties", Map.of("time", "60", "isServer", "true")),
                new Case("bluetooth client", connected(4, 120, false), "ConnectedMatchProperties",
                        Map.of("time", "120", "isServer", "false")),
                new Case("connected record in pass-and-play mode reads as a match", connected(3, 75, true),
                        "MatchProperties", Map.of("time", "75")));
        int theme = 0;
        for (Case c : cases) {
            c.props.theme = theme++ % 3;
            c.props.names("João " + theme, "Zoë " + theme).pictures("/pictures/" + theme + "a.png", "");
            VexelGame.gameProperties = c.props;
            HostLog.take();
            Map<String, String> read = Records.parse(DesktopEngine.readGameProperties());
            Checks.equal(Records.GETTER_ORDER, HostLog.take(), c.what + ": getters called once each, in order");
            checkRecord(c.what, c.props, c.expectedClass, c.extra, read);
            if (read != null && !c.expectedClass.equals("ConnectedMatchProperties")) {
                Checks.isTrue(!read.containsKey("isServer"), c.what + ": no isServer outside connected modes");
            }
        }
    }

    static void textThatIsNotAscii() {
        String[][] names = {
            {"João", "Zoë"},
            {"Ñandú Çağrı", "Łódź Ærøskøbing"},
            {"⚽ 東京", "emoji 😀 and 🏆"},
            {"", ""},
        };
        for (String[] pair : names) {
            MatchProperties p = match(3, 10);
            p.names(pair[0], pair[1]).pictures("/sdcard/fotos/" + pair[0] + ".png", pair[1]);
            VexelGame.gameProperties = p;
            Map<String, String> read = Records.parse(DesktopEngine.readGameProperties());
            HostLog.take();
            Checks.isTrue(read != null, pair[0] + ": record read");
            if (read == null) continue;
            Checks.equal(pair[0], read.get("firstPlayerName"), "first name survives");
            Checks.equal(pair[1], read.get("secondPlayerName"), "second name survives");
            Checks.equal("/sdcard/fotos/" + pair[0] + ".png", read.get("firstPlayerPicturePath"),
                    "picture path survives");
            Checks.equal(String.valueOf(pair[0].getBytes(java.nio.charset.StandardCharsets.UTF_8).length),
                    read.get("firstPlayerNameBytes"), pair[0] + ": the core holds standard UTF-8");
        }
    }

    static void refusedRecords() {
        VexelGame.gameProperties = null;
        Checks.equal(null, DesktopEngine.readGameProperties(), "no record in the static field");

        GameProperties base = new GameProperties();
        base.gameMode = 3;
        VexelGame.gameProperties = base;
        Checks.equal(null, DesktopEngine.readGameProperties(), "a plain GameProperties is not a match record");

        MatchProperties wrongClass = match(2, 10);
        VexelGame.gameProperties = wrongClass;
        Checks.equal(null, DesktopEngine.readGameProperties(), "training mode on a match record");

        TrainingProperties trainingAsMatch = training(1, true);
        trainingAsMatch.gameMode = 4;
        VexelGame.gameProperties = trainingAsMatch;
        Checks.equal(null, DesktopEngine.readGameProperties(), "bluetooth mode on a training record");

        ThrowingMatchProperties throwing = new ThrowingMatchProperties();
        throwing.gameMode = 3;
        VexelGame.gameProperties = throwing;
        HostLog.take();
        Checks.equal(null, DesktopEngine.readGameProperties(), "a getter that throws refuses the record");
        Checks.equal(List.of("getFirstPlayerName", "getSecondPlayerName"), HostLog.take(),
                "reading stops at the failing getter");

        NullNamesMatchProperties nullNames = new NullNamesMatchProperties();
        nullNames.gameMode = 3;
        nullNames.names("ignored", "Zoë");
        VexelGame.gameProperties = nullNames;
        Map<String, String> read = Records.parse(DesktopEngine.readGameProperties());
        Checks.isTrue(read != null, "a null name is read");
        if (read != null) {
            Checks.equal("", read.get("firstPlayerName"), "a null name reads as empty");
            Checks.equal("Zoë", read.get("secondPlayerName"), "the other getters still read");
        }
        HostLog.take();
        // Still alive and clean after every refusal: a pending exception would have been thrown into Java
        // at the return of the native call above.
        VexelGame.gameProperties = match(3, 5);
        Checks.isTrue(DesktopEngine.readGameProperties() != null, "a good record reads after the refusals");
        HostLog.take();
    }

    public static void main(String[] args) {
        Checks.run("each gameMode reads its record class field by field", SettingsTests::recordsByMode);
        Checks.run("names and paths keep their characters", SettingsTests::textThatIsNotAscii);
        Checks.run("records the bridge refuses", SettingsTests::refusedRecords);
        Checks.finish();
    }
}
