/*
 * Builds the WebDAV help as a card with a scrolling column of texts and a picture, and a close
 * button below it. The constructor makes the widgets without wording, then relabel() fills them
 * in, and changeEvent() calls relabel() again when the language changes. The picture is loaded
 * once at construction and its size follows the width the column gives it. A press on the link
 * goes through the SystemIntegration passed in, and showSyncWebDavHelpDialog() creates the dialog,
 * runs it and deletes it.
 */
#include "apps/desktop/src/features/sync/SyncWebDavHelpDialog.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/platform/SystemIntegration.h"
#include "apps/desktop/src/state/ServiceProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/DialogButton.h"
#include "apps/desktop/src/foundation/controls/ReviewStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace zp {

namespace {

// The picture, scaled to the width with rounded corners; hidden when it cannot be loaded.
class HelpPicture : public QWidget {
public:
    // The path is tried as SVG first and as a raster image only if that fails, so the other
    // methods ask svg_ first and fall back to image_.
    HelpPicture(const QString& path, QWidget* parent) : QWidget(parent), svg_(path) {
        setObjectName(QStringLiteral("sync-webdav-help-image"));
        if (!svg_.isValid()) image_.load(path);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // A hidden widget takes no room in a layout, so a failed load leaves no gap under the
        // caption.
        setVisible(loaded());
    }
    bool loaded() const { return svg_.isValid() || !image_.isNull(); }
    // The size policy carries no height-for-width flag, so this override is what makes the column
    // ask heightForWidth().
    bool hasHeightForWidth() const override { return true; }
    // Scales down but never up: a 720 by 480 picture gets height 240 at width 360, and stays at
    // 480 for a width of 1000. An empty size returns 0 before the division by its width.
    int heightForWidth(int width) const override {
        const QSizeF natural = svg_.isValid() ? QSizeF(svg_.defaultSize()) : QSizeF(image_.size());
        if (natural.isEmpty()) return 0;
        return qRound(std::min<double>(width, natural.width()) * natural.height() / natural.width());
    }
    QSize sizeHint() const override { return {360, heightForWidth(360)}; }

protected:
    // Uses the same scaling as heightForWidth(), so the drawing fills the height the layout
    // reserved. In a wider widget the picture stays at the left edge at its natural width.
    void paintEvent(QPaintEvent*) override {
        const QSizeF natural = svg_.isValid() ? QSizeF(svg_.defaultSize()) : QSizeF(image_.size());
        if (natural.isEmpty()) return;
        const double w = std::min<double>(width(), natural.width());
        const QRectF target(0, 0, w, w * natural.height() / natural.width());
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(target, 4, 4);
        // The clip has to be set before drawing, since it is what rounds the corners for both
        // kinds of picture.
        p.setClipPath(clip);
        if (svg_.isValid()) svg_.render(&p, target);
        else p.drawImage(target, image_);
    }

private:
    QSvgRenderer svg_;
    QImage image_;
};

// One bulleted line: a 4-pixel dot 6 pixels down and 6 before the wrapping text.
QWidget* bulletItem(ShellLabel* text, QWidget* parent) {
    class Dot : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            // The colour is looked up at each paint, so a repaint after a theme switch picks up
            // the new one.
            p.setBrush(ThemeTokens::of(this).meta);
            p.drawEllipse(QRectF(0, 6, 4, 4));
        }
    };
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(6);
    auto* dot = new Dot(row);
    // The dot ends at 6 + 4 = 10 pixels, which fits in the 12 given here.
    dot->setFixedSize(4, 12);
    layout->addWidget(dot, 0, Qt::AlignTop);
    // The label was made as a child of the dialog's body; from here the row owns it and is
    // destroyed together with it.
    text->setParent(row);
    layout->addWidget(text, 1);
    return row;
}

} // namespace

void showSyncWebDavHelpDialog(QWidget* context, ProviderContainer& container) {
    // exec() runs its own event loop, and the dialog may be destroyed during it. QPointer then
    // turns null and the delete below does nothing.
    QPointer<SyncWebDavHelpDialog> dialog = new SyncWebDavHelpDialog(context, container.read(systemIntegrationProvider));
    dialog->exec();
    delete dialog.data();
}

