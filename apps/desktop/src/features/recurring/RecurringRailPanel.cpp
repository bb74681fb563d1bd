/*
 * Shows the recurring rules in the side rail and lets the user switch them on or off and delete
 * them. refresh() is the centre: it reads the rules and the auto-scheduling result from the
 * providers, and brings notes, rows and error lines in step with them. Provider changes, a new
 * language and the start and end of an action lead to it. A button press goes from its row to the
 * panel, through runRuleAction(), into the repository, and returns as invalidated providers. Note
 * lines are found by their place relative to the box of rules, so that box stays in the column
 * throughout.
 */
#include "apps/desktop/src/features/recurring/RecurringRailPanel.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/dialogs/Dialogs.h"
#include "apps/desktop/src/features/recurring/RecurringText.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"
#include "apps/desktop/src/foundation/controls/TodoPoolControls.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zp {

namespace {

using TokenRole = QColor ThemeTokens::*;

// A line in a theme colour read at paint time, so a theme switch reaches it. Cut to its width
// with an ellipsis (the whole text stays its text and tooltip), or wrapped when asked; it never
// asks for more width than it is given.
class RailLine : public QLabel {
public:
    RailLine(const QString& key, TokenRole colour, const QFont& font, QWidget* parent) : QLabel(parent), colour_(colour) {
        if (!key.isEmpty()) setObjectName(key);
        setFont(font);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // Word wrap has to be set before the first call: it decides the property and whether the text
    // also becomes a tooltip, and an unchanged text returns before the tooltip is looked at again.
    void setLine(const QString& text) {
        // A line that cuts its text says so.
        setProperty("elides", !wordWrap());
        if (text == this->text()) return;
        setText(text);
        setToolTip(wordWrap() ? QString() : text);
        setAccessibleName(text);
    }
    void setColour(TokenRole colour) {
        if (colour == colour_) return;
        colour_ = colour;
        update();
    }
    // A minimum width of zero lets the layout squeeze the line below its text, which is what makes
    // the ellipsis possible; the height is kept.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    // Paints the text itself, since QLabel would clip a long line without an ellipsis and take its
    // colour from the palette.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font());
        p.setPen(ThemeTokens::of(this).*colour_);
        const QRect box = contentsRect();
        if (wordWrap()) {
            p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text());
            return;
        }
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text(), Qt::ElideRight, box.width()));
    }

private:
    TokenRole colour_;
};

// A small outlined action, drawn from the theme at paint time: the danger ink or the secondary
// ink while enabled, faint while not.
class RuleActionButton : public QPushButton {
public:
    RuleActionButton(const QString& key, bool danger, QWidget* parent) : QPushButton(parent), danger_(danger) {
        setObjectName(key);
        setCursor(Qt::PointingHandCursor);
        setFont(shellFont(parent, ShellFace::ui, 11));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // The width follows the text: 40 pixels of text give 40 + 12 + 2 = 54. The height has a floor:
    // a font 14 high gives 20, not 18, and one 18 high gives 22.
    QSize sizeHint() const override {
        const QFontMetrics m(font());
        return {m.horizontalAdvance(text()) + 2 * 6 + 2, std::max(20, m.height() + 4)};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeTokens& t = ThemeTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(hasFocus() ? t.ink : t.lineStrong, hasFocus() ? 2 : 1));
        p.setBrush(Qt::NoBrush);
        // The pen is centred on the path, so the one pixel inset keeps even the two pixel focus
        // outline inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
        p.setFont(font());
        // Disabled is tested first, so a danger button also turns faint while an action runs.
        p.setPen(!isEnabled() ? t.faint : danger_ ? t.accentInk : t.ink2);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool danger_;
};

// In the window's text scale, as every other text of the rail.
QFont sans(const QWidget* context, double size, QFont::Weight weight = QFont::Normal) {
    return shellFont(context, ShellFace::ui, size, weight);
}

} // namespace

