/*
 * Builds a panel of four text items, each stored as the title of a brand goal, and opens a tag
 * bubble for an input and a hint bubble for a label. The item code ties it together: it keys the
 * widgets, the loaded goals, the status and the open bubbles. Enter or a picked tag first writes
 * the merged text into the input; save() reads it from there, stores it and reloads goals_, so the
 * next save updates the goal that now exists. Pointer and focus events reach the bubbles through
 * eventFilter(), which watches the whole application while a tag bubble is open.
 */
#include "apps/desktop/src/features/blueprint/GoalPositionPanel.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/controls/FramedBox.h"
#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/features/blueprint/BlueprintGeometry.h"
#include "apps/desktop/src/state/GoalProviders.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/FlowLayout.h"
#include "apps/desktop/src/foundation/controls/OverlayHost.h"
#include "apps/desktop/src/foundation/controls/UiTimer.h"
#include "apps/desktop/src/foundation/controls/GoalStyle.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace zp {

namespace {

// Turns a facet into the code that positionItems() pairs with it. The two lists must agree, or
// reload() would file a goal under a code that has no input. No facet, or one outside these four,
// gives none, and reload() skips the goal.
std::optional<QString> codeOfFacet(std::optional<GoalFacet> facet) {
    if (!facet) return std::nullopt;
    switch (*facet) {
    case GoalFacet::identity: return QStringLiteral("values");
    case GoalFacet::strength: return QStringLiteral("strengths");
    case GoalFacet::promise: return QStringLiteral("value");
    case GoalFacet::evidence: return QStringLiteral("proof");
    default: return std::nullopt;
    }
}

// A bubble's width: its own, but no wider than the window less 8 on either side.
int bubbleWidth(QWidget* context, int width) {
    // A window 300 wide gives 284 for a wanted 360, one 1000 wide gives the full 360, and one
    // under 16 gives 0 instead of a negative width.
    return std::clamp(OverlayHost::of(context).window()->width() - 16, 0, width);
}

// arrange() makes the grid's gaps from these numbers and paintEvent() places the rules by them, so
// both must go on using the same ones. Between two columns lie 12 + 1 + 12 = 25 pixels, the 1
// being the rule.
constexpr int kItemGap = 10;  // above every item
constexpr int kColumnPad = 8; // above and below a column
constexpr int kRuleGap = 12;  // between a column rule and the content on either side

} // namespace

// The code is the key of the panel's maps and is the same in every language; only the texts change
// with the table. An item with no tags, like the last two, gets no tag bubble. The first item
// doubles as itemFor()'s answer for an unknown code.
std::vector<PositionItem> positionItems(const AppLocalizations& l10n) {
    return {
        {QStringLiteral("values"), GoalFacet::identity, l10n.goalsPositionMyValues(),
         l10n.goalsPositionValuesHint(),
         std::vector<QString>{l10n.goalsTagSelfDirection(), l10n.goalsTagStimulation(), l10n.goalsTagHedonism(),
                              l10n.goalsTagAchievement(), l10n.goalsTagPower(), l10n.goalsTagSecurity(),
                              l10n.goalsTagConformity(), l10n.goalsTagTradition(), l10n.goalsTagBenevolence(),
                              l10n.goalsTagUniversalism()}},
        {QStringLiteral("strengths"), GoalFacet::strength, l10n.goalsPositionMyStrengths(),
         l10n.goalsPositionStrengthsHint(),
         std::vector<QString>{l10n.goalsTagCreativity(), l10n.goalsTagCuriosity(), l10n.goalsTagOpenMindedness(),
                              l10n.goalsTagLoveOfLearning(), l10n.goalsTagPerspective(), l10n.goalsTagBravery(),
                              l10n.goalsTagPerseverance(), l10n.goalsTagHonesty(), l10n.goalsTagZest(),
                              l10n.goalsTagLove(), l10n.goalsTagKindness(), l10n.goalsTagSocialIntelligence(),
                              l10n.goalsTagTeamwork(), l10n.goalsTagFairness(), l10n.goalsTagLeadership(),
                              l10n.goalsTagForgiveness(), l10n.goalsTagHumility(), l10n.goalsTagPrudence(),
                              l10n.goalsTagSelfRegulation(), l10n.goalsTagAppreciationOfBeauty(),
                              l10n.goalsTagGratitude(), l10n.goalsTagHope(), l10n.goalsTagHumor(),
                              l10n.goalsTagSpirituality()}},
        {QStringLiteral("value"), GoalFacet::promise, l10n.goalsPositionUniqueValue(),
         l10n.goalsPositionValueHint(),
         {}},
        {QStringLiteral("proof"), GoalFacet::evidence, l10n.goalsPositionProofOfTrust(),
         l10n.goalsPositionProofHint(),
         {}},
    };
}

