package com.vtq.flickarena.models.gameproperties;

import com.vtq.flickarena.testhost.HostLog;

/** The host's settings for one game. The core reads the int fields directly and the strings through the
 *  getters; every getter call is recorded so that tests can check the order of the reads. */
public class GameProperties {
    public int gameMode;
    public int theme;
    public int firstTeamId;
    public int firstUniformId;
    public int secondTeamId;
    public int secondUniformId;
    private String firstPlayerName = "";
    private String secondPlayerName = "";
    private String firstPlayerPicturePath = "";
    private String secondPlayerPicturePath = "";

    public GameProperties names(String first, String second) {
        firstPlayerName = first;
        secondPlayerName = second;
        return this;
    }

    public GameProperties pictures(String first, String second) {
        firstPlayerPicturePath = first;
        secondPlayerPicturePath = second;
        return this;
    }

    public GameProperties teams(int firstTeam, int firstUniform, int secondTeam, int secondUniform) {
        firstTeamId = firstTeam;
        firstUniformId = firstUniform;
        secondTeamId = secondTeam;
        secondUniformId = secondUniform;
        return this;
    }

    public String getFirstPlayerName() {
        HostLog.record("getFirstPlayerName");
        return firstPlayerName;
    }

    public String getSecondPlayerName() {
        HostLog.record("getSecondPlayerName");
        return secondPlayerName;
    }

    public String getFirstPlayerPicturePath() {
        HostLog.record("getFirstPlayerPicturePath");
        return firstPlayerPicturePath;
    }

    public String getSecondPlayerPicturePath() {
        HostLog.record("getSecondPlayerPicturePath");
        return secondPlayerPicturePath;
    }
}
