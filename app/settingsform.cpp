/*
 * Builds a non-modal settings dialog in which a list on the left selects the pages of a stacked
 * widget. The pages are General, MP3, WAV, one page per formatPages entry, then Output, Loudness
 * and About, added in the same order as the list items so that a list index is a page index. Each
 * control writes into the shared config as soon as the user changes it, so Ok only closes the
 * window. Construction runs in a fixed order: the pages are built, the controls are named,
 * FormCreate loads the stored values, and then fitPages grows the fixed-size window to fit the
 * largest page. showNamePreview renders an example output name from a copy of the settings and the
 * main window's selected source, and reruns whenever an option it depends on changes.
 */
#include "settingsform.h"

#include "application.h"
#include "mainform.h"
#include "settingsparts.h"

#include "batch/batchtexts.h"
#include "batch/encoding.h"
#include "launch/links.h"
#include "mediainfo/sourceaudio.h"
#include "platform/launcher.h"
#include "settings/options.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <tuple>

using namespace SettingsParts;

Tsettingsform::Tsettingsform(Tmainform *owner, config &settings)
    : QDialog(owner), m_main(owner), m_settings(settings)
{
    setObjectName(QStringLiteral("settingsForm"));
    setWindowTitle(tr("Settings"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint);
    // A starting size only: fitPages may enlarge it once the pages are filled.
    setFixedSize(482, 307);
    setModal(false);

    buildPageList();
    auto *panel = new QFrame(this);
    panel->setGeometry(145, 8, 329, 257);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    notebook = new QStackedWidget(panel);
    notebook->setGeometry(8, 8, 313, 241);
    // Pages must be added in the order buildPageList creates its nodes, because showSelectedPage
    // maps a list index straight to a page index.
    notebook->addWidget(buildGeneralPage());
    notebook->addWidget(buildEncoderPage(true));
    notebook->addWidget(buildEncoderPage(false));
    // Each format page gets three choices. Sample rate and mode fall back to Options::keep when
    // the stored position is out of range; quality falls back to the format's own default.
    for (const FormatPage &f : formatPages) {
        auto *page = new QWidget;
        QFormLayout *form = formPage(page, QFormLayout::WrapLongRows);
        addRow(form, tr("Samplerate:"),
               addChoice(f.sampleRateName, f.sampleRates(), f.sampleRate, Options::keep));
        addRow(form, tr("Mode:"), addChoice(f.modeName, Options::keepChannelModes(), f.mode, Options::keep));
        addRow(form, tr(f.qualityCaption),
               addChoice(f.qualityName, f.qualities(), f.quality, f.defaultQuality));
        notebook->addWidget(page);
    }
    notebook->addWidget(buildOutputPage());
    notebook->addWidget(buildLoudnessPage());
    notebook->addWidget(buildAboutPage());

    okButton = new QPushButton(tr("Ok"), this);
    okButton->setGeometry(399, 271, 75, 25);
    connect(okButton, &QPushButton::clicked, this, [this] { runGuarded([this] { okClick(); }); });

    // Disabled so it is drawn greyed.
    bottomLabel = label(QStringLiteral("Tolvane \u00a9 Morvexa"), this, 8, 280);
    bottomLabel->setEnabled(false);

    connect(pageList, &QTreeWidget::currentItemChanged, this,
            [this] { runGuarded([this] { showSelectedPage(); }); });
    // Connected first, so this selection already goes through showSelectedPage.
    pageList->setCurrentItem(pageList->topLevelItem(0));

    // nameControls dereferences every page's controls, so it must follow the page builders.
    // FormCreate runs before fitPages, so pages are measured with their stored contents.
    nameControls();
    FormCreate();
    fitPages();
}

void Tsettingsform::buildPageList()
{
    pageList = new QTreeWidget(this);
    pageList->setGeometry(8, 8, 129, 257);
    pageList->setHeaderHidden(true);
    pageList->setRootIsDecorated(false);
    pageList->setIconSize(QSize(16, 16));
    pageList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The formats' pages are named after the formats, in every language.
    std::vector<std::pair<QString, const char *>> nodes{
        {tr("General"), "general"}, {QStringLiteral("MP3"), "mp3"}, {QStringLiteral("WAV"), "wav"}};
    // Format pages keep their Latin-1 caption untranslated.
    for (const FormatPage &f : formatPages)
        nodes.emplace_back(QString::fromLatin1(f.caption), f.icon);
    nodes.emplace_back(tr("Output"), "output");
    nodes.emplace_back(tr("Loudness"), "loudness");
    nodes.emplace_back(tr("About"), "about");
    // Node order here must match the notebook pages added in the constructor.
    for (const auto &[caption, iconName] : nodes)
        (new QTreeWidgetItem(pageList, {caption}))->setIcon(0, icon(QString::fromLatin1(iconName)));
}

QComboBox *Tsettingsform::addChoice(const char *name, const QStringList &entries, int config::*field,
                                    int defaultPosition)
{
    // The box has no parent until the caller places it.
    auto *box = new QComboBox;
    box->setObjectName(QLatin1String(name));
    box->addItems(Options::shown(entries));
    // Every user activation writes the chosen position into the config member named by field.
    connect(box, &QComboBox::activated, this,
            [this, box, field] { runGuarded([&] { m_settings.*field = box->currentIndex(); }); });
    // Recorded so FormCreate can load the box and fall back to defaultPosition.
    m_choices.push_back({box, field, defaultPosition});
    return box;
}

// Every page must show whole: the window grows by what the widest and tallest of them lack, the
// controls of the fixed pages staying where they are.
void Tsettingsform::fitPages()
{
    // Widths are found first; heights are then taken at that final width, so each page is measured
    // at the width it will have.
    int width = notebook->width();
    int height = notebook->height();
    for (int i = 0; i < notebook->count(); ++i)
        width = qMax(width, pageNeeds(notebook->widget(i), 0).width());
    for (int i = 0; i < notebook->count(); ++i)
        height = qMax(height, pageNeeds(notebook->widget(i), width).height());
    const QSize grow(width - notebook->width(), height - notebook->height());
    // Both sides zero: every page already fits.
    if (grow.isNull())
        return;
    // If the notebook is 313x241 and the widest page needs 340 while the tallest needs 250, grow
    // is 27x9. The panel grows by that amount, the Ok button moves right 27 and down 9, the label
    // moves down 9, and the window grows 27x9.
    notebook->resize(notebook->size() + grow);
    notebook->parentWidget()->resize(notebook->parentWidget()->size() + grow);
    // The list sits left of the panel, so it only gets taller.
    pageList->resize(pageList->width(), pageList->height() + grow.height());
    okButton->move(okButton->pos() + QPoint(grow.width(), grow.height()));
    bottomLabel->move(bottomLabel->pos() + QPoint(0, grow.height()));
    setFixedSize(size() + grow);
}

void Tsettingsform::nameControls()
{
    // Each control gets its member's name; addChoice boxes are named in addChoice.
    const std::pair<QObject *, const char *> named[] = {
        {pageList, "pageList"},
        {notebook, "notebook"},
        {samefolder, "samefolder"},
        {openfolder, "openfolder"},
        {recurse, "recurse"},
        {recurseLabel, "recurseLabel"},
        {askoverwrite, "askoverwrite"},
        {keeplist, "keeplist"},
        {jobs, "jobs"},
        {existing, "existing"},
        {mp3srate, "mp3srate"},
        {mp3mode, "mp3mode"},
        {mp3bitrate, "mp3bitrate"},
        {wavsrate, "wavsrate"},
        {wavmode, "wavmode"},
        {mp3vbr, "mp3vbr"},
        {smartcopy, "smartcopy"},
        {keepfolders, "keepfolders"},
        {namepattern, "namepattern"},
        {namePreview, "namePreview"},
        {loudnesstarget, "loudnesstarget"},
        {peakceiling, "peakceiling"},
        {versionLabel, "versionLabel"},
        {siteLink, "siteLink"},
        {supportMailLink, "supportMailLink"},
    };
    for (const auto &[control, name] : named)
        control->setObjectName(QLatin1String(name));
}

QWidget *Tsettingsform::buildGeneralPage()
{
    auto *page = new QWidget;
    // Rows sit 24 pixels apart at fixed positions.
    samefolder = new QCheckBox(tr("Decode files to same folder as original file"), page);
    samefolder->move(16, 16);
    openfolder = new QCheckBox(tr("Open the output folder when finished"), page);
    openfolder->move(16, 40);
    // The long caption wraps onto two lines beside its box.
    recurse = new QCheckBox(page);
    recurse->move(16, 64);
    recurseLabel = new BoxCaption(
        tr("Recurse SubFolders. Converter will look into all subfolders for audio files."), page);
    recurseLabel->setWordWrap(true);
    // As tall as its two lines need in the face it is shown in.
    recurseLabel->setGeometry(36, 62, 265, qMax(30, recurseLabel->heightForWidth(265)));
    // The caption is a separate label, so its buddy and the box's accessible name tie the two
    // together.
    recurseLabel->setBuddy(recurse);
    recurse->setAccessibleName(recurseLabel->text());
    askoverwrite = new QCheckBox(tr("Prompt before overwriting existing files"), page);
    askoverwrite->move(16, 96);
    keeplist = new QCheckBox(tr("Keep the list when closing"), page);
    keeplist->move(16, 120);

    // toggled also fires when FormCreate checks a box, so these handlers run during loading and
    // write back the value just read.
    connect(samefolder, &QCheckBox::toggled, this, [this] { runGuarded([this] { samefolderClick(); }); });
    connect(openfolder, &QCheckBox::toggled, this, [this] { runGuarded([this] { openfolderClick(); }); });
    connect(recurse, &QCheckBox::toggled, this, [this] { runGuarded([this] { recurseClick(); }); });
    connect(askoverwrite, &QCheckBox::toggled, this, [this] { runGuarded([this] { askoverwriteClick(); }); });
    connect(keeplist, &QCheckBox::toggled, this, [this] { m_settings.keeplist = keeplist->isChecked(); });
    return page;
}

QWidget *Tsettingsform::buildEncoderPage(bool mp3)
{
    auto *page = new QWidget;
    // Builds a box at x 160 and height y, wired to the handler that stores its position.
    const auto combo = [this, page](const QStringList &entries, int y, void (Tsettingsform::*handler)()) {
        auto *box = new QComboBox(page);
        box->addItems(Options::shown(entries));
        box->setEditable(false);
        box->setGeometry(160, y, 145, 21);
        connect(box, &QComboBox::activated, this,
                [this, handler] { runGuarded([&] { (this->*handler)(); }); });
        return box;
    };
    label(tr("Samplerate:"), page, 16, 19);
    if (mp3) {
        label(tr("Mode: "), page, 16, 51);
        label(tr("Bitrate:"), page, 16, 83);
        label(tr("VBR quality:"), page, 16, 115);
        mp3srate = combo(Options::sampleRates(), 16, &Tsettingsform::mp3srateChange);
        mp3mode = combo(Options::channelModes(), 48, &Tsettingsform::mp3modeChange);
        mp3bitrate = combo(Options::mp3Bitrates(), 80, &Tsettingsform::mp3bitrateChange);
        mp3vbr = combo(Options::mp3VbrQualities(), 112, &Tsettingsform::mp3vbrChange);
        // The box is widened to its size hint when the entries need more than 145 pixels, and
        // never narrowed.
        mp3vbr->resize(qMax(mp3vbr->width(), mp3vbr->sizeHint().width()), mp3vbr->height());
    } else {
        label(tr("Mode:"), page, 16, 51);
        wavsrate = combo(Options::sampleRates(), 16, &Tsettingsform::wavsrateChange);
        wavmode = combo(Options::channelModes(), 48, &Tsettingsform::wavmodeChange);
    }
    return page;
}

QWidget *Tsettingsform::buildOutputPage()
{
    auto *page = new QWidget;
    // Its captions and the cover art's entries are long: each field goes below its caption.
    QFormLayout *form = formPage(page, QFormLayout::WrapAllRows);
    jobs = new QComboBox;
    // Position n-1 holds n jobs; jobsChange and FormCreate rely on that offset, so position 2
    // means 3 jobs.
    for (int n = 1; n <= Options::maximumJobs(); ++n)
        jobs->addItem(QString::number(n));
    addRow(form, tr("Simultaneous conversions:"), jobs);
    existing = new QComboBox;
    existing->addItems(Options::shown(Options::existingPolicies()));
    addRow(form, tr("When an output file exists:"), existing);
    smartcopy = new QCheckBox(tr("Copy the audio when it already fits"));
    form->addRow(smartcopy);
    keepfolders = new QCheckBox(tr("Keep the folders of an added folder"));
    form->addRow(keepfolders);
    namepattern = new QLineEdit;
    namepattern->setToolTip(
        tr("{name} {title} {artist} {album} {date} {track} {lang}, and {chapter} {chaptertitle} when split "
           "at chapters: empty where the file has none"));
    addRow(form, tr("Output file name:"), namepattern);
    namePreview = new QLabel;
    namePreview->setTextFormat(Qt::PlainText);
    namePreview->setWordWrap(true);
    form->addRow(namePreview);
    // textEdited ignores setText, so loading the pattern does not write it back.
    connect(namepattern, &QLineEdit::textEdited, this, [this](const QString &text) {
        runGuarded([&] {
            m_settings.namepattern = text;
            showNamePreview();
        });
    });
    // Its position goes to config::track through addChoice; connectOutputPage adds a second
    // handler.
    QComboBox *track = addChoice("track", Options::trackChoices(), &config::track, 0);
    addRow(form, tr("Audio track:"), track);
    tracklangs = new QLineEdit;
    tracklangs->setPlaceholderText(QStringLiteral("deu, eng"));
    tracklangs->setToolTip(tr("Language codes, earliest preferred: de, deu and ger alike"));
    addRow(form, tr("Preferred languages:"), tracklangs);
    chapters = new QCheckBox(tr("Split at chapters"));
    chapters->setToolTip(tr("A video with chapters gives a file per chapter, in a folder named after it"));
    form->addRow(chapters);
    addRow(form, tr("Cover art:"),
           addChoice("cover", Options::coverChoices(), &config::cover, int(Options::Cover::Attached)));
    connectOutputPage(track);
    return page;
}

void Tsettingsform::connectOutputPage(QComboBox *track)
{
    // This handler is connected after addChoice's, so config::track already holds the new choice
    // when the preview is rebuilt. Languages are editable only for the Preferred mode.
    connect(track, &QComboBox::activated, this, [this](int choice) {
        runGuarded([&] {
            tracklangs->setEnabled(choice == int(Pieces::TrackMode::Preferred));
            showNamePreview();
        });
    });
    connect(tracklangs, &QLineEdit::textEdited, this, [this](const QString &text) {
        runGuarded([&] {
            m_settings.tracklangs = text;
            showNamePreview();
        });
    });
    // Also fires from FormCreate's setChecked, so the preview is rebuilt while loading.
    connect(chapters, &QCheckBox::toggled, this, [this](bool on) {
        runGuarded([&] {
            m_settings.chapters = on;
            showNamePreview();
        });
    });
    connect(jobs, &QComboBox::activated, this, [this] { runGuarded([this] { jobsChange(); }); });
    connect(existing, &QComboBox::activated, this, [this] { runGuarded([this] { existingChange(); }); });
    connect(smartcopy, &QCheckBox::toggled, this, [this] { runGuarded([this] { smartcopyClick(); }); });
    connect(keepfolders, &QCheckBox::toggled, this,
            [this] { runGuarded([this] { m_settings.keepfolders = keepfolders->isChecked(); }); });
}

QWidget *Tsettingsform::buildLoudnessPage()
{
    auto *page = new QWidget;
    QFormLayout *form = formPage(page, QFormLayout::WrapLongRows);
    loudness = new QButtonGroup(page);
    const std::tuple<Options::Loudness, const char *, const char *, const char *> choices[] = {
        {Options::Loudness::Off, "loudnessOff", QT_TR_NOOP("Off"), ""},
        {Options::Loudness::Tags, "loudnessTags", QT_TR_NOOP("Write ReplayGain tags"),
         QT_TR_NOOP("Players level the tracks by the tags; the audio is untouched")},
        {Options::Loudness::Normalize, "loudnessNormalize", QT_TR_NOOP("Normalise to a target"),
         QT_TR_NOOP("The audio is scaled to the target loudness; its true peak stays under the ceiling")},
    };
    for (const auto &[choice, name, caption, tip] : choices) {
        auto *button = new QRadioButton(tr(caption));
        button->setObjectName(QLatin1String(name));
        // The Off choice has no tip, so its tooltip is cleared instead of translated.
        button->setToolTip(*tip ? tr(tip) : QString());
        // Button ids are the enum values, so checkedId and m_settings.loudness use the same
        // numbers.
        loudness->addButton(button, int(choice));
        form->addRow(button);
    }
    loudnesstarget = new QComboBox;
    for (const int lufs : Options::loudnessTargets())
        loudnesstarget->addItem(QStringLiteral("%1 LUFS").arg(lufs), double(lufs));
    addRow(form, tr("Target:"), loudnesstarget);
    peakceiling = new QDoubleSpinBox;
    peakceiling->setRange(Options::lowestPeakCeiling, Options::highestPeakCeiling);
    peakceiling->setSingleStep(0.1);
    peakceiling->setDecimals(1);
    peakceiling->setSuffix(QStringLiteral(" dBTP"));
    addRow(form, tr("True-peak ceiling:"), peakceiling);

    // idClicked reports only user clicks, not setChecked.
    connect(loudness, &QButtonGroup::idClicked, this, [this](int choice) {
        runGuarded([&] {
            m_settings.loudness = choice;
            enableLoudnessRows();
        });
    });
    connect(loudnesstarget, &QComboBox::activated, this, [this](int position) {
        runGuarded([&] { m_settings.loudnesstarget = loudnesstarget->itemData(position).toDouble(); });
    });
    connect(peakceiling, &QDoubleSpinBox::valueChanged, this,
            [this](double dBTP) { runGuarded([&] { m_settings.peakceiling = dBTP; }); });
    return page;
}

void Tsettingsform::showLoudness()
{
    // A stored id with no button falls back to Off.
    QAbstractButton *choice = loudness->button(m_settings.loudness);
    (choice ? choice : loudness->button(int(Options::Loudness::Off)))->setChecked(true);
    const double target = m_settings.loudnesstarget;
    int position = loudnesstarget->findData(target);
    if (position < 0) {
        // Targets run from loud to quiet: the stored one goes where it belongs among them.
        position = 0;
        // If the list held -14 and -23 and the stored target were -18, the loop passes -14 and
        // stops at -23, so -18 is inserted at position 1.
        while (position < loudnesstarget->count() && loudnesstarget->itemData(position).toDouble() > target)
            ++position;
        loudnesstarget->insertItem(position, QStringLiteral("%1 LUFS").arg(target), target);
    }
    // setCurrentIndex does not emit activated, so the config is left as it is.
    loudnesstarget->setCurrentIndex(position);
    // Shown rounded to a tenth; the stored value stays until the box is changed.
    const QSignalBlocker quiet(peakceiling);
    peakceiling->setValue(m_settings.peakceiling);
    // The target and ceiling rows follow the loaded choice.
    enableLoudnessRows();
}

void Tsettingsform::enableLoudnessRows()
{
    const bool normalise = loudness->checkedId() == int(Options::Loudness::Normalize);
    // Each field and its form label are enabled only for Normalize.
    for (QWidget *field : {static_cast<QWidget *>(loudnesstarget), static_cast<QWidget *>(peakceiling)}) {
        field->setEnabled(normalise);
        if (auto *form = qobject_cast<QFormLayout *>(field->parentWidget()->layout()))
            form->labelForField(field)->setEnabled(normalise);
    }
}

QWidget *Tsettingsform::buildAboutPage()
{
    auto *page = new QWidget;
    auto *logo = new QLabel(page);
    logo->setPixmap(icon(QStringLiteral("tolvane")).pixmap(32, 32));
    logo->setGeometry(16, 16, 32, 32);
    auto *product = label(QStringLiteral("Tolvane"), page, 64, 16);
    // Bold in the window's own size; its colour is the palette's text.
    QFont f = product->font();
    f.setBold(true);
    product->setFont(f);
    product->setForegroundRole(QPalette::WindowText);
    versionLabel = label(tr("Version"), page, 64, 38);
    label(tr("Copyright © 2026 Morvexa."), page, 64, 64);
    label(tr("All rights reserved."), page, 64, 80);
    label(tr("Web-site:"), page, 64, 112);
    siteLink = link(Links::siteHost(), page, 128, 112);
    label(tr("E-mail:"), page, 64, 132);
    // The link shows the mail URL without its first seven characters; clicking it opens the full
    // URL through writeToSupport.
    supportMailLink = link(Links::supportMailUrl().mid(7), page, 128, 132);
    connect(siteLink, &QLabel::linkActivated, this, [this] { runGuarded([this] { openSite(); }); });
    connect(supportMailLink, &QLabel::linkActivated, this,
            [this] { runGuarded([this] { writeToSupport(); }); });
    return page;
}

void Tsettingsform::FormCreate()
{
    openfolder->setChecked(m_settings.openfolder);
    samefolder->setChecked(m_settings.samefolder);
    if (samefolder->isChecked()) {
        // Outputs go beside their sources, so the main window's folder controls are idle.
        m_main->setOutputFolderEnabled(false);
    }
    // A stored position outside the list leaves the box empty (index -1).
    const auto select = [](QComboBox *box, int position) {
        box->setCurrentIndex(position >= 0 && position < box->count() ? position : -1);
    };
    select(mp3srate, m_settings.mp3srate);
    select(mp3mode, m_settings.mp3mode);
    select(mp3bitrate, m_settings.mp3bitrate);
    select(wavsrate, m_settings.wavsrate);
    select(wavmode, m_settings.wavmode);
    // Position 0 is "Off"; V0..V9 follow.
    mp3vbr->setCurrentIndex(Options::positionOrDefault(Options::mp3VbrQualities(), m_settings.mp3vbr + 1, 0));
    // A fixed bitrate applies only while VBR is Off.
    mp3bitrate->setEnabled(mp3vbr->currentIndex() == 0);
    // A stored position outside the list shows the default; the stored value stays until changed.
    for (const Choice &c : m_choices) {
        const int stored = m_settings.*c.field;
        c.box->setCurrentIndex(stored >= 0 && stored < c.box->count() ? stored : c.defaultPosition);
    }
    smartcopy->setChecked(m_settings.smartcopy);
    keepfolders->setChecked(m_settings.keepfolders);
    // setText emits no textEdited, so the config is not rewritten.
    namepattern->setText(m_settings.namepattern);
    tracklangs->setText(m_settings.tracklangs);
    tracklangs->setEnabled(m_settings.track == int(Pieces::TrackMode::Preferred));
    chapters->setChecked(m_settings.chapters);
    // Runs after every output option is loaded, so the preview uses them all.
    showNamePreview();
    recurse->setChecked(m_settings.recurse);
    askoverwrite->setChecked(m_settings.askoverwrite);
    keeplist->setChecked(m_settings.keeplist);
    jobs->setCurrentIndex(Options::jobsOrDefault(m_settings.jobs) - 1);
    select(existing, m_settings.existing);
    showLoudness();
    versionLabel->setText(tr("Version %1").arg(m_main->versionText()));
}

void Tsettingsform::showSelectedPage()
{
    QTreeWidgetItem *item = pageList->currentItem();
    // Only top-level nodes map to pages, by their index.
    if (item && !item->parent())
        notebook->setCurrentIndex(pageList->indexOfTopLevelItem(item));
}

void Tsettingsform::samefolderClick()
{
    const bool c = samefolder->isChecked();
    // With outputs beside their sources, the open-folder option is idle too. It is also unchecked
    // and cleared in the config, and unchecking samefolder does not restore it.
    m_main->setOutputFolderEnabled(!c);
    openfolder->setEnabled(!c);
    m_settings.samefolder = c;
    if (c) {
        openfolder->setChecked(false);
        m_settings.openfolder = false;
    }
}

void Tsettingsform::openfolderClick()
{
    m_settings.openfolder = openfolder->isChecked();
}

void Tsettingsform::recurseClick()
{
    m_settings.recurse = recurse->isChecked();
}

void Tsettingsform::askoverwriteClick()
{
    m_settings.askoverwrite = askoverwrite->isChecked();
}

void Tsettingsform::jobsChange()
{
    m_settings.jobs = jobs->currentIndex() + 1;
}

void Tsettingsform::existingChange()
{
    m_settings.existing = existing->currentIndex();
}

void Tsettingsform::mp3srateChange()
{
    m_settings.mp3srate = mp3srate->currentIndex();
}

void Tsettingsform::mp3modeChange()
{
    m_settings.mp3mode = mp3mode->currentIndex();
}

void Tsettingsform::mp3bitrateChange()
{
    m_settings.mp3bitrate = mp3bitrate->currentIndex();
}

void Tsettingsform::mp3vbrChange()
{
    // Position 0 (Off) stores -1.
    m_settings.mp3vbr = mp3vbr->currentIndex() - 1;
    // A VBR encoding has no fixed bitrate.
    mp3bitrate->setEnabled(mp3vbr->currentIndex() == 0);
}

void Tsettingsform::smartcopyClick()
{
    m_settings.smartcopy = smartcopy->isChecked();
}

void Tsettingsform::wavsrateChange()
{
    m_settings.wavsrate = wavsrate->currentIndex();
}

void Tsettingsform::wavmodeChange()
{
    m_settings.wavmode = wavmode->currentIndex();
}

void Tsettingsform::showNamePreview()
{
    const QString source = m_main->selectedSource();
    SourceAudio facts;
    // A selected row whose source is an existing file is probed; otherwise an example title stands
    // in.
    if (!source.isEmpty() && QFileInfo(source).isFile())
        facts = probeSourceAudio(source, false);
    else
        facts.title = tr("Holiday", "an example title"); // until a row is selected
    const QString file = source.isEmpty() ? tr("holiday.mp4", "an example file name") : source;
    // A copy, so forcing the output beside the source leaves the real settings untouched.
    config c = m_settings;
    c.samefolder = true;
    c.keepfolders = false;
    // The first of several outputs: a chapter stands for any, a stream's for each.
    Pieces::Piece piece;
    const Pieces::TrackChoice tracks =
        Pieces::chooseTracks(facts, Pieces::TrackMode(c.track), Pieces::languageList(c.tracklangs));
    // With several chosen streams, the first piece is used; with one, the facts are narrowed to
    // that stream; with none, they stay as probed.
    if (tracks.streams.size() > 1)
        piece = Pieces::piecesFor(facts, tracks, false).front();
    else if (!tracks.streams.empty())
        facts = facts.withStream(tracks.streams.front());
    // Chapter splitting is shown as chapter 1 of 1 with an example title.
    if (c.chapters) {
        piece.chapter = 1;
        piece.chapters = 1;
        piece.chapterTitle = tr("Introduction", "an example chapter title");
    }
    const QFileInfo output(
        BatchTexts::outputFor(file, c, Encoding::planFor(c, facts).extension, QString(), &facts, &piece)
            .outfile);
    // Unknown fields are taken from the stored pattern itself.
    const QString unknown = NamePattern::unknownFields(m_settings.namepattern).join(QLatin1Char(' '));
    // Chapter outputs sit in their own folder, so that folder's name comes first.
    const QString example =
        (c.chapters ? output.dir().dirName() + QLatin1Char('/') : QString()) + output.fileName();
    namePreview->setText(unknown.isEmpty() ? tr("e.g. %1").arg(example)
                                           : tr("e.g. %1  (unknown: %2)").arg(example, unknown));
}

void Tsettingsform::okClick()
{
    // Settings are already written, so closing is all Ok does.
    close();
}

void Tsettingsform::openSite()
{
    Launcher::open(Links::homePageUrl());
}

void Tsettingsform::writeToSupport()
{
    Launcher::open(Links::supportMailUrl());
}

void Tsettingsform::selectPage(int node)
{
    // A node past the end yields no item and is ignored.
    if (QTreeWidgetItem *item = pageList->topLevelItem(node))
        pageList->setCurrentItem(item);
}

void Tsettingsform::showCentred()
{
    showNamePreview(); // the selected row may be another one now
    // Centred only when hidden, so a visible dialog stays where it was moved.
    if (!isVisible()) {
        const QRect main = m_main->frameGeometry();
        // A 482x307 dialog over a main window centred at (600, 400) goes to (359, 247).
        move(main.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    activateWindow();
}