// Tab leaves the field instead of typing a tab, so the keyboard can walk from item to item. The
// height is fixed from the font: a line spacing of 20 gives 20 * 1.35 * 3 = 81, plus 16, so 97
// pixels.
PositionInput::PositionInput(std::function<void()> onSubmit, QWidget* parent)
    : QPlainTextEdit(parent), onSubmit_(std::move(onSubmit)) {
    setTabChangesFocus(true);
    const int line = QFontMetrics(font()).lineSpacing();
    setFixedHeight(int(line * 1.35 * 3) + 16);
}

// Shift+Enter and the other keys go on to the base class, where Shift+Enter breaks the line.
// Accepting the event ends its way here, so no parent widget acts on the same Enter.
void PositionInput::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !(event->modifiers() & Qt::ShiftModifier)) {
        event->accept();
        if (onSubmit_) onSubmit_();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// The order of the steps counts: the maps must be full before arrange() reads the labels and
// boxes, and reload() writes into the inputs. A box sits in no layout until arrange() puts it into
// the grid.
GoalPositionPanel::GoalPositionPanel(ProviderContainer& container, const AppLocalizations& l10n, QWidget* parent)
    : QWidget(parent), container_(container), l10n_(&l10n), items_(positionItems(l10n)) {
    setObjectName(QStringLiteral("goal-position-panel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);
    heading_ = goalLabel(QStringLiteral("goal-position-heading"),
                         l10n.goalsPersonalPositioning(), GoalText::heading,
                         this);
    column->addWidget(heading_);
    column->addSpacing(8);
    column->addWidget(new GoalRule(this));
    grid_ = new QGridLayout;
    column->addLayout(grid_);
    for (const auto& item : items_) {
        auto* box = new QWidget(this);
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(6);
        auto* label = goalLabel(QStringLiteral("goal-position-label-") + item.code, item.title, GoalText::sectionTitle, box);
        // The labels hold the panel no wider than its page; arrange() sets the items side by side
        // only while every label fits its column.
        label->setMinimumWidth(1);
        label->setMinimumHeight(40);
        label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        label->installEventFilter(this);
        labels_[item.code] = label;
        v->addWidget(label);
        const QString code = item.code;
        // The lambda holds its own copy of the code, as item refers into items_, which relabel()
        // replaces.
        auto* input = new PositionInput([this, code] { submit(code); }, box);
        input->setObjectName(QStringLiteral("goal-position-input-") + code);
        input->setAccessibleName(item.title);
        inputs_[code] = input;
        // Focus events go to the edit itself but mouse events to its viewport, so both are
        // watched; eventFilter() treats the two as one input.
        input->installEventFilter(this);
        input->viewport()->installEventFilter(this);
        v->addWidget(input);
        auto* status = goalLabel(QStringLiteral("goal-position-status-") + code, QString(), GoalText::meta, box);
        // The fixed height keeps the items in place when a message comes or goes.
        status->setFixedHeight(20);
        statusLines_[code] = status;
        v->addWidget(status);
        itemBoxes_[code] = box;
    }
    arrange();
    tagsHideTimer_ = makeUiTimer(this);
    connect(tagsHideTimer_, &UiTimer::timeout, this, [this] { closeTags(); });
    hintHideTimer_ = makeUiTimer(this);
    connect(hintHideTimer_, &UiTimer::timeout, this, [this] { closeHint(); });
    reload(true, std::nullopt);
}

// The bubbles are made without the panel as their parent and their callbacks hold this, so they
// have to be closed before the panel goes. closeTags() also takes the panel off the application's
// event filters.
GoalPositionPanel::~GoalPositionPanel() {
    closeTags();
    closeHint();
}

namespace {

// A bubble that reports the pointer entering and leaving it.
class HoverFrame : public QFrame {
public:
    // Entering stops the panel's hide timer and leaving starts it again, so the pointer can cross
    // from the input or label into the bubble without losing it.
    HoverFrame(std::function<void()> onEnter, std::function<void()> onLeave)
        : onEnter_(std::move(onEnter)), onLeave_(std::move(onLeave)) {}

protected:
    void enterEvent(QEnterEvent*) override {
        if (onEnter_) onEnter_();
    }
    void leaveEvent(QEvent*) override {
        if (onLeave_) onLeave_();
    }
    void paintEvent(QPaintEvent*) override {
        const ThemeTokens& t = ThemeTokens::of(this);
        QPainter p(this);
        drawFramedBox(p, rect(), t.line, t.card, 4);
    }

private:
    std::function<void()> onEnter_;
    std::function<void()> onLeave_;
};

// picked_ is fixed for the life of a chip, so a new pick shows only once the bubble is built
// again, as pickTag() has it done. The weight is set before sizeHint() measures, so a picked chip
// gets the room its bolder text needs.
class TagChip : public QAbstractButton {
public:
    TagChip(const QString& text, bool picked, QWidget* parent) : QAbstractButton(parent), picked_(picked) {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        QFont f = goalFont(parent, GoalText::meta);
        if (picked) f.setWeight(QFont::DemiBold);
        setFont(f);
    }
    bool picked() const { return picked_; }
    // Adds 8 pixels on either side and 4 above and below: a text of 40 by 14 asks for 56 by 22.
    QSize sizeHint() const override {
        const QFontMetrics fm(font());
        return {fm.horizontalAdvance(text()) + 16, fm.height() + 8};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeTokens& t = ThemeTokens::of(this);
        QPainter p(this);
        drawFramedBox(p, rect(), picked_ ? t.ink : t.line, picked_ ? QBrush(t.selectedFill) : Qt::NoBrush, 4);
        p.setPen(t.ink);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool picked_;
};

} // namespace

// Builds the bubble and its chips but does not show them; openTags() hands the bubble to the
// overlay host. Whether a chip is picked is read once, here, from the stored title merged with the
// input's text.
QFrame* GoalPositionPanel::buildTagsBubble(const QString& code) {
    auto* bubble = new HoverFrame([this] { cancelTagsHide(); }, [this] { scheduleTagsHide(); });
    bubble->setObjectName(QStringLiteral("goal-position-tags-overlay"));
    const int width = bubbleWidth(this, 360);
    bubble->setFixedWidth(width);
    auto* v = new QVBoxLayout(bubble);
    v->setContentsMargins(10, 10, 10, 10);
    v->setSpacing(6);
    v->addWidget(goalLabel(QString(), l10n_->goalsClickATag(),
                           GoalText::meta, bubble));
    auto* chips = new QWidget(bubble);
    auto* flow = new FlowLayout(chips, 6, 6);
    const auto& tags = itemFor(code).tags;
    for (int i = 0; i < int(tags.size()); ++i) {
        auto* chip = new TagChip(tags[i], hasTag(code, tags[i]), chips);
        chip->setObjectName(QStringLiteral("goal-position-tag-") + code + QLatin1Char('-') + QString::number(i));
        // tags refers into items_, which relabel() replaces, so the click handler keeps copies of
        // the tag and the code.
        const QString tag = tags[i];
        connect(chip, &QAbstractButton::clicked, this, [this, code, tag] { pickTag(code, tag); });
        flow->addWidget(chip);
    }
    v->addWidget(chips);
    // The overlay layer sizes by the hint; the chips need the height of their wrapped lines.
    if (bubble->hasHeightForWidth()) bubble->setFixedHeight(bubble->heightForWidth(width));
    return bubble;
}

// Opens the bubble, or builds an open one again so that its chips show the present picks. An
// unknown code would get the first item from itemFor(), so the codes are compared as well. While
// the bubble stays with one item it can gain the pin but not lose it: hovering a pinned one passes
// false and leaves it pinned, a click on an unpinned one pins it.
void GoalPositionPanel::openTags(const QString& code, bool pinned) {
    if (itemFor(code).tags.empty() || itemFor(code).code != code) return;
    closeHint();
    if (tagsBubble_ && tagsCode_ == code) {
        tagsHideTimer_->stop();
        if (pinned) tagsPinned_ = true;
    } else if (tagsBubble_) {
        // This also resets tagsCode_, so the comparison further down sees a new code and takes
        // over the pinned value of this call.
        closeTags();
    }
    OverlayHost& host = OverlayHost::of(this);
    // A picked chip gets here from its own click, so the old bubble may be deleted only once
    // control is back in the event loop.
    if (tagsBubble_) host.close(tagsBubble_), tagsBubble_->deleteLater();
    tagsBubble_ = buildTagsBubble(code);
    // Must come before tagsCode_ takes the new code: the difference is what tells a new bubble
    // from a rebuilt one.
    if (tagsCode_ != code) tagsPinned_ = pinned;
    tagsCode_ = code;
    QWidget* window = host.window();
    host.anchor(tagsBubble_, inputs_.at(code), [window](const QRect& anchor, const QSize& size) {
        return placeTagsBubble(window->size(), QRectF(anchor), size).topLeft().toPoint();
    });
    host.open(tagsBubble_);
    // The filter is installed once, however often the bubble is built again, and closeTags()
    // removes it.
    if (!hooked_) {
        qApp->installEventFilter(this);
        hooked_ = true;
    }
}

// Can be called with nothing open and from the destructor. The bubble, its code, the pin and the
// application filter are reset together, since eventFilter() and openTags() read them as one
// state. The bubble is hidden at once because its deletion waits for the event loop.
void GoalPositionPanel::closeTags() {
    if (tagsHideTimer_) tagsHideTimer_->stop();
    if (hooked_) {
        qApp->removeEventFilter(this);
        hooked_ = false;
    }
    if (tagsBubble_) {
        if (OverlayHost* host = OverlayHost::find(this)) host->close(tagsBubble_);
        tagsBubble_->hide();
        tagsBubble_->deleteLater();
    }
    tagsBubble_ = nullptr;
    tagsCode_.reset();
    tagsPinned_ = false;
}

// Each call starts the three seconds over. A pinned bubble gets no timer and stays until Escape, a
// press outside it or the opening of another one.
void GoalPositionPanel::scheduleTagsHide() {
    tagsHideTimer_->stop();
    if (tagsBubble_ && !tagsPinned_) tagsHideTimer_->start(std::chrono::seconds(3));
}

void GoalPositionPanel::cancelTagsHide() { tagsHideTimer_->stop(); }

// Pointing at the same label again only stops the timer and keeps the bubble. Otherwise the old
// hint is closed first, and as closeHint() empties hintCode_, a caller must not pass a reference
// to that field.
void GoalPositionPanel::openHint(const QString& code) {
    hintHideTimer_->stop();
    if (hintBubble_ && hintCode_ == code) return;
    closeHint();
    auto* bubble = new HoverFrame([this] { cancelHintHide(); }, [this] { scheduleHintHide(); });
    bubble->setObjectName(QStringLiteral("goal-position-hint-overlay"));
    const int width = bubbleWidth(this, 280);
    bubble->setFixedWidth(width);
    auto* v = new QVBoxLayout(bubble);
    v->setContentsMargins(10, 8, 10, 8);
    auto* text = new ShellLabel(itemFor(code).hint, &ThemeTokens::ink2, bubble);
    text->setFont(goalFont(this, GoalText::meta));
    text->setWordWrap(true);
    text->setLineHeight(1.4);
    v->addWidget(text);
    if (bubble->hasHeightForWidth()) bubble->setFixedHeight(bubble->heightForWidth(width));
    hintBubble_ = bubble;
    hintCode_ = code;
    OverlayHost& host = OverlayHost::of(this);
    QWidget* window = host.window();
    host.anchor(bubble, labels_.at(code), [window](const QRect& anchor, const QSize& size) {
        return placeHintBubble(window->size(), QRectF(anchor), size).topLeft().toPoint();
    });
    host.open(bubble);
}

// Takes the same steps as closeTags(), less the application filter, which a hint does not use.
void GoalPositionPanel::closeHint() {
    if (hintHideTimer_) hintHideTimer_->stop();
    if (hintBubble_) {
        if (OverlayHost* host = OverlayHost::find(this)) host->close(hintBubble_);
        hintBubble_->hide();
        hintBubble_->deleteLater();
    }
    hintBubble_ = nullptr;
    hintCode_.reset();
}

// The 220 milliseconds give the pointer time to move from the label into the bubble, which stops
// the timer when entered.
void GoalPositionPanel::scheduleHintHide() {
    hintHideTimer_->stop();
    hintHideTimer_->start(std::chrono::milliseconds(220));
}

void GoalPositionPanel::cancelHintHide() { hintHideTimer_->stop(); }

// Handles the application-wide watch first, then the panel's own inputs and labels. Apart from the
// Escape that closes a bubble it returns false, so events still reach their targets.
bool GoalPositionPanel::eventFilter(QObject* watched, QEvent* event) {
    // While a tag bubble is open this also sees every event of the application.
    if (hooked_ && tagsBubble_) {
        // Escape is swallowed here, so a dialog or editor that has the focus does not react to the
        // same key press.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            closeTags();
            return true;
        }
        // The filter also sees presses sent to objects that are no widgets, such as the window
        // object, and those do not count. Screen coordinates are compared, so a press on a chip
        // lies inside the bubble. A press outside closes it and still goes on to its target.
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
            const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            const QRect box(tagsBubble_->mapToGlobal(QPoint()), tagsBubble_->size());
            if (!tagsBubble_->isVisible() || !box.contains(global)) closeTags();
        }
    }
    for (const auto& [code, input] : inputs_) {
        if (watched != input && watched != input->viewport()) continue;
        switch (event->type()) {
        case QEvent::FocusIn: openTags(code, true); break;
        // A press on the input itself lies outside the bubble and closes it; the release then
        // opens it again, pinned.
        case QEvent::MouseButtonRelease: openTags(code, true); break;
        // Hovering opens the bubble unpinned, so it can run out after the pointer has left; moving
        // over the input again calls that off.
        case QEvent::Enter: openTags(code, false); break;
        case QEvent::Leave: scheduleTagsHide(); break;
        case QEvent::MouseMove: cancelTagsHide(); break;
        default: break;
        }
        return false;
    }
    for (const auto& [code, label] : labels_) {
        if (watched != label) continue;
        if (event->type() == QEvent::Enter) openHint(code);
        if (event->type() == QEvent::Leave) scheduleHintHide();
        if (event->type() == QEvent::MouseMove) cancelHintHide();
    }
    return false;
}

void GoalPositionPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) relabel();
}

