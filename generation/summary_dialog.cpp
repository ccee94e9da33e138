/*
 * Builds the window that sums up a finished generation from one CoverageSummary: totals by
 * outcome, three sortable tables, and a map of the airports. The constructor calls MakeTables,
 * MakeTotals and MakeMap in turn; they leave the views, the map and the picture button in members
 * that the later steps rely on. The table cells carry their data in item roles: text for display,
 * a number for sorting, and for bars a share and a colour that ShareBarDelegate reads. The two
 * save buttons ask for a path and pass it to SaveCsv or SavePicture, which report failure as text
 * for an error box.
 */
#include "generation/summary_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include "generation/coverage_map.h"
#include "generation/map_geometry.h"
#include "simulator/file_io.h"
#include "ui/dialog_units.h"
#include "ui/file_names.h"
#include "ui/qt_message_presenter.h"
#include "ui/report_view.h"

namespace {

// How the window explains each outcome, in the order of FlightOutcome.
struct OutcomeLook {
    // Shown after the outcome's name in the totals, as in "name: meaning".
    const char* meaning;
    const char* objectName;  // of its count in the totals
};

// Indexed by the enum's value, so a new FlightOutcome needs its entry here at the same position.
constexpr OutcomeLook kOutcomeLooks[] = {
    {"an airline of a country the flight visits", "nationalFlights"},
    {"an airline of GLOBAL", "worldwideFlights"},
    {"an aircraft without an airline", "generalAviationFlights"},
    {"nothing fitted; the flight is left out", "noReplacementFlights"},
};

const OutcomeLook& LookOf(FlightOutcome outcome) {
    // The enum value is used as the index without a range check, so only outcomes with an entry in
    // kOutcomeLooks may be passed.
    return kOutcomeLooks[static_cast<size_t>(outcome)];
}

// The share with one decimal in the desktop's number format: 1 of 8 gives 12.5 %. A whole of zero
// gives 0.0 % rather than a division by zero.
QString Percent(int part, int whole) {
    const double share = whole > 0 ? 100.0 * part / whole : 0.0;
    return QLocale().toString(share, 'f', 1) + QStringLiteral(" %");
}

// A cell of text as read: shown decoded, its bytes kept beside.
QStandardItem* TextItem(const std::string& bytes) {
    auto* item = new QStandardItem(ToDisplayText(bytes));
    // The display text may differ from the bytes after decoding, so the original bytes travel with
    // the item under their own role.
    item->setData(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())),
                  ByteRowModel::kBytesRole);
    item->setEditable(false);
    return item;
}

// A count with the desktop's thousands separators.
QString Count(int count) {
    return QLocale().toString(count);
}

QStandardItem* CountItem(int count) {
    auto* item = new QStandardItem(Count(count));
    // The plain number goes under the sort role, because the shown text has separators and as text
    // "1,000" would come before "999".
    item->setData(count, ReportProxyModel::kSortRole);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    item->setEditable(false);
    return item;
}

QTreeView* ReportList(const QString& name, QStandardItemModel* model, QWidget* parent) {
    auto* list = new QTreeView(parent);
    list->setObjectName(name);
    // The view only refers to the model; the caller gives the model its parent, which keeps it
    // alive as long as the view needs it.
    SetUpReportView(*list, *model);
    return list;
}

QStandardItemModel* ModelWithHeadings(const QStringList& headings, QObject* parent) {
    // Starts without rows and with as many columns as headings; rows appended later must hold
    // their cells in the order of the headings.
    auto* model = new QStandardItemModel(0, static_cast<int>(headings.size()), parent);
    model->setHorizontalHeaderLabels(headings);
    return model;
}

QLabel* Swatch(const QColor& colour, QWidget* parent) {
    // Two thirds of the line height, so the square grows with the font: a height of 18 pixels
    // gives a side of 12.
    const int side = parent->fontMetrics().height() * 2 / 3;
    QPixmap square(side, side);
    square.fill(colour);
    auto* label = new QLabel(parent);
    label->setPixmap(square);
    return label;
}

