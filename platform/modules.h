#pragma once

#include <QString>

// Parts of the program that bring large libraries live in modules beside it, loaded the first time they
// are needed, so a window or a run that never needs them does not carry them.
namespace Modules {

// The entry of the module of that file name: loaded from the program's own folder (links resolved),
// or, for tools and tests run from elsewhere in a build, from $TOLVANE_MODULE_DIR. Null with the reason
// when there is no such module or entry. The module stays loaded.
void *entry(const QString &fileName, const char *symbol, QString *failure);

// The function a module's entry hands out (the entry takes nothing and returns it), looked up once:
// hold one in a static where it is used.
template <typename Function> struct Loaded
{
    Loaded(const QString &fileName, const char *symbol)
    {
        using Entry = Function (*)();
        if (const auto found = reinterpret_cast<Entry>(entry(fileName, symbol, &failure)))
            function = found();
    }
    Function function = nullptr;
    QString failure; // why there is none
};

} // namespace Modules