// The addresses of the tables are compared, so the same table means nothing to do. The panel keeps
// a pointer to the table, which must stay alive as long as it is used here. Text typed into the
// inputs is left alone, but references from itemFor() end when items_ is assigned.
void GoalPositionPanel::relabel() {
    const AppLocalizations& l10n = l10nOf(this);
    if (&l10n == l10n_) return;
    l10n_ = &l10n;
    items_ = positionItems(l10n);
    heading_->setText(l10n.goalsPersonalPositioning());
    for (const auto& item : items_) {
        labels_.at(item.code)->setText(item.title);
        inputs_.at(item.code)->setAccessibleName(item.title);
    }
    // The failure is kept as finished text and has to be fetched again; the saved text is read
    // from l10n_ by showStatus().
    if (error_) error_ = l10n.goalsSaveFailed();
    showStatus();
    // Open bubbles are built again in the new language, pinned or not as they were.
    if (tagsBubble_ && tagsCode_) openTags(*tagsCode_, tagsPinned_);
    if (hintBubble_ && hintCode_) {
        // A copy, because closeHint() empties hintCode_ before openHint() reads the code.
        const QString code = *hintCode_;
        closeHint();
        openHint(code);
    }
}

// An unknown code gets the first item instead of an error, so a caller that must know compares the
// code itself. The reference holds only until relabel() replaces items_.
const PositionItem& GoalPositionPanel::itemFor(const QString& code) const {
    for (const auto& item : items_)
        if (item.code == code) return item;
    return items_.front();
}