QLabel* Note(const QString& text, const QString& name, QWidget* parent) {
    auto* note = new QLabel(text, parent);
    note->setObjectName(name);
    // Without this QLabel guesses the format, and a text that looks like markup, such as a decoded
    // error message, would be rendered instead of shown as it is.
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    return note;
}

// "12 (BRITANNIA, EASY, SPEEDBIRD, ...)": the count and the first three.
QString AirlinesCell(const InstallSuggestion& install) {
    QStringList named;
    for (const std::string& airline : install.firstAirlines) {
        named << ToDisplayText(airline);
    }
    // The ellipsis appears only when airlines are left unnamed: a count of 12 with three names
    // gets one, a count of 3 with three names does not.
    if (install.airlineCount > static_cast<int>(install.firstAirlines.size())) {
        named << QStringLiteral("\u2026");
    }
    // Both values go into one arg call, which replaces the markers in a single pass, so a "%1"
    // inside an airline's name stays as it is.
    return QStringLiteral("%1 (%2)").arg(Count(install.airlineCount),
                                         named.join(QStringLiteral(", ")));
}

}  // namespace

// Converts the outcome's RGB value, so that the totals' swatches and the table's bars take their
// colours from the same place.
QColor OutcomeColour(FlightOutcome outcome) {
    return QColor(OutcomeRgb(outcome));
}

void ShareBarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const QVariant share = index.data(kShareRole);
    // Cells without a share, such as the category's name and its flight count, are drawn the
    // ordinary way.
    if (!share.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The row's selection and focus first, then the bar, then the text over
    // it, so that a selected row still shows its bars.
    QStyleOptionViewItem background = option;
    // Fills the copied option from the index, including the display text, which is why the text is
    // cleared after this call and not before.
    initStyleOption(&background, index);
    // The style would otherwise draw the text as well, and it would show twice, once under the
    // bar.
    background.text.clear();
    const QWidget* widget = option.widget;
    // An option need not name a widget; the application's style then stands in.
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const QRect cell = option.rect.adjusted(2, 2, -2, -2);
    // The view uses the same painter for the next cells, so the pen set here must be undone by the
    // restore at the end.
    painter->save();
    QColor colour = index.data(kBarColourRole).value<QColor>();
    painter->setPen(Qt::NoPen);
    // A faint fill of the whole cell marks the full 100 %, and the stronger fill over it marks the
    // share.
    colour.setAlpha(60);
    painter->fillRect(cell, colour);
    colour.setAlpha(220);
    // Keeps the bar inside its cell even if the role holds a value outside 0 to 1. The width is
    // then rounded to the nearest pixel: 0.256 of 100 pixels gives 26.
    const double fraction = std::clamp(share.toDouble(), 0.0, 1.0);
    painter->fillRect(QRect(cell.topLeft(),
                            QSize(static_cast<int>(cell.width() * fraction + 0.5), cell.height())),
                      colour);
    // The pen was switched off for the fills, and text is drawn with the pen, so it has to be set
    // again.
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
}

