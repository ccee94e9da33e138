#pragma once

// The report-view lists of the windows: rows of bytes shown decoded, columns
// that start as wide as their content and keep the user's shares of the
// width, headings that sort, a filter box above, and Enter that opens a row
// as a double-click does.

#include <QAbstractTableModel>
#include <QList>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QTreeView;
class QTreeWidget;
class QWidget;

// The column widths of a report-view list: `widthsAt` gives them for the
// list's inner width, when the window opens, whenever it is resized and
// whenever the list gets new rows. Once the user has dragged a column's edge,
// the widths keep the proportions the user gave them instead.
void KeepColumnProportions(QTreeView& list, std::function<QList<int>(int width)> widthsAt);

// Widths that show what the columns hold: every column as wide as its heading
// and its widest shown cell; the `wideColumns` (a title, a folder) share the
// rest, in proportion to what they hold, and keep at least `wideShare` of
// the width, which the others give up in proportion when all do not fit.
std::function<QList<int>(int width)> ContentWidths(QTreeView& list, QList<int> wideColumns,
                                                  double wideShare = 0.25);

// A one-column tree whose column is as wide as its widest shown item, and at
// least as wide as the tree: long names scroll sideways instead of being cut.
void KeepTreeColumnWide(QTreeView& tree);

// Check boxes of a list drawn with a clear outline: the style's own unticked
// box is a faint grey square on white.
void UseClearCheckBoxes(QTreeView& list);

// The order and the filter of a list model that holds many rows, answered
// from its own records: a proxy that asked for each cell's shown text would
// decode it anew at every comparison, and a list of 600,000 flights would
// take seconds to sort.
class FastRowOrder {
  public:
    virtual ~FastRowOrder() = default;
    // Whether row `a` goes before row `b` by `column`, ascending.
    virtual bool RowLess(int a, int b, int column) const = 0;
    // Whether a cell of `row` that holds a text shows `needle` (not empty),
    // capitals and small letters alike.
    virtual bool RowContains(int row, const QString& needle) const = 0;
};

// Compares two cells as their texts show, capitals and small letters alike;
// equal ones by their bytes. Negative, zero or positive.
int CompareCellTexts(const std::string& a, const std::string& b);
// Whether `cell`, shown, holds `needle`, capitals and small letters alike.
bool CellContains(const std::string& cell, const QString& needle);

// The shown order and filter of a report-view list. Sorted by nothing, it
// keeps the rows in the order its source gives them (the procedures hand
// them over sorted); a heading's third click comes back to it. Sorts numbers
// as numbers: by the source's FastRowOrder where it has one, else by
// kSortRole where a cell gives it, else by the shown text.
class ReportProxyModel : public QSortFilterProxyModel {
    Q_OBJECT

  public:
    // What a cell sorts by when it is not its text: a count, a share.
    static constexpr int kSortRole = Qt::UserRole + 3;

    explicit ReportProxyModel(QObject* parent = nullptr);

    // The rows shown are those with a text cell holding `text`; an empty
    // text shows every row.
    void SetFilterText(const QString& text);
    const QString& filterText() const { return filter_; }

    // The source row of a shown one, or -1 for an invalid index.
    int SourceRow(const QModelIndex& index) const;

    // A heading sorts from A first unless its source says otherwise.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setSourceModel(QAbstractItemModel* source) override;

  protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

  private:
    QString filter_;
    const FastRowOrder* fast_ = nullptr;
};

// A report-view list of rows of bytes: each row keeps the bytes it was given
// and is decoded only for display, so what a command takes from a row is
// exactly what was read. Holds hundreds of thousands of rows; a view asks
// only for the rows it shows.
class ByteRowModel : public QAbstractTableModel, public FastRowOrder {
  public:
    // The original bytes of a cell, as a QByteArray.
    static constexpr int kBytesRole = Qt::UserRole + 1;

    explicit ByteRowModel(QStringList headings, QObject* parent = nullptr);

    // Columns whose cells are counts (decimal digits): shown with the
    // desktop's thousands separators, to the right, and sorted as numbers.
    void SetCountColumns(QList<int> columns);
    // The tooltip of a heading whose meaning its short text does not give.
    void SetHeadingTip(int column, const QString& tip);

    // Replaces every row, shown in the order given (the procedures hand
    // their rows over sorted); a row's missing cells are empty.
    void SetRows(std::vector<std::vector<std::string>> rows);
    void Clear() { SetRows({}); }
    const std::string& Cell(int row, int column) const { return rows_[row][column]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    bool RowLess(int a, int b, int column) const override;
    bool RowContains(int row, const QString& needle) const override;

  private:
    bool IsCountColumn(int column) const;
    long long CountOf(int row, int column) const;
    // Each row's place in the order of a text column, made at the first
    // sort by it after a fill: a comparison of two places is as quick as
    // one of two counts.
    const std::vector<int>& PlacesIn(int column) const;

    QStringList headings_;
    QStringList headingTips_;
    QList<int> countColumns_;
    std::vector<std::vector<std::string>> rows_;
    // Per count column, its cells' values, parsed once per fill.
    std::vector<std::vector<long long>> counts_;
    mutable std::vector<std::vector<int>> places_;
};

// Sets up `view` as a report-view list of `rows`: no tree decoration,
// whole-row single selection, and headings that sort by a click through the
// returned proxy, which is the view's model.
ReportProxyModel* SetUpReportView(QTreeView& view, QAbstractItemModel& rows);

// Calls `open` with the source row of a double-clicked row, and of the
// current row on Enter; with `belowRowsToo` a double-click below the last row
// calls it with -1 too, and the double-click goes no further.
void OpenRowsOnDoubleClickAndEnter(QTreeView& list, std::function<void(int sourceRow)> open,
                                   bool belowRowsToo = false);

// Puts a filter box above `list`, in its place in its layout or splitter,
// that shows only the rows holding its text; Ctrl+F in the list's window
// goes to it. The box is named `name`.
QLineEdit* AddFilterBox(QTreeView& list, ReportProxyModel& rows, const char* name);

// The same for a tree: the items without children (the airports of the
// scenery tree) that hold the text show, with the items above them,
// expanded; the others are hidden.
QLineEdit* AddTreeFilterBox(QTreeWidget& tree, const char* name);

// What a tree filter shows for `text`: the items that hold it and are
// without children, their parents, and nothing else.
void FilterTree(QTreeWidget& tree, const QString& text);
