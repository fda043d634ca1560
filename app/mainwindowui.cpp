/*
 * Builds the main window's controls at their drawn places inside a client widget of designClient's
 * size, and registers each with its anchors. applyAnchors later moves them as the client's size
 * changes from that design size.
 */
#include "mainwindowui.h"

#include "filelist.h"
#include "mainform.h"
#include "outputpanel.h"
#include "queuemodel.h"

#include <QApplication>
#include <QProgressBar>
#include <QToolBar>

void MainWindowUi::applyAnchors()
{
    // Uses the client's size, not the window's; the menu bar and status bar lie outside the
    // client.
    m_anchors.apply(client->size());
}

void MainWindowUi::setupUi(Tmainform *window, config &settings)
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
    // The toolbar spans the client's width and stays at the top.
    m_anchors.place(toolbar, QRect(0, 0, designClient.width(), 56), AnchorLeft | AnchorTop | AnchorRight);

    files = new TFileList(window, window->listModel(), client);
    files->setObjectName(QStringLiteral("files"));
    const int designWidths[] = {170, 115, 0, 55, 60};
    for (int i = 0; i < 5; ++i)
        files->setColumnWidth(i, designWidths[i]);
    // Anchored on all four sides, the list takes up every change in size.
    m_anchors.place(files, QRect(8, 64, 581, 261), AnchorAll);

    progressBar = new QProgressBar(client);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
    m_anchors.place(progressBar, QRect(8, 331, 581, 17), AnchorLeft | AnchorRight | AnchorBottom);

    output = new OutputPanel(settings, client);
    m_anchors.place(output, QRect(QPoint(0, 361), OutputPanel::designSize),
                    AnchorLeft | AnchorRight | AnchorBottom);
    // Starts at the design size, so the anchors measure from the drawn places.
    client->resize(designClient);
}
