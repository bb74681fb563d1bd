/*
 * Shows the plan items that have neither a start nor an end as a wrapping row of draggable chips,
 * hidden while there are none. Each change of the plan items runs refresh, which filters them into
 * items_ and either updates the badges in place or has rebuild make the chips anew. Chip callbacks
 * carry an item's id: a tap looks the item up in items_ and opens its details, and a badge writes
 * a new quadrant. Edits go to the repositories, and the chips follow from the provider rather than
 * being changed by hand.
 */
#include "apps/desktop/src/features/today/UnscheduledStrip.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/features/today/DayWindowProvider.h"
#include "apps/desktop/src/foundation/dialogs/Dialogs.h"
#include "apps/desktop/src/foundation/dialogs/TimelineLauncher.h"
#include "apps/desktop/src/foundation/controls/FlowLayout.h"
#include "apps/desktop/src/foundation/controls/OverlayHost.h"
#include "apps/desktop/src/foundation/controls/PriorityHoverBubble.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"
#include "apps/desktop/src/features/today/TodayRailBits.h"
#include "core_data/stores/PlanItemDetails.h"
#include "core_data/stores/TimelineStore.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace zp {

namespace {

// Whether this has a value decides which widgets fillChip makes, and so whether refresh can keep a
// chip.
std::optional<Quadrant> quadrantOf(const PlanItemData& item) {
    if (!item.quadrant) return std::nullopt;
    return fromCode<Quadrant>(std::string_view(*item.quadrant));
}

// Reads the theme tokens on every paint instead of storing colours, so a repaint is enough to
// follow a theme change.
class ChipFace : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeTokens& t = ThemeTokens::of(this);
        paintChipBox(this, t.slotPlanTint, t.line);
    }
};

// Builds one of two shapes: badge then title when the item has a quadrant, or title then the
// "unset" label when it has none. onChanged is used only in the first shape, so a chip without a
// badge offers no regrading.
void fillChip(QWidget* face, const PlanItemData& item, PriorityHoverBubble::Changed onChanged) {
    const QString id = QString::fromStdString(item.id);
    const QString title = QString::fromStdString(item.title);
    auto* row = new QHBoxLayout(face);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(0);
    const std::optional<Quadrant> quadrant = quadrantOf(item);
    if (quadrant) {
        row->addWidget(new PriorityHoverBubble(quadrant, title, std::move(onChanged), 10, QStringLiteral("strip-") + id,
                                               face),
                       0, Qt::AlignVCenter);
        row->addSpacing(4);
    }
    auto* label = new ShellLabel(title, &ThemeTokens::ink2, face);
    label->setObjectName(QStringLiteral("unscheduled-chip-title-") + id);
    label->setFont(shellFont(face, ShellFace::ui, 11));
    row->addWidget(label, 0, Qt::AlignVCenter);
    if (!quadrant) {
        row->addSpacing(4);
        auto* unset = new ShellLabel(l10nOf(face).priorityUnsetLabel(), &ThemeTokens::faint, face);
        unset->setObjectName(QStringLiteral("unscheduled-chip-unclassified-") + id);
        unset->setFont(shellFont(face, ShellFace::ui, 10));
        row->addWidget(unset, 0, Qt::AlignVCenter);
    }
    // Both directions are fixed, so the chip stays at the size its contents ask for and is not
    // stretched by a layout.
    face->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

} // namespace

UnscheduledStrip::UnscheduledStrip(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("unscheduled-strip"));
    // Shown once it has a chip.
    setVisible(false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(6);
    title_ = new ShellLabel(QString(), &ThemeTokens::meta, this);
    title_->setObjectName(QStringLiteral("unscheduled-strip-title"));
    title_->setFont(shellFont(this, ShellFace::ui, 11.5));
    column->addWidget(title_);
    chipBox_ = new QWidget(this);
    chips_ = new FlowLayout(chipBox_, 8, 8);
    column->addWidget(chipBox_);
    // Listening and the first refresh come last because rebuild writes to title_, chips_ and
    // chipBox_, which must exist by then.
    container_.listen(planItemsProvider, this, [this] { refresh(); });
    refresh();
}

// A provider value without data counts as an empty list, so the chips go and the strip hides until
// data is there. An item with just one of its two times is left out as well.
void UnscheduledStrip::refresh() {
    const auto value = container_.read(planItemsProvider);
    std::vector<PlanItemData> items;
    if (value.hasData())
        for (const PlanItemData& item : value.value())
            if (!item.plannedStart && !item.plannedEnd) items.push_back(item);
    // Nothing to do when the items are equal and each has its chip; on a first run without items
    // this leaves the strip hidden.
    if (items == items_ && chips_->count() == int(items.size())) return;
    // A regrade keeps the chips (and an open bubble); only the badges follow.
    const bool sameShape = chips_->count() == int(items.size()) &&
                           std::equal(items.begin(), items.end(), items_.begin(), items_.end(),
                                      [](const PlanItemData& a, const PlanItemData& b) {
                                          // Items are compared by position, so a new order also
                                          // rebuilds. Going from one quadrant to another keeps the
                                          // chips, but going from none to one does not, because
                                          // the chip then needs a badge in place of its label.
                                          return a.id == b.id && a.title == b.title &&
                                                 quadrantOf(a).has_value() == quadrantOf(b).has_value();
                                      });
    // Stored even when the chips stay, so that openDetail finds the current data for fields the
    // chip does not show.
    items_ = std::move(items);
    if (!sameShape) {
        rebuild();
        return;
    }
    for (const PlanItemData& item : items_) {
        // The name must match the one rebuild gives the row. A chip without a badge finds nothing
        // here and is skipped.
        auto* source = chipBox_->findChild<QWidget*>(QStringLiteral("unscheduled-chip-") + QString::fromStdString(item.id));
        if (auto* badge = source ? source->findChild<PriorityHoverBubble*>() : nullptr) badge->setQuadrant(quadrantOf(item));
    }
}

