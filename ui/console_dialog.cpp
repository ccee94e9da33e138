#include "ui/console_dialog.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ui/qt_message_presenter.h"

namespace {

// 80 columns by 25 lines: the tools lay their output out for a console of
// that size.
constexpr int kColumns = 80;
constexpr int kLines = 25;

}  // namespace

CConsoleDialog::CConsoleDialog(const std::string& commandLine, QWidget* parent)
    : QDialog(parent),
      text_(new QPlainTextEdit(this)),
      state_(new QLabel(QStringLiteral("Running..."), this)),
      close_(new QPushButton(QStringLiteral("Close"), this)) {
    setObjectName(QStringLiteral("console"));
    setWindowTitle(ToDisplayText(commandLine));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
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
    bottom->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_, 1);
    layout->addLayout(bottom);

    const QFontMetrics metrics(text_->font());
    QSize size(metrics.horizontalAdvance(QLatin1Char('M')) * (kColumns + 1) +
                   text_->verticalScrollBar()->sizeHint().width(),
               metrics.lineSpacing() * kLines);
    size += QSize(2 * text_->frameWidth(), 2 * text_->frameWidth());
    size.rheight() += bottom->sizeHint().height() + layout->spacing();
    const QMargins margins = layout->contentsMargins();
    size += QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    if (const QScreen* shown = screen()) {
        size = size.boundedTo(shown->availableSize() * 9 / 10);
    }
    resize(size);
}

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
    if (!partialLine_.empty()) {
        AddLine(partialLine_);
        partialLine_.clear();
    }
    state_->setText(exitCode == 0 ? QStringLiteral("Finished.")
                                  : QStringLiteral("Ended with exit code %1.").arg(exitCode));
    close_->setEnabled(true);
    close_->setDefault(true);
}

void CConsoleDialog::AddLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    text_->appendPlainText(ToDisplayText(std::string(line)));
}

QtConsoleOutput::QtConsoleOutput() : previous_(InstallConsoleOutput(this)) {}

QtConsoleOutput::~QtConsoleOutput() {
    InstallConsoleOutput(previous_);
}

// On top of the window that runs the tool: that window is modal, and only
// its own windows take input besides it.
void QtConsoleOutput::Begin(const std::string& commandLine) {
    if (console_) {
        console_->close();
    }
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner) {
        owner = QApplication::activeWindow();
    }
    console_ = new CConsoleDialog(commandLine, owner);
    console_->show();
    Waiting();
}

void QtConsoleOutput::Write(std::string_view bytes) {
    if (console_) {
        console_->AddOutput(bytes);
    }
}

void QtConsoleOutput::Waiting() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtConsoleOutput::End(int exitCode) {
    if (console_) {
        console_->Finish(exitCode);
    }
    Waiting();
}
