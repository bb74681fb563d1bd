#include "apps/desktop/src/pages/blueprint/GoalPositionPanel.h"

#include "apps/desktop/src/app/GuardedAction.h"
#include "apps/desktop/src/l10n/AppLocalizations.h"
#include "apps/desktop/src/pages/blueprint/BlueprintGeometry.h"
#include "apps/desktop/src/state/GoalProviders.h"
#include "apps/desktop/src/theme/ThemeTokens.h"
#include "apps/desktop/src/widgets/goals/GoalStyle.h"
#include "apps/desktop/src/widgets/shell/ShellStyle.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace zp {

namespace {

std::vector<QString> library(const AppLocalizations& l10n, std::initializer_list<std::pair<const char*, const char*>> tags) {
    std::vector<QString> out;
    for (const auto& [zh, en] : tags) out.push_back(l10n.pick(QString::fromUtf8(zh), QString::fromUtf8(en)));
    return out;
}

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

} // namespace

std::vector<PositionItem> positionItems(const AppLocalizations& l10n) {
    auto p = [&](const char* zh, const char* en) { return l10n.pick(QString::fromUtf8(zh), QString::fromUtf8(en)); };
    return {
        {QStringLiteral("values"), GoalFacet::identity, p("我的价值观", "My values"),
         p("写下你真正在意的 2–4 条价值取向，它们决定你长期愿意为什么付出代价；可从标签库点选后改写",
           "Write down the 2-4 values you actually care about; they decide what you are willing to pay for over "
           "time. Click a tag to start, then rewrite it in your own words."),
         library(l10n, {{"自我导向", "Self-direction"}, {"刺激", "Stimulation"}, {"享乐", "Hedonism"},
                        {"成就", "Achievement"}, {"权力", "Power"}, {"安全", "Security"}, {"遵从", "Conformity"},
                        {"传统", "Tradition"}, {"仁善", "Benevolence"}, {"普世主义", "Universalism"}})},
        {QStringLiteral("strengths"), GoalFacet::strength, p("我的优势", "My strengths"),
         p("挑 3–5 项最像你的性格优势，各补一句具体表现（什么时候、做过什么）；可从标签库点选后改写",
           "Pick the 3-5 character strengths that fit you best and add one concrete example each (when, and what "
           "you did). Click a tag to start, then rewrite it."),
         library(l10n, {{"创造力", "Creativity"}, {"好奇心", "Curiosity"}, {"开放思维", "Open-mindedness"},
                        {"好学", "Love of learning"}, {"洞察力", "Perspective"}, {"勇敢", "Bravery"},
                        {"坚持", "Perseverance"}, {"真诚", "Honesty"}, {"热情", "Zest"}, {"爱", "Love"},
                        {"善良", "Kindness"}, {"社交智力", "Social intelligence"}, {"团队精神", "Teamwork"},
                        {"公平", "Fairness"}, {"领导力", "Leadership"}, {"宽恕", "Forgiveness"}, {"谦逊", "Humility"},
                        {"审慎", "Prudence"}, {"自我调节", "Self-regulation"},
                        {"欣赏美与卓越", "Appreciation of beauty and excellence"}, {"感恩", "Gratitude"},
                        {"希望", "Hope"}, {"幽默", "Humor"}, {"灵性", "Spirituality"}})},
        {QStringLiteral("value"), GoalFacet::promise, p("独特价值", "Unique value"),
         p("你能解决什么问题、在什么领域解决；写给谁，替代了谁的什么方案",
           "What problem you solve, and in which field; who you serve and whose approach you replace."),
         {}},
        {QStringLiteral("proof"), GoalFacet::evidence, p("信任背书", "Proof of trust"),
         p("我凭什么塑造这个优势：可核验的案例、数据、资质或口碑，一条一句",
           "Why you can build this strength: verifiable cases, numbers, credentials or reputation, one per line."),
         {}},
    };
}

PositionInput::PositionInput(std::function<void()> onSubmit, QWidget* parent)
    : QPlainTextEdit(parent), onSubmit_(std::move(onSubmit)) {
    setTabChangesFocus(true);
    const int line = QFontMetrics(font()).lineSpacing();
    setFixedHeight(int(line * 1.35 * 3) + 16);
}

