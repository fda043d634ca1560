#include "mainwindowui.h"

#include "filelist.h"
#include "mainform.h"
#include "queuemodel.h"

#include "settings/options.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolBar>

void MainWindowUi::applyAnchors()
{
    m_anchors.apply(client->size());
}

void MainWindowUi::setupUi(Tmainform *window)
{
    // The settings window and the message boxes are windows of their own: they read the window's face
    // at its size from the application, so every window speaks in one size.
    QApplication::setFont(window->font());
    client = new QWidget(window);
    window->setCentralWidget(client);

    toolbar = new QToolBar(client);
    toolbar->setIconSize(QSize(32, 32));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar->setMovable(false);
    m_anchors.place(toolbar, QRect(0, 0, designClient.width(), 56), AnchorLeft | AnchorTop | AnchorRight);

    files = new TFileList(window, window->listModel(), client);
    files->setObjectName(QStringLiteral("files"));
    const int designWidths[] = {170, 115, 0, 55, 60};
    for (int i = 0; i < 5; ++i)
        files->setColumnWidth(i, designWidths[i]);
    m_anchors.place(files, QRect(8, 64, 581, 261), AnchorAll);

    progressBar = new QProgressBar(client);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
    m_anchors.place(progressBar, QRect(8, 331, 581, 17), AnchorLeft | AnchorRight | AnchorBottom);

    setupOutputControls();
    client->resize(designClient);
}

void MainWindowUi::setupOutputControls()
{
    auto *formatLabel = new QLabel(QStringLiteral("Output Format:"), client);
    m_anchors.place(formatLabel, QRect(8, 366, 100, 16), AnchorLeft | AnchorBottom);

    formatBox = new QComboBox(client);
    formatBox->setObjectName(QStringLiteral("formatBox"));
    formatBox->addItems(Options::formatNames());
    m_anchors.place(formatBox, QRect(112, 363, 194, 21), AnchorLeft | AnchorRight | AnchorBottom);

    encoderOptionsButton = new QPushButton(QStringLiteral("Encoder options"), client);
    encoderOptionsButton->setObjectName(QStringLiteral("encoderOptionsButton"));
    m_anchors.place(encoderOptionsButton, QRect(312, 361, 115, 25), AnchorRight | AnchorBottom);

    moreFormatsLink = new QLabel(
        QStringLiteral("<a href=\"#\" style=\"font-weight:bold;\">Need more formats?</a>"), client);
    moreFormatsLink->setObjectName(QStringLiteral("moreFormatsLink"));
    // Without a colour of its own the link takes the palette's, readable in a dark theme too.
    moreFormatsLink->setTextFormat(Qt::RichText);
    moreFormatsLink->setCursor(Qt::PointingHandCursor);
    m_anchors.place(moreFormatsLink, QRect(445, 364, 144, 16), AnchorRight | AnchorBottom);

    auto *folderLabel = new QLabel(QStringLiteral("Output Folder:"), client);
    m_anchors.place(folderLabel, QRect(8, 397, 100, 16), AnchorLeft | AnchorBottom);

    outputFolder = new QLineEdit(QStringLiteral("..."), client);
    outputFolder->setObjectName(QStringLiteral("outputFolder"));
    outputFolder->setReadOnly(true);
    m_anchors.place(outputFolder, QRect(112, 394, 315, 21), AnchorLeft | AnchorRight | AnchorBottom);

    browseButton = new QPushButton(QStringLiteral("Browse"), client);
    browseButton->setObjectName(QStringLiteral("browseButton"));
    m_anchors.place(browseButton, QRect(433, 392, 75, 25), AnchorRight | AnchorBottom);

    openFolderButton = new QPushButton(QStringLiteral("Open Folder"), client);
    openFolderButton->setObjectName(QStringLiteral("openFolderButton"));
    m_anchors.place(openFolderButton, QRect(514, 392, 75, 25), AnchorRight | AnchorBottom);
}