// One rule: start time and the rest of its detail line, then its title and its two actions.
// Kept while the rule lives; set() brings it up to date.
class RecurringRuleRow : public QWidget {
public:
    RecurringRuleRow(RecurringRailPanel* panel, const RecurringTaskData& rule, QWidget* parent)
        : QWidget(parent), rule_(rule) {
        const QString id = QString::fromStdString(rule.id);
        setObjectName(QStringLiteral("recurring-rule-") + id);
        auto* lines = new QVBoxLayout(this);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        auto* first = new QHBoxLayout;
        first->setSpacing(0);
        time_ = new RailLine(QString(), &ThemeTokens::ink, shellFont(this, ShellFace::mono, 11.5), this);
        // A fixed width makes the details of all rows start at the same place. It grows with the
        // text scale: 84 at scale 1, 105 at 1.25.
        time_->setFixedWidth(int(84 * textScaleOf(this)));
        first->addWidget(time_);
        detail_ = new RailLine(QStringLiteral("recurring-rule-detail-") + id, &ThemeTokens::faint, sans(this, 11), this);
        first->addWidget(detail_, 1);
        lines->addLayout(first);
        auto* second = new QHBoxLayout;
        second->setSpacing(4);
        title_ = new RailLine(QStringLiteral("recurring-rule-title-") + id, &ThemeTokens::ink, sans(this, 12.5), this);
        second->addWidget(title_, 1);
        toggle_ = new RuleActionButton(QStringLiteral("recurring-rule-active-") + id, false, this);
        remove_ = new RuleActionButton(QStringLiteral("recurring-rule-delete-") + id, true, this);
        // The panel is held weakly, so a click that comes after it is gone does nothing.
        QPointer<RecurringRailPanel> owner(panel);
        // The row's rule at the time of the press, not at the time the row was made.
        connect(toggle_, &QPushButton::clicked, this, [this, owner] {
            if (owner) owner->toggleActive(rule_);
        });
        connect(remove_, &QPushButton::clicked, this, [this, owner] {
            if (owner) owner->archive(rule_);
        });
        second->addWidget(toggle_);
        second->addWidget(remove_);
        lines->addLayout(second);
    }

    // Brings the row up to date with a rule and the panel's busy state. The lines and buttons
    // compare before they change, so repeated calls with equal values cost little.
    void set(const RecurringTaskData& rule, bool busy, const AppLocalizations& l) {
        rule_ = rule;
        // Only the value 1 counts as active, the same test toggleActive() uses to choose the new
        // state.
        const bool active = rule.active == 1;
        time_->setLine(recurringStartText(rule.startMinute));
        QString detail = recurringDetailLine(l, rule, active);
        // The start time already stands in time_, so the text through the first separator is cut
        // off, three characters included: "a · b · c" becomes "b · c".
        detail_->setLine(detail.mid(detail.indexOf(QStringLiteral(" · ")) + 3));
        title_->setLine(QString::fromStdString(rule.title));
        title_->setColour(active ? &ThemeTokens::ink : &ThemeTokens::meta);
        setButton(toggle_, active ? l.recurringDisable() : l.recurringEnable(), !busy);
        setButton(remove_, l.poolDelete(), !busy);
    }

private:
    static void setButton(QPushButton* button, const QString& text, bool enabled) {
        if (button->text() != text) {
            button->setText(text);
            // The size hint depends on the text, so the layout must ask again after a change.
            button->updateGeometry();
        }
        button->setEnabled(enabled);
    }

    RecurringTaskData rule_;
    RailLine* time_;
    RailLine* detail_;
    RailLine* title_;
    QPushButton* toggle_;
    QPushButton* remove_;
};

RecurringRailPanel::RecurringRailPanel(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("recurring-rail-panel"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(4);
    heading_ = new RailLine(QString(), &ThemeTokens::meta, sans(this, 11.5, QFont::DemiBold), this);
    column_->addWidget(heading_);
    rulesBox_ = new QWidget(this);
    rules_ = new QVBoxLayout(rulesBox_);
    rules_->setContentsMargins(0, 0, 0, 0);
    rules_->setSpacing(6);
    column_->addWidget(rulesBox_);
    // Two sources feed the panel: the rules themselves and the result of auto-scheduling, of which
    // refresh() uses only the error.
    container_.listen(recurringRulesProvider, this, [this] { refresh(); });
    container_.listen(recurringMaterializeProvider, this, [this] { refresh(); });
    refresh();
}

void RecurringRailPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) refresh();
}

