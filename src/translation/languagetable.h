#pragma once

// The languages the program offers, in the order of the Language menu: the code (also the name of
// the language's catalogue folder), the English display name (looked up before it is shown) and
// the country whose flag the menu shows beside it.

#include <array>

struct LanguageRow
{
    const char *code;
    const char *name;
    const char *flag; // ISO 3166 country code of the flag
};

extern const std::array<LanguageRow, 31> LanguageTable;
