#include "generation/summary_dialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include "ui/dialog_units.h"
#include "ui/qt_message_presenter.h"
#include "ui/report_view.h"

namespace {

// How the window names and paints each outcome, in the order of
// FlightOutcome.
struct OutcomeLook {
    const char* heading;
    const char* meaning;
    const char* objectName;  // of its count in the totals
    QRgb colour;
};

constexpr OutcomeLook kOutcomeLooks[] = {
    {"National", "an airline of a country the flight visits", "nationalFlights", 0x4CAF50},
    {"Worldwide", "an airline of GLOBAL", "worldwideFlights", 0x428BE0},
    {"General aviation", "an aircraft without an airline", "generalAviationFlights", 0xF2B134},
    {"No replacement", "nothing fitted; the flight is left out", "noReplacementFlights", 0xD9483B},
};

const OutcomeLook& LookOf(FlightOutcome outcome) {
    return kOutcomeLooks[static_cast<size_t>(outcome)];
}

QString Percent(int part, int whole) {
    const double share = whole > 0 ? 100.0 * part / whole : 0.0;
    return QString::number(share, 'f', 1) + QStringLiteral(" %");
}

// A cell of text as read: shown decoded, its bytes kept beside.
QStandardItem* TextItem(const std::string& bytes) {
    auto* item = new QStandardItem(ToDisplayText(bytes));
    item->setData(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())),
                  ByteRowModel::kBytesRole);
    item->setEditable(false);
    return item;
}

QStandardItem* CountItem(int count) {
    auto* item = new QStandardItem(QString::number(count));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    item->setEditable(false);
    return item;
}

QTreeView* ReportList(const QString& name, QStandardItemModel* model, QWidget* parent) {
    auto* list = new QTreeView(parent);
    list->setObjectName(name);
    list->setModel(model);
    SetUpReportView(*list);
    return list;
}

QStandardItemModel* ModelWithHeadings(const QStringList& headings, QObject* parent) {
    auto* model = new QStandardItemModel(0, static_cast<int>(headings.size()), parent);
    model->setHorizontalHeaderLabels(headings);
    return model;
}

QLabel* Swatch(const QColor& colour, QWidget* parent) {
    const int side = parent->fontMetrics().height() * 2 / 3;
    QPixmap square(side, side);
    square.fill(colour);
    auto* label = new QLabel(parent);
    label->setPixmap(square);
    return label;
}

}  // namespace

QColor OutcomeColour(FlightOutcome outcome) {
    return QColor(LookOf(outcome).colour);
}

void ShareBarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const QVariant share = index.data(kShareRole);
    if (!share.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The row's selection and focus first, then the bar, then the text over
    // it, so that a selected row still shows its bars.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const QRect cell = option.rect.adjusted(2, 2, -2, -2);
    painter->save();
    QColor colour = index.data(kBarColourRole).value<QColor>();
    painter->setPen(Qt::NoPen);
    colour.setAlpha(60);
    painter->fillRect(cell, colour);
    colour.setAlpha(220);
    const double fraction = std::clamp(share.toDouble(), 0.0, 1.0);
    painter->fillRect(QRect(cell.topLeft(),
                            QSize(static_cast<int>(cell.width() * fraction + 0.5), cell.height())),
                      colour);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
}