void GoalPositionPanel::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    drawFramedBox(p, rect(), t.line, Qt::NoBrush, 4);
    // Keeps the one-pixel rules sharp.
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRect area = grid_->geometry();
    // Each item but the first gets a rule in the gap before it. For a column starting at 200 the
    // rule lies at 200 - 12 - 1 = 187, which leaves 188 to 199 free. The boxes are children of the
    // panel, so their geometry and the grid's share its coordinates.
    for (std::size_t i = 1; i < items_.size(); ++i) {
        const QRect box = itemBoxes_.at(items_[i].code)->geometry();
        if (columns_) p.fillRect(QRect(box.left() - kRuleGap - 1, area.top(), 1, area.height()), t.lineSoft);
        else p.fillRect(QRect(area.left(), box.top() - kItemGap - 1, area.width(), 1), t.lineSoft);
    }
}

void GoalPositionPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void GoalPositionPanel::arrange() {
    // Columns share the width evenly: the widest label decides whether they all fit.
    int widest = 0;
    for (const auto& item : items_) widest = std::max(widest, labels_[item.code]->sizeHint().width());
    const int n = int(items_.size());
    const QMargins m = layout()->contentsMargins();
    // With four items and a widest label of 180, columns need 4 * 180 + 3 * 25 + 24 = 819 pixels;
    // with a widest label of 100 the sum is only 499 and the lower limit of 720 decides.
    const bool columns = width() >= std::max(720, n * widest + (n - 1) * (2 * kRuleGap + 1) + m.left() + m.right());
    // This runs on every resize, so it stops when the form stays the same. The count lets the
    // first call through, when columns_ is already false but nothing has been laid out.
    if (columns == columns_ && grid_->count() > 0) return;
    columns_ = columns;
    // The gaps leave room for the rules that paintEvent draws between the items: in columns
    // 12 | rule | 12 with 8 above and below, stacked 10 | rule | 10.
    grid_->setContentsMargins(0, columns ? kItemGap + kColumnPad : kItemGap, 0, columns ? kColumnPad : 0);
    grid_->setHorizontalSpacing(2 * kRuleGap + 1);
    grid_->setVerticalSpacing(2 * kItemGap + 1);
    for (const auto& item : items_) grid_->removeWidget(itemBoxes_[item.code]);
    for (int i = 0; i < int(items_.size()); ++i) {
        QWidget* box = itemBoxes_[items_[i].code];
        if (columns) grid_->addWidget(box, 0, i);
        else grid_->addWidget(box, i, 0);
    }
    // The grid remembers a stretch for each column, so going back to one column must set the other
    // three to 0, or they would go on taking a share of the width.
    for (int i = 0; i < 4; ++i) grid_->setColumnStretch(i, columns ? 1 : (i == 0 ? 1 : 0));
}

