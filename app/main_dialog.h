#pragma once

#include <QDialog>
#include <QIcon>
#include <QPointer>
#include <memory>
#include <string>

#include "app/traffic_database.h"
#include "simulator/working_folder.h"
#include "ui/dialog_units.h"
#include "ui/procedure_runner.h"
#include "ui/program_resources.h"

class QLabel;

namespace Ui {
class CMainDialog;
}

class CGenTraffic;

// The main window: the four stages of the workflow and their status lines.
// It owns the run's one database and hands it to every stage it opens; each
// stage is modal, so only one of them works on the database at a time.
class CMainDialog : public QDialog {
    Q_OBJECT

  public:
    // The command number of the About entry. Its four low bits are left
    // free: window-menu commands may carry flags of the platform there, so
    // every number that shares the upper bits is the same command.
    static constexpr int kAboutCommand = 16;

    // The manual that "Help" opens, in the folder of the rule files.
    static constexpr const char* kManualFileName = "README.html";

    // Every stage it opens works in `folder`.
    explicit CMainDialog(const WorkingFolder& folder, QWidget* parent = nullptr);
    ~CMainDialog() override;

    CTrafficDatabase& database() { return database_; }

    // The window-menu commands: the About entry (and the numbers sharing its
    // upper bits) opens the About box; the others belong to the platform.
    void OnSysCommand(int command);

    // Says where the simulator is found in the prefix now, or that it is
    // not (and why, in the line's tooltip).
    void ShowSimulatorLine();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Close and the close box ask first while the generation window holds
    // results that are not saved, which would be lost with it.
    void done(int result) override;

  private:
    // What an end of the program now would lose ("aircraft and scenery"),
    // or empty.
    std::string ImportedWork() const;
    void OnImportAircraft();
    void OnImportScenery();
    void OnImportTraffic();
    void OnGenerate();
    void OnHelp();
    void OnAbout();
    // "Choose...": another Wine prefix, taken only when the simulator is
    // registered there, then remembered as --prefix is.
    void OnChoosePrefix();
    // "Import all": the three imports in their order, each into its status
    // line, the airports from the cache when there is one; the first that
    // does not complete ends it.
    void OnImportAll();
    void ShowFolderLine();

    const WorkingFolder folder_;
    QIcon icon_;
    ImageList imageList_;
    CTrafficDatabase database_;
    // Whether the catalogue held is that of a complete import.
    bool aircraftComplete_ = false;
    std::unique_ptr<Ui::CMainDialog> ui_;
    QLabel* simulatorLine_ = nullptr;
    ProcedureRunner runner_;
    // The generation window while it is open.
    QPointer<CGenTraffic> generation_;
};
