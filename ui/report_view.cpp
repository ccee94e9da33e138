/*
 * Gives list and tree views their column widths, sorting, filtering and opening of rows, largely
 * through helper objects parented to the view they serve and driven by its events and signals.
 * Rows enter ByteRowModel::SetRows as bytes, and ReportProxyModel orders and filters them for the
 * view; a source model that implements FastRowOrder answers both questions itself by row number.
 * Filter boxes feed SetFilterText for a list and FilterTree for a tree. SetUpReportView has to run
 * before KeepColumnProportions, which looks up the view's model once, when called. RowOpener
 * reports source rows, so sorting and filtering do not change what is opened.
 */
#include "ui/report_view.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStyleOption>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>

#include "core/display_text.h"
#include "ui/qt_message_presenter.h"

namespace {

// Something to do to a list or tree whenever its rows area is resized. The
// view itself is not asked which its rows area is: the area's last events
// come while the view is being destroyed.
class RowsAreaWatcher : public QObject {
  public:
    // The view is the parent, so a watcher made with a bare `new` lives exactly as long as its
    // view and needs no owner elsewhere.
    explicit RowsAreaWatcher(QTreeView& view) : QObject(&view), rows_(view.viewport()) {
        rows_->installEventFilter(this);
    }

  protected:
    // Called only from the event filter, never from this constructor; a derived class makes its
    // own first call once its members are set.
    virtual void Resized() = 0;
    QWidget& rows() const { return *rows_; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && watched == rows_) {
            Resized();
        }
        // The resize is only observed, never swallowed: the view still has to lay itself out for
        // it.
        return QObject::eventFilter(watched, event);
    }

  private:
    QWidget* rows_;
};

// Keeps the columns of one list at their proportions whenever its rows area
// changes its width.
class ColumnKeeper : public RowsAreaWatcher {
  public:
    // The model is looked up here once, so the list must already have the one it will keep; a
    // model set later would not be heard when its rows are reset.
    ColumnKeeper(QTreeView& list, std::function<QList<int>(int)> widthsAt)
        : RowsAreaWatcher(list), list_(list), widthsAt_(std::move(widthsAt)) {
        connect(list.header(), &QHeaderView::sectionResized, this,
                [this](int, int, int) { OnSectionResized(); });
        // New rows bring new widths, until the user gives the columns theirs.
        if (QAbstractItemModel* model = list.model()) {
            connect(model, &QAbstractItemModel::modelReset, this, [this] {
                if (userShares_.isEmpty()) {
                    Resized();
                }
            });
        }
        // The list may already have its size, in which case no resize event would come to set the
        // first widths.
        Resized();
    }

  protected:
    void Resized() override {
        // A list not laid out yet can have no width; dividing it up would squeeze the columns to
        // nothing, so the next resize is awaited.
        const int width = rows().width();
        if (width <= 0) {
            return;
        }
        QList<int> widths;
        if (userShares_.isEmpty()) {
            widths = widthsAt_(width);
        } else {
            // A share is taken of the present width: a column dragged to 100 in a list of 400 has
            // the share 0.25 and becomes 200 when the list grows to 800.
            for (double share : userShares_) {
                widths << static_cast<int>(share * width);
            }
        }
        // setColumnWidth emits sectionResized before it returns. Without this flag
        // OnSectionResized would take these widths for the user's, and `widthsAt_` would not be
        // asked again.
        applying_ = true;
        for (int column = 0; column < widths.size(); ++column) {
            list_.setColumnWidth(column, widths[column]);
        }
        applying_ = false;
    }

  private:
    // The user's own widths, as shares of the width they were given at.
    void OnSectionResized() {
        const int width = rows().width();
        if (applying_ || width <= 0) {
            return;
        }
        // The shares of all columns are taken anew, not just that of the dragged one. From here on
        // the list is no longer measured by content, neither on a resize nor on a model reset.
        userShares_.clear();
        for (int column = 0; column < list_.header()->count(); ++column) {
            userShares_ << static_cast<double>(list_.columnWidth(column)) / width;
        }
    }