// Keeps its own copy of the summary, since saving as CSV happens later, when the caller's object
// may be gone.
CSummaryDlg::CSummaryDlg(const CoverageSummary& summary, QWidget* parent,
                         const std::filesystem::path& airportData)
    : QDialog(parent), summary_(summary) {
    setWindowTitle(QStringLiteral("Generation summary"));
    auto* layout = new QVBoxLayout(this);

    // The lists on the left, the suggestions first, take the room; the
    // totals and the map share the right.
    auto* sides = new QHBoxLayout;
    sides->addWidget(MakeTables(summary), 1);
    auto* right = new QVBoxLayout;
    QWidget* totals = MakeTotals(summary);
    right->addWidget(totals);
    // On a small screen with a large font the totals scroll rather than
    // push the map and the buttons off the screen.
    ScrollTexts(*right, right->indexOf(totals), {totals}, 0);
    // MakeMap also creates savePicture_, so it must run before the bottom row below adds that
    // button.
    right->addWidget(MakeMap(summary, airportData), 1);
    sides->addLayout(right, 1);
    layout->addLayout(sides, 1);

    auto* bottom = new QHBoxLayout;
    auto* saveCsv = new QPushButton(QStringLiteral("&Save as CSV\u2026"), this);
    saveCsv->setObjectName(QStringLiteral("saveCsv"));
    connect(saveCsv, &QPushButton::clicked, this, &CSummaryDlg::OnSaveCsv);
    bottom->addWidget(saveCsv);
    // Made in MakeMap, which disables it when there is no map; here it only gets its place in the
    // row.
    bottom->addWidget(savePicture_);
    bottom->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("close"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(close);
    layout->addLayout(bottom);

    OpenAtDialogUnits(*this, 600, 340, true);
    // Needs the three views that MakeTables stored.
    ShareColumns();
}

CSummaryDlg::~CSummaryDlg() = default;

// Lays out a grid of swatch, meaning, count and share. The rows for dropped flights and for the
// whole traffic have no swatch and no share, because the percentages refer to the searched flights
// only.
QWidget* CSummaryDlg::MakeTotals(const CoverageSummary& summary) {
    auto* totals = new QGroupBox(QStringLiteral("All flights"), this);
    totals->setObjectName(QStringLiteral("outcomeTotals"));
    auto* grid = new QGridLayout(totals);
    const int searched = summary.totals.Searched();
    int row = 0;
    // Puts a count in the third column and returns its label, so that the last row can make it
    // bold. The object name makes the label findable.
    const auto addCount = [&](int count, const char* name, int at) {
        auto* label = new QLabel(Count(count), totals);
        label->setObjectName(QString::fromLatin1(name));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, at, 2);
        return label;
    };
    for (const FlightOutcome outcome : kFlightOutcomes) {
        grid->addWidget(Swatch(OutcomeColour(outcome), totals), row, 0);
        // Wrapped, so that the totals fit the narrower side of the window.
        grid->addWidget(
            Note(QStringLiteral("%1: %2").arg(QString::fromLatin1(OutcomeName(outcome)),
                                              QString::fromLatin1(LookOf(outcome).meaning)),
                 QString::fromLatin1(LookOf(outcome).objectName) + QStringLiteral("Meaning"),
                 totals),
            row, 1);
        addCount(summary.totals[outcome], LookOf(outcome).objectName, row);
        auto* share = new QLabel(Percent(summary.totals[outcome], searched), totals);
        share->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(share, row, 3);
        ++row;
    }
    grid->addWidget(Note(QStringLiteral("Dropped: no category, or missing from Aircraft.txt"),
                         QStringLiteral("droppedMeaning"), totals),
                    row, 1);
    // The row moves on after this use, so the line for the whole traffic lands below.
    addCount(summary.dropped, "droppedFlights", row++);
    auto* allLabel = new QLabel(QStringLiteral("All flights of the traffic"), totals);
    QFont bold = allLabel->font();
    bold.setBold(true);
    allLabel->setFont(bold);
    grid->addWidget(allLabel, row, 1);
    addCount(summary.Flights(), "allFlights", row)->setFont(bold);
    grid->setColumnStretch(1, 1);
    return totals;
}

