#pragma once
// The few texts the game draws itself (period and foul banners), in English and Portuguese. UTF-8 bytes.
#include <string>

#include "config/CurrentLanguage.h"
#include "engine/base/LanguageType.h"

class GlobalResources {
  public:
    enum Resource : int {
        TEXT_FIRST_PERIOD = 0,
        TEXT_SECOND_PERIOD = 1,
        TEXT_OWN_GOAL = 2,
        TEXT_HALF_TIME = 3,
        TEXT_FOUL = 4,
        TEXT_END_OF_PERIOD = 5,
        TEXT_EXTRA_TIME = 6,
    };

    virtual ~GlobalResources() = default;

    /// The text in the device's language: Portuguese on a Portuguese device, English on every other.
    static std::string getResource(Resource resource) { return getResource(resource, currentLanguage()); }
    /// The text in the given language, by the same rule.
    static std::string getResource(Resource resource, engine::LanguageType language);

    /// The English text; any value outside the enumeration gives "NOT FOUND".
    static std::string getResourceEn(Resource resource);
    /// The Portuguese text; any value outside the enumeration gives "NAO ENCONTRADO".
    static std::string getResourcePt(Resource resource);
};