void PositionInput::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !(event->modifiers() & Qt::ShiftModifier)) {
        event->accept();
        if (onSubmit_) onSubmit_();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

GoalPositionPanel::GoalPositionPanel(ProviderContainer& container, const AppLocalizations& l10n, QWidget* parent)
    : QWidget(parent), container_(container), l10n_(l10n), items_(positionItems(l10n)) {
    setObjectName(QStringLiteral("goal-position-panel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addWidget(goalLabel(QStringLiteral("goal-position-heading"),
                                l10n.pick(QStringLiteral("个人定位"), QStringLiteral("Personal Positioning")),
                                GoalText::heading, this));
    column->addWidget(new GoalRule(this));
    grid_ = new QGridLayout;
    grid_->setHorizontalSpacing(12);
    grid_->setVerticalSpacing(10);
    column->addLayout(grid_);
    for (const auto& item : items_) {
        auto* box = new QWidget(this);
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(6);
        auto* label = goalLabel(QStringLiteral("goal-position-label-") + item.code, item.title, GoalText::sectionTitle, box);
        label->setMinimumHeight(40);
        label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        label->setToolTip(item.hint);
        v->addWidget(label);
        const QString code = item.code;
        auto* input = new PositionInput([this, code] { submit(code); }, box);
        input->setObjectName(QStringLiteral("goal-position-input-") + code);
        inputs_[code] = input;
        v->addWidget(input);
        auto* status = goalLabel(QStringLiteral("goal-position-status-") + code, QString(), GoalText::meta, box);
        status->setFixedHeight(20);
        statusLines_[code] = status;
        v->addWidget(status);
        itemBoxes_[code] = box;
    }
    arrange();
    reload(true, std::nullopt);
}

const PositionItem& GoalPositionPanel::itemFor(const QString& code) const {
    for (const auto& item : items_)
        if (item.code == code) return item;
    return items_.front();
}

void GoalPositionPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void GoalPositionPanel::arrange() {
    const bool columns = width() >= 720;
    if (columns == columns_ && grid_->count() > 0) return;
    columns_ = columns;
    for (const auto& item : items_) grid_->removeWidget(itemBoxes_[item.code]);
    for (int i = 0; i < int(items_.size()); ++i) {
        QWidget* box = itemBoxes_[items_[i].code];
        if (columns) grid_->addWidget(box, 0, i);
        else grid_->addWidget(box, i, 0);
    }
    for (int i = 0; i < 4; ++i) grid_->setColumnStretch(i, columns ? 1 : (i == 0 ? 1 : 0));
}

void GoalPositionPanel::reload(bool fill, const std::optional<QString>& fillCode) {
    std::vector<GoalRow> brand;
    if (attempt([&] { brand = container_.read(goalStoreProvider)->listGoals({.kind = GoalKind::brand}); })) return;
    goals_.clear();
    for (const auto& g : brand) {
        const auto code = codeOfFacet(g.facet);
        if (!code) continue;
        auto it = goals_.find(*code);
        if (it == goals_.end() || g.id < it->second.id) goals_[*code] = g;
    }
    if (!fill) return;
    for (const auto& item : items_) {
        if (fillCode && *fillCode != item.code) continue;
        auto it = goals_.find(item.code);
        inputs_[item.code]->setPlainText(it == goals_.end() ? QString() : QString::fromStdString(it->second.title));
    }
}

std::vector<QString> GoalPositionPanel::mergedTags(const QString& code) const {
    auto it = goals_.find(code);
    const QString stored = it == goals_.end() ? QString() : QString::fromStdString(it->second.title);
    return mergePositionTags(stored, inputs_.at(code)->toPlainText());
}

bool GoalPositionPanel::hasTag(const QString& code, const QString& tag) const {
    const auto tags = mergedTags(code);
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

void GoalPositionPanel::submit(const QString& code) {
    PositionInput* input = inputs_.at(code);
    if (input->toPlainText().trimmed().isEmpty()) return;
    input->setPlainText(joinPositionTags(mergedTags(code)));
    input->moveCursor(QTextCursor::End);
    save(itemFor(code), true);
}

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
    save(itemFor(code), false);
}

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
        error_ = l10n_.pick(QStringLiteral("保存失败"), QStringLiteral("Save failed"));
        showStatus();
        return;
    }
    savedCode_ = item.code;
    showStatus();
    reload(!clearInput, item.code);
    if (clearInput) inputs_.at(item.code)->clear();
}

void GoalPositionPanel::showStatus() {
    for (const auto& item : items_) {
        ShellLabel* line = statusLines_[item.code];
        if (savedCode_ == item.code) {
            line->setObjectName(QStringLiteral("goal-position-saved"));
            line->setText(l10n_.pick(QStringLiteral("已保存"), QStringLiteral("Saved")));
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
