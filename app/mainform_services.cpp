// The main window's helpers: update check, help and web links.
#include "mainform.h"

#include "application.h"

#include "launch/help.h"
#include "launch/links.h"
#include "update/checkpad.h"

// Points the updater at the update file and the site, with dialogs for failures and downloads.
void Tmainform::createUpdater()
{
    m_updater = new TmGetNewVer(this);
    m_updater->URLCurrVerFile = Links::updateFileUrl();
    m_updater->SiteName = Links::siteHost();
    m_updater->FailureDlg = true;
    m_updater->DownloadDlg = true;
}

void Tmainform::checkForUpdates()
{
    // Relies on createUpdater, which FormCreate has already called.
    m_updater->Check();
}

void Tmainform::showHelpContents()
{
    OpenHelpFile(helpFilePath());
}

void Tmainform::openMoreFormats()
{
    openHomePage();
}
