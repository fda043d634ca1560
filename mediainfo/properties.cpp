#include "properties.h"

#include "convert/loudness.h"
#include "loudnessjob.h"
#include "mywebbrowser.h"
#include "platform/environment.h"
#include "report.h"
#include "sourceaudio.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

QIcon propertiesIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0x00, 0x66, 0x99));
    painter.setBrush(QColor(0x00, 0x99, 0xcc));
    painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(7, 7, 2, 6));
    painter.drawRect(QRectF(7, 3.5, 2, 2));
    painter.end();
    return QIcon(pixmap);
}

} // namespace

TFileInfo::TFileInfo(QWidget *mainWindow)
    // A dialog of the main window: no task-bar entry of its own, and it stays above its window.
    : QWidget(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_mainWindow(mainWindow)
{
    setWindowTitle(tr("File Properties"));
    setWindowIcon(propertiesIcon());
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    // Closing must only hide it, and never end the program.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);

    WebBrowser = new TMyWebBrowser(this);
    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    // The report can be selected and copied (Ctrl+A, Ctrl+C); still no context menu.
    WebBrowser->setAcceleratorsEnabled(true);
    WebBrowser->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_loudness = new QLabel(this);
    m_loudness->setObjectName(QStringLiteral("loudness"));
    m_loudness->setWordWrap(true);
    m_loudness->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_loudness->hide();
    m_measureButton = new QPushButton(this);
    m_measureButton->setObjectName(QStringLiteral("measureLoudness"));
    connect(m_measureButton, &QPushButton::clicked, this, [this] {
        if (m_job)
            stopMeasuring();
        else
            startMeasuring();
    });
    m_measureProgress = new QProgressBar(this);
    m_measureProgress->setObjectName(QStringLiteral("loudnessProgress"));
    m_measureProgress->setTextVisible(false);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(WebBrowser);
    auto *loudnessRow = new QVBoxLayout;
    loudnessRow->setContentsMargins(8, 0, 8, 0);
    loudnessRow->addWidget(m_loudness);
    layout->addLayout(loudnessRow);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(8, 0, 8, 8);
    buttonRow->addWidget(m_measureButton);
    buttonRow->addWidget(m_measureProgress, 1);
    buttonRow->addWidget(buttons);
    layout->addLayout(buttonRow);
    setFocusProxy(WebBrowser);
    showMeasuring(false);
    // The button keeps its width when its text changes.
    m_measureButton->setMinimumWidth(m_measureButton->sizeHint().width());
    m_measureButton->setEnabled(false);
    resize(437, 372);
}

TFileInfo::~TFileInfo()
{
    // Measures end, their encoders with them, while the window is still whole.
    stopMeasuring();
    qDeleteAll(findChildren<LoudnessJob *>(Qt::FindDirectChildrenOnly));
}

void TFileInfo::setfilename(const QString &FileName)
{
    stopMeasuring();
    loadhtml(buildreport(FileName), WebBrowser);
    m_file = FileName;
    m_loudness->clear();
    m_loudness->hide();
    const SourceAudio source = probeSourceAudio(FileName, false);
    m_stream = source.streamSpecifier();
    if (m_stream.isEmpty())
        m_stream = QStringLiteral("a:0");
    // The decoded audio is asked for in this layout; a file that does not say gets the usual one.
    m_channels = source.channels > 0 ? unsigned(source.channels) : 2;
    m_sampleRate = source.sampleRate > 0 ? static_cast<unsigned long>(source.sampleRate) : 48000;
    m_measureButton->setEnabled(source.hasAudio);
    m_measureButton->setToolTip(source.hasAudio ? QString() : tr("The file has no audio"));
}

void TFileInfo::hideEvent(QHideEvent *event)
{
    // Closing the window ends a measure; being hidden with a minimised main window does not.
    if (!event->spontaneous())
        stopMeasuring();
    QWidget::hideEvent(event);
}

void TFileInfo::startMeasuring()
{
    stopMeasuring();
    MeasureRequest request;
    request.stream = m_stream;
    request.channels = m_channels;
    request.sampleRate = m_sampleRate;
    m_job = new LoudnessJob(Environment::encoderPath(), m_file, request, this);
    const int number = ++m_jobNumber;
    connect(m_job, &LoudnessJob::progressChanged, this, [this, number](int percent) {
        if (number != m_jobNumber)
            return;
        m_measureProgress->setRange(0, 100);
        m_measureProgress->setValue(percent);
    });
    connect(m_job, &LoudnessJob::finished, this, [this, number](const QString &text) {
        if (number != m_jobNumber)
            return;
        m_job->deleteLater();
        m_job = nullptr;
        showMeasuring(false);
        m_loudness->setText(text);
        m_loudness->show();
    });
    m_loudness->clear();
    m_loudness->hide();
    showMeasuring(true);
    m_job->start();
}

void TFileInfo::stopMeasuring()
{
    if (!m_job)
        return;
    ++m_jobNumber;
    m_job->stop();
    // It ends on its own in a moment; the window waits for it only when it goes itself.
    connect(m_job, &LoudnessJob::finished, m_job, &QObject::deleteLater);
    m_job = nullptr;
    showMeasuring(false);
}

void TFileInfo::showMeasuring(bool running)
{
    m_measureButton->setText(running ? tr("&Stop") : tr("&Measure loudness"));
    // Busy until the encoder first says where it is.
    m_measureProgress->setRange(0, 0);
    m_measureProgress->setVisible(running);
}

void TFileInfo::showOver()
{
    // Centre only when it appears; an open window keeps where the user put it.
    if (!isVisible()) {
        QRect area;
        if (m_mainWindow && m_mainWindow->isVisible())
            area = m_mainWindow->frameGeometry();
        else if (const QScreen *screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
        if (area.isValid()) {
            QRect frame = frameGeometry();
            frame.moveCenter(area.center());
            move(frame.topLeft());
        }
    }
    show();
    raise();
    activateWindow();
}
