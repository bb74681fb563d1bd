/*
 * Shows a heading at the top of an otherwise empty page. The heading is kept as a function of the
 * localizations, not as text, so it can be computed anew at construction and at each language
 * change.
 */
#include "apps/desktop/src/foundation/controls/PlaceholderPage.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include <QEvent>
#include <QVBoxLayout>

namespace zp {

PlaceholderPage::PlaceholderPage(const QString& key, Title title, QWidget* parent)
    : QWidget(parent), titleOf_(std::move(title)) {
    setObjectName(key);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    title_ = new ShellLabel(QString(), &ThemeTokens::ink, this);
    title_->setObjectName(QStringLiteral("shell-page-title"));
    // There may be no theme to read, so the title size falls back to 22.
    const AppTheme* theme = AppTheme::of(this);
    title_->setFont(shellFont(this, ShellFace::display, theme ? theme->text.titleLarge.size : 22, QFont::DemiBold));
    column->addWidget(title_);
    // The stretch takes the remaining height and keeps the title at the top.
    column->addStretch(1);
    relabel();
}

QString PlaceholderPage::title() const { return title_->text(); }

void PlaceholderPage::relabel() { title_->setText(titleOf_(l10nOf(this))); }

void PlaceholderPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) relabel();
    QWidget::changeEvent(event);
}

} // namespace zp
