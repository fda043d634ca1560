#include "modules.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <dlfcn.h>

namespace Modules {

void *entry(const QString &fileName, const char *symbol, QString *failure)
{
    // Only by a full name from a known folder: a module found through a search path could be anyone's.
    QStringList places;
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (!program.isEmpty())
        places << QFileInfo(program).absolutePath() + QLatin1Char('/') + fileName;
    if (const QString folder = qEnvironmentVariable("TOLVANE_MODULE_DIR"); !folder.isEmpty())
        places << folder + QLatin1Char('/') + fileName;
    QString why = fileName + QStringLiteral(" is not beside the program");
    for (const QString &place : std::as_const(places)) {
        if (!QFileInfo::exists(place))
            continue;
        void *handle = dlopen(QFile::encodeName(place).constData(), RTLD_NOW | RTLD_LOCAL);
        if (void *found = handle ? dlsym(handle, symbol) : nullptr)
            return found;
        why = QString::fromLocal8Bit(dlerror());
    }
    if (failure)
        *failure = why;
    return nullptr;
}

} // namespace Modules
