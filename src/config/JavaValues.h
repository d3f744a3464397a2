/*
 * Supplies the strings that JNI lookups match exactly against the host's compiled classes, so a
 * rename on the Java side has to be repeated here. The compiler cannot check them: a wrong name or
 * type shows up only at run time, as a failed lookup. Classes are written with slashes instead of
 * dots, as JNI expects, and a member needs both its name and its type descriptor to be found.
 */
#pragma once
// Names the host application is reached by: its classes, the fields of its settings object, its static
// methods and their JNI signatures. The JNI bridge looks each one up afresh on every call.
#include <string>

namespace JavaValues {

// The game activity and its settings object.
inline const std::string VT_FLICK_ARENA_CLASS = "com/vtq/flickarena/activities/vexel/VexelGame";
inline const std::string GAME_PROPERTIES_FIELD = "gameProperties";
// The field's type descriptor: the same class as GAME_PROPERTIES_CLASS, wrapped in L and a
// semicolon. The two have to change together.
inline const std::string GAME_PROPERTIES_SIGNATURE =
    "Lcom/vtq/flickarena/models/gameproperties/GameProperties;";
inline const std::string GAME_PROPERTIES_CLASS = "com/vtq/flickarena/models/gameproperties/GameProperties";
inline const std::string MATCH_PROPERTIES_CLASS = "com/vtq/flickarena/models/gameproperties/MatchProperties";
inline const std::string TRAINING_PROPERTIES_CLASS =
    "com/vtq/flickarena/models/gameproperties/TrainingProperties";
inline const std::string CONNECTED_MATCH_PROPERTIES_CLASS =
    "com/vtq/flickarena/models/gameproperties/ConnectedMatchProperties";

// Fields and getters of the settings object.
inline const std::string GAME_MODE_FIELD = "gameMode";
inline const std::string THEME_FIELD = "theme";
// The constant's name and the host's differ from here on: what is called a coat id here is the
// host's team id, and left and right are its first and second player.
inline const std::string FIRST_TEAM_COAT_ID_FIELD = "firstTeamId";
inline const std::string SECOND_TEAM_COAT_ID_FIELD = "secondTeamId";
inline const std::string FIRST_TEAM_UNIFORM_ID_FIELD = "firstUniformId";
inline const std::string SECOND_TEAM_UNIFORM_ID_FIELD = "secondUniformId";
inline const std::string LEFT_PLAYER_NAME_GETTER = "getFirstPlayerName";
inline const std::string RIGHT_PLAYER_NAME_GETTER = "getSecondPlayerName";
inline const std::string LEFT_PLAYER_PIC_PATH_GETTER = "getFirstPlayerPicturePath";
inline const std::string RIGHT_PLAYER_PIC_PATH_GETTER = "getSecondPlayerPicturePath";
inline const std::string MATCH_PERIOD_DURATION_FIELD = "time";
inline const std::string TRAINING_ID_FIELD = "trainingId";
inline const std::string TRAINING_IS_HOME_FIELD = "isHome";
inline const std::string CONNECTED_MATCH_IS_SERVER_FIELD = "isServer";
inline const std::string INT_SIG = "I";
inline const std::string BOOLEAN_SIG = "Z";
// A method descriptor (no arguments, returns a String), so it fits the getters above, whereas
// INT_SIG and BOOLEAN_SIG are plain field types.
inline const std::string STRING_SIG = "()Ljava/lang/String;";

// Static host methods.
inline const std::string SEND_MESSAGE_TO_JAVA_METHOD = "_onMessageFromVexelReceived";
// Parameters follow one another without separators: an int, then a String, returning void.
inline const std::string SEND_MESSAGE_TO_JAVA_METHOD_PARAM = "(ILjava/lang/String;)V";
inline const std::string KEY_BACK_CLICKED_METHOD = "keyBackClicked";
inline const std::string VOID_NO_PARAMS = "()V";
inline const std::string VT_FLICK_ARENA_MATCH_CLASS = "com/vtq/flickarena/activities/vexel/match/Match";
inline const std::string SHOW_STATS_METHOD = "showStatistics";
// A run of ints closed by one boolean. The native call has to pass the same number of arguments in
// the same order, since JNI's variadic calls do not check them.
inline const std::string SHOW_STATS_PARAM_CODE = "(IIIIIIIIIIIIZ)V";
inline const std::string VT_FLICK_ARENA_TRAINING_CLASS = "com/vtq/flickarena/activities/vexel/Training";
inline const std::string SHOW_DESCRIPTION_METHOD = "showDescription";
inline const std::string SHOW_DESCRIPTION_METHOD_PARAM_CODE = "(I)V";
inline const std::string SHOW_RESULT_METHOD = "showResult";
inline const std::string SHOW_RESULT_METHOD_PARAM = "(IZ)V";
inline const std::string ACHIEVEMENTS_CLASS = "com/vtq/flickarena/achievements/AchievementsPersistency";
inline const std::string ACHIEVEMENTS_METHOD = "achievementsPersistency";
inline const std::string ACHIEVEMENTS_METHOD_PARAM_CODE = "(III)V";

}  // namespace JavaValues