// Returns the line in slot, making it on first use. Key, position, size, colour and wrapping count
// only at that moment; later calls change the text and show the line again. A line that needs
// another place must therefore go through dropLine() first.
QLabel* RecurringRailPanel::line(QLabel*& slot, const QString& key, const QString& text, int at, double size,
                                 bool error, bool wraps) {
    if (!slot) {
        auto* made = new RailLine(key, error ? &ThemeTokens::accentInk : &ThemeTokens::faint, sans(this, size), this);
        // Errors carry outside text of any length, and a larger text scale makes any note longer
        // than the rail: they wrap instead of widening it.
        made->setWordWrap(error || wraps);
        // A wrapped line needs a height that can grow beyond its hint, which the fixed policy from
        // the constructor would forbid.
        if (made->wordWrap()) made->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        column_->insertWidget(at, made);
        slot = made;
    }
    static_cast<RailLine*>(slot)->setLine(text);
    slot->show();
    return slot;
}

// Takes the line out of the layout at once and leaves the deletion to the event loop. The emptied
// slot makes the next line() call build a new one at the position asked for then.
void RecurringRailPanel::dropLine(QLabel*& slot) {
    if (!slot) return;
    column_->removeWidget(slot);
    slot->hide();
    slot->deleteLater();
    slot = nullptr;
}

// Picks one of four views: loading, failed, no rules, or the list. Each branch drops the notes of
// the others before it adds its own, so old notes neither stay visible nor shift the positions.
// The two error lines at the end are handled apart from the view, because they can accompany each
// of them.
void RecurringRailPanel::refresh() {
    const AppLocalizations& l = L10nScope::of(this);
    static_cast<RailLine*>(heading_)->setLine(l.recurringRules());
    const auto value = container_.read(recurringRulesProvider);
    auto dropRows = [this] {
        for (auto& [id, row] : rows_) {
            rules_->removeWidget(row);
            row->hide();
            row->deleteLater();
        }
        rows_.clear();
    };
    // The lines between the heading and the rules, in their order.
    int at = column_->indexOf(rulesBox_);
    if (value.isLoading()) {
        dropLine(loadError_), dropLine(empty_), dropLine(emptyHint_), dropLine(count_);
        line(loading_, QString(), l.recurringRulesLoading(), column_->indexOf(rulesBox_), 11.5, false);
        // Rows already shown wait hidden for the new values rather than being built again.
        rulesBox_->hide();
    } else if (value.hasError()) {
        dropLine(loading_), dropLine(empty_), dropLine(emptyHint_), dropLine(count_);
        dropRows();
        line(loadError_, QStringLiteral("recurring-rules-error"), l.recurringRulesLoadFailed() + value.errorText(), at,
             11.5, true);
    } else if (value.value().empty()) {
        dropLine(loading_), dropLine(loadError_), dropLine(count_);
        dropRows();
        line(empty_, QStringLiteral("recurring-rules-empty"), l.recurringNoRules(), column_->indexOf(rulesBox_), 11.5,
             false);
        // The box's index is asked for again, since the line before has just moved it. With the
        // heading at 0 and the box at 1, the first note goes to 1, the box moves to 2 and the hint
        // goes there, right below the first note.
        line(emptyHint_, QStringLiteral("recurring-rules-empty-hint"), l.recurringNoRulesHint(),
             column_->indexOf(rulesBox_), 11, false);
    } else {
        dropLine(loading_), dropLine(loadError_), dropLine(empty_), dropLine(emptyHint_);
        const std::vector<RecurringTaskData>& rules = value.value();
        // Rows are reused by id. Each one still wanted moves from rows_ to kept, so what remains
        // in rows_ belongs to rules that are gone. With a, b, c shown and c, a arriving, b is left
        // over and dropped.
        std::map<std::string, RecurringRuleRow*> kept;
        for (std::size_t i = 0; i < rules.size(); ++i) {
            const RecurringTaskData& rule = rules[i];
            RecurringRuleRow* row;
            if (auto it = rows_.find(rule.id); it != rows_.end()) {
                row = it->second;
                rows_.erase(it);
            } else {
                row = new RecurringRuleRow(this, rule, rulesBox_);
            }
            row->set(rule, busy_, l);
            // A new row has index -1 and is inserted; a known one moves only if it is out of
            // place. From a, b, c to c, a: c moves from 2 to 0, then a already stands at 1 and
            // stays.
            if (rules_->indexOf(row) != int(i)) {
                rules_->removeWidget(row);
                rules_->insertWidget(int(i), row);
            }
            row->show();
            kept.emplace(rule.id, row);
        }
        // This must come before the next line: rows_ now holds just the leftovers, and overwriting
        // it first would lose track of them while they stay on screen.
        dropRows();
        rows_ = std::move(kept);
        rulesBox_->show();
        line(count_, QStringLiteral("recurring-rules-count"), l.recurringRulesCount(int(rules.size())),
             column_->indexOf(rulesBox_) + 1, 11, false, false);
    }
    if (!value.isLoading()) rulesBox_->setVisible(!rows_.empty());
    // The action's error stands above the auto-scheduling one.
    const int below = autoError_ ? column_->indexOf(autoError_) : column_->count();
    if (failure_)
        line(actionError_, QStringLiteral("recurring-rail-error"), l.recurringActionFailed() + *failure_, below, 11.5, true);
    else if (actionError_) actionError_->hide();
    const auto made = container_.read(recurringMaterializeProvider);
    if (made.hasError())
        line(autoError_, QStringLiteral("recurring-rail-auto-error"), l.recurringAutoFailed() + made.errorText(),
             column_->count(), 11.5, true);
    else if (autoError_) autoError_->hide();
}

