#include "ui/dialog_support.h"

#include <QDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLayout>
#include <QLoggingCategory>
#include <QPixmap>
#include <QScreen>
#include <QTreeView>
#include <algorithm>
#include <cstdarg>
#include <cstdio>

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
constexpr int kTreeImageCount = 6;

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
    QSize size = DialogUnitsToPixels(window.font(), widthUnits, heightUnits)
                     .expandedTo(window.minimumSizeHint());
    // A large font on a small screen: the lists and trees give up room first.
    if (const QScreen* screen = window.screen()) {
        size = size.boundedTo(screen->availableSize()).expandedTo(window.minimumSizeHint());
    }
    // Wrapped texts need more height the narrower they are; ask for the
    // height at the width the window really gets. Rather too tall than cut.
    if (window.hasHeightForWidth()) {
        size.setHeight(std::max(size.height(), window.heightForWidth(size.width())));
    }
    window.resize(size);
    if (!resizable) {
        window.setFixedSize(size);
    }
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
    ImageList images;
    for (int i = 0; i < kTreeImageCount; ++i) {
        QPixmap image = strip.copy(i * kTreeImageSize, 0, kTreeImageSize, kTreeImageSize);
        image.setMask(image.createMaskFromColor(Qt::white));
        images.push_back(QIcon(image));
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
