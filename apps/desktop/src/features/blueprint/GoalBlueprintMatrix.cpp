/*
 * Shows goals as a table for one selected horizon at a time: a strip of four tabs above rows of
 * domain, goals and dates. State lives in the matrix's fields (the rows, the selected horizon, the
 * expanded ids, and the id, cell and typed text of an open editor), and rebuild() throws the
 * widgets away and builds them anew from those fields. User actions change a field and rebuild, or
 * go out through the callbacks; new goal data comes back through setData(). An editor reports
 * Enter, Escape and focus loss to the matrix, so it must be retired before its widget is taken
 * down, or the teardown itself would count as a commit.
 */
#include "apps/desktop/src/features/blueprint/GoalBlueprintMatrix.h"

#include "apps/desktop/src/foundation/controls/FramedBox.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/LedgerCheckbox.h"
#include "apps/desktop/src/foundation/controls/GoalInlineEdit.h"
#include "apps/desktop/src/foundation/controls/GoalStyle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimeZone>
#include <QVBoxLayout>

namespace zp {

// A missing, zero or negative time gives a dash. The flag picks the zone whose calendar day is
// shown, and the two can differ: 1741305600000 is midnight UTC on 2025-03-07, so UTC gives
// "2025-03-07" while a zone five hours behind gives "2025-03-06".
QString blueprintDayText(std::optional<std::int64_t> millis, bool local) {
    if (!millis || *millis <= 0) return QStringLiteral("—");
    const QDate d = local ? QDateTime::fromMSecsSinceEpoch(*millis).date()
                          : QDateTime::fromMSecsSinceEpoch(*millis, QTimeZone::utc()).date();
    // Month and day are padded to two digits with zeros, the year is not padded.
    return QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month(), 2, 10, QLatin1Char('0')).arg(d.day(), 2, 10, QLatin1Char('0'));
}

// A positive start wins over the due date. Blueprint goals have their period read as local days
// and other kinds as UTC days, whereas a due date is read as a local day for either. With a start
// but an end of 0 the text is the start day, " ~ " and a dash.
QString blueprintPeriodText(const GoalRow& goal) {
    const bool local = goal.kind == GoalKind::blueprint;
    if (goal.periodStart > 0)
        return blueprintDayText(goal.periodStart, local) + QStringLiteral(" ~ ") + blueprintDayText(goal.periodEnd, local);
    if (goal.dueDate && *goal.dueDate >= 1) return blueprintDayText(goal.dueDate, true);
    return QStringLiteral("—");
}

// ---- editor ----

BlueprintInlineEditor::BlueprintInlineEditor(const QString& text, std::function<void()> onCommit,
                                             std::function<void()> onCancel, QWidget* parent)
    : QLineEdit(text, parent), onCommit_(std::move(onCommit)), onCancel_(std::move(onCancel)) {
    setFrame(false);
    setCursorPosition(text.size());
}

// Cuts the editor off from the matrix: later key presses and focus losses find empty callbacks and
// do nothing.
void BlueprintInlineEditor::retire() {
    onCommit_ = nullptr;
    onCancel_ = nullptr;
}

void BlueprintInlineEditor::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        // Enter is accepted even while an input method is composing, but then it does not commit,
        // because it belongs to the unfinished composition. The callback may rebuild the matrix
        // and discard this editor, so no member is read afterwards.
        if (!composing_ && onCommit_) onCommit_();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        // Cancelling makes the matrix rebuild, which retires this editor before the focus moves,
        // so the focus loss that follows does not commit the text.
        if (onCancel_) onCancel_();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void BlueprintInlineEditor::inputMethodEvent(QInputMethodEvent* event) {
    // The preedit string is non-empty while a composition is open. The event that finishes it
    // carries an empty preedit, so the flag drops and the next Enter commits.
    composing_ = !event->preeditString().isEmpty();
    QLineEdit::inputMethodEvent(event);
}

void BlueprintInlineEditor::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Another window taking over (or this one closing) is no decision about the text.
    if (event->reason() == Qt::ActiveWindowFocusReason) return;
    if (onCommit_) onCommit_();
}

