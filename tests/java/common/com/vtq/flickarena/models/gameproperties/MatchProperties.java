package com.vtq.flickarena.models.gameproperties;

/** A match on one device: adds the length of one period in seconds. */
public class MatchProperties extends GameProperties {
    public int time;
}
