#pragma once

// The texts of the procedures as the desktop's windows and boxes show them.
// The procedures keep their texts as the batch program prints them, which
// scripts read; the windows correct the misspellings of a few of them, and
// write the counts of their status lines as the desktop writes numbers.

#include <QString>
#include <string>

// `bytes` with the misspelled phrases of the procedures' texts corrected;
// everything else, names and paths among it, byte for byte.
std::string CorrectedWindowText(std::string bytes);

// A message box's caption: the name the cache refusals were once captioned
// with is Velmora's.
std::string CorrectedCaption(const std::string& caption);

// A status text or a progress line as a window shows it: corrected, and each
// count of four or more digits that stands as a word of its own written with
// the thousands separators of the desktop's locale. Digits inside a name
// (AF2_0001.bgl, fs2002) stay as they are.
QString WindowStatusText(const std::string& bytes);

// The tooltip of the "Hide Compiler" boxes of the traffic and the
// generation windows.
inline const QString kHideCompilerTip = QStringLiteral(
    "Ticked, the traffic tool runs unseen; cleared, its output shows in a console beside this "
    "window.");