void BlueprintInlineEditor::showEvent(QShowEvent* event) {
    QLineEdit::showEvent(event);
    // Editors are created afresh by each rebuild, so taking the focus when shown lets the user go
    // on typing without another click.
    setFocus(Qt::OtherFocusReason);
}

namespace {

// One line of text, its point size lowered until it fits the width.
class FitText : public QWidget {
public:
    // The colour is a pointer to a member of ThemeTokens and is looked up at paint time, so a
    // repaint after a theme change uses the new colour.
    FitText(const QString& key, const QString& text, QFont font, TokenRole colour, QWidget* parent)
        : QWidget(parent), text_(text), colour_(colour) {
        setObjectName(key);
        setProperty("text", text);
        setAccessibleName(text);
        setFont(font);
        // The ignored horizontal policy lets the layout make this narrower than its text; painting
        // then shrinks the font to match. The height stays that of the full-size font, so rows do
        // not jump.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(QFontMetrics(font).height());
    }
    QString text() const { return text_; }
    QSize sizeHint() const override { return {QFontMetrics(font()).horizontalAdvance(text_), height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QFont f = font();
        // Qt reports a point size of -1 for a font set in pixels, so the loop works in whichever
        // unit the font was set in.
        double size = f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize();
        const bool points = f.pointSizeF() > 0;
        // Goes down in half steps and stops at 4, where a very long text may still be cut off. For
        // a font of 12 points whose text is 110 wide in a room of 100, it tries 11.5 and 11 and
        // settles near 10.5. Pixel sizes are whole numbers, so there two steps make one pixel.
        while (size > 4 && QFontMetricsF(f).horizontalAdvance(text_) > width()) {
            size -= 0.5;
            points ? f.setPointSizeF(size) : f.setPixelSize(int(size));
        }
        p.setFont(f);
        p.setPen(ThemeTokens::of(this).*colour_);
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
    }

private:
    QString text_;
    TokenRole colour_;
};

// A widget that runs an action on a left click.
class Tap : public QWidget {
public:
    Tap(std::function<void(QMouseEvent*)> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Acts on release, and only if the pointer is still inside, so dragging off the widget
        // before letting go cancels the tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_(event);
    }

private:
    std::function<void(QMouseEvent*)> onTap_;
};

// One tab of the strip. Whether it is selected is fixed at construction, since a change of tab
// rebuilds the strip. The selection bar is painted by the tab itself; the indicator child merely
// covers the same three pixels under its own object name.
class HorizonTab : public QAbstractButton {
public:
    static constexpr double kLabelSize = 15;
    HorizonTab(const QString& key, const QString& label, bool selected, QWidget* parent)
        : QAbstractButton(parent), selected_(selected) {
        setObjectName(key);
        setText(label);
        setFocusPolicy(Qt::NoFocus); // a tap must not move the focus before the tab changes
        setCursor(Qt::PointingHandCursor);
        setFont(fontOf(serifFamilies(), kLabelSize, selected ? QFont::DemiBold : QFont::Medium));
        if (selected) {
            indicator_ = new QWidget(this);
            // Puts "indicator" after the third dash-separated part of the key:
            // "goal-blueprint-tab-mid" gives "goal-blueprint-tab-indicator-mid". Keys with a
            // different number of leading parts would be split in the wrong place.
            indicator_->setObjectName(key.section(QLatin1Char('-'), 0, 2) + QStringLiteral("-indicator-") +
                                      key.section(QLatin1Char('-'), 3));
            indicator_->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }
    // The size at full scale; the strip shrinks all tabs by one factor.
    QSize sizeHint() const override {
        const QFontMetrics fm(font());
        return {fm.horizontalAdvance(text()) + 28, fm.height() + 18};
    }
    // Affects the painted label only. sizeHint() stays at full scale, because the strip derives
    // the factor from it and would otherwise shrink an already shrunken size.
    void setScale(double scale) {
        scale_ = scale;
        update();
    }
    double labelSize() const { return kLabelSize * scale_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeTokens& t = ThemeTokens::of(this);
        QPainter p(this);
        if (selected_) p.fillRect(QRect(0, 0, width(), 3), t.ink);
        QFont f = font();
        // Rounds down so that the label does not outgrow its scaled tab: at 0.85 the size is 12.75
        // and 12 is used. The floor of 1 is there because Qt rejects a pixel size of zero.
        f.setPixelSize(std::max(1, int(std::floor(labelSize()))));
        p.setFont(f);
        p.setPen(selected_ ? t.ink : t.meta);
        p.drawText(rect().adjusted(0, 3, 0, 0), Qt::AlignCenter, text());
    }

    void resizeEvent(QResizeEvent*) override {
        if (indicator_) indicator_->setGeometry(0, 0, width(), 3);
    }

private:
    bool selected_;
    double scale_ = 1;
    QWidget* indicator_ = nullptr;
};

// The thin rule between two tabs that are both unselected.
class TabRule : public QWidget {
public:
    explicit TabRule(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("goal-blueprint-tab-rule")); }
    QSize sizeHint() const override { return {1, 18}; }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), ThemeTokens::of(this).line); }
};

