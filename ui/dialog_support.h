#pragma once

// What the Qt windows share: dialog units, the runner of a window's long
// procedures, one at a time, the Qt side of the window interface, the
// program's pictures and the report-view lists.

#include <QAbstractTableModel>
#include <QApplication>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QSettings>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/window_sink.h"
#include "ui/qt_message_presenter.h"

class QBoxLayout;
class QDialog;
class QFont;
class QLineEdit;
class QMessageBox;
class QScrollArea;
class QTreeView;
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

// One per window: runs its long procedures one at a time and shows that the
// window works meanwhile. The procedures let the window's events run now and
// then; a command that arrives then is ignored, so that no second procedure
// starts on the state the first one is using. Meanwhile the window's buttons,
// check boxes and drop-down lists are shown disabled, the busy cursor is over
// it, and a request to close it is answered ("Velmora is still importing;
// ...") and carried out once the procedure is done.
class ProcedureRunner {
  public:
    explicit ProcedureRunner(QWidget& window) : window_(window) {}
    ~ProcedureRunner();
    ProcedureRunner(const ProcedureRunner&) = delete;
    ProcedureRunner& operator=(const ProcedureRunner&) = delete;

    bool running() const { return running_; }

    // Runs `procedure` unless one is running already; `activity` ("importing")
    // is what the answer to a close request says Velmora is doing. Commands
    // that only open a window or the editor pass no activity: they run
    // without the busy look.
    void Run(const QString& activity, const std::function<void()>& procedure);
    // While a procedure runs: answers the close request once, keeps `close`
    // to do after the procedure, and returns true. Otherwise false, and the
    // caller closes now.
    bool DeferClose(std::function<void()> close);
    // Enables `control` now, or, while a procedure runs, when it is done, so
    // that no button can be pressed in the middle of it.
    void Enable(QWidget& control);

  private:
    QWidget& window_;
    bool running_ = false;
    QString activity_;
    std::function<void()> close_;
    QList<QPointer<QWidget>> disabled_;
    QList<QPointer<QWidget>> enableAfter_;
    QPointer<QMessageBox> notice_;
};

// The column widths of a report-view list: `widthsAt` gives them for the
// list's inner width, when the window opens and whenever it is resized.
// Once the user has dragged a column's edge, the widths keep the proportions
// the user gave them instead.
void KeepColumnProportions(QTreeView& list, std::function<QList<int>(int width)> widthsAt);

// A one-column tree whose column is as wide as its widest shown item, and at
// least as wide as the tree: long names scroll sideways instead of being cut.
void KeepTreeColumnWide(QTreeView& tree);

// Check boxes of a list drawn with a clear outline: the style's own unticked
// box is a faint grey square on white.
void UseClearCheckBoxes(QTreeView& list);

// Where a window of `size` (its frame) goes beside the window framed
// `owner`, within `available`: to its right, else below, left or above it,
// whichever has the room first; where none has, the side with the most room,
// as far away as the screen allows.
QPoint PlaceBeside(const QRect& owner, const QSize& size, const QRect& available);

// Starts `commandLine`, an editor command ("notepad report.txt"), without
// waiting, and watches the desktop's opener: when it ends with a failure (no
// application for the file, say) an error box of `owner` names the file's
// host path, so that it can be opened by hand. A start failure is said by
// the process runner as before.
void OpenInEditor(QWidget& owner, const std::string& commandLine);

// The part of a window interface that every window answers alike: its
// message boxes, letting its events run and the busy cursor. `Sink` is the
// interface of the procedures the window runs (WindowSink or one derived from
// it); the window adds the rest, starting with its status box.
template <class Sink>
class QtWindowSink : public Sink {
  public:
    explicit QtWindowSink(QWidget* owner) : owner_(owner) {}

    void ShowMessage(const std::string& text, const std::string& caption,
                     MessageIcon icon) override {
        ShowWindowMessage(owner_, text, caption, icon);
    }
    void PumpEvents() override { QCoreApplication::processEvents(); }
    void BeginBusyCursor() override { QApplication::setOverrideCursor(Qt::WaitCursor); }
    void EndBusyCursor() override { QApplication::restoreOverrideCursor(); }

  private:
    QWidget* owner_;
};

// The desktop program's settings: the platform's own place for organisation
// and application "Velmora", ~/.config/Velmora/Velmora.conf on Linux.
QSettings ProgramSettings();

// The program's icon, at every size it is drawn in.
QIcon ProgramIcon();

// The six small pictures of the windows' trees, cut from one strip of 16 by
// 16 pixel images in which white is transparent, and from one of 32 by 32 for
// screens scaled beyond 100 %: 0 region, 1 country, 2 state, 3 city, 4
// airport, 5 aircraft.
using ImageList = QList<QIcon>;
ImageList LoadTreeImages();

// Formats a progress note (at most 511 characters) for the log category
// "velmora.trace", which is silent unless QT_LOGGING_RULES turns on
// "velmora.trace.debug"; nothing is shown to the user.
void DiagnosticTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A report-view list of rows of bytes: each row keeps the bytes it was given
// and is decoded only for display, so what a command takes from a row is
// exactly what was read. Holds tens of thousands of rows; a view asks only for
// the rows it shows.
class ByteRowModel : public QAbstractTableModel {
  public:
    // The original bytes of a cell, as a QByteArray.
    static constexpr int kBytesRole = Qt::UserRole + 1;

    explicit ByteRowModel(QStringList headings, QObject* parent = nullptr);

    // Replaces every row, shown in the order given (the procedures hand
    // their rows over sorted); a row's missing cells are empty.
    void SetRows(std::vector<std::vector<std::string>> rows);
    void Clear() { SetRows({}); }
    const std::string& Cell(int row, int column) const { return rows_[row][column]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    QStringList headings_;
    std::vector<std::vector<std::string>> rows_;
};

// The look of a report-view list: no tree decoration, whole-row single
// selection, headings that do not sort.
void SetUpReportView(QTreeView& view);