    QTreeView& list_;
    std::function<QList<int>(int)> widthsAt_;
    // Empty until the user drags a column; being empty is what tells Resized to ask `widthsAt_`.
    QList<double> userShares_;
    bool applying_ = false;
};

// Keeps a tree's first column as wide as its rows area or its content, whichever is more, so that
// long texts are reached by scrolling sideways and not cut off. The width the view suggests
// depends on the rows it has laid out, hence the many signals that lead to a new measurement.
class WideTreeColumn : public RowsAreaWatcher {
  public:
    explicit WideTreeColumn(QTreeView& tree) : RowsAreaWatcher(tree), tree_(tree) {
        // A stretched last section is fitted to the rows area, which would undo any greater width
        // given to it.
        tree.header()->setStretchLastSection(false);
        tree.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        connect(&tree, &QTreeView::expanded, this, &WideTreeColumn::Later);
        connect(&tree, &QTreeView::collapsed, this, &WideTreeColumn::Later);
        connect(tree.verticalScrollBar(), &QScrollBar::valueChanged, this, &WideTreeColumn::Later);
        if (QAbstractItemModel* model = tree.model()) {
            connect(model, &QAbstractItemModel::rowsInserted, this, &WideTreeColumn::Later);
            connect(model, &QAbstractItemModel::rowsRemoved, this, &WideTreeColumn::Later);
            connect(model, &QAbstractItemModel::modelReset, this, &WideTreeColumn::Later);
            connect(model, &QAbstractItemModel::dataChanged, this, &WideTreeColumn::Later);
        }
        Later();
    }

  protected:
    void Resized() override { Later(); }

  private:
    // Once per burst of changes: a fill of the tree inserts thousands of
    // rows one after the other.
    void Later() {
        if (!pending_) {
            pending_ = true;
            // A timer of zero fires once control is back in the event loop. So 5000 rows inserted
            // in one go ask for a measurement 5000 times and get one. With `this` as context,
            // nothing fires after the watcher is gone.
            QTimer::singleShot(0, this, [this] {
                // Cleared before Apply, so that a change which Apply itself sets off can schedule
                // another round.
                pending_ = false;
                Apply();
            });
        }
    }
    void Apply() {
        // Public only where the view is taken as any item view.
        const QAbstractItemView& view = tree_;
        // With a rows area of 200, content of 340 gives a column of 340 and a horizontal scroll
        // bar, while content of 120 gives 200 and none.
        const int wanted = std::max(rows().width(), view.sizeHintForColumn(0));
        if (wanted > 0 && tree_.columnWidth(0) != wanted) {
            tree_.setColumnWidth(0, wanted);
        }
    }

    QTreeView& tree_;
    bool pending_ = false;
};

// The style's own check box, with an outline in the text's colour.
class ClearCheckBoxStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        // The style's own box is painted first, so the outline lies on top of it; other elements
        // are left just as the style draws them.
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (element != PE_IndicatorItemViewItemCheck) {
            return;
        }
        // The painter goes on to draw the rest of the row, so its pen and brush are put back
        // afterwards.
        painter->save();
        QColor outline = option->palette.color(
            option->state & State_Enabled ? QPalette::Active : QPalette::Disabled, QPalette::Text);
        outline.setAlphaF(option->state & State_Enabled ? 0.75 : 0.4);
        painter->setPen(QPen(outline, 1));
        painter->setBrush(Qt::NoBrush);
        // Half a pixel inwards puts a pen one pixel wide on the middle of the pixels: a box 13
        // wide is outlined from 0.5 to 12.5, sharp and inside its own rectangle.
        painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
        painter->restore();
    }
};