// The tabs and the rules between them in one row that scales down as a whole when it is
// wider than the room it has, and keeps its size otherwise.
class HorizonTabStrip : public QWidget {
public:
    explicit HorizonTabStrip(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("goal-blueprint-tab-strip"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // Records the item without placing it; geometry is set in resizeEvent(), so items are to be
    // added before the strip gets its size. The item must already be a child of the strip, as the
    // list does not own it.
    void add(QWidget* item) { items_.push_back(item); }
    QSize sizeHint() const override {
        int w = 0, h = 0;
        for (QWidget* item : items_) {
            w += item->sizeHint().width();
            h = std::max(h, item->sizeHint().height());
        }
        return {w, h};
    }
    // A minimum width of zero lets the window become narrower than the tabs at full size, which is
    // what brings the scaling into play.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent*) override {
        const QSize natural = sizeHint();
        const double scale = natural.width() > width() && natural.width() > 0 ? double(width()) / natural.width() : 1.0;
        double x = 0;
        for (QWidget* item : items_) {
            const QSize hint = item->sizeHint();
            const int left = int(std::round(x));
            // The running edge is kept as a fraction and widths are taken between rounded edges,
            // so rounding errors do not add up to gaps or overlaps. Three items of 101 in a width
            // of 200 start at 0, 67 and 133 and get widths 67, 66 and 67.
            x += hint.width() * scale;
            auto* tab = dynamic_cast<HorizonTab*>(item);
            // Tabs keep their full height and shrink in width and label size, while a rule shrinks
            // in height too: 18 at a scale of 0.66 becomes 12. The lower bound of 1, here and for
            // the width, keeps a rule visible when it would round to zero.
            const int h = tab ? hint.height() : std::max(1, int(std::round(hint.height() * scale)));
            item->setGeometry(left, (height() - h) / 2, std::max(1, int(std::round(x)) - left), h);
            if (tab) tab->setScale(scale);
        }
    }

private:
    std::vector<QWidget*> items_;
};

// "Add" / "+", shrunk to fit its 28 × 28 box.
class AddButton : public QAbstractButton {
public:
    AddButton(const QString& key, const QString& label, const QString& tooltip, QWidget* parent)
        : QAbstractButton(parent) {
        setObjectName(key);
        setText(label);
        setToolTip(tooltip);
        setAccessibleName(tooltip);
        setFixedSize(28, 28);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeTokens& t = ThemeTokens::of(this);
        QPainter p(this);
        drawFramedBox(p, rect(), t.line, Qt::NoBrush, 4);
        QFont f = goalFont(this, GoalText::body);
        // Starts at 14 pixels and goes down one at a time until the label fits 24 pixels, the box
        // less two on each side, or the size reaches 6. A longer translation is thus drawn smaller
        // instead of widening the button.
        int size = 14;
        f.setPixelSize(size);
        while (size > 6 && QFontMetrics(f).horizontalAdvance(text()) > width() - 4) f.setPixelSize(--size);
        p.setFont(f);
        p.setPen(t.ink2);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

QString horizonLabel(const AppLocalizations& l10n, GoalHorizon h) {
    switch (h) {
    case GoalHorizon::ultimate: return l10n.goalsUltimate();
    case GoalHorizon::long_: return l10n.goalsLongTerm();
    case GoalHorizon::mid: return l10n.goalsMidTerm();
    default: return l10n.goalsShortTerm();
    }
}

QString horizonTooltip(const AppLocalizations& l10n, GoalHorizon h) {
    switch (h) {
    case GoalHorizon::ultimate: return l10n.goalsAfter60();
    case GoalHorizon::long_: return l10n.goalsWithin10Years();
    case GoalHorizon::mid: return l10n.goalsWithin5Years();
    default: return l10n.goalsWithin3Years();
    }
}

// An empty list that lives as long as the program, so cellOf() can return a reference even when a
// row has no entry for the horizon.
const std::vector<GoalRow>& noGoals() {
    static const std::vector<GoalRow> none;
    return none;
}

// Defers deleting a widget that may be running one of its own event handlers.
void discard(QWidget* w) {
    // Detaching at once matters as well as deferring: the replacements reuse the same object
    // names, and the old widgets must not be found under the matrix beside them.
    if (!w) return;
    w->hide();
    w->setParent(nullptr);
    w->deleteLater();
}

} // namespace

// One cell of the table. It draws its own rule along its top edge (rows after the first) and
// its left edge (columns after the first), so the rules follow the cell wherever it moves.
class RuledPad : public QWidget {
public:
    using QWidget::QWidget;
    void setRules(bool top, bool left) {
        top_ = top;
        left_ = left;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QColor line = ThemeTokens::of(this).line;
        if (top_) p.fillRect(QRect(0, 0, width(), 1), line);
        if (left_) p.fillRect(QRect(0, 0, 1, height()), line);
    }

private:
    bool top_ = false;
    bool left_ = false;
};

const std::vector<GoalHorizon>& GoalBlueprintMatrix::tabHorizons() {
    static const std::vector<GoalHorizon> tabs{GoalHorizon::ultimate, GoalHorizon::long_, GoalHorizon::mid,
                                               GoalHorizon::short_};
    return tabs;
}

// Fixed, untranslated names used to build object names, so these do not change with the language.
QString GoalBlueprintMatrix::horizonName(GoalHorizon h) {
    switch (h) {
    case GoalHorizon::ultimate: return QStringLiteral("ultimate");
    case GoalHorizon::long_: return QStringLiteral("long");
    case GoalHorizon::mid: return QStringLiteral("mid");
    case GoalHorizon::short_: return QStringLiteral("short");
    case GoalHorizon::near_: return QStringLiteral("near");
    }
    return {};
}

// Keeps a pointer to the localizations, which must outlive the matrix or be replaced through
// setLocalizations(). The first rebuild has no rows yet and shows the tabs above an empty body.
GoalBlueprintMatrix::GoalBlueprintMatrix(const AppLocalizations& l10n, GoalBlueprintCallbacks callbacks, QWidget* parent)
    : QWidget(parent), l10n_(&l10n), callbacks_(std::move(callbacks)) {
    setObjectName(QStringLiteral("goal-blueprint-matrix"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);
    rebuild();
}

// The child widgets are destroyed by the base class, after this class's fields are gone. Without
// retiring, an editor losing the focus then would call back into a matrix that no longer exists.
GoalBlueprintMatrix::~GoalBlueprintMatrix() { retireEditors(); }

void GoalBlueprintMatrix::retireEditors() {
    if (renameEditor_) renameEditor_->retire();
    if (createEditor_) createEditor_->retire();
}

// An open editor survives new data, because its goal id or cell and its typed text are kept apart
// from the rows and the rebuild restores it. If the goal being renamed is not in the new rows, no
// field is built for it.
void GoalBlueprintMatrix::setData(std::vector<GoalBlueprintRow> rows, GoalServesIndex servesIndex) {
    rows_ = std::move(rows);
    servesIndex_ = std::move(servesIndex);
    rebuild();
}

void GoalBlueprintMatrix::setLocalizations(const AppLocalizations& l10n) {
    l10n_ = &l10n;
    rebuild();
}

const std::vector<GoalRow>& GoalBlueprintMatrix::cellOf(const GoalBlueprintRow& row) const {
    auto it = row.goalsByHorizon.find(selected_);
    return it == row.goalsByHorizon.end() ? noGoals() : it->second;
}

void GoalBlueprintMatrix::selectHorizon(GoalHorizon horizon) {
    if (horizon == selected_) return;
    selected_ = horizon;
    // The open editors lose the focus with the old tab: a rename finds no goal in the new
    // tab and is dropped, a create still knows its cell.
    QPointer<GoalBlueprintMatrix> self(this);
    if (inlineGoalId_) commitRename();
    if (!self) return;
    if (createDomain_) commitCreate();
    if (!self) return;
    // Needed even though a commit rebuilds too: with no editor open, neither commit runs.
    rebuild();
}

void GoalBlueprintMatrix::startRename(const GoalRow& goal) {
    // The create field loses the focus to the rename field, and losing it commits.
    QPointer<GoalBlueprintMatrix> self(this);
    if (createDomain_) commitCreate();
    if (!self) return;
    renameText_ = QString::fromStdString(goal.title);
    inlineGoalId_ = goal.id;
    rebuild();
}

// Clearing the rename id and storing a single cell means the rebuild makes just one editor, empty
// and in the chosen cell.
void GoalBlueprintMatrix::startCreate(const QString& domain, GoalHorizon horizon) {
    createText_.clear();
    inlineGoalId_.reset();
    createDomain_ = domain;
    createHorizon_ = horizon;
    rebuild();
}

void GoalBlueprintMatrix::toggleExpanded(const std::string& goalId) {
    // erase() returns how many ids it removed, so zero means the goal was collapsed and must now
    // be added.
    if (!expanded_.erase(goalId)) expanded_.insert(goalId);
    rebuild();
}

void GoalBlueprintMatrix::commitRename() {
    // While the matrix is hidden, the rename is neither finished nor dropped: the id and text
    // stay, and a later rebuild shows the field again.
    if (!inlineGoalId_ || !isVisible()) return;
    const std::string id = *inlineGoalId_;
    // Holds a copy of the goal, because the callback may replace the rows it came from. The search
    // covers the selected tab only.
    std::optional<GoalRow> found;
    for (const auto& row : rows_)
        for (const auto& g : cellOf(row))
            if (g.id == id) found = g;
    const QString text = renameText_.trimmed();
    // The id is cleared and the widgets rebuilt before the callback runs, so a callback that sets
    // new data or leads to another commit finds no rename open. The callback comes last because it
    // may delete the matrix. A blank or unchanged title is not reported: " Run " for a goal titled
    // "Run" trims to the same text.
    inlineGoalId_.reset();
    rebuild();
    if (found && !text.isEmpty() && text != QString::fromStdString(found->title) && callbacks_.onRename)
        callbacks_.onRename(*found, text);
}

void GoalBlueprintMatrix::cancelRename() {
    if (!inlineGoalId_) return;
    inlineGoalId_.reset();
    rebuild();
}

void GoalBlueprintMatrix::commitCreate() {
    if (!createDomain_ || !createHorizon_ || !isVisible()) return;
    const QString domain = *createDomain_;
    const GoalHorizon horizon = *createHorizon_;
    const QString text = createText_.trimmed();
    // The cell is copied and cleared before the rebuild and the callback, so a second commit stops
    // at the check above and the goal is not created twice. Blank text just closes the field.
    createDomain_.reset();
    createHorizon_.reset();
    rebuild();
    if (!text.isEmpty() && callbacks_.onCreate) callbacks_.onCreate(domain, horizon, text);
}

void GoalBlueprintMatrix::cancelCreate() {
    if (!createDomain_) return;
    createDomain_.reset();
    createHorizon_.reset();
    rebuild();
}

void GoalBlueprintMatrix::rebuild() {
    // Must come before the focus is moved and the widgets are hidden, as both can take the focus
    // from an editor, and a live editor would commit and start a rebuild inside this one.
    retireEditors();
    renameEditor_ = nullptr;
    createEditor_ = nullptr;
    // A focused editor that goes away would pass the focus on to the window's next field (a
    // field of the positioning panel, which then opens its bubble); the matrix keeps it.
    if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus)) setFocus(Qt::OtherFocusReason);
    // Empties the column of tabs, note and body. A rebuild is often started by a click or key
    // press in one of these widgets, hence the deferred deletion; the layout items are not widgets
    // and are deleted straight away.
    while (QLayoutItem* item = column_->takeAt(0)) {
        discard(item->widget());
        delete item;
    }
    grid_ = nullptr;