QWidget* CSummaryDlg::MakeTables(const CoverageSummary& summary) {
    tables_ = new QTabWidget(this);
    tables_->setObjectName(QStringLiteral("summaryTables"));
    // Every tab's name in full, at any font.
    tables_->setUsesScrollButtons(false);

    auto* installTab = new QWidget(tables_);
    auto* installLayout = new QVBoxLayout(installTab);
    QStandardItemModel* installs =
        ModelWithHeadings({QStringLiteral("Category"), QStringLiteral("Country"),
                           QStringLiteral("Flights"), QStringLiteral("Airlines")},
                          this);
    for (const InstallSuggestion& install : summary.installNext) {
        // The cell starts as a text item and then gets its composed text; it sorts by the number
        // of airlines, not by the names shown.
        QStandardItem* airlines = TextItem(std::string());
        airlines->setText(AirlinesCell(install));
        airlines->setData(install.airlineCount, ReportProxyModel::kSortRole);
        installs->appendRow({TextItem(install.category), TextItem(install.country),
                             CountItem(install.flights), airlines});
    }
    installs_ = ReportList(QStringLiteral("installList"), installs, installTab);
    installLayout->addWidget(installs_, 1);
    QLabel* note =
        Note(QStringLiteral("A livery of any airline of the country, installed for the category, "
                            "could move at most these flights to a national airline. A flight of "
                            "two countries counts for each. Categories whose aircraft all fly "
                            "without an airline are left out: no livery helps them."),
             QStringLiteral("installNote"), installTab);
    // Not a scrolling text: a tab lays its page out only once shown, too
    // late to measure one.
    installLayout->addWidget(note);
    tables_->addTab(installTab, QStringLiteral("Install next"));

    // The categories, each outcome's share of the category's flights as a bar.
    QStringList headings = {QStringLiteral("Category"), QStringLiteral("Flights")};
    // One column per outcome, in the order of kFlightOutcomes; the cells below are added in the
    // same loop order and so fall under their headings.
    for (const FlightOutcome outcome : kFlightOutcomes) {
        headings << QString::fromLatin1(OutcomeName(outcome));
    }
    QStandardItemModel* categories = ModelWithHeadings(headings, this);
    for (const CategoryCoverage& category : summary.categories) {
        const int flights = category.flights.Searched();
        QList<QStandardItem*> cells = {TextItem(category.category), CountItem(flights)};
        for (const FlightOutcome outcome : kFlightOutcomes) {
            // Each share is rounded by itself, so a row need not add up to 100: three outcomes
            // with a third each show 33.3 % three times.
            auto* cell = new QStandardItem(Percent(category.flights[outcome], flights));
            // The unrounded fraction feeds both the bar and the sorting, so two categories that
            // show the same percentage can still be ordered. A category without flights gets 0.
            const double share = flights > 0 ? double(category.flights[outcome]) / flights : 0.0;
            cell->setData(share, ShareBarDelegate::kShareRole);
            cell->setData(share, ReportProxyModel::kSortRole);
            cell->setData(OutcomeColour(outcome), ShareBarDelegate::kBarColourRole);
            cell->setToolTip(QStringLiteral("%1 of %2 flights")
                                 .arg(Count(category.flights[outcome]), Count(flights)));
            cell->setEditable(false);
            cells << cell;
        }
        categories->appendRow(cells);
    }
    categories_ = ReportList(QStringLiteral("categoryTable"), categories, tables_);
    // A view does not take ownership of its delegate, so the view is made its parent and deletes
    // it.
    categories_->setItemDelegate(new ShareBarDelegate(categories_));
    tables_->addTab(categories_, QStringLiteral("Categories"));

    auto* countryTab = new QWidget(tables_);
    auto* countryLayout = new QVBoxLayout(countryTab);
    countryLayout->addWidget(
        Note(QStringLiteral("Countries whose flights found no airline of their own"),
             QStringLiteral("countryNote"), countryTab));
    QStandardItemModel* countries =
        ModelWithHeadings({QStringLiteral("Country"), QStringLiteral("Flights")}, this);
    for (const CountryShortfall& country : summary.countries) {
        QStandardItem* name = TextItem(country.country);
        // Flights whose airports have no known country are gathered under an empty name; only the
        // shown text is replaced, the item's bytes stay as they were read.
        if (country.country.empty()) {
            name->setText(QString::fromLatin1(kAirportsNotInTheDirectory));
        }
        countries->appendRow({name, CountItem(country.flights)});
    }
    countries_ = ReportList(QStringLiteral("countryList"), countries, countryTab);
    countryLayout->addWidget(countries_, 1);
    tables_->addTab(countryTab, QStringLiteral("Countries"));
    return tables_;
}

