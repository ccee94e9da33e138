#include "ui/console_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/dialog_units.h"
#include "ui/program_resources.h"
#include "ui/qt_message_presenter.h"

namespace {

// 80 columns by 25 lines: the tools lay their output out for a console of
// that size.
constexpr int kColumns = 80;
constexpr int kLines = 25;

const QString kCloseAfterSuccessKey = QStringLiteral("closeConsoleAfterSuccess");

}  // namespace

CConsoleDialog::CConsoleDialog(const std::string& caption, const std::string& commandLine,
                               bool closesAfterSuccess, QWidget* parent)
    : QDialog(parent),
      command_(new QLineEdit(ToDisplayText(commandLine), this)),
      text_(new QPlainTextEdit(this)),
      state_(new QLabel(QStringLiteral("Running..."), this)),
      closeAfterSuccess_(new QCheckBox(QStringLiteral("Close &when the tool succeeds"), this)),
      close_(new QPushButton(QStringLiteral("&Close"), this)) {
    setObjectName(QStringLiteral("console"));
    setWindowTitle(ToDisplayText(caption.empty() ? commandLine : caption));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    // What the tool was started with; a long line scrolls.
    command_->setObjectName(QStringLiteral("consoleCommand"));
    command_->setReadOnly(true);
    command_->setFrame(false);
    command_->setCursorPosition(0);
    closeAfterSuccess_->setObjectName(QStringLiteral("closeAfterSuccess"));
    closeAfterSuccess_->setChecked(closesAfterSuccess);
    connect(closeAfterSuccess_, &QCheckBox::toggled, this,
            &CConsoleDialog::closesAfterSuccessChanged);
    text_->setObjectName(QStringLiteral("consoleText"));
    text_->setReadOnly(true);
    text_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    state_->setObjectName(QStringLiteral("consoleState"));
    close_->setObjectName(QStringLiteral("close"));
    close_->setEnabled(false);
    connect(close_, &QPushButton::clicked, this, &QDialog::close);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(state_, 1);
    bottom->addWidget(closeAfterSuccess_);
    bottom->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(command_);
    layout->addWidget(text_, 1);
    layout->addLayout(bottom);

    const QFontMetrics metrics(text_->font());
    QSize size(metrics.horizontalAdvance(QLatin1Char('M')) * (kColumns + 1) +
                   text_->verticalScrollBar()->sizeHint().width(),
               metrics.lineSpacing() * kLines);
    size += QSize(2 * text_->frameWidth(), 2 * text_->frameWidth());
    size.rheight() +=
        bottom->sizeHint().height() + command_->sizeHint().height() + 2 * layout->spacing();
    const QMargins margins = layout->contentsMargins();
    size += QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    if (const QScreen* shown = screen()) {
        size = size.boundedTo(shown->availableSize() * 9 / 10);
    }
    resize(size);
}

// Bytes come in pieces that need not end at a line end, so the unfinished tail waits in
// `partialLine_`. "ab\ncd" followed by "e\n" gives the lines "ab" and "cde". Text is converted a
// whole line at a time, so a character split between two pieces is joined again first.
void CConsoleDialog::AddOutput(std::string_view bytes) {
    size_t start = 0;
    for (size_t end = bytes.find('\n'); end != std::string_view::npos;
         start = end + 1, end = bytes.find('\n', start)) {
        partialLine_.append(bytes.substr(start, end - start));
        AddLine(partialLine_);
        partialLine_.clear();
    }
    partialLine_.append(bytes.substr(start));
}

void CConsoleDialog::Finish(int exitCode) {
    // The last line may lack a line end; without this it would never show.
    if (!partialLine_.empty()) {
        AddLine(partialLine_);
        partialLine_.clear();
    }
    state_->setText(exitCode == 0 ? QStringLiteral("Finished.")
                                  : QStringLiteral("Ended with exit code %1.").arg(exitCode));
    close_->setEnabled(true);
    close_->setDefault(true);
    if (exitCode == 0) {
        // Asked again when the moment comes: the box may be cleared meanwhile.
        QTimer::singleShot(kCloseDelayMilliseconds, this, [this] {
            if (closeAfterSuccess_->isChecked()) {
                close();
            }
        });
    }
}

