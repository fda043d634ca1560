#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace Translations {

namespace {
// Marks the translators this file installs, so a later call finds and replaces them.
const QString installedName = QStringLiteral("tolvane-translation");

bool installFile(QTranslator *translator)
{
    translator->setObjectName(installedName);
    if (translator->isEmpty() || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}
} // namespace

QString builtInFolder()
{
    return QStringLiteral(":/i18n");
}

QString install(const QLocale &locale, const QString &folder)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return {};
    // A translator removes itself from the application when it goes.
    qDeleteAll(app->findChildren<QTranslator *>(installedName, Qt::FindDirectChildrenOnly));

    // As gettext does: "C" and "POSIX" mean the program's own texts, whatever LANGUAGE names.
    if (locale.language() == QLocale::C)
        return {};
    auto *own = new QTranslator(app);
    // Each of the locale's languages in turn (LANGUAGE, then LC_ALL, LC_MESSAGES, LANG): "de_DE", "de".
    if (!own->load(locale, QStringLiteral("tolvane"), QStringLiteral("_"), folder) ||
        own->language().startsWith(QLatin1String("en"))) {
        delete own;
        return {};
    }
    const QString language = own->language();
    if (!installFile(own))
        return {};
    // Qt's texts in the same language, or none: a window half in one language and half in another
    // reads worse than one in English.
    auto *qt = new QTranslator(app);
    if (qt->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installFile(qt);
    else
        delete qt;
    return language;
}

} // namespace Translations
