#pragma once

#include <QSettings>
#include <QString>
#include <filesystem>
#include <optional>
#include <vector>

// The folders the desktop program keeps in its settings from one start to
// the next: the working folder and the Wine prefix last named (on the command
// line, or a prefix chosen in the main window), and the prefixes chosen
// lately.
inline const QString kWorkKey = QStringLiteral("workFolder");
inline const QString kPrefixKey = QStringLiteral("winePrefix");
inline const QString kRecentPrefixesKey = QStringLiteral("recentPrefixes");

// How many recent prefixes are offered.
inline constexpr int kRecentPrefixCount = 6;

std::optional<std::filesystem::path> RememberedFolder(const QSettings& settings,
                                                      const QString& key);
void RememberFolder(QSettings& settings, const QString& key, const std::filesystem::path& folder);

// Remembers `prefix` as the one last named, first of the recent ones.
void RememberPrefix(QSettings& settings, const std::filesystem::path& prefix);
// The recent prefixes, the latest first.
std::vector<std::filesystem::path> RecentPrefixes(const QSettings& settings);
