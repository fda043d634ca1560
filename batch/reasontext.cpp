/*
 * Turns reasons stored in English into the user's language, one line at a time. The forms table
 * lists every reason the program writes, and two lazily built views of it drive the matching.
 * Forms without placeholders go into a hash for an exact lookup. Forms with %N become anchored
 * regular expressions whose groups capture the arguments, tried longest first. Each captured
 * argument is itself passed through the same matching, a few levels deep, before it is put into
 * the translated form. A line that matches no form is returned unchanged.
 */
#include "reasontext.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace ReasonText {

namespace {

// Every form of a reason the program writes, as written where it is made.
constexpr const char *forms[] = {
    // the list
    QT_TRANSLATE_NOOP("Reason", "not a regular file"),
    QT_TRANSLATE_NOOP("Reason", "cannot read the file: %1"),
    QT_TRANSLATE_NOOP("Reason", "cannot read: %1"),
    QT_TRANSLATE_NOOP("Reason", "cannot read the folder: %1"),
    QT_TRANSLATE_NOOP("Reason", "the link leads to no file"),
    QT_TRANSLATE_NOOP("Reason", "the path is too long"),
    QT_TRANSLATE_NOOP("Reason", "the name is not valid in the current encoding"),
    QT_TRANSLATE_NOOP("Reason", "no such file or folder"),
    QT_TRANSLATE_NOOP("Reason", "not a video file of a known type"),
    QT_TRANSLATE_NOOP("Reason", "no audio stream"),
    QT_TRANSLATE_NOOP("Reason", "a URL, not a local file"),
    QT_TRANSLATE_NOOP("Reason", "not a valid file name"),
    QT_TRANSLATE_NOOP("Reason", "a playlist in a playlist is not opened"),
    QT_TRANSLATE_NOOP("Reason", "the playlist is larger than %1 MB"),
    // the batch
    QT_TRANSLATE_NOOP("Reason", "the file is no longer there"),
    QT_TRANSLATE_NOOP("Reason", "could not create the folder %1"),
    QT_TRANSLATE_NOOP("Reason", "the output %1 is a source file"),
    QT_TRANSLATE_NOOP("Reason", "copied without re-encoding"),
    QT_TRANSLATE_NOOP("Reason", "no audio track in %1: the default track was taken"),
    QT_TRANSLATE_NOOP("Reason", "converted whole: the chapters could not be read"),
    QT_TRANSLATE_NOOP("Reason", "WAV cannot hold %1 as it is: decoded to %2 without rounding"),
    QT_TRANSLATE_NOOP("Reason", "%1-bit floating-point PCM of this byte order"),
    QT_TRANSLATE_NOOP("Reason", "signed 8-bit PCM"),
    QT_TRANSLATE_NOOP("Reason", "%1-bit PCM"),
    QT_TRANSLATE_NOOP("Reason", "unsigned %1-bit PCM"),
    QT_TRANSLATE_NOOP("Reason", "big-endian %1-bit PCM"),
    QT_TRANSLATE_NOOP("Reason", "chapters encoded to FLAC without loss: a copied piece would keep the "
                                "whole file's length and checksum in its header"),
    QT_TRANSLATE_NOOP("Reason", "re-encoded to change its loudness"),
    QT_TRANSLATE_NOOP("Reason", "cover left out: %1"),
    QT_TRANSLATE_NOOP("Reason", "no frame could be taken from the video"),
    QT_TRANSLATE_NOOP("Reason", "the picture in the file could not be read"),
    QT_TRANSLATE_NOOP("Reason", "could not write %1: %2"),
    QT_TRANSLATE_NOOP("Reason", "%1 files carry no loudness tags"),
    QT_TRANSLATE_NOOP("Reason", "the tag writer could not be loaded: %1"),
    QT_TRANSLATE_NOOP("Reason", "the loudness tags could not be written"),
    QT_TRANSLATE_NOOP("Reason", "%1 is not beside the program"),
    // the encoder and the output's check
    QT_TRANSLATE_NOOP("Reason", "the encoder wrote no file"),
    QT_TRANSLATE_NOOP("Reason", "the encoder wrote an empty file"),
    QT_TRANSLATE_NOOP("Reason", "the encoder wrote no audio"),
    QT_TRANSLATE_NOOP("Reason", "the encoder stopped responding"),
    QT_TRANSLATE_NOOP("Reason", "The encoder ended with exit status %1"),
    QT_TRANSLATE_NOOP("Reason", "Unknown error"),
    QT_TRANSLATE_NOOP("Reason", "could not rename the output to %1: %2"),
    QT_TRANSLATE_NOOP("Reason", "the decoder could not be loaded: %1"),
    QT_TRANSLATE_NOOP("Reason", "no channels or rate to measure"),
    QT_TRANSLATE_NOOP("Reason", "the audio could not be decoded: %1"),
    QT_TRANSLATE_NOOP("Reason", "the file could not be read: %1"),
};

// A form with placeholders, paired with the pattern that recognises a line written from it.
struct Form
{
    // The untranslated text: the translation key, and the length that orders the patterns.
    const char *source;
    QRegularExpression pattern; // the form with each %N as a group
};

// Built once, on the first call. It maps each form without a '%' to its source pointer, so an
// exact line costs one hash lookup and the same pointer can be handed to translated.
const QHash<QString, const char *> &plainForms()
{
    static const QHash<QString, const char *> plain = [] {
        QHash<QString, const char *> h;
        for (const char *f : forms) {
            if (!QByteArray(f).contains('%'))
                h.insert(QString::fromUtf8(f), f);
        }
        return h;
    }();
    return plain;
}

const std::vector<Form> &formsWithArguments()
{
    static const std::vector<Form> withArguments = [] {
        std::vector<Form> list;
        // Only %1 to %9 count as placeholders, as QString::arg numbers them.
        static const QRegularExpression argument(QStringLiteral("%[1-9]"));
        for (const char *f : forms) {
            const QString text = QString::fromUtf8(f);
            if (!text.contains(argument))
                continue;
            QString pattern;
            qsizetype at = 0;
            // The literal text between placeholders is escaped and each placeholder becomes a
            // greedy group. For "could not write %1: %2", the line "could not write a: b: c" gives
            // "a: b" and "c", because the first group takes as much as it can.
            for (const QRegularExpressionMatch &m : argument.globalMatch(text)) {
                pattern +=
                    QRegularExpression::escape(text.mid(at, m.capturedStart() - at)) + QStringLiteral("(.*)");
                at = m.capturedEnd();
            }
            pattern += QRegularExpression::escape(text.mid(at));
            // Anchoring makes a pattern match only when it spans the whole line, never a part of
            // it.
            list.push_back({f, QRegularExpression(QRegularExpression::anchoredPattern(pattern))});
        }
        // The most said first: "unsigned %1-bit PCM" before "%1-bit PCM", which would take it too.
        std::stable_sort(list.begin(), list.end(),
                         [](const Form &a, const Form &b) { return qstrlen(a.source) > qstrlen(b.source); });
        return list;
    }();
    return withArguments;
}

// Uses the same "Reason" context the table's QT_TRANSLATE_NOOP marks use. If no translation is
// loaded, it returns the source text.
QString translated(const char *source)
{
    return QCoreApplication::translate("Reason", source);
}

// What a line names is a reason in its turn ("cover left out: no frame could be taken ..."); a name
// or a number stays as it is.
QString shownLine(const QString &line, int depth)
{
    if (const char *plain = plainForms().value(line))
        return translated(plain);
    // From depth 3 on, an argument is only looked up exactly, which ends the recursion. A
    // top-level line therefore gets at most three levels of patterned forms.
    if (depth > 2)
        return line;
    for (const Form &form : formsWithArguments()) {
        const QRegularExpressionMatch m = form.pattern.match(line);
        if (!m.hasMatch())
            continue;
        const QString text = translated(form.source);
        // With no translation of this form, the line is kept as written rather than rebuilt, and
        // its arguments stay in English too.
        if (text == QLatin1String(form.source))
            return line;
        QStringList named;
        // Each argument is shown in turn, so a nested reason is translated before it is
        // substituted.
        for (int i = 1; i <= m.lastCapturedIndex(); ++i)
            named << shownLine(m.captured(i), depth + 1);
        // One pass over the text, so a %1 in a file's name stays a file's name.
        switch (named.size()) {
        case 1:
            return text.arg(named.at(0));
        case 2:
            return text.arg(named.at(0), named.at(1));
        // The table's forms have at most two placeholders. A match with any other count leaves the
        // line as it is.
        default:
            return line;
        }
    }
    // No form matched, for example the encoder's own words, so the line is kept.
    return line;
}

} // namespace

// Splits on '\n' and treats each line as a separate reason. Empty lines are kept in place by the
// split and the join.
QString shown(const QString &reason)
{
    if (reason.isEmpty())
        return reason;
    QStringList lines = reason.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = shownLine(line, 0);
    return lines.join(QLatin1Char('\n'));
}

} // namespace ReasonText
