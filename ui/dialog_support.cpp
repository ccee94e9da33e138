#include "ui/dialog_support.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOption>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>

#include "simulator/run_command.h"

// The pictures live in a resource of a static library; only a call from the
// program registers them.
static void RegisterPictures() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(velmora);
        return true;
    }();
    (void)registered;
}

namespace {

Q_LOGGING_CATEGORY(traceCategory, "velmora.trace", QtWarningMsg)

constexpr int kTreeImageSize = 16;
constexpr int kLargeTreeImageSize = 32;
constexpr int kTreeImageCount = 6;

// How often a watched editor's opener is looked at.
constexpr int kOpenerPollMilliseconds = 100;

// What the window manager adds around a window that is not shown yet: what
// it added around a window already shown, else a guess of a title bar and a
// thin border.
QMargins FrameMargins(const QWidget& window) {
    for (const QWidget* shown : {window.parentWidget(), QApplication::activeWindow()}) {
        if (shown && shown->window()->isVisible()) {
            const QWidget* top = shown->window();
            const QRect frame = top->frameGeometry();
            const QRect inner = top->geometry();
            return {inner.left() - frame.left(), inner.top() - frame.top(),
                    frame.right() - inner.right(), frame.bottom() - inner.bottom()};
        }
    }
    const int line = QFontMetrics(window.font()).height();
    return {line / 4, 2 * line, line / 4, line / 4};
}

// The largest size a window may open at: the screen's free area less its
// frame.
QSize RoomOnScreen(const QWidget& window) {
    const QScreen* screen = window.screen();
    if (!screen) {
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    }
    const QMargins frame = FrameMargins(window);
    return screen->availableSize().shrunkBy(frame);
}

// How much taller the window's scrolling texts want to be to show whole.
int MissingTextHeight(const QWidget& window) {
    int missing = 0;
    for (const QScrollArea* area : window.findChildren<QScrollArea*>()) {
        const QWidget* text = area->widget();
        if (!text || !area->isVisibleTo(&window) || !text->hasHeightForWidth()) {
            continue;
        }
        const QSize room = area->maximumViewportSize();
        missing += std::max(0, text->heightForWidth(room.width()) - room.height());
    }
    return missing;
}

// Wrapped texts that scroll: they ask for the height they need at the width
// they have, and make do with less.
class TextScroller : public QScrollArea {
  public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override {
        QSize hint = QScrollArea::sizeHint();
        if (const QWidget* text = widget(); text && text->hasHeightForWidth()) {
            hint.setHeight(text->heightForWidth(maximumViewportSize().width()) + 2 * frameWidth());
        }
        return hint;
    }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QScrollArea::resizeEvent(event);
        if (event->size().width() != event->oldSize().width()) {
            updateGeometry();
        }
    }
};

}  // namespace

QSize DialogUnitsToPixels(const QFont& font, int widthUnits, int heightUnits) {
    const QFontMetrics metrics(font);
    // The average width is taken over the alphabet, not the font's own
    // figure, which fonts work out each in their own way: the sizes of the
    // windows in dialog units were measured against the alphabet.
    static const QString alphabet =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int averageWidth = (metrics.horizontalAdvance(alphabet) + 26) / 52;
    const int height = metrics.height();
    return {(widthUnits * averageWidth + 2) / 4, (heightUnits * height + 4) / 8};
}

void OpenAtDialogUnits(QDialog& window, int widthUnits, int heightUnits, bool resizable) {
    window.ensurePolished();
    if (QLayout* layout = window.layout()) {
        layout->activate();
    }
    const QSize room = RoomOnScreen(window);
    QSize size = DialogUnitsToPixels(window.font(), widthUnits, heightUnits)
                     .expandedTo(window.minimumSizeHint());
    // A large font on a small screen: the lists and trees give up room first.
    size = size.boundedTo(room).expandedTo(window.minimumSizeHint());
    // Wrapped texts need more height the narrower they are; ask for the
    // height at the width the window really gets. Rather too tall than cut.
    if (window.hasHeightForWidth()) {
        size.setHeight(std::max(size.height(), window.heightForWidth(size.width())));
    }
    // Texts that scroll are measured in place, once the layout has given
    // them their width; the screen has the last word, and they scroll then.
    window.resize(size);
    if (QLayout* layout = window.layout()) {
        layout->setGeometry(window.rect());
    }
    size.rheight() += MissingTextHeight(window);
    size = size.boundedTo(room);
    window.resize(size);
    if (!resizable) {
        window.setFixedSize(size);
    }
}

