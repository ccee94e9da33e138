#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "app/dialog_support.h"
#include "core/traffic_database.h"
#include "core/window_sink.h"

namespace Ui {
class CTraffic;
}

// The third stage: imports the simulator's existing AI traffic and lists the
// airports its legs use, the busiest first.
class CTraffic : public QDialog, public QtWindowSink<WindowSink> {
    Q_OBJECT

  public:
    CTraffic(CTrafficDatabase& database, QWidget* parent);
    ~CTraffic() override;

    // The one-line result the main window shows once this window has closed.
    const std::string& statusText() const { return statusText_; }
    void SetStatusText(const std::string& text) { statusText_ = text; }

    // What the traffic import does to the window.
    void SetStatusBox(const std::string& text) override;
    bool HideCompiler() const;
    void ClearAirportList();
    void AddAirportRow(const std::string& name, const std::string& country, long long legCount);
    // The largest count first; rows with equal counts keep their order.
    void SortAirportList();

  protected:
    void done(int result) override;
    void showEvent(QShowEvent* event) override;

  private:
    void OnImportTraffic();

    CTrafficDatabase& database_;
    std::string statusText_;
    bool running_ = false;
    bool columnsSet_ = false;
    std::unique_ptr<Ui::CTraffic> ui_;
    ByteRowModel* airports_ = nullptr;
};
