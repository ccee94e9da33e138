/*
 * Turns the byte texts of the procedures into what the windows show. Phrase corrections run first,
 * on the raw bytes; a status text is then decoded and scanned once, left to right, for digit runs
 * that stand alone, which are regrouped by the default locale. The functions keep no state between
 * calls.
 */
#include "ui/window_texts.h"

#include <QLocale>
#include <array>
#include <utility>

#include "ui/qt_message_presenter.h"

namespace {

// Whole phrases, so that a name that happens to hold the misspelled word
// stays as it is.
constexpr std::array<std::pair<const char*, const char*>, 6> kCorrections = {{
    {"Not Inmported.", "Not Imported."},
    {"Decompliling AI traffic", "Decompiling AI traffic"},
    {"Aircraft and scenry must", "Aircraft and scenery must"},
    {"Aircraft, scenry and traffic must", "Aircraft, scenery and traffic must"},
    {"new AI airctaft are saved", "new AI aircraft are saved"},
    {"replace tha AI plans", "replace the AI plans"},
}};

// ASCII digits only; QChar::isDigit would also take the digits of other scripts.
bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Whether the digits end where a count ends: at the end, a blank, a comma,
// a bracket, a percent sign, or a full stop that ends a sentence.
bool EndsCount(const QString& text, qsizetype at) {
    if (at >= text.size()) {
        return true;
    }
    const QChar c = text[at];
    // "1234." at the end of a sentence is a count, "1234.5" and "1234.bgl" are not.
    if (c == QLatin1Char('.')) {
        return at + 1 >= text.size() || text[at + 1].isSpace();
    }
    return c.isSpace() || c == QLatin1Char(',') || c == QLatin1Char(')') ||
           c == QLatin1Char(';') || c == QLatin1Char('%');
}

// A sign, letter, underscore or comma before the digits rules them out, so "-1234" and the "234"
// of "1,234" stay as they are.
bool StartsCount(const QString& text, qsizetype at) {
    return at == 0 || text[at - 1].isSpace() || text[at - 1] == QLatin1Char('(');
}

}  // namespace

std::string CorrectedWindowText(std::string bytes) {
    for (const auto& [wrong, right] : kCorrections) {
        const std::string from(wrong);
        const std::string to(right);
        // The search resumes behind the inserted text, so a replacement is never searched again
        // for the same phrase.
        for (size_t at = bytes.find(from); at != std::string::npos;
             at = bytes.find(from, at + to.size())) {
            bytes.replace(at, from.size(), to);
        }
    }
    return bytes;
}

std::string CorrectedCaption(const std::string& caption) {
    return caption == "Orvandel" ? std::string(kProductName) : caption;
}

QString WindowStatusText(const std::string& bytes) {
    const QString text = ToDisplayText(CorrectedWindowText(bytes));
    const QLocale locale;
    QString shown;
    // Everything before `done` is already in `shown`; text left unchanged is copied with the next
    // count or at the end.
    qsizetype done = 0;
    for (qsizetype at = 0; at < text.size();) {
        if (!IsDigit(text[at]) || !StartsCount(text, at)) {
            ++at;
            continue;
        }
        qsizetype end = at;
        while (end < text.size() && IsDigit(text[end])) {
            ++end;
        }
        bool ok = false;
        const qlonglong value = text.mid(at, end - at).toLongLong(&ok);
        // A leading zero keeps "0012" from becoming "12", and a run too long for qlonglong clears
        // `ok` and stays as written.
        if (end - at >= 4 && ok && text[at] != QLatin1Char('0') && EndsCount(text, end)) {
            shown += text.mid(done, at - done) + locale.toString(value);
            done = end;
        }
        at = end;
    }
    return shown + text.mid(done);
}
