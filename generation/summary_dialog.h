#pragma once

#include <QColor>
#include <QDialog>
#include <QStyledItemDelegate>

#include "generation/coverage.h"

class QTreeView;

// The colour of each outcome, in the totals and in the bars of the table.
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
// countries whose flights found no airline of their own, and the airlines
// whose liveries would help most. Opened from the generation window; shows
// the summary it is given and nothing else.
class CSummaryDlg : public QDialog {
    Q_OBJECT

  public:
    CSummaryDlg(const CoverageSummary& summary, QWidget* parent);
    ~CSummaryDlg() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QTreeView* categories_ = nullptr;
    QTreeView* countries_ = nullptr;
    QTreeView* installs_ = nullptr;
    bool columnsSet_ = false;
};
