#pragma once

#include <QColor>
#include <QDialog>
#include <QStyledItemDelegate>
#include <filesystem>

#include "airports/airport_positions.h"
#include "generation/coverage.h"

class CoverageMap;
class QLabel;
class QPushButton;
class QTabWidget;
class QTreeView;

// The colour of each outcome, in the totals, in the bars of the table and on
// the map.
QColor OutcomeColour(FlightOutcome outcome);

// Draws a cell's share of its row (kShareRole, 0 to 1) as a bar of the
// cell's colour (kBarColourRole) behind its text: the table reads at a glance
// without a chart of its own.
class ShareBarDelegate : public QStyledItemDelegate {
  public:
    static constexpr int kShareRole = Qt::UserRole + 10;
    static constexpr int kBarColourRole = Qt::UserRole + 11;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// After a generation: what became of the flights in all and by category, the
// countries whose flights found no airline of their own, the liveries whose
// installation would help most, and a map of the airports with what their
// flights got. Opened from the generation window; shows the summary it is
// given and nothing else. The map places the airports by the data in
// `airportData`; without them it says why and the rest works.
class CSummaryDlg : public QDialog {
    Q_OBJECT

  public:
    CSummaryDlg(const CoverageSummary& summary, QWidget* parent,
                const std::filesystem::path& airportData = DefaultAirportPositionsFile());
    ~CSummaryDlg() override;

    // What "Save as CSV..." and "Save picture..." write once a file is
    // chosen; false with a reason naming the file.
    bool SaveCsv(const QString& path, QString& error) const;
    bool SavePicture(const QString& path, QString& error) const;

  private:
    QWidget* MakeTotals(const CoverageSummary& summary);
    QWidget* MakeTables(const CoverageSummary& summary);
    QWidget* MakeMap(const CoverageSummary& summary, const std::filesystem::path& airportData);
    void ShareColumns();
    void OnSaveCsv();
    void OnSavePicture();

    const CoverageSummary summary_;
    QTabWidget* tables_ = nullptr;
    QTreeView* categories_ = nullptr;
    QTreeView* countries_ = nullptr;
    QTreeView* installs_ = nullptr;
    CoverageMap* map_ = nullptr;
    QLabel* mapNote_ = nullptr;
    QPushButton* savePicture_ = nullptr;
};
