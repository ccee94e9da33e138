#include "app/remembered_folders.h"

#include <QByteArray>
#include <QUtf8StringView>
#include <QVariant>
#include <QVariantList>

namespace {

// A folder is kept as text, readable in the settings file, when its name is
// UTF-8, and byte for byte when it is not, so that it always comes back as
// it was named.
QVariant StoredFolder(const std::filesystem::path& folder) {
    const QByteArray bytes = QByteArray::fromStdString(folder.string());
    if (QUtf8StringView(bytes).isValidUtf8()) {
        return QString::fromUtf8(bytes);
    }
    return bytes;
}

std::filesystem::path FolderOf(const QVariant& stored) {
#ifdef _WIN32
    // Windows names are UTF-16, kept as their UTF-8; a path made from those
    // bytes would read them in the ANSI code page.
    return std::filesystem::path(stored.toString().toStdWString());
#else
    return std::filesystem::path(stored.toByteArray().toStdString());
#endif
}

}  // namespace

std::optional<std::filesystem::path> RememberedFolder(const QSettings& settings,
                                                      const QString& key) {
    const QVariant stored = settings.value(key);
    if (stored.toByteArray().isEmpty()) {
        return std::nullopt;
    }
    return FolderOf(stored);
}

void RememberFolder(QSettings& settings, const QString& key, const std::filesystem::path& folder) {
    settings.setValue(key, StoredFolder(folder));
}

void RememberPrefix(QSettings& settings, const std::filesystem::path& prefix) {
    RememberFolder(settings, kPrefixKey, prefix);
    QVariantList recent{StoredFolder(prefix)};
    for (const std::filesystem::path& earlier : RecentPrefixes(settings)) {
        if (earlier != prefix && recent.size() < kRecentPrefixCount) {
            recent.push_back(StoredFolder(earlier));
        }
    }
    settings.setValue(kRecentPrefixesKey, recent);
}

std::vector<std::filesystem::path> RecentPrefixes(const QSettings& settings) {
    std::vector<std::filesystem::path> recent;
    for (const QVariant& stored : settings.value(kRecentPrefixesKey).toList()) {
        if (!stored.toByteArray().isEmpty()) {
            recent.push_back(FolderOf(stored));
        }
    }
    return recent;
}
