/*
 * Decodes bytes for display as a whole: a single invalid sequence makes every byte read as
 * Windows-1252.
 */
#include "app/display_text.h"

#include "app/text.h"

QString ToDisplayText(const std::string& bytes) {
    if (IsValidUtf8(bytes)) {
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (char c : bytes) {
        // Without the cast, bytes from 0x80 up could turn negative where char is signed.
        text.append(QChar(Windows1252ToUtf16(static_cast<unsigned char>(c))));
    }
    return text;
}
