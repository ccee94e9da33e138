#pragma once

#include <QString>
#include <filesystem>

// A file name the user gave a Qt window (a file dialog's answer) as a path of
// the file system. On Windows a path made from narrow text takes its bytes
// for the ANSI code page, not for UTF-8, so a name with a letter beyond it
// would name another file: it is made from the name's UTF-16 instead.
inline std::filesystem::path PathFromFileName(const QString& name) {
#ifdef _WIN32
    return std::filesystem::path(name.toStdWString());
#else
    return std::filesystem::path(name.toStdString());
#endif
}
