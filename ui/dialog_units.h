#pragma once

// How big a window opens and where: sizes in dialog units of its font, never
// larger than the screen, long texts that scroll, a window placed beside
// another.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QBoxLayout;
class QDialog;
class QFont;
class QLineEdit;
class QScrollArea;
class QWidget;

// Dialog units of a font: a horizontal unit is a quarter of the average
// character width, a vertical unit an eighth of the character height, so a
// window laid out in them grows with its font.
QSize DialogUnitsToPixels(const QFont& font, int widthUnits, int heightUnits);

// Gives a window with a layout its size in dialog units of its own font, or
// the size its layout needs when that is larger, so that no text is cut at any
// font or scale. A window without a list or tree keeps that size. Never
// larger than the screen's free area: its long texts scroll then (see
// ScrollTexts).
void OpenAtDialogUnits(QDialog& window, int widthUnits, int heightUnits, bool resizable);

// Moves the wrapped texts `texts`, which stand one below the other at place
// `index` of `layout`, into one frameless scroll area there, which takes
// `stretch` of the room the window has to spare. At their full height when
// the screen has room for it, they scroll on a small screen or with a large
// font rather than push the window's buttons off the screen.
QScrollArea* ScrollTexts(QBoxLayout& layout, int index, const QList<QWidget*>& texts, int stretch);

// Adds at place `index` of `layout` the read-only line `name` in which a
// stage window shows the one-line result it will hand to the main window,
// as soon as it is known.
QLineEdit* AddResultLine(QBoxLayout& layout, int index, const char* name);

// Where a window of `size` (its frame) goes beside the window framed
// `owner`, within `available`: to its right, else below, left or above it,
// whichever has the room first; where none has, the side with the most room,
// as far away as the screen allows.
QPoint PlaceBeside(const QRect& owner, const QSize& size, const QRect& available);