// Runs one repository action at a time and reports its failure in the rail. The first refresh()
// disables the buttons and clears the old error; the last one enables them again and shows the new
// outcome.
void RecurringRailPanel::runRuleAction(const std::function<void(RecurringTaskRepository&)>& action) {
    if (busy_) return;
    busy_ = true;
    failure_.reset();
    refresh();
    QPointer<RecurringRailPanel> self(this);
    // The outcome waits in a local until the panel is known to be alive, because failure_ is a
    // member and the action may have led to the panel's end.
    std::optional<QString> failure;
    if (const std::exception_ptr error = caught([&] {
            action(container_.read(repositoriesProvider)->recurring);
            // Reached only when the action did not throw; a failed action leaves both providers as
            // they were.
            container_.invalidate(recurringRulesProvider);
            container_.invalidate(recurringMaterializeProvider);
        })) {
        failure = poolErrorText(error, false, false);
        printFailure(QStringLiteral("recurring-rail"), L10nScope::of(this).recurringActionFailed() + *failure);
    }
    if (!self) return;
    failure_ = failure;
    busy_ = false;
    refresh();
}

void RecurringRailPanel::toggleActive(const RecurringTaskData& rule) {
    const bool enable = rule.active != 1;
    // Read before the action starts, so the day is the one selected at the press.
    const std::string date = container_.read(selectedDateProvider);
    runRuleAction([&](RecurringTaskRepository& repo) {
        repo.setActive(rule.id, enable);
        // Switching a rule on also materializes the selected day; switching it off leaves that
        // step out.
        if (enable) repo.materializeDate(date);
    });
}

void RecurringRailPanel::archive(const RecurringTaskData& rule) {
    // The buttons stay enabled while the question is open, so confirming_ keeps a second press
    // from opening another dialog on top.
    if (busy_ || confirming_) return;
    const AppLocalizations& l = L10nScope::of(this);
    ConfirmRequest request;
    request.title = l.recurringDeleteTitle();
    request.message = l.recurringDeleteMessage(QString::fromStdString(rule.title));
    confirming_ = true;
    QPointer<RecurringRailPanel> self(this);
    // Starts as no, so the rule is archived only after confirm() has returned true.
    bool yes = false;
    runLogged(QStringLiteral("recurring-rail"), [&] { yes = container_.read(dialogsProvider)->confirm(this, request); });
    if (!self) return;
    confirming_ = false;
    if (!yes) return;
    const std::string id = rule.id;
    runRuleAction([id](RecurringTaskRepository& repo) { repo.archive(id); });
}

} // namespace zp
