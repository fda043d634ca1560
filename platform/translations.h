#pragma once

#include <QString>

class QLocale;

// The program speaks the person's language where it has a translation for it, English (the texts in
// the code) where it has none. The translations are built into the program.
namespace Translations {

// The folder of the built-in translations: tolvane_<language>.qm.
QString builtInFolder();

// Installs on the application object (which owns them) the program's texts for the locale's languages,
// from the folder, and Qt's own for the same language, so standard buttons and dialogs follow. A
// locale of "C" or "POSIX", a language without a translation, or a file that is missing, empty or not
// a translation leaves the English. Calling it again replaces what an earlier call installed. Returns
// the language installed, or "" for English.
QString install(const QLocale &locale, const QString &folder = builtInFolder());

} // namespace Translations
