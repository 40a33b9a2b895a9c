#pragma once
// LIKE patterns built from what a person typed. Every statement that searches with LIKE names
// the backslash as its escape character (ESCAPE '\'), so the typed "%" and "_" match
// themselves and never act as wildcards.

#include <QString>

namespace tabrune::data {

// `text` with the backslash doubled first, then "%" and "_" each preceded by a backslash.
inline QString escapeLike(QString text)
{
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    text.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return text;
}

// "%" + the escaped text + "%": matches any value that holds the text.
inline QString containsPattern(const QString& text)
{
    return QLatin1Char('%') + escapeLike(text) + QLatin1Char('%');
}

}  // namespace tabrune::data
