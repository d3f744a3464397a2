/*
 * Maps a banner identifier and a language to literal text through one switch per language. The two
 * switches must cover the same identifiers, or a banner would show its not-found text in one
 * language only.
 */
#include "config/GlobalResources.h"

std::string GlobalResources::getResourceEn(Resource resource) {
    switch (resource) {
        case TEXT_FIRST_PERIOD:
            return "FIRST PERIOD";
        case TEXT_SECOND_PERIOD:
            return "SECOND PERIOD";
        case TEXT_OWN_GOAL:
            return "OWN GOAL";
        case TEXT_HALF_TIME:
            return "HALF-TIME";
        case TEXT_FOUL:
            return "FOUL";
        case TEXT_END_OF_PERIOD:
            return "END OF PERIOD";
        case TEXT_EXTRA_TIME:
            return "EXTRA TIME";
    }
    // Reached only by a value without a case. As the switch has no default label, compilers can
    // warn when a new enumerator is left out.
    return "NOT FOUND";
}

std::string GlobalResources::getResourcePt(Resource resource) {
    switch (resource) {
        case TEXT_FIRST_PERIOD:
            return "PRIMEIRO TEMPO";
        case TEXT_SECOND_PERIOD:
            return "SEGUNDO TEMPO";
        case TEXT_OWN_GOAL:
            return "GOL CONTRA";
        case TEXT_HALF_TIME:
            return "INTERVALO";
        case TEXT_FOUL:
            return "FALTA";
        case TEXT_END_OF_PERIOD:
            return "FIM DE TEMPO";
        case TEXT_EXTRA_TIME:
            // A hex escape runs on through every hex digit after it; the O ends \x83 here, but a
            // letter from A to F would be read into it.
            return "PRORROGA\xC3\x87\xC3\x83O";  // PRORROGAÇÃO, spelt as UTF-8 bytes
    }
    return "NAO ENCONTRADO";
}

std::string GlobalResources::getResource(Resource resource, engine::LanguageType language) {
    // Any language other than Portuguese falls back to English.
    return language == engine::LanguageType::PORTUGUESE ? getResourcePt(resource) : getResourceEn(resource);
}
