/*
 * Holds the output format and folder controls, bound to the settings: showStored loads the format
 * index and the folder into them, and storeFormat and chooseFolder write them back. The
 * constructor builds the format row, then the folder row, then places both with anchors. The box
 * and the field widen with the panel, while the buttons and the link move with its right edge.
 * Placement is measured against the English captions, so a longer translated caption narrows its
 * neighbour. The encoder options button is disabled while the Original format is chosen.
 */
#include "outputpanel.h"

#include "platform/dialogs.h"
#include "platform/launcher.h"
#include "settings/config.h"
#include "settings/options.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Stored in English: tr() gives the shown caption, and lacking() compares the two.
const char *const formatCaption = QT_TRANSLATE_NOOP("OutputPanel", "Output Format:");
const char *const encoderOptionsCaption = QT_TRANSLATE_NOOP("OutputPanel", "Encoder options");
const char *const moreFormatsCaption = QT_TRANSLATE_NOOP("OutputPanel", "Need more formats?");
const char *const folderCaption = QT_TRANSLATE_NOOP("OutputPanel", "Output Folder:");
const char *const browseCaption = QT_TRANSLATE_NOOP("OutputPanel", "Browse");
const char *const openFolderCaption = QT_TRANSLATE_NOOP("OutputPanel", "Open Folder");
} // namespace

OutputPanel::OutputPanel(config &settings, QWidget *parent) : QWidget(parent), m_settings(settings)
{
    setupFormat();
    setupFolder();
    // Must follow both setup calls, because lacking() measures the controls they create.
    placeControls();
    // Starts at the drawn size, so the anchors begin from those places.
    resize(designSize);
    // Copied audio is not encoded: nothing to set.
    connect(m_formatBox, &QComboBox::currentIndexChanged, this,
            [this](int format) { m_encoderOptionsButton->setEnabled(format != Options::Original); });
}

void OutputPanel::setupFormat()
{
    m_formatLabel = new QLabel(tr(formatCaption), this);

    m_formatBox = new QComboBox(this);
    m_formatBox->setObjectName(QStringLiteral("formatBox"));
    // A row's index is the format index; storeFormat saves it as the codec.
    m_formatBox->addItems(Options::shown(Options::formatNames()));

    m_encoderOptionsButton = new QPushButton(tr(encoderOptionsCaption), this);
    m_encoderOptionsButton->setObjectName(QStringLiteral("encoderOptionsButton"));

    // The href only makes the text a link; the main window acts on linkActivated, whatever its
    // target.
    m_moreFormatsLink = new QLabel(
        QStringLiteral("<a href=\"#\" style=\"font-weight:bold;\">%1</a>").arg(tr(moreFormatsCaption)), this);
    m_moreFormatsLink->setObjectName(QStringLiteral("moreFormatsLink"));
    // Without a colour of its own the link takes the palette's, readable in a dark theme too.
    m_moreFormatsLink->setTextFormat(Qt::RichText);
    m_moreFormatsLink->setCursor(Qt::PointingHandCursor);
}

void OutputPanel::setupFolder()
{
    m_folderLabel = new QLabel(tr(folderCaption), this);

    // Shows "..." until showStored fills in the stored folder.
    m_outputFolder = new QLineEdit(QStringLiteral("..."), this);
    m_outputFolder->setObjectName(QStringLiteral("outputFolder"));
    // Read-only, so the folder changes only through chooseFolder.
    m_outputFolder->setReadOnly(true);

    m_browseButton = new QPushButton(tr(browseCaption), this);
    m_browseButton->setObjectName(QStringLiteral("browseButton"));

    m_openFolderButton = new QPushButton(tr(openFolderCaption), this);
    m_openFolderButton->setObjectName(QStringLiteral("openFolderButton"));
}

