#pragma once
// Device languages the host can report.
namespace engine {

enum class LanguageType {
    ENGLISH = 0,
    CHINESE,
    FRENCH,
    ITALIAN,
    GERMAN,
    SPANISH,
    DUTCH,
    RUSSIAN,
    KOREAN,
    JAPANESE,
    HUNGARIAN,
    PORTUGUESE,
    ARABIC,
    NORWEGIAN,
    POLISH,
    TURKISH,
    UKRAINIAN,
    ROMANIAN,
    BULGARIAN,
    OTHER
};

/// Parses an ISO 639-1 code ("en", "pt", "pt-BR", "fr_FR" ...); unknown codes give OTHER.
LanguageType languageFromCode(const char* code);
/// The two-letter code of a language ("en", "pt", ...; "" for OTHER).
const char* languageCode(LanguageType language);

}  // namespace engine
