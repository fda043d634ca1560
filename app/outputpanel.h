#pragma once

#include "anchors.h"

#include <QCoreApplication>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct config;

// Below the list: the output format with its encoder options, and the folder outputs go to. It
// stretches with the window; inside, its controls keep their anchors.
class OutputPanel : public QWidget
{
    Q_DECLARE_TR_FUNCTIONS(OutputPanel)

public:
    static constexpr QSize designSize{597, 66};

    OutputPanel(config &settings, QWidget *parent);

    QComboBox *formatBox() const { return m_formatBox; }
    QPushButton *encoderOptionsButton() const { return m_encoderOptionsButton; }
    QLabel *moreFormatsLink() const { return m_moreFormatsLink; }
    QPushButton *browseButton() const { return m_browseButton; }
    QPushButton *openFolderButton() const { return m_openFolderButton; }

    // Shows the stored format and output folder.
    void showStored();
    void storeFormat();
    // Asks for the output folder, starting in the present one when it exists.
    void chooseFolder();
    void openFolder() const;
    // The folder's controls are idle while outputs go beside their sources.
    void setFolderEnabled(bool enabled);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupFormat();
    void setupFolder();
    void placeControls();

    config &m_settings;
    AnchoredControls m_anchors{designSize};
    QLabel *m_formatLabel = nullptr;
    QLabel *m_folderLabel = nullptr;
    QComboBox *m_formatBox = nullptr;
    QPushButton *m_encoderOptionsButton = nullptr;
    QLabel *m_moreFormatsLink = nullptr;
    QLineEdit *m_outputFolder = nullptr;
    QPushButton *m_browseButton = nullptr;
    QPushButton *m_openFolderButton = nullptr;
};