bool IsAscii(const std::string& text) {
    // The cast matters where char is signed: the byte 0xE9 would be -23 there and pass as below
    // 0x80.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Touches A to Z alone and does not depend on the locale, so it is meant for text that IsAscii has
// accepted or for comparing single ASCII bytes.
char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

int Sign(int value) {
    return (value > 0) - (value < 0);
}

// Double-clicks and Enter on the rows of a list.
class RowOpener : public QObject {
  public:
    // Two filters are needed because mouse events arrive at the rows area while key presses arrive
    // at the list itself.
    RowOpener(QTreeView& list, std::function<void(int)> open, bool belowRowsToo)
        : QObject(&list),
          list_(list),
          rows_(list.viewport()),
          open_(std::move(open)),
          belowRowsToo_(belowRowsToo) {
        rows_->installEventFilter(this);
        list.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == rows_ && event->type() == QEvent::MouseButtonDblClick) {
            const QModelIndex index =
                list_.indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            // With `belowRowsToo_`, a double-click on the empty space calls `open_` with -1, so
            // such a callback must expect a row that does not exist.
            if (index.isValid() || belowRowsToo_) {
                open_(SourceRow(index));
            }
            // When the empty space counts too, the event ends here; otherwise the view still gets
            // its double-click.
            return belowRowsToo_;
        }
        if (watched == &list_ && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Without a current row the key is passed on, so `open_` never gets -1 from the
            // keyboard.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
                list_.currentIndex().isValid()) {
                open_(SourceRow(list_.currentIndex()));
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    // Callers know rows by their place in the source model. If a sorted list shows source row 7 at
    // the top, a double-click there gives 7, not 0. A list without the proxy gives its own row
    // number, and an invalid index gives -1.
    int SourceRow(const QModelIndex& index) const {
        if (const auto* proxy = qobject_cast<const ReportProxyModel*>(index.model())) {
            return proxy->SourceRow(index);
        }
        return index.isValid() ? index.row() : -1;
    }

    QTreeView& list_;
    QWidget* rows_;
    std::function<void(int)> open_;
    bool belowRowsToo_;
};

// The filter box of a list or a tree, put in the view's place with the view
// below it.
QLineEdit* PutFilterBoxAbove(QAbstractItemView& view, const char* name) {
    QWidget* parent = view.parentWidget();
    auto* holder = new QWidget;
    holder->setObjectName(QString::fromLatin1(name) + QStringLiteral("Holder"));
    holder->setSizePolicy(view.sizePolicy());
    // The holder must take the view's place before the view moves into it, for the place is found
    // through the view. A splitter and a layout each have their own way of swapping a widget.
    if (auto* splitter = qobject_cast<QSplitter*>(parent)) {
        splitter->replaceWidget(splitter->indexOf(&view), holder);
    } else if (parent && parent->layout()) {
        // The layout hands back the item that held the view, now the caller's to delete; the view
        // itself is not deleted with it.
        delete parent->layout()->replaceWidget(&view, holder, Qt::FindChildrenRecursively);
    } else {
        holder->setParent(parent);
    }
    auto* box = new QLineEdit(holder);
    box->setObjectName(QString::fromLatin1(name));
    box->setPlaceholderText(QStringLiteral("Filter (Ctrl+F)"));
    box->setClearButtonEnabled(true);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(box);
    // Moves the view into the holder, below the box; the stretch of 1 gives it all the height the
    // box does not need.
    column->addWidget(&view, 1);
    // Enter in the box goes on to the rows it left.
    QObject::connect(box, &QLineEdit::returnPressed, &view, [&view] {
        view.setFocus(Qt::ShortcutFocusReason);
        // Moving the focus alone would leave no current row, and RowOpener ignores Enter without
        // one. With the first row made current, a second Enter opens it.
        if (!view.currentIndex().isValid() && view.model() && view.model()->rowCount() > 0) {
            view.setCurrentIndex(view.model()->index(0, 0));
        }
    });
    // Asked for only now that the view sits in the holder, so that window() is the window it
    // finally belongs to and the shortcut works from anywhere in that window.
    auto* find = new QShortcut(QKeySequence::Find, view.window());
    QObject::connect(find, &QShortcut::activated, box, [box] {
        box->setFocus(Qt::ShortcutFocusReason);
        box->selectAll();
    });
    return box;
}

// Above this many rows a filter waits for a pause in the typing: each new
// filter goes through every row.
constexpr int kRowsFilteredAtOnce = 50000;
// Counted from the last keystroke, since each one starts the timer again.
constexpr int kTypingPauseMilliseconds = 200;

}  // namespace

// The keeper belongs to the list, so nothing is returned. `widthsAt` gets the width of the rows
// area and returns one width per column, from the first on.
void KeepColumnProportions(QTreeView& list, std::function<QList<int>(int width)> widthsAt) {
    new ColumnKeeper(list, std::move(widthsAt));
}

// Returns a function that measures the list each time it is called, so new rows give new widths.
// It holds `list` by reference and must not be called after the list is gone. Columns not named in
// `wideColumns` get what they need first, and the wide ones divide the rest. A `wideShare` of 0
// reserves nothing for the wide columns, not even their headings.
std::function<QList<int>(int width)> ContentWidths(QTreeView& list, QList<int> wideColumns,
                                                  double wideShare) {
    return [&list, wideColumns, wideShare](int width) {
        // Public only where the view is taken as any item view.
        const QAbstractItemView& view = list;
        const QHeaderView& header = *list.header();
        const int columns = list.model() ? list.model()->columnCount() : 0;
        QList<int> widths(columns, 0);
        int narrow = 0;
        int narrowHeadings = 0;
        int wideContent = 0;
        int wideHeadings = 0;
        int wideCount = 0;
        for (int column = 0; column < columns; ++column) {
            const int heading = header.sectionSizeHint(column);
            // The heading is the least a column asks for, which also covers a list with no rows to
            // measure.
            widths[column] = std::max(view.sizeHintForColumn(column), heading);
            if (wideColumns.contains(column)) {
                wideContent += widths[column];
                wideHeadings += heading;
                ++wideCount;
            } else {
                narrow += widths[column];
                narrowHeadings += heading;
            }
        }
        // Less a pixel, so that rounding never brings a horizontal scroll bar.
        const int room = std::max(0, width - 1);
        // The wide columns keep at least their share of the list: a title
        // cut to its first word says nothing. The short ones give way to
        // them in proportion when both do not fit.
        const int wideAtLeast =
            wideCount > 0 && wideShare > 0
                ? std::min(room, std::max(wideHeadings, static_cast<int>(room * wideShare)))
                : 0;
        // Say room is 400 and the wide columns are due 200, while two short ones want 200 and 100
        // over headings of 60 and 40. Together that is 500, so the short ones get 200. They keep
        // their headings, 100 in all, and halve the 200 beyond them: 60 + 70 = 130 and 40 + 30 =
        // 70. They never go below their headings, even if the wide ones then get less than their
        // share.
        const int narrowRoom =
            narrow + wideAtLeast <= room ? narrow : std::max(narrowHeadings, room - wideAtLeast);
        int used = 0;
        for (int column = 0; column < columns; ++column) {
            if (wideColumns.contains(column)) {
                continue;
            }
            if (narrow > narrowRoom) {
                const int heading = header.sectionSizeHint(column);
                const long long spare = narrow - narrowHeadings;
                widths[column] =
                    heading + (spare > 0 ? static_cast<int>((widths[column] - heading) *
                                                            static_cast<long long>(
                                                                narrowRoom - narrowHeadings) /
                                                            spare)
                                         : 0);
            }
            used += widths[column];
        }
        // Each wide column its heading, where there is room for it, and a
        // share of the rest by what it holds beyond.
        const int rest = std::max(0, room - used);
        // Say 320 is left for two wide columns with headings of 50 and contents of 300 and 200.
        // The headings take 100, and the other 220 are split 250 to 150, which gives 50 + 137 =
        // 187 and 50 + 82 = 132. Rounding down keeps the sum within the room.
        const bool headingsFit = wideShare > 0 && rest >= wideHeadings;
        const int spare = headingsFit ? rest - wideHeadings : rest;
        const long long beyond = headingsFit ? wideContent - wideHeadings : wideContent;
        for (int column = 0; column < columns; ++column) {
            if (!wideColumns.contains(column)) {
                continue;
            }
            const int floor = headingsFit ? header.sectionSizeHint(column) : 0;
            const int own = widths[column] - floor;
            // If no wide column holds more than its heading there is nothing to weigh them by, and
            // they share equally.
            widths[column] = floor + (beyond > 0 ? static_cast<int>(spare * own / beyond)
                                                 : spare / wideCount);
        }
        return widths;
    };
}

// As with the column keeper, the tree should have its model before this call, since the model's
// signals are connected only then.
void KeepTreeColumnWide(QTreeView& tree) {
    new WideTreeColumn(tree);
}

void UseClearCheckBoxes(QTreeView& list) {
    // Made from the style's name, so the proxy gets a base style of its own and does not take over
    // the one the application uses.
    auto* style = new ClearCheckBoxStyle(QApplication::style()->name());
    // setStyle does not take ownership; the list as parent is what deletes the style.
    style->setParent(&list);
    list.setStyle(style);
}

// Returns -1, 0 or 1, and 0 only for identical bytes. Capitals count only between texts otherwise
// equal: "abc" comes before "ABD", but after "ABC", whose bytes are smaller. Plain ASCII is
// compared without converting to QString.
int CompareCellTexts(const std::string& a, const std::string& b) {
    if (IsAscii(a) && IsAscii(b)) {
        const size_t common = std::min(a.size(), b.size());
        for (size_t i = 0; i < common; ++i) {
            const char left = AsciiLower(a[i]);
            const char right = AsciiLower(b[i]);
            if (left != right) {
                return left < right ? -1 : 1;
            }
        }
        if (a.size() != b.size()) {
            return a.size() < b.size() ? -1 : 1;
        }
    } else if (const int order =
                   QString::compare(ToDisplayText(a), ToDisplayText(b), Qt::CaseInsensitive)) {
        return Sign(order);
    }
    return Sign(a.compare(b));
}

// An empty needle is in every cell. The byte search needs both sides to be ASCII: a needle with
// other characters may still match an ASCII cell, as the Kelvin sign folds to k, so that case goes
// through QString.
bool CellContains(const std::string& cell, const QString& needle) {
    if (needle.isEmpty()) {
        return true;
    }
    if (IsAscii(cell)) {
        bool asciiNeedle = true;
        for (QChar c : needle) {
            asciiNeedle = asciiNeedle && c.unicode() < 0x80;
        }
        if (asciiNeedle) {
            const std::string bytes = needle.toLatin1().toStdString();
            return std::search(cell.begin(), cell.end(), bytes.begin(), bytes.end(),
                               [](char a, char b) { return AsciiLower(a) == AsciiLower(b); }) !=
                   cell.end();
        }
    }
    return ToDisplayText(cell).contains(needle, Qt::CaseInsensitive);
}

ReportProxyModel::ReportProxyModel(QObject* parent) : QSortFilterProxyModel(parent) {}

void ReportProxyModel::SetFilterText(const QString& text) {
    const QString trimmed = text.trimmed();
    // Typing a blank at either end does not filter again, nor does a pause timer that fires for a
    // text already applied.
    if (trimmed == filter_) {
        return;
    }
    filter_ = trimmed;
    invalidateFilter();
}

int ReportProxyModel::SourceRow(const QModelIndex& index) const {
    return index.isValid() ? mapToSource(index).row() : -1;
}

QVariant ReportProxyModel::headerData(int section, Qt::Orientation orientation, int role) const {
    const QVariant given = QSortFilterProxyModel::headerData(section, orientation, role);
    // Only a missing answer is filled in, so a model that wants its counts in descending order
    // first keeps its say.
    if (role == Qt::InitialSortOrderRole && !given.isValid()) {
        return Qt::AscendingOrder;
    }
    return given;
}

void ReportProxyModel::setSourceModel(QAbstractItemModel* source) {
    // Set before the base class takes the model, so that a row compared or filtered from then on
    // is already asked of the new one. It is null for a model without FastRowOrder.
    fast_ = dynamic_cast<const FastRowOrder*>(source);
    QSortFilterProxyModel::setSourceModel(source);
}

bool ReportProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    if (fast_) {
        return fast_->RowLess(left.row(), right.row(), left.column());
    }
    // Keys let numbers sort as numbers, 9 before 10, where the text would put "10" first. If
    // either cell lacks a key, both are compared by the text shown.
    const QVariant leftKey = left.data(kSortRole);
    const QVariant rightKey = right.data(kSortRole);
    if (leftKey.isValid() && rightKey.isValid()) {
        return QVariant::compare(leftKey, rightKey) == QPartialOrdering::Less;
    }
    return QString::compare(left.data().toString(), right.data().toString(),
                            Qt::CaseInsensitive) < 0;
}

