#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "aircraft/aircraft_import.h"
#include "aircraft/aircraft_model.h"
#include "aircraft/category_rules.h"
#include "aircraft/unticked_aircraft.h"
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

    // Shows the catalogue held from an earlier visit until an import
    // replaces it; `catalogueComplete` says whether that visit's import read
    // every aircraft (airlines.cfg is written only from such a catalogue).
    // The import fills both, which outlive the window. What the user unticks
    // is kept in unticked.txt of `folder` at once.
    CAircraftDialog(std::vector<AircraftModel>& aircraftModels, CategoryTable& categories,
                    const WorkingFolder& folder, QWidget* parent, bool catalogueComplete = false);
    ~CAircraftDialog() override;

    // The one-line result the main window shows once this window has closed.
    const std::string& statusText() const { return statusText_; }
    // Whether the catalogue held is that of a complete import.
    bool catalogueComplete() const { return catalogueComplete_; }

    // What the aircraft import tells the window. It has no progress line,
    // only the line that shows the status text.
    void SetStatusText(const std::string& text) override;

    // Adds the nodes of every variation of the catalogue, as an import does
    // once it is complete. The tree is never emptied while the window is
    // open: a second import adds to the nodes of the first.
    void AddCatalogueToTree();

  protected:
    void done(int result) override;

  private:
    void OnImportAircraft();
    void OnOpenAirClass();
    void OnGenerateAirlines();
    void OnRestoreAirlines();
    // "Restore airlines.cfg" is usable while the kept list differs from
    // airlines.cfg.
    void EnableRestoreAirlines();
    void OnTreeSelectionChanged();
    // `row` is a row of the catalogue's list, whatever order it shows in.
    void OpenAircraftConfig(int row);
    void OpenAircraftFolder(int row);
    void OnListContextMenu(const QPoint& position);
    void OnTreeItemChanged(QTreeWidgetItem* node, int column);
    void OnVariationTicked(const AircraftEntry& entry);
    // The unticked list of the working folder, shown by the category boxes.
    void ReadUnticked();
    void SaveUnticked();
    QTreeWidgetItem* FindOrAddTreeNode(QTreeWidgetItem* parent, const std::string& text, int level);

    std::vector<AircraftModel>& aircraftModels_;
    CategoryTable& categories_;
    const WorkingFolder folder_;
    std::string statusText_;
    // Whether the last import read every aircraft: one that failed part-way
    // leaves a part of the catalogue, from which airlines.cfg would lose the
    // airlines of the rest.
    bool catalogueComplete_ = false;
    UntickedAircraft unticked_;
    std::unique_ptr<Ui::CAircraftDialog> ui_;
    VariationListModel* variations_ = nullptr;
    ReportProxyModel* shownVariations_ = nullptr;
    QLineEdit* filterBox_ = nullptr;
    QLineEdit* statusLine_ = nullptr;
};
