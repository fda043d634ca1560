#include "ignoredcountlabel.h"

#include "batch/reasontext.h"

#include <QStatusBar>
#include <QTextDocument>

namespace {
// A tooltip stays readable; the count tells how many more there are.
constexpr qsizetype ignoredInTooltip = 30;
} // namespace

IgnoredCountLabel::IgnoredCountLabel(QStatusBar *statusBar) : QLabel(statusBar)
{
    setObjectName(QStringLiteral("ignoredCount"));
    // Hidden before it is added, so the status bar does not show it.
    hide();
    statusBar->addPermanentWidget(this);
}

void IgnoredCountLabel::showIgnored(const QList<std::pair<QString, QString>> &ignored)
{
    if (m_shown == ignored.size())
        return;
    m_shown = ignored.size();
    QStringList lines;
    for (qsizetype i = 0; i < ignored.size() && i < ignoredInTooltip; ++i)
        lines << ignored.at(i).first + QStringLiteral(": ") + ReasonText::shown(ignored.at(i).second);
    if (ignored.size() > ignoredInTooltip)
        lines << tr("and %n more", nullptr, int(ignored.size() - ignoredInTooltip));
    setText(tr("%n ignored", nullptr, int(ignored.size())));
    // Plain text: a file name must never be read as markup.
    setToolTip(Qt::convertFromPlainText(lines.join(QLatin1Char('\n')), Qt::WhiteSpaceNormal));
    show();
}

void IgnoredCountLabel::reset()
{
    m_shown = 0;
    hide();
}