QScrollArea* ScrollTexts(QBoxLayout& layout, int index, const QList<QWidget*>& texts, int stretch) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("scrolledTexts"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(layout.spacing());
    for (QWidget* text : texts) {
        layout.removeWidget(text);
        column->addWidget(text);
    }
    column->addStretch(1);
    auto* area = new TextScroller;
    area->setObjectName(QStringLiteral("textScroller"));
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    area->setWidget(content);
    // The texts stand on the window's own background, as they did outside.
    area->setBackgroundRole(QPalette::Window);
    area->viewport()->setBackgroundRole(QPalette::Window);
    content->setBackgroundRole(QPalette::Window);
    area->setSizePolicy(QSizePolicy::Preferred,
                        stretch > 0 ? QSizePolicy::Expanding : QSizePolicy::Preferred);
    layout.insertWidget(index, area, stretch);
    return area;
}

QLineEdit* AddResultLine(QBoxLayout& layout, int index, const char* name) {
    auto* line = new QLineEdit;
    line->setObjectName(QString::fromLatin1(name));
    line->setReadOnly(true);
    layout.insertWidget(index, line);
    return line;
}

ProcedureRunner::~ProcedureRunner() {
    if (notice_) {
        delete notice_.data();
    }
}

void ProcedureRunner::Run(const QString& activity, const std::function<void()>& procedure) {
    if (running_) {
        return;
    }
    running_ = true;
    activity_ = activity;
    const bool looksBusy = !activity.isEmpty();
    if (looksBusy) {
        QList<QWidget*> controls;
        for (QAbstractButton* button : window_.findChildren<QAbstractButton*>()) {
            controls << button;
        }
        for (QComboBox* box : window_.findChildren<QComboBox*>()) {
            controls << box;
        }
        for (QWidget* control : controls) {
            if (!control->testAttribute(Qt::WA_Disabled) && control->window() == &window_) {
                disabled_ << control;
                control->setEnabled(false);
            }
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Whatever way the procedure ends, the window is given back.
    struct Restore {
        ProcedureRunner& runner;
        bool busy;
        ~Restore() {
            if (busy) {
                QApplication::restoreOverrideCursor();
            }
            for (const QPointer<QWidget>& control : runner.disabled_ + runner.enableAfter_) {
                if (control) {
                    control->setEnabled(true);
                }
            }
            runner.disabled_.clear();
            runner.enableAfter_.clear();
            if (runner.notice_) {
                runner.notice_->close();
            }
            runner.running_ = false;
        }
    };
    std::function<void()> close;
    {
        Restore restore{*this, looksBusy};
        procedure();
        close = std::exchange(close_, nullptr);
    }
    if (close) {
        close();
    }
}

bool ProcedureRunner::DeferClose(std::function<void()> close) {
    if (!running_) {
        return false;
    }
    const bool answered = static_cast<bool>(close_);
    close_ = std::move(close);
    if (!answered && !activity_.isEmpty()) {
        // Not a box to answer: that would hold the procedure up until it
        // is, while it lets events run.
        auto* notice = new QMessageBox(
            QMessageBox::Information, QString::fromLatin1(kProductName),
            QStringLiteral("Velmora is still %1; this window closes when that is done.")
                .arg(activity_),
            QMessageBox::NoButton, &window_);
        notice->setObjectName(QStringLiteral("closeNotice"));
        notice->setAttribute(Qt::WA_DeleteOnClose);
        notice->setWindowModality(Qt::NonModal);
        notice->setWindowFlags(kDialogOfParentFlags);
        notice_ = notice;
        notice->show();
    }
    return true;
}

void ProcedureRunner::Enable(QWidget& control) {
    if (running_ && !activity_.isEmpty()) {
        enableAfter_ << &control;
    } else {
        control.setEnabled(true);
    }
}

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

QPoint PlaceBeside(const QRect& owner, const QSize& size, const QRect& available) {
    const auto clampX = [&](int x) {
        return std::max(available.left(), std::min(x, available.right() + 1 - size.width()));
    };
    const auto clampY = [&](int y) {
        return std::max(available.top(), std::min(y, available.bottom() + 1 - size.height()));
    };
    const int right = available.right() - owner.right();
    const int below = available.bottom() - owner.bottom();
    const int left = owner.left() - available.left();
    const int above = owner.top() - available.top();
    const struct {
        int room;
        int needed;
        QPoint place;
    } sides[] = {
        {right, size.width(), {owner.right() + 1, clampY(owner.top())}},
        {below, size.height(), {clampX(owner.left()), owner.bottom() + 1}},
        {left, size.width(), {owner.left() - size.width(), clampY(owner.top())}},
        {above, size.height(), {clampX(owner.left()), owner.top() - size.height()}},
    };
    for (const auto& side : sides) {
        if (side.room >= side.needed) {
            return side.place;
        }
    }
    // No side has the room: as far over to the roomiest side as the screen
    // lets it go, so that the window it belongs to shows as much as can be.
    const int roomiest =
        static_cast<int>(std::max_element(std::begin(sides), std::end(sides),
                                          [](const auto& a, const auto& b) {
                                              return a.room * 1000 / std::max(1, a.needed) <
                                                     b.room * 1000 / std::max(1, b.needed);
                                          }) -
                         std::begin(sides));
    switch (roomiest) {
        case 0:
            return {clampX(available.right() + 1), clampY(owner.top())};
        case 1:
            return {clampX(owner.left()), clampY(available.bottom() + 1)};
        case 2:
            return {available.left(), clampY(owner.top())};
        default:
            return {clampX(owner.left()), available.top()};
    }
}

namespace {

// Why the desktop's opener failed, by the exit codes xdg-open documents.
QString OpenerFailure(int exitCode) {
    switch (exitCode) {
        case 1:
            return QStringLiteral("the opener did not understand its command line");
        case 2:
            return QStringLiteral("the file is not there");
        case 3:
            return QStringLiteral("the desktop has no application for files of this kind");
        case 4:
            return QStringLiteral("the application chosen for it failed");
        default:
            return QStringLiteral("the opener failed");
    }
}

}  // namespace

void OpenInEditor(QWidget& owner, const std::string& commandLine) {
    std::shared_ptr<WatchedProgram> opener = StartWatched(commandLine, false);
    if (!opener) {
        return;
    }
    // The timer goes with the window: a window closed meanwhile hears no
    // more of its opener.
    auto* poll = new QTimer(&owner);
    poll->setInterval(kOpenerPollMilliseconds);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, opener, owner = &owner] {
        int exitCode = 0;
        if (!opener->Ended(exitCode)) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        if (exitCode == 0) {
            return;
        }
        const std::string& file = opener->editedFile();
        const QString text = QStringLiteral(
                                 "Velmora could not open %1 in an editor: %2 (xdg-open ended with "
                                 "exit code %3). Open the file by hand.")
                                 .arg(ToDisplayText(file), OpenerFailure(exitCode))
                                 .arg(exitCode);
        ShowWindowMessage(owner, text.toStdString(), kProductName, MessageIcon::Error);
    });
    poll->start();
}

QSettings ProgramSettings() {
    return QSettings(QString::fromLatin1(kProductName), QString::fromLatin1(kProductName));
}

QIcon ProgramIcon() {
    RegisterPictures();
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/velmora/velmora_%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

ImageList LoadTreeImages() {
    RegisterPictures();
    const QPixmap strip(QStringLiteral(":/velmora/tree_images.png"));
    // Drawn with soft edges, so it comes with its own transparency.
    const QPixmap largeStrip(QStringLiteral(":/velmora/tree_images_32.png"));
    ImageList images;
    for (int i = 0; i < kTreeImageCount; ++i) {
        QPixmap image = strip.copy(i * kTreeImageSize, 0, kTreeImageSize, kTreeImageSize);
        image.setMask(image.createMaskFromColor(Qt::white));
        QIcon icon(image);
        if (!largeStrip.isNull()) {
            icon.addPixmap(largeStrip.copy(i * kLargeTreeImageSize, 0, kLargeTreeImageSize,
                                           kLargeTreeImageSize));
        }
        images.push_back(icon);
    }
    return images;
}

void DiagnosticTrace(const char* format, ...) {
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    qCDebug(traceCategory, "%s", text);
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
