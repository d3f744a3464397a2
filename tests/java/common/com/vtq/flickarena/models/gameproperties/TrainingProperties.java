package com.vtq.flickarena.models.gameproperties;

/** A training drill and the side of the field it is laid out on. */
public class TrainingProperties extends GameProperties {
    public int trainingId;
    public boolean isHome;
}
