/*
 * Makes dialogs appear inside the phone's widget tree instead of as windows of their own.
 * MobileSheet builds the frame of title, scrolling body and foot, takes the widget found by
 * phoneLayerOf() as its parent and passes itself to keepInPhone(). From then on an event filter
 * does the work: on show it raises the sheet over a dim layer, places it at the lower edge and
 * moves the focus, and it places the sheet again when its layout or the layer's size changes.
 * FitScroll reports the height of the content, which decides how tall a sheet becomes.
 */
#include "apps/desktop/src/phone/MobileSheet.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/phone/MobileUi.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/phone/MobileSheetLauncher.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QShowEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zp {

namespace {

// QDialog::open() returns at once, unlike exec(), so code after it runs while the sheet is still
// showing.
class QtMobileSheetLauncher : public MobileSheetLauncher {
public:
    void openSheet(QWidget*, QDialog* sheet) override { sheet->open(); }
};

} // namespace

const Provider<std::shared_ptr<MobileSheetLauncher>> mobileSheetLauncherProvider{"mobileSheetLauncherProvider", [](Ref&) {
    return std::shared_ptr<MobileSheetLauncher>(std::make_shared<QtMobileSheetLauncher>());
}};

namespace {

// Gives a window its own palette and renews it when the parent's palette changes. The filter goes
// on the parent found at construction, so the window needs its final parent before this is made.
// The window owns the follower.
class PaletteFollower : public QObject {
public:
    PaletteFollower(QWidget* window, QPalette::ColorRole background)
        : QObject(window), window_(window), background_(background) {
        apply();
        if (QWidget* parent = window->parentWidget()) parent->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_->parentWidget() && event->type() == QEvent::PaletteChange) {
            apply();
            window_->update();
        }
        // The event is only observed; true would keep it from the parent.
        return false;
    }

private:
    void apply() {
        const QWidget* context = window_->parentWidget();
        const AppTheme* theme = AppTheme::of(context);
        QPalette p = theme ? theme->palette : window_->palette();
        // From the palette rather than the tokens: while a theme fades, the tokens found here
        // are still the old ones.
        const ThemeTokens& t = ThemeTokens::of(context);
        // With a theme, the requested role is read from its palette. Without one, Base maps to the
        // card colour and any other role to paper.
        p.setColor(QPalette::Window, theme                          ? theme->palette.color(background_)
                                     : background_ == QPalette::Base ? t.card
                                                                     : t.paper);
        window_->setPalette(p);
    }

    QWidget* window_;
    QPalette::ColorRole background_;
};

} // namespace

void followThemePalette(QWidget* window, QPalette::ColorRole background) { new PaletteFollower(window, background); }

