/*
 * Keeps window state between starts and supplies the program's pictures. The Remember functions
 * first apply what the settings hold under a key, then attach a handler that writes later changes
 * back to that key. The icon and tree image loaders register the embedded resource before reading
 * from it.
 */
#include "ui/program_resources.h"

#include <QBitmap>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QWidget>

#include "core/window_sink.h"

// The pictures live in a resource of a static library; only a call from the
// program registers them.
static void RegisterPictures() {
    // The static initialiser registers once, at the first call. Q_INIT_RESOURCE declares a global
    // function, so this must stay outside any namespace.
    static const bool registered = [] {
        Q_INIT_RESOURCE(velmora);
        return true;
    }();
    (void)registered;
}

namespace {

constexpr int kTreeImageSize = 16;
constexpr int kLargeTreeImageSize = 32;
constexpr int kTreeImageCount = 6;

}  // namespace

QSettings ProgramSettings() {
    // Each call builds a fresh object; those of the same name share their values within the
    // process.
    return QSettings(QString::fromLatin1(kProductName), QString::fromLatin1(kProductName));
}

namespace {

// Keeps the window's geometry whenever it is hidden: closed, accepted or
// rejected alike.
class GeometryKeeper : public QObject {
  public:
    // As a child of the window, the keeper is deleted with it.
    GeometryKeeper(QWidget& window, QString key) : QObject(&window), key_(std::move(key)) {
        window.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && watched == parent()) {
            ProgramSettings().setValue(key_, static_cast<QWidget*>(watched)->saveGeometry());
        }
        // The event is only observed; the window still handles it.
        return false;
    }

  private:
    QString key_;
};

}  // namespace

void RememberGeometry(QWidget& window, const QString& key) {
    const QByteArray kept = ProgramSettings().value(key).toByteArray();
    // Taken before restoreGeometry changes it: a window of fixed size gets back only its position,
    // not an old size.
    const QSize opened = window.size();
    if (!kept.isEmpty() && window.restoreGeometry(kept)) {
        // A screen that became smaller, or a window that now needs more room.
        QSize size = window.size().expandedTo(window.minimumSizeHint());
        if (const QScreen* screen =
                window.screen() ? window.screen() : QGuiApplication::primaryScreen()) {
            size = size.boundedTo(screen->availableSize());
        }
        if (window.minimumSize() == window.maximumSize()) {
            size = opened;
        }
        window.resize(size);
    }
    new GeometryKeeper(window, key);
}

void RememberChoice(QCheckBox& box, const QString& key) {
    if (const QVariant kept = ProgramSettings().value(key); kept.isValid()) {
        box.setChecked(kept.toBool());
    }
    // Connected after the restore, so restoring does not write the value back.
    QObject::connect(&box, &QCheckBox::toggled, &box,
                     [key](bool checked) { ProgramSettings().setValue(key, checked); });
}

void RememberChoice(QComboBox& box, const QString& key) {
    // The entry's text is kept, not its index, so a reordered list still finds the choice.
    if (const int kept = box.findText(ProgramSettings().value(key).toString()); kept >= 0) {
        box.setCurrentIndex(kept);
    }
    QObject::connect(&box, &QComboBox::currentTextChanged, &box,
                     [key](const QString& text) { ProgramSettings().setValue(key, text); });
}

QIcon ProgramIcon() {
    RegisterPictures();
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/velmora/velmora_%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

ImageList LoadTreeImages() {
    RegisterPictures();
    const QPixmap strip(QStringLiteral(":/velmora/tree_images.png"));
    // Drawn with soft edges, so it comes with its own transparency.
    const QPixmap largeStrip(QStringLiteral(":/velmora/tree_images_32.png"));
    ImageList images;
    for (int i = 0; i < kTreeImageCount; ++i) {
        // Image 2 starts at x = 32 in the small strip and at x = 64 in the large one.
        QPixmap image = strip.copy(i * kTreeImageSize, 0, kTreeImageSize, kTreeImageSize);
        image.setMask(image.createMaskFromColor(Qt::white));
        QIcon icon(image);
        // Without the large strip, the icon has its small picture alone.
        if (!largeStrip.isNull()) {
            icon.addPixmap(largeStrip.copy(i * kLargeTreeImageSize, 0, kLargeTreeImageSize,
                                           kLargeTreeImageSize));
        }
        images.push_back(icon);
    }
    return images;
}
