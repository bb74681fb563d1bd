/*
 * A framed card with a header above an optional body widget, whose border fades between two line
 * colours as the pointer enters and leaves. The constructor builds the layouts first, then sets
 * texts and style, since applyStyle needs the card's layout to exist. Fonts, colours and padding
 * are reapplied on a theme or language change and after a change of parent.
 */
#include "apps/desktop/src/foundation/controls/SectionCard.h"

#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/LiveRestyle.h"
#include "apps/desktop/src/foundation/controls/Fade.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace zp {

namespace {

struct Pad {
    int x, y;
};

// Without a theme the card is padded as comfortable: 14 at the sides, 12 above and below.
Pad padOf(const AppTheme* theme) {
    switch (theme ? densityOf(*theme) : DensityProfile::comfortable) {
    case DensityProfile::compact: return {11, 9};
    case DensityProfile::roomy: return {18, 16};
    default: return {14, 12};
    }
}

// The header's texts with the rule line under them.
class CardHeader : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The rule takes the header's bottom pixel row; the header layout's bottom margin of 9
        // keeps the texts clear of it.
        p.fillRect(QRect(0, height() - 1, width(), 1), ThemeTokens::of(this).line);
    }
};

} // namespace

SectionCard::SectionCard(const QString& title, const QString& subtitle, QWidget* child, QWidget* parent)
    : QWidget(parent), title_(new QLabel(this)), subtitle_(new QLabel(this)), header_(new CardHeader(this)),
      fade_(new Fade(this, std::chrono::milliseconds(160))) {
    setObjectName(QStringLiteral("section-card"));
    title_->setObjectName(QStringLiteral("section-card-title"));
    subtitle_->setObjectName(QStringLiteral("section-card-subtitle"));
    for (QLabel* l : {title_, subtitle_}) {
        // The labels are initialised before header_ exists, so they start as children of the card
        // and move here.
        l->setParent(header_);
        l->setWordWrap(true);
        // Markup in a title is shown literally, not interpreted.
        l->setTextFormat(Qt::PlainText);
    }
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(0, 0, 0, 9);
    row->setSpacing(10);
    row->addWidget(title_, 0, Qt::AlignBaseline);
    // The stretch gives the subtitle the spare width, while the shared baseline lines up two
    // different font sizes.
    row->addWidget(subtitle_, 1, Qt::AlignBaseline);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(8);
    column->addWidget(header_);
    if (child) column->addWidget(child);
    setTexts(title, subtitle);
    applyStyle();
    onThemeOrLanguageChange(this, [this] { applyStyle(); });
}

void SectionCard::setTexts(const QString& title, const QString& subtitle) {
    title_->setText(title);
    subtitle_->setText(subtitle);
    // An empty subtitle is hidden rather than left as a blank label in the row.
    subtitle_->setVisible(!subtitle.isEmpty());
}

void SectionCard::applyStyle() {
    const AppTheme* theme = AppTheme::of(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    const Pad pad = padOf(theme);
    // Margin of 6 above and below the card's box.
    layout()->setContentsMargins(pad.x, pad.y + 6, pad.x, pad.y + 6);
    title_->setFont(theme ? fontOf(serifFamilies(), theme->text.titleLarge.size, QFont::DemiBold)
                          : fontOf(serifFamilies(), 20, QFont::DemiBold));
    subtitle_->setFont(fontOf(sansFamilies(), labelSizeOf(theme)));
    QPalette tp = title_->palette();
    tp.setColor(QPalette::WindowText, t.ink);
    title_->setPalette(tp);
    QPalette sp = subtitle_->palette();
    sp.setColor(QPalette::WindowText, t.faint);
    subtitle_->setPalette(sp);
}

void SectionCard::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // The half pixel centres the 1-pixel border on whole pixels, and the 6 matches the outer
    // margin in applyStyle. A card 100 high gets a box from 6.5 to 93.5.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 6.5, -0.5, -6.5), 4, 4);
    p.fillPath(box, t.card);
    p.setPen(QPen(fade_->mix(t.lineSoft, t.lineStrong), 1));
    p.drawPath(box);
}

void SectionCard::enterEvent(QEnterEvent*) {
    hovered_ = true;
    // hovered_ flips at once, while the border colour follows through the fade, so isHovered can
    // be true before the border has finished changing.
    fade_->setOn(true);
}

void SectionCard::leaveEvent(QEvent*) {
    hovered_ = false;
    fade_->setOn(false);
}

void SectionCard::changeEvent(QEvent* event) {
    // A move under another root may change the density with the same colours.
    if (event->type() == QEvent::ParentChange) applyStyle();
    QWidget::changeEvent(event);
}

} // namespace zp
