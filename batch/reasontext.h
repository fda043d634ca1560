#pragma once

#include <QString>

// Why a file failed, was left out or was done in a way of its own. The batch and the list keep these
// reasons in English, as the unattended run prints them and the kept list stores them; the window
// shows them in the person's language.
namespace ReasonText {

// The reason in the person's language, line by line: a line of a known form ("cannot read the file:
// %1") is translated with what it names, anything else (the encoder's own words) stays as it is.
QString shown(const QString &reason);

} // namespace ReasonText
