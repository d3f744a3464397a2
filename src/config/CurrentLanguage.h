#pragma once
// The device language as the application object reports it (the host tells the director).
#include "engine/base/LanguageType.h"

/// Asks the application object when one exists, else the director directly.
engine::LanguageType currentLanguage();