// Reads the brand goals into goals_, one per item. A failed read leaves goals_ and the inputs as
// they were. With fill the titles go into the inputs, an empty text where there is no goal;
// fillCode limits this to one item, so text typed but not yet saved in the others stays.
void GoalPositionPanel::reload(bool fill, const std::optional<QString>& fillCode) {
    std::vector<GoalRow> brand;
    if (attempt([&] { brand = container_.read(goalStoreProvider)->listGoals({.kind = GoalKind::brand}); })) return;
    goals_.clear();
    for (const auto& g : brand) {
        const auto code = codeOfFacet(g.facet);
        if (!code) continue;
        auto it = goals_.find(*code);
        // When several goals share a facet the lowest id wins, whatever the order of the list: of
        // "b" and "a", "a" is kept. Saves therefore keep going to the same goal.
        if (it == goals_.end() || g.id < it->second.id) goals_[*code] = g;
    }
    if (!fill) return;
    for (const auto& item : items_) {
        if (fillCode && *fillCode != item.code) continue;
        auto it = goals_.find(item.code);
        inputs_[item.code]->setPlainText(it == goals_.end() ? QString() : QString::fromStdString(it->second.title));
    }
}

// After Enter the input is empty while the title is in goals_, and a save replaces the whole
// title. Working from the input alone would therefore drop the tags stored earlier.
std::vector<QString> GoalPositionPanel::mergedTags(const QString& code) const {
    auto it = goals_.find(code);
    const QString stored = it == goals_.end() ? QString() : QString::fromStdString(it->second.title);
    return mergePositionTags(stored, inputs_.at(code)->toPlainText());
}