// Drops every chip and makes new ones from items_, which must be up to date already. With no items
// it stops after hiding the strip and leaves the old title text alone.
void UnscheduledStrip::rebuild() {
    clearRows(chips_);
    setVisible(!items_.empty());
    if (items_.empty()) return;
    title_->setText(l10nOf(this).unscheduledStripTitle() + QStringLiteral(" (") + QString::number(items_.size()) +
                    QStringLiteral(")"));
    for (const PlanItemData& item : items_) {
        // The callbacks capture this copy, not the item, because refresh replaces items_ while
        // chips may stay.
        const std::string id = item.id;
        auto* source = new DragSourceRow(QStringLiteral("unscheduled-chip-") + QString::fromStdString(id),
                                         QStringLiteral("plan:") + QString::fromStdString(id),
                                         DragSourceRow::Grab::keepOffset, {}, chipBox_);
        auto* frame = new QHBoxLayout(source);
        frame->setContentsMargins(0, 0, 0, 0);
        auto* face = new ChipFace(source);
        fillChip(face, item, [this, id](Quadrant q) { setQuadrant(id, q); });
        frame->addWidget(face);
        source->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        source->setOnTap([this, id] { openDetail(id); });
        // The image is the chip as shown, taken where it was grabbed.
        source->setFeedback([source] { return source->grab(); });
        chips_->addWidget(source);
    }
    // Tells the outer column that the box's wanted size may have changed with its chips.
    chipBox_->updateGeometry();
}

void UnscheduledStrip::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The strip title and the "unset" labels hold finished text, so the chips are made again in
    // the new language.
    if (event->type() == QEvent::LanguageChange) rebuild();
}

void UnscheduledStrip::openDetail(const std::string& planItemId) {
    auto it = std::find_if(items_.begin(), items_.end(), [&](const PlanItemData& i) { return i.id == planItemId; });
    if (busy_ || it == items_.end()) return;
    // A copy, since a refresh during the dialog may replace items_ and leave the iterator
    // dangling.
    const PlanItemData row = *it;
    // Strip items have no times, so the dialog starts at 09:00 for half an hour.
    const int start = int(row.plannedStart.value_or(540));
    // Times are minutes from midnight: 540 is 9 × 60, and the default end is 540 + 30 = 570, or
    // 09:30.
    const int end = int(row.plannedEnd.value_or(start + 30));
    const QPointer<UnscheduledStrip> self(this);
    busy_ = true;
    std::optional<PlanItemDetailResult> result;
    runLogged(QStringLiteral("today.strip.detail"), [&] {
        result = container_.read(timelineLauncherProvider)
                     ->planItemDetail(this, row, QString::fromStdString(container_.read(todayProvider)), start, end,
                                      std::nullopt, container_.read(dayWindowProvider));
    });
    // The strip may be gone once the dialog returns, so members are used again only after this.
    // Clearing busy_ before the result test lets a chip be opened again after a cancel.
    if (!self) return;
    busy_ = false;
    if (!result) return;
    auto repos = container_.read(repositoriesProvider);
    OverlayHost::of(this);
    GuardedAction save(QStringLiteral("today.strip.detail"),
                       [](const AppLocalizations& l, const QString&) { return l.timelineWriteFailed(QStringLiteral("plan_item")); });
    // A delete request wins over any edited fields. A save that returns false is turned into an
    // exception, so it reaches the guard in the same way as an error thrown by the store.
    save.run(this, [&] {
        if (result->deleteRequested) TimelineStore(*repos).deletePlanItem(planItemId);
        else if (!savePlanItemDetails(*repos, row, *result)) throw std::runtime_error("plan_item");
    });
    // Placed after the guarded step rather than in it, so the items are also read again when the
    // write was reported as failed.
    container_.invalidate(planItemsProvider);
}

// Only writes the value. The badge and items_ are left as they are here and change when the
// provider next reports and refresh runs.
void UnscheduledStrip::setQuadrant(const std::string& planItemId, std::optional<Quadrant> quadrant) {
    OverlayHost::of(this);
    GuardedAction(QStringLiteral("today.strip.quadrant")).run(this, [&] {
        container_.read(repositoriesProvider)->planItem.setQuadrant(planItemId, quadrant);
    });
}

} // namespace zp
