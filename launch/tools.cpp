/*
 * Builds the fixed list of companion tools and starts one on request. Each tool carries a
 * translated caption, a registry-style settings key, an executable name, empty parameters and a
 * product page. Running a tool turns its key into a settings file, reads that file's "path" entry
 * as the tool's folder, and starts the executable from there. When no folder is found, it shows a
 * message and opens the product page instead.
 */
#include "tools.h"

#include "links.h"

#include "buildinfo.h"
#include "platform/dialogs.h"
#include "platform/environment.h"
#include "platform/launcher.h"
#include "settings/store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// The key becomes keyRoot, then a fixed organisation part, then the id, then "Settings", joined by
// backslashes; for "sarnic" that is "Software\<organisation>\sarnic\Settings". The caption is
// translated here, since QT_TRANSLATE_NOOP only marks the text for extraction.
CompanionTool tool(const char *caption, const char *keyRoot, const char *id)
{
    const QString name = QLatin1String(id);
    return {QCoreApplication::translate("CompanionTool", caption),
            QLatin1String(keyRoot) + QStringLiteral("\\Morvexa\\") + name + QStringLiteral("\\Settings"),
            name + Environment::executableSuffix(), QString(), Links::productPageUrl(name)};
}

// The entry of dir whose name equals name regardless of case; empty when there is none.
QString findIgnoringCase(const QDir &dir, const QString &name, QDir::Filters filters)
{
    // QDir::Hidden is added so that names starting with a dot are matched as well. When several
    // entries differ only by case, the first one in entryList order wins.
    const QStringList entries = dir.entryList(filters | QDir::Hidden);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return QString();
}

} // namespace

const QList<CompanionTool> &companionTools()
{
    // Built once, on the first call. Some keys begin with "SOFTWARE" and others with "Software";
    // companionSettingsFile compares that part without case, so both forms parse.
    static const QList<CompanionTool> tools{
        tool(QT_TRANSLATE_NOOP("CompanionTool", "Audio Converter"), "Software", "sarnic"),
        tool(QT_TRANSLATE_NOOP("CompanionTool", "CD Ripper"), "Software", "ripvane"),
        tool(QT_TRANSLATE_NOOP("CompanionTool", "Audio Editor"), "SOFTWARE", "wavelor"),
        tool(QT_TRANSLATE_NOOP("CompanionTool", "Tag Editor"), "Software", "tagmire"),
        tool(QT_TRANSLATE_NOOP("CompanionTool", "Audio Joiner"), "SOFTWARE", "splicet"),
        tool(QT_TRANSLATE_NOOP("CompanionTool", "Sound Recorder"), "Software", "recorra"),
        tool(QT_TRANSLATE_NOOP("CompanionTool", "Volume Normalizer"), "Software", "levelin"),
    };
    return tools;
}

QString companionSettingsFile(const QString &key)
{
    // SkipEmptyParts drops the parts that doubled, leading or trailing backslashes would make, so
    // "\Software\\Org\Id\Settings\" still gives four parts.
    const QStringList parts = key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (parts.size() != 4 || parts.at(0).compare(QLatin1String("Software"), Qt::CaseInsensitive) != 0 ||
        parts.at(3).compare(QLatin1String("Settings"), Qt::CaseInsensitive) != 0)
        return QString();
    const QString &organisation = parts.at(1);
    const QString &id = parts.at(2);
    // Refusing "/" and ".." keeps each part a single name, so it cannot reach a parent folder or a
    // path of several parts.
    if (organisation.contains(QLatin1Char('/')) || id.contains(QLatin1Char('/')) ||
        organisation == QLatin1String("..") || id == QLatin1String(".."))
        return QString();

    const QString exact = FileSettingsStore::filePathFor(organisation, id);
    if (QFileInfo(exact).isFile())
        return exact;
    // Key names ignore case; folder and file names here do not.
    const QFileInfo expected(exact);
    QDir base = expected.dir();
    // base moves from the expected folder up to its parent, where the folder is then looked for
    // without case. It fails, and nothing is found, when that parent cannot be entered.
    if (!base.cdUp())
        return QString();
    const QString folder =
        findIgnoringCase(base, expected.dir().dirName(), QDir::Dirs | QDir::NoDotAndDotDot);
    if (folder.isEmpty())
        return QString();
    return findIgnoringCase(QDir(folder), expected.fileName(), QDir::Files);
}

QString companionToolFolder(const QString &key)
{
    const QString file = companionSettingsFile(key);
    if (file.isEmpty())
        return QString();
    const FileSettingsStore store(file);
    // A file without a "path" entry gives an empty folder, which RunCompanionTool treats as not
    // installed.
    return readString(store, QStringLiteral("path")).value_or(QString());
}

void RunCompanionTool(const QString &key, const QString &exeName, const QString &params, const QString &page)
{
    const QString folder = companionToolFolder(key);
    if (folder.isEmpty()) {
        Dialogs::message(
            nullptr,
            QCoreApplication::translate(
                "CompanionTool", "Component not installed.\r\nPlease download and install it from our site."),
            QLatin1String(BuildInfo::productName), Dialogs::Icon::None);
        Launcher::open(page);
        return;
    }
    // No separator is added: a folder recorded without its trailing one does not start.
    Launcher::startDetached(folder + exeName, {params});
}

void runCompanionTool(const CompanionTool &tool)
{
    RunCompanionTool(tool.key, tool.exeName, tool.params, tool.page);
}
