#pragma once

#include <QCoreApplication>
#include <QLabel>
#include <utility>

class QStatusBar;

// The status bar's count of the names the list left out; its tooltip tells which and why. Hidden
// while there are none.
class IgnoredCountLabel : public QLabel
{
    Q_DECLARE_TR_FUNCTIONS(IgnoredCountLabel)

public:
    // Takes its place at the status bar's right end.
    explicit IgnoredCountLabel(QStatusBar *statusBar);

    // Shows the count of these names and their reasons, unless that count is shown already.
    void showIgnored(const QList<std::pair<QString, QString>> &ignored);
    // Hidden until names are left out again.
    void reset();

private:
    qsizetype m_shown = 0;
};
