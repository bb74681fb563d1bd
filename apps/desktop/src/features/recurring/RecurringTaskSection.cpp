/*
 * Shows the active recurring rules as clickable rows under a header with an add button, and passes
 * requests for a new or edited rule to the launcher. The header widgets last as long as the box
 * and are refreshed by restyle(). The rows are disposable: rebuild() discards them and makes new
 * ones from activeRecurringTasksProvider, both when that provider changes and when the theme or
 * language does.
 */
#include "apps/desktop/src/features/recurring/RecurringTaskSection.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/LiveRestyle.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/dialogs/RecurringLauncher.h"
#include "apps/desktop/src/features/recurring/RecurringText.h"
#include "apps/desktop/src/foundation/controls/TodoPoolControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QMetaObject>
#include <QVBoxLayout>

#include <algorithm>

namespace zp {

namespace {

// Kept apart from compactButton() so that restyle() can recolour the add button, which outlives a
// theme change; the rows' edit buttons are simply created anew.
void styleCompactButton(QPushButton* b, const ThemeTokens& t) {
    b->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; padding: 2px 4px; }")
                         .arg(t.accentInk.name(QColor::HexArgb)));
}

QPushButton* compactButton(const QString& key, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(key);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(fontOf(sansFamilies(), 11.5));
    styleCompactButton(b, ThemeTokens::of(parent));
    return b;
}

// One rule; a press anywhere on it edits the rule.
class RecurringRow : public QWidget {
public:
    // Texts and colours are fixed at construction, so a new language, theme or rule value needs a
    // new row. The detail line is always given true for active because rows are made only from the
    // active rules.
    RecurringRow(const RecurringTaskData& task, std::function<void()> onEdit, QWidget* parent)
        : QWidget(parent), onEdit_(std::move(onEdit)) {
        const AppLocalizations& l = L10nScope::of(parent);
        const ThemeTokens& t = ThemeTokens::of(parent);
        const QString id = QString::fromStdString(task.id);
        setObjectName(QStringLiteral("recurring-row-") + id);
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 3, 0, 3);
        row->setSpacing(8);
        auto* text = new QVBoxLayout;
        text->setSpacing(1);
        auto* title = new QLabel(QString::fromStdString(task.title), this);
        title->setObjectName(QStringLiteral("recurring-title-") + id);
        title->setFont(fontOf(sansFamilies(), 12.5));
        setTextColor(title, t.ink);
        auto* detail = new QLabel(recurringDetailLine(l, task, true), this);
        detail->setObjectName(QStringLiteral("recurring-detail-") + id);
        detail->setFont(fontOf(sansFamilies(), 11));
        setTextColor(detail, t.faint);
        text->addWidget(title);
        text->addWidget(detail);
        row->addLayout(text, 1);
        auto* edit = compactButton(QStringLiteral("recurring-edit-") + id, l.recurringEdit(), this);
        // The button consumes its own left click, so the row's release handler does not run as
        // well and the edit is requested once.
        connect(edit, &QPushButton::clicked, this, [this] { onEdit_(); });
        row->addWidget(edit, 0, Qt::AlignVCenter);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Qt sends the release to the widget that was pressed even when the pointer has left it.
        // The rect test therefore lets the user cancel by dragging off the row.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onEdit_();
    }

private:
    std::function<void()> onEdit_;
};

} // namespace

// The sort is stable, so rules with equal titles keep the order in which they came in. As an
// example of the UTF-16 order, U+1F600 starts with the unit D83D and so comes before U+FF5E,
// although its code point is higher.
std::vector<RecurringTaskData> sortedByTitle(std::vector<RecurringTaskData> rules) {
    // std::string compares bytes; UTF-8 keeps the code point order, which matches UTF-16 code
    // units outside the surrogate range, so compare as UTF-16 to be exact.
    std::stable_sort(rules.begin(), rules.end(), [](const RecurringTaskData& a, const RecurringTaskData& b) {
        // The strings need names because utf16() points into their own buffers, which must live
        // through the comparison.
        const QString x = QString::fromStdString(a.title), y = QString::fromStdString(b.title);
        return std::lexicographical_compare(x.utf16(), x.utf16() + x.size(), y.utf16(), y.utf16() + y.size());
    });
    return rules;
}

RecurringTaskSection::RecurringTaskSection(ProviderContainer& container, QWidget* parent)
    : QFrame(parent), container_(container) {
    setObjectName(QStringLiteral("recurring-section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("recurring-section-title"));
    title_->setFont(fontOf(sansFamilies(), 12.5, QFont::DemiBold));
    header->addWidget(title_, 1);
    add_ = compactButton(QStringLiteral("recurring-add"), QString(), this);
    connect(add_, &QPushButton::clicked, this, [this] { openNew(); });
    header->addWidget(add_);
    column->addLayout(header);
    // The rows get a container of their own so that rebuild() can hide the whole area at once.
    auto* rowsBox = new QWidget(this);
    rows_ = new QVBoxLayout(rowsBox);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(6);
    column->addWidget(rowsBox);
    container_.listen(activeRecurringTasksProvider, this, [this] { rebuild(); });
    restyle();
    // Draws whatever the provider holds already, without waiting for its next change.
    rebuild();
    onThemeOrLanguageChange(this, [this] {
        restyle();
        rebuild();
    });
}

void RecurringTaskSection::restyle() {
    const AppLocalizations& l = L10nScope::of(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    // The id selector keeps the background and border on this frame; a bare declaration would also
    // reach the child widgets.
    setStyleSheet(QStringLiteral("#recurring-section { background: %1; border: 1px solid %2; border-radius: 4px; }")
                      .arg(t.card.name(QColor::HexArgb), t.lineSoft.name(QColor::HexArgb)));
    title_->setText(l.recurringSectionTitle());
    setTextColor(title_, t.ink);
    add_->setText(l.recurringAdd());
    styleCompactButton(add_, t);
}

void RecurringTaskSection::rebuild() {
    // takeAt() hands over the layout item but not its widget, so each is disposed of separately.
    // The widget is hidden at once because deleteLater() waits for the event loop, and the old row
    // would otherwise stay visible beside the new ones.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const auto value = container_.read(activeRecurringTasksProvider);
    // Without data the old rows are already gone, so no outdated rule can be opened.
    if (!value.hasData()) return;
    // Each callback copies its rule, since the sorted vector ends with this loop.
    for (const RecurringTaskData& rule : sortedByTitle(value.value())) {
        // Opened from the event loop: saving rebuilds the rows, the pressed one included.
        auto* row = new RecurringRow(
            rule, [this, rule] { QMetaObject::invokeMethod(this, [this, rule] { openEdit(rule); }, Qt::QueuedConnection); },
            rows_->parentWidget());
        rows_->addWidget(row);
    }
    // A hidden container takes no layout space, so an empty list leaves no gap under the header.
    rows_->parentWidget()->setVisible(rows_->count() > 0);
}

void RecurringTaskSection::openNew() { container_.read(recurringLauncherProvider)->recurringTask(this, std::nullopt); }

void RecurringTaskSection::openEdit(const RecurringTaskData& rule) {
    container_.read(recurringLauncherProvider)->recurringTask(this, rule);
}

} // namespace zp
