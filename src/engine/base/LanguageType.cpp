/*
 * Translates between language codes and the enum by searching one table in either direction.
 */
#include "engine/base/LanguageType.h"

#include <cctype>
#include <cstring>

namespace engine {

namespace {
struct LanguageCode {
    LanguageType language;
    const char* code;
};
// One code per language, because languageCode returns the first match; OTHER has no entry and
// falls through to the end of that search.
const LanguageCode CODES[] = {
    {LanguageType::ENGLISH, "en"},   {LanguageType::CHINESE, "zh"},   {LanguageType::FRENCH, "fr"},
    {LanguageType::ITALIAN, "it"},   {LanguageType::GERMAN, "de"},    {LanguageType::SPANISH, "es"},
    {LanguageType::DUTCH, "nl"},     {LanguageType::RUSSIAN, "ru"},   {LanguageType::KOREAN, "ko"},
    {LanguageType::JAPANESE, "ja"},  {LanguageType::HUNGARIAN, "hu"}, {LanguageType::PORTUGUESE, "pt"},
    {LanguageType::ARABIC, "ar"},    {LanguageType::NORWEGIAN, "nb"}, {LanguageType::POLISH, "pl"},
    {LanguageType::TURKISH, "tr"},   {LanguageType::UKRAINIAN, "uk"}, {LanguageType::ROMANIAN, "ro"},
    {LanguageType::BULGARIAN, "bg"},
};
}  // namespace

LanguageType languageFromCode(const char* code) {
    // Two characters at least, which makes code[2] readable below, if only as the terminator.
    if (!code || std::strlen(code) < 2) return LanguageType::OTHER;
    // The code must end here or go on to a region: "pt-BR" passes as "pt", while "eng" gives
    // OTHER.
    if (code[2] != '\0' && code[2] != '-' && code[2] != '_') return LanguageType::OTHER;
    // The cast matters because tolower is undefined for negative char values other than EOF.
    char lower[3] = {char(std::tolower(static_cast<unsigned char>(code[0]))),
                     char(std::tolower(static_cast<unsigned char>(code[1]))), '\0'};
    for (const LanguageCode& entry : CODES)
        if (std::strcmp(entry.code, lower) == 0) return entry.language;
    // An alias for input only: "no" gives NORWEGIAN, which languageCode turns back into "nb".
    if (std::strcmp(lower, "no") == 0) return LanguageType::NORWEGIAN;
    return LanguageType::OTHER;
}

const char* languageCode(LanguageType language) {
    for (const LanguageCode& entry : CODES)
        if (entry.language == language) return entry.code;
    return "";
}

}  // namespace engine