namespace {

// A scroll area that asks for its content's whole height at its width, so a short sheet is as
// tall as its content and only a taller one scrolls.
class FitScroll : public QScrollArea {
public:
    // A scroll area takes Tab focus by default, and the search in PhoneOverlay::opened() could
    // then stop here instead of at the first field.
    explicit FitScroll(QWidget* parent) : QScrollArea(parent) { setFocusPolicy(Qt::NoFocus); }
    // Call after setWidget(); without a content widget it does nothing.
    void watchContent() {
        if (widget()) widget()->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The content's height is this area's wish: asked again whenever the content changes.
        if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
    QSize sizeHint() const override {
        QWidget* content = widget();
        if (!content) return QScrollArea::sizeHint();
        // Wrapped text needs a real width to give its height. A viewport of 1 px or less counts as
        // not laid out, so with a viewport of 0 and an area 324 wide the result is 324.
        const int w = std::max(1, viewport()->width() > 1 ? viewport()->width() : width());
        const int h = content->hasHeightForWidth() ? content->heightForWidth(w) : content->sizeHint().height();
        return {content->minimumSizeHint().width(), h};
    }
    // The zero height lets the layout squeeze this area when the phone is too low for the content,
    // which then scrolls. The width follows the content.
    QSize minimumSizeHint() const override {
        QWidget* content = widget();
        return {content ? content->minimumSizeHint().width() : 0, 0};
    }
};

// The dim layer under a bottom sheet: it takes the presses meant for the screens beneath.
class Scrim : public QWidget {
public:
    Scrim(QDialog* sheet, QWidget* layer) : QWidget(layer), sheet_(sheet) {
        setObjectName(sheet->objectName() + QStringLiteral("-scrim"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QColor dim = ThemeTokens::of(this).shadow;
        dim.setAlphaF(0.32);
        p.fillRect(rect(), dim);
    }
    void mousePressEvent(QMouseEvent* event) override {
        // Accepting stops the press from travelling on to the parent layer.
        event->accept();
        if (sheet_) sheet_->reject();
    }

private:
    QPointer<QDialog> sheet_;
};

// Turns a dialog into an overlay on its parent, the layer. The dialog owns this object and must
// have its parent beforehand, because the layer is watched from the constructor on.
class PhoneOverlay : public QObject {
public:
    PhoneOverlay(QDialog* dialog, PhoneOverlayFit fit) : QObject(dialog), dialog_(dialog), fit_(fit) {
        // Dropping the dialog's window type makes it a plain child, drawn inside the layer and
        // clipped by it.
        dialog->setWindowFlags(Qt::Widget);
        dialog->installEventFilter(this);
        if (QWidget* layer = dialog->parentWidget()) layer->installEventFilter(this);
    }
    // The dim layer hangs on the phone, not on the sheet: it goes with the sheet.
    ~PhoneOverlay() override { delete scrim_.data(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        QWidget* layer = dialog_->parentWidget();
        if (watched == dialog_) {
            if (event->type() == QEvent::Show) {
                opened();
            } else if (event->type() == QEvent::Hide) {
                if (scrim_) scrim_->hide();
                // Back to where the keyboard was before, so Escape reaches the sheet beneath.
                if (focusBefore_ && focusBefore_->isVisible()) focusBefore_->setFocus(Qt::OtherFocusReason);
            }
            else if (event->type() == QEvent::LayoutRequest && dialog_->isVisible()) place();
        } else if (watched == layer && event->type() == QEvent::Resize && dialog_->isVisible()) {
            place();
        }
        return false;
    }

private:
    void opened() {
        QWidget* layer = dialog_->parentWidget();
        if (!layer) return;
        if (fit_ == PhoneOverlayFit::bottomSheet) {
            // Created on the first show and reused later. It is raised before the dialog, so the
            // sheet ends up on top of it.
            if (!scrim_) scrim_ = new Scrim(dialog_, layer);
            scrim_->show();
            scrim_->raise();
        }
        dialog_->raise();
        place();
        QWidget* focused = QApplication::focusWidget();
        // Only a widget outside the overlay is remembered, since the focus returns there on hide.
        if (focused && !dialog_->isAncestorOf(focused) && focused != dialog_) focusBefore_ = focused;
        if (!focused || !dialog_->isAncestorOf(focused)) {
            // The first field or button of the overlay, else the overlay itself, so that Escape
            // and Enter reach it rather than the screen beneath.
            QWidget* target = dialog_;
            // The focus chain is a ring through the whole window, so the walk ends when it is back
            // at the dialog. The mask test accepts TabFocus and StrongFocus but not ClickFocus.
            for (QWidget* w = dialog_->nextInFocusChain(); w && w != dialog_; w = w->nextInFocusChain())
                if (dialog_->isAncestorOf(w) && w->isVisibleTo(dialog_) && w->isEnabled() &&
                    (w->focusPolicy() & Qt::TabFocus)) {
                    target = w;
                    break;
                }
            if (target == dialog_) dialog_->setFocusPolicy(Qt::StrongFocus);
            target->setFocus(Qt::OtherFocusReason);
        }
    }

    void place() {
        QWidget* layer = dialog_->parentWidget();
        // placing_ makes a call that arrives while the dialog is being sized do nothing.
        if (!layer || placing_) return;
        placing_ = true;
        const QRect area = layer->rect();
        if (scrim_) scrim_->setGeometry(area);
        if (fit_ == PhoneOverlayFit::fullPage) {
            dialog_->setGeometry(area);
        } else {
            // Laid out at the phone's width first, so wrapped texts give their real height.
            dialog_->resize(area.width(), std::max(1, dialog_->height()));
            // Order matters: the new width first, then fresh size hints, then the layout, and only
            // then is the height read. Otherwise it could come from the old width.
            for (auto* scroll : dialog_->findChildren<FitScroll*>()) scroll->updateGeometry();
            QLayout* layout = dialog_->layout();
            if (layout) layout->activate();
            int natural = dialog_->sizeHint().height();
            if (layout && layout->hasHeightForWidth()) natural = layout->totalHeightForWidth(area.width());
            // At most the phone's height: a taller body scrolls inside the sheet.
            const int height = std::min(natural, area.height());
            // QRect::bottom() is the last row inside, hence the + 1. In a layer 640 high, a
            // natural height of 400 gives a top of 639 + 1 - 400 = 240, while 900 is cut to 640
            // with a top of 0.
            dialog_->setGeometry(area.x(), area.bottom() + 1 - height, area.width(), height);
        }
        placing_ = false;
    }

    QDialog* dialog_;
    PhoneOverlayFit fit_;
    // The layer is its parent and may delete it first; the QPointer then turns null and the
    // destructor deletes nothing.
    QPointer<Scrim> scrim_;
    QPointer<QWidget> focusBefore_;
    bool placing_ = false;
};

} // namespace

// Returns the outermost L10nScope between the context and its window, or the window itself if
// there is none. The loop overwrites layer on its way up, so with a scope inside a scope the outer
// one wins. Sheets are not windows, so a sheet opened from another sheet climbs past it to the
// same layer.
QWidget* phoneLayerOf(QWidget* context) {
    if (!context) return nullptr;
    QWidget* layer = nullptr;
    for (QWidget* w = context; w; w = w->parentWidget()) {
        if (qobject_cast<L10nScope*>(w)) layer = w;
        if (w->isWindow()) break;
    }
    return layer ? layer : context->window();
}

void keepInPhone(QDialog* dialog, PhoneOverlayFit fit) { new PhoneOverlay(dialog, fit); }


MobileSheet::MobileSheet(const QString& key, const QString& title, QWidget* parent)
    : QDialog(phoneLayerOf(parent)) {
    setObjectName(key);
    // Closing deletes the sheet, so it must be created with new and not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    keepInPhone(this, PhoneOverlayFit::bottomSheet);
    const ThemeTokens& t = ThemeTokens::of(parent);
    followThemePalette(this, QPalette::Base);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 22, 18, 18);
    column->setSpacing(10);
    title_ = mobile_ui::label(title, 17, t.ink, this);
    title_->setFont(mobile_ui::font(title_, sansFamilies(), 17, QFont::DemiBold));
    column->addWidget(title_);
    scroll_ = new FitScroll(this);
    scroll_->setObjectName(key + QStringLiteral("-scroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll_);
    content->setAutoFillBackground(false);
    auto* inner = new QVBoxLayout(content);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    body_ = new QVBoxLayout;
    body_->setSpacing(10);
    inner->addLayout(body_);
    // Takes up spare height below the body, so its items are not spread apart.
    inner->addStretch();
    scroll_->setWidget(content);
    static_cast<FitScroll*>(scroll_)->watchContent();
    scroll_->viewport()->setAutoFillBackground(false);
    // Only the scroll area stretches or shrinks; the title above and the foot below stay in view.
    column->addWidget(scroll_, 1);
    foot_ = new QVBoxLayout;
    foot_->setSpacing(10);
    column->addLayout(foot_);
}

// Adds a hidden error line above a save and cancel row and returns all three for the caller to
// control. Saving does not close the sheet by itself; that is left to onSave. Cancel goes through
// close(), and so through done() like any other way of closing.
MobileSheetFoot MobileSheet::addSaveFoot(const QString& keyPrefix, const QString& saveText, bool flatCancel,
                                         std::function<void()> onSave) {
    auto* error = mobile_ui::label({}, 12, ThemeTokens::of(this).accentInk, this, keyPrefix + QStringLiteral("-error"));
    error->hide();
    foot_->addWidget(error);
    const auto [save, cancel] =
        mobile_ui::saveCancelRow(foot_, this, saveText, keyPrefix + QStringLiteral("-save"),
                                 L10nScope::of(this).mobileEntryCancel(), keyPrefix + QStringLiteral("-cancel"));
    cancel->setFlat(flatCancel);
    connect(save, &QPushButton::clicked, this, std::move(onSave));
    connect(cancel, &QPushButton::clicked, this, [this] { close(); });
    return {error, save, cancel};
}

void showErrorLine(QLabel* line, const QString& text) {
    line->setText(text);
    // An empty text hides the line, so it takes no room in the layout.
    line->setVisible(!text.isEmpty());
}

void MobileSheet::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThemeTokens::of(this).lineStrong);
    // A handle 36 by 4 px, centred: on a sheet 360 wide it runs from x 162 to 198. At y 8 to 12 it
    // stays within the 22 px top margin, clear of the title.
    painter.drawRoundedRect(QRectF((width() - 36) / 2.0, 8, 36, 4), 2, 2);
}

void openMobileSheet(ProviderContainer& container, QWidget* context, QDialog* sheet) {
    container.read(mobileSheetLauncherProvider)->openSheet(context, sheet);
}

} // namespace zp