bool GoalPositionPanel::hasTag(const QString& code, const QString& tag) const {
    const auto tags = mergedTags(code);
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// An input of blanks changes nothing, so Enter cannot wipe a stored title. The merged text goes
// into the input because save() takes its text from there; if saving fails it is left there for
// another try.
void GoalPositionPanel::submit(const QString& code) {
    PositionInput* input = inputs_.at(code);
    if (input->toPlainText().trimmed().isEmpty()) return;
    input->setPlainText(joinPositionTags(mergedTags(code)));
    input->moveCursor(QTextCursor::End);
    save(itemFor(code), true);
}

// Adds the tag at the end unless it is there already, so picking it twice does not take it away.
// Unlike submit() it leaves the text in the input.
void GoalPositionPanel::pickTag(const QString& code, const QString& tag) {
    auto tags = mergedTags(code);
    if (std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(tag);
    PositionInput* input = inputs_.at(code);
    input->setPlainText(joinPositionTags(tags));
    input->moveCursor(QTextCursor::End);
    savedCode_.reset();
    failedCode_.reset();
    error_.reset();
    showStatus();
    // Comes after setPlainText(), as the chips are built from the input's text. The false does not
    // unpin a bubble of the same code.
    if (tagsBubble_ && tagsCode_ == code) openTags(code, false); // the chips show the pick
    save(itemFor(code), false);
}

// Creates the goal on an item's first save and changes its title afterwards. saving_ turns away a
// second call for the same item while one is running. The status is reset for the whole panel, so
// an older message at another item goes too.
void GoalPositionPanel::save(const PositionItem& item, bool clearInput) {
    if (saving_.count(item.code)) return;
    const QString text = inputs_.at(item.code)->toPlainText().trimmed();
    savedCode_.reset();
    failedCode_.reset();
    error_.reset();
    showStatus();
    if (text.isEmpty()) {
        if (clearInput) inputs_.at(item.code)->clear();
        return;
    }
    saving_.insert(item.code);
    const auto failure = attempt([&] {
        GoalStore& store = *container_.read(goalStoreProvider);
        auto it = goals_.find(item.code);
        if (it == goals_.end()) store.createGoal(GoalKind::brand, text.toStdString(), {.facet = item.facet});
        else store.updateGoal(it->second.id, {.title = text.toStdString()});
    });
    saving_.erase(item.code);
    if (failure) {
        printFailure(QStringLiteral("positioning"), *failure);
        failedCode_ = item.code;
        error_ = l10n_->goalsSaveFailed();
        showStatus();
        return;
    }
    savedCode_ = item.code;
    showStatus();
    // goals_ must learn the id of a goal just created, or the next save would create a second one
    // for the same facet. After a picked tag this also refills the input with the stored title,
    // for this item alone.
    reload(!clearInput, item.code);
    if (clearInput) inputs_.at(item.code)->clear();
}

// Sets every line anew from the shared status fields. savedCode_ and failedCode_ each hold a
// single code and save() resets both before setting one, so at most one item carries a message.
void GoalPositionPanel::showStatus() {
    for (const auto& item : items_) {
        ShellLabel* line = statusLines_[item.code];
        if (savedCode_ == item.code) {
            line->setObjectName(QStringLiteral("goal-position-saved"));
            line->setText(l10n_->goalsSaved());
        } else if (failedCode_ == item.code && error_) {
            line->setObjectName(QStringLiteral("goal-position-error"));
            line->setText(*error_);
        } else {
            line->setObjectName(QStringLiteral("goal-position-status-") + item.code);
            line->setText(QString());
        }
    }
}

} // namespace zp
