#include "ui/dialog_units.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QFontMetrics>
#include <QLayout>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeView>
#include <algorithm>

namespace {

// What the window manager adds around a window that is not shown yet: what
// it added around a window already shown, else a guess of a title bar and a
// thin border.
QMargins FrameMargins(const QWidget& window) {
    for (const QWidget* shown : {window.parentWidget(), QApplication::activeWindow()}) {
        if (shown && shown->window()->isVisible()) {
            const QWidget* top = shown->window();
            const QRect frame = top->frameGeometry();
            const QRect inner = top->geometry();
            return {inner.left() - frame.left(), inner.top() - frame.top(),
                    frame.right() - inner.right(), frame.bottom() - inner.bottom()};
        }
    }
    const int line = QFontMetrics(window.font()).height();
    return {line / 4, 2 * line, line / 4, line / 4};
}

// The largest size a window may open at: the screen's free area less its
// frame.
QSize RoomOnScreen(const QWidget& window) {
    const QScreen* screen = window.screen();
    if (!screen) {
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    }
    const QMargins frame = FrameMargins(window);
    return screen->availableSize().shrunkBy(frame);
}

// How much taller the window's scrolling texts want to be to show whole.
int MissingTextHeight(const QWidget& window) {
    int missing = 0;
    for (const QScrollArea* area : window.findChildren<QScrollArea*>()) {
        const QWidget* text = area->widget();
        if (!text || !area->isVisibleTo(&window) || !text->hasHeightForWidth()) {
            continue;
        }
        const QSize room = area->maximumViewportSize();
        missing += std::max(0, text->heightForWidth(room.width()) - room.height());
    }
    return missing;
}

// Wrapped texts that scroll: they ask for the height they need at the width
// they have, and make do with less.
class TextScroller : public QScrollArea {
  public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override {
        QSize hint = QScrollArea::sizeHint();
        if (const QWidget* text = widget(); text && text->hasHeightForWidth()) {
            hint.setHeight(text->heightForWidth(maximumViewportSize().width()) + 2 * frameWidth());
        }
        return hint;
    }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QScrollArea::resizeEvent(event);
        if (event->size().width() != event->oldSize().width()) {
            updateGeometry();
        }
    }
};

}  // namespace

QSize DialogUnitsToPixels(const QFont& font, int widthUnits, int heightUnits) {
    const QFontMetrics metrics(font);
    // The average width is taken over the alphabet, not the font's own
    // figure, which fonts work out each in their own way: the sizes of the
    // windows in dialog units were measured against the alphabet.
    static const QString alphabet =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int averageWidth = (metrics.horizontalAdvance(alphabet) + 26) / 52;
    const int height = metrics.height();
    return {(widthUnits * averageWidth + 2) / 4, (heightUnits * height + 4) / 8};
}

void OpenAtDialogUnits(QDialog& window, int widthUnits, int heightUnits, bool resizable) {
    window.ensurePolished();
    if (QLayout* layout = window.layout()) {
        layout->activate();
    }
    const QSize room = RoomOnScreen(window);
    QSize size = DialogUnitsToPixels(window.font(), widthUnits, heightUnits)
                     .expandedTo(window.minimumSizeHint());
    // A large font on a small screen: the lists and trees give up room first.
    size = size.boundedTo(room).expandedTo(window.minimumSizeHint());
    // Wrapped texts need more height the narrower they are; ask for the
    // height at the width the window really gets. Rather too tall than cut.
    if (window.hasHeightForWidth()) {
        size.setHeight(std::max(size.height(), window.heightForWidth(size.width())));
    }
    // Texts that scroll are measured in place, once the layout has given
    // them their width; the screen has the last word, and they scroll then.
    window.resize(size);
    if (QLayout* layout = window.layout()) {
        layout->setGeometry(window.rect());
    }
    size.rheight() += MissingTextHeight(window);
    size = size.boundedTo(room);
    window.resize(size);
    if (!resizable) {
        window.setFixedSize(size);
    }
}

QScrollArea* ScrollTexts(QBoxLayout& layout, int index, const QList<QWidget*>& texts, int stretch) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("scrolledTexts"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(layout.spacing());
    for (QWidget* text : texts) {
        layout.removeWidget(text);
        column->addWidget(text);
    }
    column->addStretch(1);
    auto* area = new TextScroller;
    area->setObjectName(QStringLiteral("textScroller"));
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    area->setWidget(content);
    // The texts stand on the window's own background, as they did outside.
    area->setBackgroundRole(QPalette::Window);
    area->viewport()->setBackgroundRole(QPalette::Window);
    content->setBackgroundRole(QPalette::Window);
    area->setSizePolicy(QSizePolicy::Preferred,
                        stretch > 0 ? QSizePolicy::Expanding : QSizePolicy::Preferred);
    layout.insertWidget(index, area, stretch);
    return area;
}

QLineEdit* AddResultLine(QBoxLayout& layout, int index, const char* name) {
    auto* line = new QLineEdit;
    line->setObjectName(QString::fromLatin1(name));
    line->setReadOnly(true);
    layout.insertWidget(index, line);
    return line;
}

QPoint PlaceBeside(const QRect& owner, const QSize& size, const QRect& available) {
    const auto clampX = [&](int x) {
        return std::max(available.left(), std::min(x, available.right() + 1 - size.width()));
    };
    const auto clampY = [&](int y) {
        return std::max(available.top(), std::min(y, available.bottom() + 1 - size.height()));
    };
    const int right = available.right() - owner.right();
    const int below = available.bottom() - owner.bottom();
    const int left = owner.left() - available.left();
    const int above = owner.top() - available.top();
    const struct {
        int room;
        int needed;
        QPoint place;
    } sides[] = {
        {right, size.width(), {owner.right() + 1, clampY(owner.top())}},
        {below, size.height(), {clampX(owner.left()), owner.bottom() + 1}},
        {left, size.width(), {owner.left() - size.width(), clampY(owner.top())}},
        {above, size.height(), {clampX(owner.left()), owner.top() - size.height()}},
    };
    for (const auto& side : sides) {
        if (side.room >= side.needed) {
            return side.place;
        }
    }
    // No side has the room: as far over to the roomiest side as the screen
    // lets it go, so that the window it belongs to shows as much as can be.
    const int roomiest =
        static_cast<int>(std::max_element(std::begin(sides), std::end(sides),
                                          [](const auto& a, const auto& b) {
                                              return a.room * 1000 / std::max(1, a.needed) <
                                                     b.room * 1000 / std::max(1, b.needed);
                                          }) -
                         std::begin(sides));
    switch (roomiest) {
        case 0:
            return {clampX(available.right() + 1), clampY(owner.top())};
        case 1:
            return {clampX(owner.left()), clampY(available.bottom() + 1)};
        case 2:
            return {available.left(), clampY(owner.top())};
        default:
            return {clampX(owner.left()), available.top()};
    }
}
