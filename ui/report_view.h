#pragma once

// The report-view lists of the windows: rows of bytes shown decoded, and
// columns that keep their shares of the width.

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

class QTreeView;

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