CSummaryDlg::CSummaryDlg(const CoverageSummary& summary, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Generation summary"));
    auto* layout = new QVBoxLayout(this);

    auto* totals = new QGroupBox(QStringLiteral("All flights"), this);
    totals->setObjectName(QStringLiteral("outcomeTotals"));
    auto* grid = new QGridLayout(totals);
    const int searched = summary.totals.Searched();
    int row = 0;
    for (const FlightOutcome outcome : kFlightOutcomes) {
        grid->addWidget(Swatch(OutcomeColour(outcome), totals), row, 0);
        grid->addWidget(
            new QLabel(QStringLiteral("%1: %2").arg(QString::fromLatin1(LookOf(outcome).heading),
                                                    QString::fromLatin1(LookOf(outcome).meaning)),
                       totals),
            row, 1);
        auto* count = new QLabel(QString::number(summary.totals[outcome]), totals);
        count->setObjectName(QString::fromLatin1(LookOf(outcome).objectName));
        count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(count, row, 2);
        auto* share = new QLabel(Percent(summary.totals[outcome], searched), totals);
        share->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(share, row, 3);
        ++row;
    }
    grid->addWidget(
        new QLabel(QStringLiteral("Dropped: no category, or missing from Aircraft.txt"), totals),
        row, 1);
    auto* dropped = new QLabel(QString::number(summary.dropped), totals);
    dropped->setObjectName(QStringLiteral("droppedFlights"));
    dropped->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(dropped, row++, 2);
    auto* allLabel = new QLabel(QStringLiteral("All flights of the traffic"), totals);
    QFont bold = allLabel->font();
    bold.setBold(true);
    allLabel->setFont(bold);
    grid->addWidget(allLabel, row, 1);
    auto* all = new QLabel(QString::number(summary.Flights()), totals);
    all->setObjectName(QStringLiteral("allFlights"));
    all->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    all->setFont(bold);
    grid->addWidget(all, row, 2);
    grid->setColumnStretch(1, 1);
    layout->addWidget(totals);
    // On a small screen with a large font the totals scroll rather than
    // push the lists and the Close button off the screen.
    ScrollTexts(*layout, layout->indexOf(totals), {totals}, 0);

    // The categories, each outcome's share of the category's flights as a bar.
    QStringList headings = {QStringLiteral("Category"), QStringLiteral("Flights")};
    for (const FlightOutcome outcome : kFlightOutcomes) {
        headings << QString::fromLatin1(LookOf(outcome).heading);
    }
    QStandardItemModel* categories = ModelWithHeadings(headings, this);
    for (const CategoryCoverage& category : summary.categories) {
        const int flights = category.flights.Searched();
        QList<QStandardItem*> cells = {TextItem(category.category), CountItem(flights)};
        for (const FlightOutcome outcome : kFlightOutcomes) {
            auto* cell = new QStandardItem(Percent(category.flights[outcome], flights));
            cell->setData(flights > 0 ? double(category.flights[outcome]) / flights : 0.0,
                          ShareBarDelegate::kShareRole);
            cell->setData(OutcomeColour(outcome), ShareBarDelegate::kBarColourRole);
            cell->setToolTip(
                QStringLiteral("%1 of %2 flights").arg(category.flights[outcome]).arg(flights));
            cell->setEditable(false);
            cells << cell;
        }
        categories->appendRow(cells);
    }
    categories_ = ReportList(QStringLiteral("categoryTable"), categories, this);
    categories_->setItemDelegate(new ShareBarDelegate(categories_));
    layout->addWidget(categories_, 3);

    auto* lists = new QHBoxLayout;
    auto* countryGroup = new QGroupBox(
        QStringLiteral("Countries whose flights found no airline of their own"), this);
    auto* countryLayout = new QVBoxLayout(countryGroup);
    QStandardItemModel* countries =
        ModelWithHeadings({QStringLiteral("Country"), QStringLiteral("Flights")}, this);
    for (const CountryShortfall& country : summary.countries) {
        QStandardItem* name = TextItem(country.country);
        if (country.country.empty()) {
            name->setText(QStringLiteral("(airports not in the directory)"));
        }
        countries->appendRow({name, CountItem(country.flights)});
    }
    countries_ = ReportList(QStringLiteral("countryList"), countries, countryGroup);
    countryLayout->addWidget(countries_);
    lists->addWidget(countryGroup, 2);

    auto* installGroup = new QGroupBox(QStringLiteral("Install next"), this);
    auto* installLayout = new QVBoxLayout(installGroup);
    QStandardItemModel* installs =
        ModelWithHeadings({QStringLiteral("Category"), QStringLiteral("Airline"),
                           QStringLiteral("Country"), QStringLiteral("Flights")},
                          this);
    for (const InstallSuggestion& install : summary.installNext) {
        installs->appendRow({TextItem(install.category), TextItem(install.airline),
                             TextItem(install.country), CountItem(install.flights)});
    }
    installs_ = ReportList(QStringLiteral("installList"), installs, installGroup);
    installLayout->addWidget(installs_);
    auto* note = new QLabel(
        QStringLiteral("Flights: the most that one livery of the airline, installed for the "
                       "category, could move to an airline of their own countries. A flight "
                       "counts for every airline of its countries, so two rows may count the "
                       "same flights."),
        installGroup);
    note->setObjectName(QStringLiteral("installNote"));
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    installLayout->addWidget(note);
    ScrollTexts(*installLayout, installLayout->indexOf(note), {note}, 0);
    lists->addWidget(installGroup, 3);
    layout->addLayout(lists, 3);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("close"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(close);
    layout->addLayout(bottom);

    // Tall enough for a dozen rows of each list; its note and totals scroll
    // where the screen is smaller.
    OpenAtDialogUnits(*this, 440, 390, true);
    // Figures as wide as they need, names and bars share the rest, at every
    // width of the window.
    const auto share = [](QTreeView& list, int firstShared, int lastShared) {
        KeepColumnProportions(list, [&list, firstShared, lastShared](int width) {
            // Public only where the view is taken as any item view.
            const QAbstractItemView& view = list;
            QList<int> widths;
            int rest = width;
            for (int column = 0; column < list.model()->columnCount(); ++column) {
                widths << std::max(view.sizeHintForColumn(column),
                                   list.header()->sectionSizeHint(column));
                if (column < firstShared || column > lastShared) {
                    rest -= widths.back();
                }
            }
            const int each = rest / (lastShared - firstShared + 1);
            for (int column = firstShared; column <= lastShared; ++column) {
                widths[column] = std::max(each, list.header()->sectionSizeHint(column));
            }
            return widths;
        });
    };
    share(*categories_, 2, 5);
    share(*countries_, 0, 0);
    share(*installs_, 1, 2);
}

CSummaryDlg::~CSummaryDlg() = default;
