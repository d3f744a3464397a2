package com.vtq.flickarena.models.gameproperties;

/** A match between two devices: adds whether this device hosts the connection. */
public class ConnectedMatchProperties extends MatchProperties {
    public boolean isServer;
}
