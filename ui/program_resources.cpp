#include "ui/program_resources.h"

#include <QBitmap>
#include <QPixmap>
#include <QString>

#include "core/window_sink.h"

// The pictures live in a resource of a static library; only a call from the
// program registers them.
static void RegisterPictures() {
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
    return QSettings(QString::fromLatin1(kProductName), QString::fromLatin1(kProductName));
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
        QPixmap image = strip.copy(i * kTreeImageSize, 0, kTreeImageSize, kTreeImageSize);
        image.setMask(image.createMaskFromColor(Qt::white));
        QIcon icon(image);
        if (!largeStrip.isNull()) {
            icon.addPixmap(largeStrip.copy(i * kLargeTreeImageSize, 0, kLargeTreeImageSize,
                                           kLargeTreeImageSize));
        }
        images.push_back(icon);
    }
    return images;
}
