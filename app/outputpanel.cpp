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

OutputPanel::OutputPanel(config &settings, QWidget *parent) : QWidget(parent), m_settings(settings)
{
    setupFormat();
    setupFolder();
    resize(designSize);
    // Copied audio is not encoded: nothing to set.
    connect(m_formatBox, &QComboBox::currentIndexChanged, this,
            [this](int format) { m_encoderOptionsButton->setEnabled(format != Options::Original); });
}

void OutputPanel::setupFormat()
{
    auto *formatLabel = new QLabel(QStringLiteral("Output Format:"), this);
    m_anchors.place(formatLabel, QRect(8, 5, 100, 16), AnchorLeft | AnchorBottom);

    m_formatBox = new QComboBox(this);
    m_formatBox->setObjectName(QStringLiteral("formatBox"));
    m_formatBox->addItems(Options::formatNames());
    m_anchors.place(m_formatBox, QRect(112, 2, 194, 21), AnchorLeft | AnchorRight | AnchorBottom);

    m_encoderOptionsButton = new QPushButton(QStringLiteral("Encoder options"), this);
    m_encoderOptionsButton->setObjectName(QStringLiteral("encoderOptionsButton"));
    m_anchors.place(m_encoderOptionsButton, QRect(312, 0, 115, 25), AnchorRight | AnchorBottom);

    m_moreFormatsLink =
        new QLabel(QStringLiteral("<a href=\"#\" style=\"font-weight:bold;\">Need more formats?</a>"), this);
    m_moreFormatsLink->setObjectName(QStringLiteral("moreFormatsLink"));
    // Without a colour of its own the link takes the palette's, readable in a dark theme too.
    m_moreFormatsLink->setTextFormat(Qt::RichText);
    m_moreFormatsLink->setCursor(Qt::PointingHandCursor);
    m_anchors.place(m_moreFormatsLink, QRect(445, 3, 144, 16), AnchorRight | AnchorBottom);
}

void OutputPanel::setupFolder()
{
    auto *folderLabel = new QLabel(QStringLiteral("Output Folder:"), this);
    m_anchors.place(folderLabel, QRect(8, 36, 100, 16), AnchorLeft | AnchorBottom);

    m_outputFolder = new QLineEdit(QStringLiteral("..."), this);
    m_outputFolder->setObjectName(QStringLiteral("outputFolder"));
    m_outputFolder->setReadOnly(true);
    m_anchors.place(m_outputFolder, QRect(112, 33, 315, 21), AnchorLeft | AnchorRight | AnchorBottom);

    m_browseButton = new QPushButton(QStringLiteral("Browse"), this);
    m_browseButton->setObjectName(QStringLiteral("browseButton"));
    m_anchors.place(m_browseButton, QRect(433, 31, 75, 25), AnchorRight | AnchorBottom);

    m_openFolderButton = new QPushButton(QStringLiteral("Open Folder"), this);
    m_openFolderButton->setObjectName(QStringLiteral("openFolderButton"));
    m_anchors.place(m_openFolderButton, QRect(514, 31, 75, 25), AnchorRight | AnchorBottom);
}

void OutputPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_anchors.apply(size());
}

void OutputPanel::showStored()
{
    m_outputFolder->setText(m_settings.output);
    const int codec = m_settings.codec;
    m_formatBox->setCurrentIndex(codec >= 0 && codec < m_formatBox->count() ? codec : -1);
}

void OutputPanel::storeFormat()
{
    m_settings.codec = m_formatBox->currentIndex();
}

void OutputPanel::chooseFolder()
{
    const QString current = m_outputFolder->text();
    const QString chosen = Dialogs::folder(window(), QFileInfo(current).isDir() ? current : QString());
    if (chosen.isEmpty())
        return;
    m_settings.output = QDir::toNativeSeparators(chosen);
    m_outputFolder->setText(m_settings.output);
}

void OutputPanel::openFolder() const
{
    Launcher::open(m_outputFolder->text());
}

void OutputPanel::setFolderEnabled(bool enabled)
{
    m_browseButton->setEnabled(enabled);
    m_openFolderButton->setEnabled(enabled);
    m_outputFolder->setEnabled(enabled);
}