bool ReportProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (filter_.isEmpty()) {
        return true;
    }
    if (fast_) {
        return fast_->RowContains(sourceRow, filter_);
    }
    for (int column = 0; column < sourceModel()->columnCount(sourceParent); ++column) {
        const QModelIndex cell = sourceModel()->index(sourceRow, column, sourceParent);
        // A cell with a sort key is not searched, so typing 12 does not bring up rows by their
        // counts. RowContains keeps the same rule for count columns.
        if (!cell.data(kSortRole).isValid() &&
            cell.data().toString().contains(filter_, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

ByteRowModel::ByteRowModel(QStringList headings, QObject* parent)
    : QAbstractTableModel(parent), headings_(std::move(headings)) {
    // One tip for each heading, empty at first, so that headerData can index both lists with the
    // same section.
    for (int i = 0; i < headings_.size(); ++i) {
        headingTips_ << QString();
    }
}

// Belongs before SetRows, since the numbers are parsed only there and CountOf finds none until
// then. The columns must lie within the headings.
void ByteRowModel::SetCountColumns(QList<int> columns) {
    beginResetModel();
    countColumns_ = std::move(columns);
    counts_.assign(countColumns_.size(), {});
    endResetModel();
}

void ByteRowModel::SetHeadingTip(int column, const QString& tip) {
    if (column >= 0 && column < headingTips_.size()) {
        headingTips_[column] = tip;
        emit headerDataChanged(Qt::Horizontal, column, column);
    }
}

void ByteRowModel::SetRows(std::vector<std::vector<std::string>> rows) {
    for (std::vector<std::string>& cells : rows) {
        // Short rows are filled up with empty cells and surplus cells dropped, so each row has a
        // cell for each heading and the lookups need no check.
        cells.resize(headings_.size());
    }
    beginResetModel();
    rows_ = std::move(rows);
    // PlacesIn tells a usable cache by its size alone; new rows of the same number would otherwise
    // be sorted by the old ones' places.
    places_.clear();
    counts_.assign(countColumns_.size(), {});
    for (size_t k = 0; k < counts_.size(); ++k) {
        const int column = countColumns_[static_cast<qsizetype>(k)];
        counts_[k].reserve(rows_.size());
        for (const std::vector<std::string>& cells : rows_) {
            long long value = 0;
            const std::string& cell = cells[column];
            // Reads the digits at the start: "12 files" counts as 12. An empty cell, one that
            // starts with no number, or a number too big for long long leaves 0.
            std::from_chars(cell.data(), cell.data() + cell.size(), value);
            counts_[k].push_back(value);
        }
    }
    endResetModel();
}

bool ByteRowModel::IsCountColumn(int column) const {
    return countColumns_.contains(column);
}

// Only for a column that IsCountColumn accepts; for another, indexOf gives -1, which is no index
// into `counts_`.
long long ByteRowModel::CountOf(int row, int column) const {
    return counts_[static_cast<size_t>(countColumns_.indexOf(column))][row];
}

int ByteRowModel::rowCount(const QModelIndex& parent) const {
    // A table has no rows below a row, so a valid parent has none.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ByteRowModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headings_.size());
}

QVariant ByteRowModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const std::string& cell = Cell(index.row(), index.column());
    const bool count = IsCountColumn(index.column());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            // An empty count cell stays blank though it sorts as 0. Others show the parsed number,
            // grouped as the locale does it, not the bytes they came in.
            if (count && !cell.empty()) {
                return QLocale().toString(CountOf(index.row(), index.column()));
            }
            return ToDisplayText(cell);
        case Qt::TextAlignmentRole:
            if (count) {
                return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
            }
            return {};
        case kBytesRole:
            return QByteArray(cell.data(), static_cast<qsizetype>(cell.size()));
        case ReportProxyModel::kSortRole:
            if (count) {
                return CountOf(index.row(), index.column());
            }
            // No key marks the cell as text, which lessThan compares as shown and filterAcceptsRow
            // searches.
            return {};
        default:
            return {};
    }
}

QVariant ByteRowModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= headings_.size()) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
            return headings_[section];
        case Qt::ToolTipRole:
            return headingTips_[section].isEmpty() ? QVariant() : headingTips_[section];
        case Qt::InitialSortOrderRole:
            // The biggest counts first; names from A.
            return IsCountColumn(section) ? Qt::DescendingOrder : Qt::AscendingOrder;
        default:
            return {};
    }
}

