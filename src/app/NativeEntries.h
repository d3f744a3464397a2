#pragma once
// What a host calls into the core. The JNI library and the desktop program both go through these.
#include <string>

/// Library start hook: writes the one debug line tagged "main", creates the application object.
void flickNativeStart();
/// The host's message entry. Control codes (1, 20, 100 to 103, 120) act at once and must be delivered on
/// the game thread; every other code is split into a Command and queued, from any thread.
void flickNativeMessage(int code, const std::string& text);
/// Replaces the running scene with a fresh empty scene, which launches the game again on its next frame,
/// reading the settings record again. Game thread only.
void flickNativeReloadEmptyScene();
