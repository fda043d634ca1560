#pragma once

#include <QSize>

class QWidget;
class TFileList;
struct config;

// The window's size and the list's column widths, kept in the settings from one run to the next.
class StoredLayout
{
public:
    // Sizes the window, within its screen, and the columns as stored; a width of 0 hides a column.
    void apply(QWidget *window, TFileList *files, const config &settings);
    // Stores the columns, and the window's size only when the person changed it.
    void store(const QWidget *window, const TFileList *files, config &settings) const;

private:
    QSize m_appliedSize; // the size set from the settings
};