// Gives each row's place in the sorted column, worked out on first use and kept until SetRows. For
// the cells b, c, A the sorted order is rows 2, 0, 1, so the places are 1, 2, 0. A sort then
// compares two integers per step and no longer two texts.
const std::vector<int>& ByteRowModel::PlacesIn(int column) const {
    places_.resize(headings_.size());
    std::vector<int>& places = places_[static_cast<size_t>(column)];
    if (places.size() == rows_.size()) {
        return places;
    }
    // The shown text with capitals and small letters alike, as UTF-8, whose
    // byte order is that of its characters; equal ones by their bytes.
    std::vector<std::string> keys;
    keys.reserve(rows_.size());
    for (const std::vector<std::string>& cells : rows_) {
        const std::string& cell = cells[column];
        if (IsAscii(cell)) {
            std::string key = cell;
            std::transform(key.begin(), key.end(), key.begin(), AsciiLower);
            keys.push_back(std::move(key));
        } else {
            keys.push_back(ToDisplayText(cell).toCaseFolded().toStdString());
        }
    }
    std::vector<int> order(rows_.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<int>(i);
    }
    // Cells with identical bytes keep the order of their rows and still get different places.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (const int byKey = keys[a].compare(keys[b])) {
            return byKey < 0;
        }
        return Cell(a, column) < Cell(b, column);
    });
    places.assign(rows_.size(), 0);
    for (size_t place = 0; place < order.size(); ++place) {
        // Turns the order round: `order` says which row is at a place, `places` says at which
        // place a row is.
        places[static_cast<size_t>(order[place])] = static_cast<int>(place);
    }
    return places;
}

