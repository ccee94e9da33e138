#pragma once

// What the windows take from the program itself: its settings, its icon and
// the pictures of its trees.

#include <QIcon>
#include <QList>
#include <QSettings>
#include <QString>

class QCheckBox;
class QComboBox;
class QWidget;

// The desktop program's settings: the platform's own place for organisation
// and application "Velmora", ~/.config/Velmora/Velmora.conf on Linux.
QSettings ProgramSettings();

// What a window keeps from one start to the next, under `key` in the
// settings. The size and position: restored now (never beyond the screen,
// never below what the window needs), kept each time it closes. A check box
// or a drop-down list: its choice restored now (an entry the list no longer
// has leaves it as it is), kept at every change.
void RememberGeometry(QWidget& window, const QString& key);
void RememberChoice(QCheckBox& box, const QString& key);
void RememberChoice(QComboBox& box, const QString& key);

// The program's icon, at every size it is drawn in.
QIcon ProgramIcon();

// The six small pictures of the windows' trees, cut from one strip of 16 by
// 16 pixel images in which white is transparent, and from one of 32 by 32 for
// screens scaled beyond 100 %: 0 region, 1 country, 2 state, 3 city, 4
// airport, 5 aircraft.
using ImageList = QList<QIcon>;
ImageList LoadTreeImages();
