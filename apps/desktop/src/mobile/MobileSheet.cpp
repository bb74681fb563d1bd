/*
 * Builds the phone's bottom sheets: frameless dialogs laid over the lower edge of their parent's
 * window and coloured by the app theme. A sheet is made with its parent, filled through body(),
 * then passed to openMobileSheet, which hands it to the container's dialogs. Its size and place
 * are settled in showEvent from the content added by then. The background follows the parent's
 * palette through an event filter, while the drag handle takes its colour from the tokens at each
 * paint.
 */
#include "apps/desktop/src/mobile/MobileSheet.h"

#include "apps/desktop/src/l10n/L10nScope.h"
#include "apps/desktop/src/mobile/MobileUi.h"
#include "apps/desktop/src/theme/AppTheme.h"
#include "apps/desktop/src/theme/ThemeTokens.h"
#include "apps/desktop/src/widgets/common/Dialogs.h"

#include <QEvent>
#include <QShowEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zp {

// open() returns at once, so the caller goes on running while the sheet is still up.
void Dialogs::openSheet(QWidget*, QDialog* sheet) { sheet->open(); }

namespace {

// A child of the window it serves, so the two are destroyed together and nobody has to keep a
// pointer to it.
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
        // False lets the parent handle its own palette change as well.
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
        // Only the Window role is replaced, since that is the one a window's background is filled
        // with: a sheet asking for Base gets the card colour there.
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

MobileSheet::MobileSheet(const QString& key, const QString& title, QWidget* parent) : QDialog(parent) {
    setObjectName(key);
    // Closing deletes the sheet, so a plain pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    const ThemeTokens& t = ThemeTokens::of(parent);
    followThemePalette(this, QPalette::Base);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    // The top margin of 22 leaves room for the handle, which is painted from y 8 to 12.
    column->setContentsMargins(18, 22, 18, 18);
    column->setSpacing(10);
    title_ = mobile_ui::label(title, 17, t.ink, this);
    title_->setFont(fontOf(sansFamilies(), 17, QFont::DemiBold));
    column->addWidget(title_);
    body_ = new QVBoxLayout;
    body_->setSpacing(10);
    column->addLayout(body_);
    // The stretch comes after body_, so spare height gathers below whatever is added to the body
    // later.
    column->addStretch();
}

MobileSheetFoot MobileSheet::addSaveFoot(const QString& keyPrefix, const QString& saveText, bool flatCancel,
                                         std::function<void()> onSave) {
    auto* error = mobile_ui::label({}, 12, ThemeTokens::of(this).accentInk, this, keyPrefix + QStringLiteral("-error"));
    error->hide();
    // The foot is appended to the body as it stands, so the fields have to be added before this
    // call.
    body_->addWidget(error);
    const auto [save, cancel] =
        mobile_ui::saveCancelRow(body_, this, saveText, keyPrefix + QStringLiteral("-save"),
                                 L10nScope::of(this).mobileEntryCancel(), keyPrefix + QStringLiteral("-cancel"));
    cancel->setFlat(flatCancel);
    // Save runs the callback and nothing more: closing the sheet is left to onSave.
    connect(save, &QPushButton::clicked, this, std::move(onSave));
    connect(cancel, &QPushButton::clicked, this, [this] { close(); });
    return {error, save, cancel};
}

void showErrorLine(QLabel* line, const QString& text) {
    line->setText(text);
    line->setVisible(!text.isEmpty());
}

void MobileSheet::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThemeTokens::of(this).lineStrong);
    painter.drawRoundedRect(QRectF((width() - 36) / 2.0, 8, 36, 4), 2, 2);
}

void MobileSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
    if (!host) return;
    // At most the window's height, so a tall sheet scrolls or clips inside it rather than
    // standing out above the phone.
    const int height = std::min(std::max(sizeHint().height(), minimumSizeHint().height()), host->height());
    // A window's geometry is in screen coordinates. With a host of 390 × 844 at the origin,
    // content 500 high is placed at y 344; content 900 high is cut to 844 and starts at y 0.
    const QPoint origin = host->mapToGlobal(QPoint(0, 0));
    setGeometry(origin.x(), origin.y() + host->height() - height, host->width(), height);
}

void openMobileSheet(ProviderContainer& container, QWidget* context, QDialog* sheet) {
    container.read(dialogsProvider)->openSheet(context, sheet);
}

} // namespace zp