// Counts are compared as numbers and need no places, so PlacesIn is never called for a count
// column from here.
bool ByteRowModel::RowLess(int a, int b, int column) const {
    if (IsCountColumn(column)) {
        return CountOf(a, column) < CountOf(b, column);
    }
    const std::vector<int>& places = PlacesIn(column);
    return places[a] < places[b];
}

bool ByteRowModel::RowContains(int row, const QString& needle) const {
    for (int column = 0; column < static_cast<int>(headings_.size()); ++column) {
        if (!IsCountColumn(column) && CellContains(Cell(row, column), needle)) {
            return true;
        }
    }
    return false;
}

// The view owns the proxy, while `rows` stays with the caller. The proxy is returned for
// AddFilterBox, which needs it to set the filter.
ReportProxyModel* SetUpReportView(QTreeView& view, QAbstractItemModel& rows) {
    auto* proxy = new ReportProxyModel(&view);
    proxy->setSourceModel(&rows);
    view.setModel(proxy);
    view.setRootIsDecorated(false);
    view.setItemsExpandable(false);
    // The view may take one row's height for all of them, which spares it measuring each row of a
    // long list.
    view.setUniformRowHeights(true);
    // The columns share the width the list has when it opens, empty; a
    // scroll bar that came with the rows would take its room from the last
    // column and bring a horizontal one along.
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setAllColumnsShowFocus(true);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView* header = view.header();
    header->setSectionsClickable(true);
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Sorted by nothing at first: the order the rows came in. A third click
    // on a heading comes back to it.
    header->setSortIndicatorClearable(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    // Enabling this sorts at once by the column the header indicates, so the indicator has to be
    // cleared before.
    view.setSortingEnabled(true);
    return proxy;
}

void OpenRowsOnDoubleClickAndEnter(QTreeView& list, std::function<void(int sourceRow)> open,
                                   bool belowRowsToo) {
    new RowOpener(list, std::move(open), belowRowsToo);
}

QLineEdit* AddFilterBox(QTreeView& list, ReportProxyModel& rows, const char* name) {
    QLineEdit* box = PutFilterBoxAbove(list, name);
    auto* pause = new QTimer(box);
    pause->setSingleShot(true);
    pause->setInterval(kTypingPauseMilliseconds);
    QObject::connect(pause, &QTimer::timeout, box,
                     [box, &rows] { rows.SetFilterText(box->text()); });
    QObject::connect(box, &QLineEdit::textChanged, box, [box, pause, &rows] {
        // Exactly 50000 rows are still filtered at each keystroke. The count is that of the source
        // model, since every source row is tested however few are showing.
        if (rows.sourceModel() && rows.sourceModel()->rowCount() > kRowsFilteredAtOnce) {
            pause->start();
        } else {
            rows.SetFilterText(box->text());
        }
    });
    return box;
}

// Filters at each keystroke without a pause, unlike the box of a long list.
QLineEdit* AddTreeFilterBox(QTreeWidget& tree, const char* name) {
    QLineEdit* box = PutFilterBoxAbove(tree, name);
    QObject::connect(box, &QLineEdit::textChanged, &tree,
                     [&tree](const QString& text) { FilterTree(tree, text); });
    return box;
}

namespace {

// Whether `item`, or an item below it, shows for `needle`; hides the others.
bool FilterItem(QTreeWidgetItem* item, const QString& needle) {
    bool shown = false;
    const int children = item->childCount();
    if (children == 0) {
        // Only items without children are matched by their own text; a branch shows because of
        // what is below it. With Apple and Pear under Fruit, "app" leaves Fruit and Apple, while
        // "fruit" hides all three.
        shown = needle.isEmpty() || item->text(0).contains(needle, Qt::CaseInsensitive);
    }
    for (int i = 0; i < children; ++i) {
        // The call stands before `||` on purpose: the other way round, the first match would skip
        // the remaining children and leave them shown or hidden as they were.
        shown = FilterItem(item->child(i), needle) || shown;
    }
    // True when the item's state is the opposite of the wanted one, so setHidden is called only
    // for a change.
    if (item->isHidden() == shown) {
        item->setHidden(!shown);
    }
    // Opens the way to a match that lies in a closed branch. With an empty needle nothing is
    // opened, as FilterTree closes the branches afterwards.
    if (children > 0 && !needle.isEmpty() && shown && !item->isExpanded()) {
        item->setExpanded(true);
    }
    return shown;
}

}  // namespace

void FilterTree(QTreeWidget& tree, const QString& text) {
    const QString needle = text.trimmed();
    // Holds back repainting while items are hidden and opened one by one; it must be turned on
    // again at the end, or the tree would stay unpainted.
    tree.setUpdatesEnabled(false);
    QTreeWidgetItem* root = tree.invisibleRootItem();
    for (int i = 0; i < root->childCount(); ++i) {
        FilterItem(root->child(i), needle);
    }
    // Back to the tree as it opened, every branch closed.
    if (needle.isEmpty()) {
        tree.collapseAll();
    }
    tree.setUpdatesEnabled(true);
}