// Beside its window rather than on top of it: the window's messages, and
// the window itself, stay in sight.
void CConsoleDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    // Placed once only, so a later show leaves the window where the user moved it. Without a
    // visible owner `placed_` stays false, and a later show can still place it.
    if (placed_ || !owner || !owner->isVisible() || !screen()) {
        return;
    }
    placed_ = true;
    const QRect frame = frameGeometry();
    // What the window manager adds around the contents; zero while it has not framed the window
    // yet. An owner of 400 by 300 with a frame of 402 by 330 then lends 2 by 30.
    const QSize decoration = frame.size() - size();
    QSize size = frame.size();
    // A frame that is not known yet is taken to be the owner's.
    if (decoration.isEmpty()) {
        size += owner->frameGeometry().size() - owner->size();
    }
    // move() sets the corner of the frame, so the size handed over includes the frame too.
    move(PlaceBeside(owner->frameGeometry(), size, screen()->availableGeometry()));
}

// Lines are split at the line feed, so one carriage return may be left at the end of a line; it is
// taken off here.
void CConsoleDialog::AddLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    text_->appendPlainText(ToDisplayText(std::string(line)));
}

// Without a stored setting the consoles close after success. The receiver installed before is
// remembered for the destructor.
QtConsoleOutput::QtConsoleOutput()
    : previous_(InstallConsoleOutput(this)),
      closesAfterSuccess_(
          std::make_shared<bool>(ProgramSettings().value(kCloseAfterSuccessKey, true).toBool())) {}

QtConsoleOutput::~QtConsoleOutput() {
    // Puts the earlier receiver back, so nested instances have to be destroyed in the reverse
    // order of their making.
    InstallConsoleOutput(previous_);
}

// A window of the window that runs the tool: that window is modal, and only
// its own windows take input besides it.
void QtConsoleOutput::Begin(const std::string& commandLine) {
    if (!OnWindowsThread()) {
        const std::string caption = ConsoleCaption::Current();
        QMetaObject::invokeMethod(
            qApp, [&] { Begin(caption, commandLine); }, Qt::BlockingQueuedConnection);
        return;
    }
    Begin(ConsoleCaption::Current(), commandLine);
}

void QtConsoleOutput::Begin(const std::string& caption, const std::string& commandLine) {
    if (console_) {
        console_->close();
    }
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner) {
        owner = QApplication::activeWindow();
    }
    // The tool by its name, not by the temporary copy it runs as.
    console_ = new CConsoleDialog(caption, ConsoleCaption::ShownCommandLine(commandLine),
                                  *closesAfterSuccess_, owner);
    QObject::connect(console_, &CConsoleDialog::closesAfterSuccessChanged, console_,
                     [shared = closesAfterSuccess_](bool closes) {
                         *shared = closes;
                         QSettings settings = ProgramSettings();
                         settings.setValue(kCloseAfterSuccessKey, closes);
                     });
    console_->show();
    Waiting();
}

// The tool's output reaches the console in the order it came, also from a
// worker thread: queued, it does not hold up the tool's pipe meanwhile.
void QtConsoleOutput::Write(std::string_view bytes) {
    if (!OnWindowsThread()) {
        QMetaObject::invokeMethod(
            qApp, [this, copy = std::string(bytes)] { Write(copy); }, Qt::QueuedConnection);
        return;
    }
    if (console_) {
        console_->AddOutput(bytes);
    }
}

// On a worker thread the windows take their events by themselves.
void QtConsoleOutput::Waiting() {
    if (OnWindowsThread()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void QtConsoleOutput::End(int exitCode) {
    if (!OnWindowsThread()) {
        QMetaObject::invokeMethod(qApp, [&] { End(exitCode); }, Qt::BlockingQueuedConnection);
        return;
    }
    if (console_) {
        console_->Finish(exitCode);
    }
    Waiting();
}