    // Tabs.
    auto* strip = new HorizonTabStrip(this);
    const auto& horizons = tabHorizons();
    for (std::size_t i = 0; i < horizons.size(); ++i) {
        const GoalHorizon h = horizons[i];
        // A rule stands between neighbours that are both unselected. With "mid" selected there is
        // one, between the first two tabs; with "ultimate" selected there are two.
        if (i > 0 && h != selected_ && horizons[i - 1] != selected_) {
            strip->add(new TabRule(strip));
        }
        auto* tab = new HorizonTab(QStringLiteral("goal-blueprint-tab-") + horizonName(h), horizonLabel(*l10n_, h),
                                   h == selected_, strip);
        tab->setToolTip(horizonTooltip(*l10n_, h));
        connect(tab, &QAbstractButton::clicked, this, [this, h] { selectHorizon(h); });
        strip->add(tab);
    }
    column_->addWidget(strip);

    if (selected_ == GoalHorizon::short_) {
        auto* note = goalLabel(QStringLiteral("goal-blueprint-short-tab-note"),
                               l10n_->goalsShortTermPageNote(),
                               GoalText::meta, this);
        note->setWordWrap(true);
        column_->addWidget(note);
    }

    body_ = new QWidget(this);
    grid_ = new QGridLayout(body_);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(0);
    grid_->setVerticalSpacing(0);
    // Spare width is shared 2 : 5 : 4, so 1100 pixels give about 200, 500 and 400 if the contents
    // allow it.
    grid_->setColumnStretch(0, 2);
    grid_->setColumnStretch(1, 5);
    grid_->setColumnStretch(2, 4);
    int r = 0;
    for (const auto& row : rows_) {
        const auto& goals = cellOf(row);
        auto* domainPad = new RuledPad(body_);
        domainPad->setRules(r > 0, false);
        domainPad->setObjectName(QStringLiteral("goal-blueprint-pad-domain-") + row.domain);
        auto* dl = new QVBoxLayout(domainPad);
        dl->setContentsMargins(10, 8, 10, 8);
        dl->addWidget(goalLabel(QStringLiteral("goal-blueprint-row-") + row.domain, l10n_->projectDomainLabel(row.domain),
                                GoalText::sectionTitle, domainPad),
                      0, Qt::AlignVCenter);
        grid_->addWidget(domainPad, r, 0);
        RuledPad* goalsPad = buildGoalsCell(row, goals);
        goalsPad->setObjectName(QStringLiteral("goal-blueprint-pad-goal-") + row.domain);
        goalsPad->setRules(r > 0, true);
        grid_->addWidget(goalsPad, r, 1);
        RuledPad* datesPad = buildDatesCell(goals);
        datesPad->setObjectName(QStringLiteral("goal-blueprint-pad-date-") + row.domain);
        datesPad->setRules(r > 0, true);
        grid_->addWidget(datesPad, r, 2);
        ++r;
    }
    column_->addWidget(body_);
    update();
}

RuledPad* GoalBlueprintMatrix::buildGoalsCell(const GoalBlueprintRow& row, const std::vector<GoalRow>& goals) {
    auto* pad = new RuledPad(body_);
    auto* h = new QHBoxLayout(pad);
    h->setContentsMargins(8, 6, 8, 6);
    h->setSpacing(6);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(4);
    for (const auto& goal : goals) lines->addWidget(buildGoalLine(goal, pad));
    // An empty optional equals nothing, so with no create open this is false for every row. The
    // horizon is compared too, so a field still open for another tab is not shown in this one.
    const bool creating = createDomain_ == row.domain && createHorizon_ == selected_;
    if (creating) {
        createEditor_ = new BlueprintInlineEditor(
            createText_, [this] { commitCreate(); }, [this] { cancelCreate(); }, pad);
        createEditor_->setObjectName(QStringLiteral("goal-blueprint-inline-create-") + row.domain + QLatin1Char('-') +
                                     horizonName(selected_));
        createEditor_->setFont(goalFont(this, GoalText::body));
        // The matrix keeps the typed text, from which a rebuild refills the new field and a commit
        // reads.
        connect(createEditor_, &QLineEdit::textChanged, this, [this](const QString& t) { createText_ = t; });
        lines->addWidget(createEditor_);
    }
    lines->addStretch(1);
    h->addLayout(lines, 1);
    const GoalHorizon horizon = selected_;
    // The button keeps copies of the domain and horizon, since the rows may have been replaced by
    // the time it is clicked.
    const QString domain = row.domain;
    auto* add = new AddButton(QStringLiteral("goal-blueprint-add-") + row.domain + QLatin1Char('-') + horizonName(selected_),
                              l10n_->goalsAddGlyph(),
                              l10n_->goalsNewGoal(), pad);
    connect(add, &QAbstractButton::clicked, this, [this, domain, horizon] { startCreate(domain, horizon); });
    h->addWidget(add, 0, Qt::AlignBottom | Qt::AlignRight);
    return pad;
}

QWidget* GoalBlueprintMatrix::buildGoalLine(const GoalRow& goal, QWidget* parent) {
    const QString id = QString::fromStdString(goal.id);
    const bool blueprint = goal.kind == GoalKind::blueprint;
    auto* line = new QWidget(parent);
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    auto* tick = new LedgerCheckbox(
        goal.status == GoalStatus::done,
        [this, goal](bool done) {
            // Reports the tick without changing the stored goal; the rows change through
            // setData(). The goal is captured by value, here and in the other handlers, because
            // the row it came from may be gone by then.
            if (callbacks_.onToggleDone) callbacks_.onToggleDone(goal, done);
        },
        goal.title.empty() ? QString() : QString::fromStdString(goal.title), LedgerCheckboxShape::square, line);
    tick->setObjectName(QStringLiteral("goal-blueprint-done-") + id);
    tick->setFixedSize(24, 24);
    h->addWidget(tick, 0, Qt::AlignTop);

    // The goal being renamed gets an edit field in place of its title and details, while the tick
    // and any split and delete buttons stay.
    if (inlineGoalId_ == goal.id) {
        renameEditor_ = new BlueprintInlineEditor(
            renameText_, [this] { commitRename(); }, [this] { cancelRename(); }, line);
        renameEditor_->setObjectName(QStringLiteral("goal-blueprint-inline-") + id);
        renameEditor_->setFont(goalFont(this, GoalText::body));
        connect(renameEditor_, &QLineEdit::textChanged, this, [this](const QString& t) { renameText_ = t; });
        h->addWidget(renameEditor_, 1);
    } else {
        auto* strip = new Tap([this, goal](QMouseEvent*) { toggleExpanded(goal.id); }, line);
        strip->setObjectName(QStringLiteral("goal-blueprint-cell-") + id);
        auto* v = new QVBoxLayout(strip);
        // Room above and below the title that expands, besides the rest of its line.
        v->setContentsMargins(0, 5, 0, 5);
        v->setSpacing(2);
        auto* title = new GoalTextTap(QString::fromStdString(goal.title), [this, goal] { startRename(goal); }, strip);
        title->setObjectName(QStringLiteral("goal-blueprint-goal-text-") + id);
        title->setFont(goalFont(this, GoalText::body));
        title->setWordWrap(true);
        v->addWidget(title);
        // Expanded details are non-blank keywords, the weekly goals that serve this one, and an
        // edit button for blueprint goals. Other kinds of child are passed over.
        if (isExpanded(goal.id)) {
            if (goal.keywords && !QString::fromStdString(*goal.keywords).trimmed().isEmpty()) {
                auto* kw = goalLabel(QString(), QString::fromStdString(*goal.keywords), GoalText::meta, strip);
                kw->setWordWrap(true);
                v->addWidget(kw);
            }
            for (const auto& child : servesIndex_.childrenOf(goal.id)) {
                if (child.kind != GoalKind::weekly) continue;
                v->addWidget(goalLabel(QStringLiteral("goal-blueprint-child-") + QString::fromStdString(child.id),
                                       l10n_->goalsWeeklyGoalNamed(QString::fromStdString(child.title)),
                                       GoalText::meta, strip));
            }
            if (blueprint) {
                auto* edit = new GoalIconButton(QStringLiteral("goal-blueprint-edit-full-") + id,
                                                GoalIconButton::Glyph::edit,
                                                l10n_->goalsEdit(), {24, 24}, strip);
                connect(edit, &QAbstractButton::clicked, this, [this, goal] {
                    if (callbacks_.onEdit) callbacks_.onEdit(goal);
                });
                v->addWidget(edit, 0, Qt::AlignLeft);
            }
        }
        h->addWidget(strip, 1);
    }
    // Splitting and deleting are offered for blueprint goals alone; goals of other kinds can still
    // be ticked and renamed here.
    if (blueprint) {
        auto* split = new GoalIconButton(QStringLiteral("goal-blueprint-split-") + id, GoalIconButton::Glyph::split,
                                         l10n_->goalsSplit(), {28, 28}, line);
        connect(split, &QAbstractButton::clicked, this, [this, goal] {
            if (callbacks_.onSplit) callbacks_.onSplit(goal);
        });
        auto* del = new GoalIconButton(QStringLiteral("goal-blueprint-delete-") + id, GoalIconButton::Glyph::remove,
                                       l10n_->goalsDeleteGoal(), {28, 28}, line);
        connect(del, &QAbstractButton::clicked, this, [this, goal] {
            if (callbacks_.onDelete) callbacks_.onDelete(goal);
        });
        h->addWidget(split, 0, Qt::AlignTop);
        h->addWidget(del, 0, Qt::AlignTop);
    }
    return line;
}

RuledPad* GoalBlueprintMatrix::buildDatesCell(const std::vector<GoalRow>& goals) {
    auto* pad = new RuledPad(body_);
    auto* v = new QVBoxLayout(pad);
    v->setContentsMargins(8, 6, 8, 6);
    v->setSpacing(4);
    for (const auto& goal : goals) {
        const QString id = QString::fromStdString(goal.id);
        auto* text = new FitText(QStringLiteral("goal-blueprint-period-text-") + id, blueprintPeriodText(goal),
                                 monoFont(12), &ThemeTokens::ink2, pad);
        // Only a blueprint goal's period can be tapped to edit it; other goals get the bare text.
        if (goal.kind == GoalKind::blueprint) {
            auto* tap = new Tap(
                [this, goal](QMouseEvent*) {
                    if (callbacks_.onEditPeriod) callbacks_.onEditPeriod(goal, goal.periodStart, goal.periodEnd);
                },
                pad);
            tap->setObjectName(QStringLiteral("goal-blueprint-period-tap-") + id);
            auto* tl = new QVBoxLayout(tap);
            tl->setContentsMargins(0, 0, 0, 0);
            text->setParent(tap);
            // Lets clicks on the text fall through to the tap widget around it, which runs the
            // action.
            text->setAttribute(Qt::WA_TransparentForMouseEvents);
            tl->addWidget(text);
            v->addWidget(tap);
        } else {
            v->addWidget(text);
        }
        // A finished goal gets a second line with its archive day in local time, or a dash if that
        // time is missing.
        if (goal.status == GoalStatus::done)
            v->addWidget(goalLabel(QStringLiteral("goal-blueprint-done-on-") + id,
                                   l10n_->goalsDoneOn(blueprintDayText(goal.archivedAt, true)),
                                   GoalText::meta, pad));
    }
    v->addStretch(1);
    return pad;
}


} // namespace zp
