#include "ui/report_view.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QProxyStyle>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyleOption>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

#include "core/display_text.h"
#include "ui/qt_message_presenter.h"

namespace {

// Something to do to a list or tree whenever its rows area is resized. The
// view itself is not asked which its rows area is: the area's last events
// come while the view is being destroyed.
class RowsAreaWatcher : public QObject {
  public:
    explicit RowsAreaWatcher(QTreeView& view) : QObject(&view), rows_(view.viewport()) {
        rows_->installEventFilter(this);
    }

  protected:
    virtual void Resized() = 0;
    QWidget& rows() const { return *rows_; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && watched == rows_) {
            Resized();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QWidget* rows_;
};

// Keeps the columns of one list at their proportions whenever its rows area
// changes its width.
class ColumnKeeper : public RowsAreaWatcher {
  public:
    ColumnKeeper(QTreeView& list, std::function<QList<int>(int)> widthsAt)
        : RowsAreaWatcher(list), list_(list), widthsAt_(std::move(widthsAt)) {
        connect(list.header(), &QHeaderView::sectionResized, this,
                [this](int, int, int) { OnSectionResized(); });
        Resized();
    }

  protected:
    void Resized() override {
        const int width = rows().width();
        if (width <= 0) {
            return;
        }
        QList<int> widths;
        if (userShares_.isEmpty()) {
            widths = widthsAt_(width);
        } else {
            for (double share : userShares_) {
                widths << static_cast<int>(share * width);
            }
        }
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
        userShares_.clear();
        for (int column = 0; column < list_.header()->count(); ++column) {
            userShares_ << static_cast<double>(list_.columnWidth(column)) / width;
        }
    }

    QTreeView& list_;
    std::function<QList<int>(int)> widthsAt_;
    QList<double> userShares_;
    bool applying_ = false;
};

class WideTreeColumn : public RowsAreaWatcher {
  public:
    explicit WideTreeColumn(QTreeView& tree) : RowsAreaWatcher(tree), tree_(tree) {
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
            QTimer::singleShot(0, this, [this] {
                pending_ = false;
                Apply();
            });
        }
    }
    void Apply() {
        // Public only where the view is taken as any item view.
        const QAbstractItemView& view = tree_;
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
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (element != PE_IndicatorItemViewItemCheck) {
            return;
        }
        painter->save();
        QColor outline = option->palette.color(
            option->state & State_Enabled ? QPalette::Active : QPalette::Disabled, QPalette::Text);
        outline.setAlphaF(option->state & State_Enabled ? 0.75 : 0.4);
        painter->setPen(QPen(outline, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
        painter->restore();
    }
};

}  // namespace

void KeepColumnProportions(QTreeView& list, std::function<QList<int>(int width)> widthsAt) {
    new ColumnKeeper(list, std::move(widthsAt));
}

void KeepTreeColumnWide(QTreeView& tree) {
    new WideTreeColumn(tree);
}

void UseClearCheckBoxes(QTreeView& list) {
    auto* style = new ClearCheckBoxStyle(QApplication::style()->name());
    style->setParent(&list);
    list.setStyle(style);
}

ByteRowModel::ByteRowModel(QStringList headings, QObject* parent)
    : QAbstractTableModel(parent), headings_(std::move(headings)) {}

void ByteRowModel::SetRows(std::vector<std::vector<std::string>> rows) {
    for (std::vector<std::string>& cells : rows) {
        cells.resize(headings_.size());
    }
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int ByteRowModel::rowCount(const QModelIndex& parent) const {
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
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return ToDisplayText(cell);
        case kBytesRole:
            return QByteArray(cell.data(), static_cast<qsizetype>(cell.size()));
        default:
            return {};
    }
}

QVariant ByteRowModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < headings_.size()) {
        return headings_[section];
    }
    return {};
}

void SetUpReportView(QTreeView& view) {
    view.setRootIsDecorated(false);
    view.setItemsExpandable(false);
    view.setUniformRowHeights(true);
    // The columns share the width the list has when it opens, empty; a
    // scroll bar that came with the rows would take its room from the last
    // column and bring a horizontal one along.
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setAllColumnsShowFocus(true);
    view.setSortingEnabled(false);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.header()->setSectionsClickable(false);
    view.header()->setSectionsMovable(false);
    view.header()->setStretchLastSection(false);
    view.header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}
