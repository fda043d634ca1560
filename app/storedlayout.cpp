#include "storedlayout.h"

#include "filelist.h"

#include "settings/config.h"

#include <QScreen>

void StoredLayout::apply(QWidget *window, TFileList *files, const config &settings)
{
    QSize size = window->size();
    if (settings.width != -1)
        size.setWidth(settings.width);
    if (settings.height != -1)
        size.setHeight(settings.height);
    // A stored size larger than the screen would only cost memory and hide the window's edges.
    if (const QScreen *shown = window->screen())
        size = size.boundedTo(shown->availableGeometry().size());
    window->resize(size.expandedTo(window->minimumSize()));
    m_appliedSize = window->size();

    for (int i = 0; i < 5; ++i) {
        files->setColumnWidth(i, qMax(0, settings.col[i]));
        files->setColumnHidden(i, settings.col[i] <= 0);
    }
}

void StoredLayout::store(const QWidget *window, const TFileList *files, config &settings) const
{
    // Stored again only when the person changed it: a fitted or off-screen size says nothing.
    if (window->size() != m_appliedSize) {
        settings.width = window->width();
        settings.height = window->height();
    }
    for (int i = 0; i < 5; ++i)
        settings.col[i] = files->isColumnHidden(i) ? 0 : files->columnWidth(i);
}
