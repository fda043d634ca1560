#pragma once

#include "anchors.h"

#include <QSize>

class OutputPanel;
class QProgressBar;
class QToolBar;
class QWidget;
class TFileList;
class Tmainform;
struct config;

// The main window's controls, laid out as drawn and kept in place by their anchors when it resizes.
// Object names let tests find them.
struct MainWindowUi
{
    static constexpr QSize designClient{597, 427};

    QWidget *client = nullptr;
    QToolBar *toolbar = nullptr;
    TFileList *files = nullptr;
    QProgressBar *progressBar = nullptr;
    OutputPanel *output = nullptr;

    void setupUi(Tmainform *window, config &settings);
    // Moves every control to where its anchors put it in the client area's present size.
    void applyAnchors();

private:
    AnchoredControls m_anchors{designClient};
};