namespace {
// The controls were drawn for their English captions: a longer translation needs more room, by how
// much longer it is in the control's own face (bold for the link).
int lacking(const QWidget *control, const char *caption, bool bold = false)
{
    // Measures in the control's own font, bold only for the link; e.g. 60 pixels in English
    // against 84 translated lacks 24, and a shorter translation gives 0, never a negative value.
    QFont face = control->font();
    face.setBold(bold);
    const QFontMetrics metrics(face);
    return qMax(0, metrics.horizontalAdvance(OutputPanel::tr(caption)) -
                       metrics.horizontalAdvance(QString::fromUtf8(caption)));
}
} // namespace

void OutputPanel::placeControls()
{
    // As drawn; a longer caption takes its room from the box beside it, the buttons moving left.
    const int labels = qMax(lacking(m_formatLabel, formatCaption), lacking(m_folderLabel, folderCaption));
    const int link = lacking(m_moreFormatsLink, moreFormatsCaption, true);
    const int options = lacking(m_encoderOptionsButton, encoderOptionsCaption);
    const int open = lacking(m_openFolderButton, openFolderCaption);
    const int browse = lacking(m_browseButton, browseCaption);

    m_anchors.place(m_formatLabel, QRect(8, 5, 100 + labels, 16), AnchorLeft | AnchorBottom);
    // The box gives up the labels' extra room and the room the button and link need; e.g. labels
    // 10, options 6 and link 4 leave it 174 wide, ending six pixels before the button.
    m_anchors.place(m_formatBox, QRect(112 + labels, 2, 194 - labels - options - link, 21),
                    AnchorLeft | AnchorRight | AnchorBottom);
    // The button moves left by the link's extra room and grows by its own, so its right edge stays
    // at 427 minus the link's.
    m_anchors.place(m_encoderOptionsButton, QRect(312 - options - link, 0, 115 + options, 25),
                    AnchorRight | AnchorBottom);
    m_anchors.place(m_moreFormatsLink, QRect(445 - link, 3, 144 + link, 16), AnchorRight | AnchorBottom);

    m_anchors.place(m_folderLabel, QRect(8, 36, 100 + labels, 16), AnchorLeft | AnchorBottom);
    // The folder row follows the same scheme: the field ends at 427 minus browse and open, six
    // pixels before Browse, and Open Folder keeps its right edge at 589.
    m_anchors.place(m_outputFolder, QRect(112 + labels, 33, 315 - labels - browse - open, 21),
                    AnchorLeft | AnchorRight | AnchorBottom);
    m_anchors.place(m_browseButton, QRect(433 - browse - open, 31, 75 + browse, 25),
                    AnchorRight | AnchorBottom);
    m_anchors.place(m_openFolderButton, QRect(514 - open, 31, 75 + open, 25), AnchorRight | AnchorBottom);
}

void OutputPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Places the children again on each resize of the panel, which is itself anchored in the main
    // window.
    m_anchors.apply(size());
}

void OutputPanel::showStored()
{
    m_outputFolder->setText(m_settings.output);
    const int codec = m_settings.codec;
    // A stored codec outside the list, e.g. -1 or the count or more, leaves no format selected.
    m_formatBox->setCurrentIndex(codec >= 0 && codec < m_formatBox->count() ? codec : -1);
}

void OutputPanel::storeFormat()
{
    m_settings.codec = m_formatBox->currentIndex();
}

void OutputPanel::chooseFolder()
{
    const QString current = m_outputFolder->text();
    // The dialog starts in the current folder only if it exists; otherwise an empty start is
    // passed.
    const QString chosen = Dialogs::folder(window(), QFileInfo(current).isDir() ? current : QString());
    // Cancelling leaves the folder and the settings unchanged.
    if (chosen.isEmpty())
        return;
    // Stored with native separators, and shown exactly as stored.
    m_settings.output = QDir::toNativeSeparators(chosen);
    m_outputFolder->setText(m_settings.output);
}

void OutputPanel::openFolder() const
{
    // Opens the folder the field shows, which matches the setting once showStored or chooseFolder
    // has run.
    Launcher::open(m_outputFolder->text());
}

void OutputPanel::setFolderEnabled(bool enabled)
{
    m_browseButton->setEnabled(enabled);
    m_openFolderButton->setEnabled(enabled);
    m_outputFolder->setEnabled(enabled);
}
