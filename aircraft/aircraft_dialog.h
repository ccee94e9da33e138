#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "aircraft/aircraft_import.h"
#include "aircraft/aircraft_model.h"
#include "aircraft/category_rules.h"
#include "ui/dialog_units.h"
#include "ui/open_in_editor.h"
#include "ui/procedure_runner.h"
#include "ui/qt_window_sink.h"
#include "ui/report_view.h"

class QLineEdit;
class QTreeWidgetItem;
class VariationListModel;

namespace Ui {
class CAircraftDialog;
}

// The first stage: imports the installed aircraft, shows them by category,
// manufacturer and type, lets the user keep single variations away from AI
// traffic, and opens the files that steer the import.
class CAircraftDialog : public QDialog, public QtWindowSink<AircraftWindowSink> {
    Q_OBJECT

  public:
    // Tree levels, kept in each node.
    enum TreeLevel { kCategoryLevel = 1, kManufacturerLevel = 2, kTypeLevel = 3 };

    // Empties the catalogue: every visit starts over, so exclusions made in
    // an earlier one are gone. The import fills both, which outlive the
    // window.
    CAircraftDialog(std::vector<AircraftModel>& aircraftModels, CategoryTable& categories,
                    const WorkingFolder& folder, QWidget* parent);
    ~CAircraftDialog() override;

    // The one-line result the main window shows once this window has closed.
    const std::string& statusText() const { return statusText_; }

    // What the aircraft import tells the window. It has no progress line,
    // only the line that shows the status text.
    void SetStatusText(const std::string& text) override;

    // Adds the nodes of every variation of the catalogue, as an import does
    // once it is complete. The tree is never emptied while the window is
    // open: a second import adds to the nodes of the first.
    void AddCatalogueToTree();

  protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OnImportAircraft();
    void OnOpenAirClass();
    void OnGenerateAirlines();
    void OnTreeSelectionChanged();
    void OnListDoubleClicked(const QPoint& position);
    QTreeWidgetItem* FindOrAddTreeNode(QTreeWidgetItem* parent, const std::string& text, int level);

    std::vector<AircraftModel>& aircraftModels_;
    CategoryTable& categories_;
    const WorkingFolder folder_;
    std::string statusText_;
    // Whether the last import read every aircraft: one that failed part-way
    // leaves a part of the catalogue, from which airlines.cfg would lose the
    // airlines of the rest.
    bool catalogueComplete_ = false;
    std::unique_ptr<Ui::CAircraftDialog> ui_;
    VariationListModel* variations_ = nullptr;
    QLineEdit* statusLine_ = nullptr;
};
