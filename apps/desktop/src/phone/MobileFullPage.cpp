/*
 * Lays out the frame that the full-screen phone pages share: a bar with a back button and a
 * heading, and below it an empty column that the derived page fills through body(). The back
 * button just emits backRequested; the page does not close itself.
 */
#include "apps/desktop/src/phone/MobileFullPage.h"

#include "apps/desktop/src/phone/MobileUi.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zp {

// The title is a function rather than a string, so that it can be asked for again in another
// language. The key also names the heading: "mobile-festival-page" gives
// "mobile-festival-page-title".
MobileFullPage::MobileFullPage(const QString& key, std::function<QString(const AppLocalizations&)> title,
                               QWidget* parent)
    : QWidget(parent) {
    setObjectName(key);
    const ThemeTokens& t = ThemeTokens::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 8, 16, 8);
    bar->setSpacing(4);
    auto* back = new QPushButton(QStringLiteral("←"), this);
    back->setObjectName(QStringLiteral("mobile-page-back"));
    back->setFlat(true);
    back->setFixedSize(44, 44);
    back->setFont(mobile_ui::font(back, sansFamilies(), 20));
    mobile_ui::setTextColor(back, t.ink);
    connect(back, &QPushButton::clicked, this, &MobileFullPage::backRequested);
    bar->addWidget(back);
    auto* heading = mobile_ui::label({}, 20, t.ink, this, key + QStringLiteral("-title"));
    heading->setFont(mobile_ui::font(heading, sansFamilies(), 20, QFont::DemiBold));
    heading->setWordWrap(false);
    mobile_ui::followLanguage(heading, std::move(title));
    bar->addWidget(heading, 1);
    column->addLayout(bar);
    body_ = new QVBoxLayout;
    body_->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 gives the body the height that the bar leaves over.
    column->addLayout(body_, 1);
}

// Appends to the end of the body, so the order of calls decides where the list stands.
QScrollArea* MobileFullPage::addScrollList(const QString& key, QWidget* content, int stretch) {
    auto* scroll = mobile_ui::scrollList(key, this, content);
    body_->addWidget(scroll, stretch);
    return scroll;
}

QProgressBar* MobileFullPage::busyIndicator(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    // An equal minimum and maximum of 0 makes Qt show a moving busy bar instead of a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumWidth(120);
    return bar;
}

} // namespace zp