// The title comes from the context's string table, because this object is not yet built when the
// base class needs it. The system pointer may be null; the link then does nothing.
SyncWebDavHelpDialog::SyncWebDavHelpDialog(QWidget* context, std::shared_ptr<SystemIntegration> system,
                                           const QString& picture)
    : LedgerDialog(context, QStringLiteral("sync-webdav-help-dialog"), L10nScope::of(context).syncWebDavHelpTitle(),
                   {}, 520),
      system_(std::move(system)) {
    // Found by object name, so it is null if the base class made no such label; relabel() checks
    // for that.
    title_ = findChild<QLabel*>(QStringLiteral("sync-webdav-help-dialog-title"));
    auto* scroll = new QScrollArea(card());
    scroll->setObjectName(QStringLiteral("sync-webdav-help-scroll"));
    // The body follows the viewport's width, so with no horizontal scroll bar the texts wrap and
    // the picture shrinks instead of running off the side.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    body->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const double medium = textSizeOf(context, &AppTextTheme::bodyMedium, 14);
    const double small = textSizeOf(context, &AppTextTheme::bodySmall, 12);
    auto muted = [&](const QString& key) {
        ShellLabel* label = reviewLabel(key, &ThemeTokens::meta, small, body);
        label->setWordWrap(true);
        return label;
    };

    intro_ = reviewLabel(QStringLiteral("sync-webdav-help-intro"), &ThemeTokens::ink, medium, body);
    intro_->setWordWrap(true);
    column->addWidget(intro_);
    column->addSpacing(8);
    // The order must match relabel(), which fills items_ by index: 0 endpoint, 1 user, 2 password.
    const char* itemKeys[3] = {"sync-webdav-help-endpoint", "sync-webdav-help-user", "sync-webdav-help-password"};
    for (int i = 0; i < 3; ++i) {
        items_[i] = muted(QString::fromLatin1(itemKeys[i]));
        column->addWidget(bulletItem(items_[i], body));
    }
    column->addSpacing(8);
    // The line wraps on its own; the link follows under it rather than being cut off beside it.
    provider_ = muted(QStringLiteral("sync-webdav-help-provider"));
    column->addWidget(provider_);
    link_ = new DialogButton(QStringLiteral("sync-webdav-help-link"), {}, DialogButton::Look::text, body);
    column->addWidget(link_, 0, Qt::AlignLeft);
    column->addSpacing(4);
    caption_ = muted(QStringLiteral("sync-webdav-help-caption"));
    column->addWidget(caption_);
    column->addSpacing(6);
    auto* image = new HelpPicture(picture, body);
    // Kept as a plain QWidget because HelpPicture is known only in this source file.
    picture_ = image;
    column->addWidget(image);
    column->addStretch(1);
    scroll->setWidget(body);
    scroll->setMinimumHeight(360);
    cardLayout()->addWidget(scroll, 1);

    // The close button belongs to the card and not to the scrolled body, so it stays in view at
    // any scroll position.
    close_ = new DialogButton(QStringLiteral("sync-webdav-help-close"), {}, DialogButton::Look::text, card());
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close_);
    cardLayout()->addLayout(buttons);

    connect(close_, &QAbstractButton::clicked, this, &QDialog::accept);
    // The browser's answer is not shown: the dialog stays as it is either way.
    connect(link_, &QAbstractButton::clicked, this, [this] {
        if (system_) system_->openUrl(QString::fromLatin1(kWebDavProviderHome));
    });
    // Comes last because relabel() uses every label and button without a null check, except the
    // title.
    relabel();
}

// The cast holds because the constructor stores nothing but a HelpPicture in picture_.
bool SyncWebDavHelpDialog::hasPicture() const { return static_cast<HelpPicture*>(picture_)->loaded(); }

void SyncWebDavHelpDialog::relabel() {
    const AppLocalizations& l = L10nScope::of(this);
    setWindowTitle(l.syncWebDavHelpTitle());
    if (title_) title_->setText(l.syncWebDavHelpTitle());
    intro_->setText(l.syncWebDavHelpIntro());
    items_[0]->setText(l.syncWebDavHelpEndpoint());
    items_[1]->setText(l.syncWebDavHelpUser());
    items_[2]->setText(l.syncWebDavHelpPassword());
    provider_->setText(l.syncWebDavHelpJianguoyun());
    link_->setText(l.syncWebDavHelpLink());
    // The new wording may need another width, so the layout is told to ask the button for its size
    // again.
    link_->updateGeometry();
    caption_->setText(l.syncWebDavHelpImageCaption());
    close_->setText(l.syncWebDavHelpClose());
    close_->updateGeometry();
}

void SyncWebDavHelpDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) relabel();
    LedgerDialog::changeEvent(event);
}

} // namespace zp