QWidget* CSummaryDlg::MakeMap(const CoverageSummary& summary,
                              const std::filesystem::path& airportData) {
    auto* group = new QGroupBox(QStringLiteral("Airports of the traffic"), this);
    group->setObjectName(QStringLiteral("mapGroup"));
    auto* mapLayout = new QVBoxLayout(group);
    savePicture_ = new QPushButton(QStringLiteral("Save &picture\u2026"), this);
    savePicture_->setObjectName(QStringLiteral("savePicture"));
    connect(savePicture_, &QPushButton::clicked, this, &CSummaryDlg::OnSavePicture);

    AirportPositions positions;
    std::string error;
    QString note;
    // On failure map_ stays null, which SavePicture checks, and the note gives the reason in place
    // of the legend.
    if (!LoadAirportPositions(airportData, positions, error)) {
        note = QStringLiteral(
                   "No map: %1. The airport data come with Velmora; installing it "
                   "again puts them back.")
                   .arg(ToDisplayText(error));
        savePicture_->setEnabled(false);
    } else {
        map_ = new CoverageMap(summary.airports, positions, group);
        mapLayout->addWidget(map_, 1);
        const int airports = static_cast<int>(summary.airports.size());
        // The second number appears only when some airports have no position; the first counts
        // them too.
        note = map_->unplaced() == 0
                   ? QStringLiteral("%1 airports.").arg(Count(airports))
                   : QStringLiteral("%1 airports; %2 not in the airport data, not shown.")
                         .arg(Count(airports), Count(map_->unplaced()));
        note += QStringLiteral(
            " Colour: the share of national flights, none red, all green; "
            "size: the flights. Wheel: zoom; drag: pan.");
    }
    mapNote_ = Note(note, QStringLiteral("mapNote"), group);
    mapLayout->addWidget(mapNote_);
    ScrollTexts(*mapLayout, mapLayout->indexOf(mapNote_), {mapNote_}, 0);
    return group;
}

void CSummaryDlg::ShareColumns() {
    // Figures as wide as they need, names and bars share the rest, at every
    // width of the window.
    KeepColumnProportions(*categories_, ContentWidths(*categories_, {2, 3, 4, 5}));
    // Column 0, the country's name, is the one listed; the flights column is not.
    KeepColumnProportions(*countries_, ContentWidths(*countries_, {0}));
    // The suggestions' names and figures as wide as they need; the airlines,
    // the least of it, take the rest.
    KeepColumnProportions(*installs_, ContentWidths(*installs_, {3}, 0));
}

bool CSummaryDlg::SaveCsv(const QString& path, QString& error) const {
    std::string reason;
    // The CSV is made from the stored summary, so it does not depend on the sorting or the
    // selected tab.
    if (!WriteFileAtomically(PathFromFileName(path), CoverageCsv(summary_), reason)) {
        error = QStringLiteral("Cannot save %1: %2.").arg(path, ToDisplayText(reason));
        return false;
    }
    return true;
}

bool CSummaryDlg::SavePicture(const QString& path, QString& error) const {
    // Without a map, the note already says why, and that text serves as the error.
    if (map_ == nullptr) {
        error = mapNote_->text();
        return false;
    }
    return map_->SavePicture(path, error);
}

void CSummaryDlg::OnSaveCsv() {
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save the summary as CSV"), QStringLiteral("summary.csv"),
        QStringLiteral("CSV files (*.csv)"));
    QString error;
    // An empty path means the user cancelled the file dialog, which ends quietly without a
    // message.
    if (!path.isEmpty() && !SaveCsv(path, error)) {
        ShowWindowMessage(this, error.toStdString(), kProductName, MessageIcon::Error);
    }
}

void CSummaryDlg::OnSavePicture() {
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save the map as a picture"), QStringLiteral("coverage_map.png"),
        QStringLiteral("PNG pictures (*.png)"));
    QString error;
    // As with the CSV, cancelling does nothing; a failure shows the reason SavePicture gave.
    if (!path.isEmpty() && !SavePicture(path, error)) {
        ShowWindowMessage(this, error.toStdString(), kProductName, MessageIcon::Error);
    }
}
