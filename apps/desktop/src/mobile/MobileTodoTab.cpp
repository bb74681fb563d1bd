#include "apps/desktop/src/mobile/MobileTodoTab.h"

#include "apps/desktop/src/l10n/L10nScope.h"
#include "apps/desktop/src/mobile/MobileUi.h"
#include "apps/desktop/src/mobile/state/MobileProviders.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/theme/AppTheme.h"
#include "apps/desktop/src/theme/ThemeTokens.h"
#include "apps/desktop/src/widgets/common/Dialogs.h"
#include "core_domain/EnumTraits.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

namespace zp {

namespace {

void invalidateTodoViews(ProviderContainer& container) {
    container.invalidate(mobileTodosProvider);
    container.invalidate(mobileTodayEntriesProvider);
}

QString idOf(const Todo& todo) { return QString::fromStdString(todo.id); }

} // namespace

void mobileToggleTodoDone(ProviderContainer& container, const Todo& todo) {
    auto repos = container.read(repositoriesProvider);
    if (todo.status == TodoStatus::done) repos->todo.markUndone(todo.id);
    else repos->todo.markDone(todo.id);
    invalidateTodoViews(container);
}

void mobilePullTodoToDate(ProviderContainer& container, const Todo& todo, const std::string& isoDate) {
    container.read(repositoriesProvider)->todo.pullToPlan(todo.id, isoDate);
    invalidateTodoViews(container);
}

void mobileDeleteTodo(ProviderContainer& container, const Todo& todo) {
    container.read(repositoriesProvider)->todo.softDelete(todo.id);
    invalidateTodoViews(container);
}

bool mobileConfirmTodoDelete(ProviderContainer& container, QWidget* context, const Todo& todo) {
    const AppLocalizations& l = L10nScope::of(context);
    ConfirmRequest request;
    request.title = l.mobileTodoDeleteTitle();
    request.message = l.mobileTodoDeleteBody(QString::fromStdString(todo.title));
    request.confirmLabel = l.mobileEntryDelete();
    request.cancelLabel = l.mobileEntryCancel();
    request.confirmKey = QStringLiteral("mobile-todo-delete-confirm");
    request.cancelKey = QStringLiteral("mobile-todo-delete-cancel");
    return container.read(dialogsProvider)->confirm(context, request);
}

void showMobileTodoCreateSheet(ProviderContainer& container, QWidget* context) {
    openMobileSheet(container, context, new MobileTodoCreateSheet(container, context));
}

void showMobileTodoDetailSheet(ProviderContainer& container, QWidget* context, const Todo& todo) {
    openMobileSheet(container, context, new MobileTodoDetailSheet(container, todo, context));
}

void showMobileTodoActions(ProviderContainer& container, QWidget* context, const Todo& todo) {
    openMobileSheet(container, context, new MobileTodoActionSheet(container, todo, context));
}

namespace {

constexpr int kCardSpacing = 8;
constexpr int kButtonSize = 36;
// Card insets: left, top, right, bottom; the text column sits between the two buttons.
constexpr int kLeft = 10, kTop = 8, kRight = 6, kBottom = 8, kTextGap = 6, kLineGap = 2;

const QFont& titleFont() {
    static const QFont f = fontOf(sansFamilies(), 14);
    return f;
}

const QFont& metaFont() {
    static const QFont f = fontOf(sansFamilies(), 11);
    return f;
}

// Plain text in at most maxLines lines, the last cut with an ellipsis. Painted by hand and
// measured once per width: word-wrapped labels measured by layouts are what made a long pool slow.
class ClampedLabel : public QLabel {
public:
    ClampedLabel(const QFont& font, QColor ThemeTokens::*role, int maxLines, QWidget* parent)
        : QLabel(parent), role_(role), maxLines_(maxLines) {
        setFont(font);
        lineSpacing_ = QFontMetrics(font).lineSpacing();
        setTextFormat(Qt::PlainText);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setClampedText(const QString& text) {
        if (text == this->text()) return;
        setText(text);
        advance_ = -1;
        cache_.fill({-1, 0});
        update();
    }
    bool hasHeightForWidth() const override { return true; }
    // Layouts ask at several widths (with and without the scroll bar): a line that fits is known
    // from one measurement, and the few wrapped texts keep their last widths.
    int heightForWidth(int width) const override { return lineCount(width) * lineSpacing_; }
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()), heightForWidth(width())}; }
    QSize minimumSizeHint() const override { return {0, fontMetrics().lineSpacing()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(ThemeTokens::of(this).*role_);
        p.setFont(font());
        layOut(width(), &p);
    }

private:
    int lineCount(int width) const {
        if (advance_ < 0) {
            const QString t = text();
            advance_ = t.contains(QLatin1Char('\n')) ? std::numeric_limits<int>::max()
                                                      : fontMetrics().horizontalAdvance(t);
        }
        if (advance_ <= width) return 1;
        for (const auto& [w, lines] : cache_)
            if (w == width) return lines;
        const int lines = layOut(width, nullptr);
        cache_[next_++ % cache_.size()] = {width, lines};
        return lines;
    }
    // Lays the text out in the width; paints it when a painter is given. Answers the line count.
    int layOut(int width, QPainter* p) const {
        const QString t = text();
        const QFontMetrics fm = fontMetrics();
        if (t.isEmpty()) return 1;
        // Measuring (no painter) comes here only for text wider than the line.
        if (p && lineCount(width) == 1) {
            p->drawText(QPointF(0, fm.ascent()), t);
            return 1;
        }
        QTextLayout layout(t, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int count = 0;
        qreal y = 0;
        while (count < maxLines_) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(width);
            ++count;
            const bool last = count == maxLines_ && line.textStart() + line.textLength() < t.size();
            if (p) {
                if (last) {
                    const QString rest = t.mid(line.textStart()).simplified();
                    p->drawText(QPointF(0, y + fm.ascent()), fm.elidedText(rest, Qt::ElideRight, width));
                } else {
                    line.draw(p, QPointF(0, y));
                }
            }
            y += fm.lineSpacing();
        }
        layout.endLayout();
        return std::max(count, 1);
    }

    QColor ThemeTokens::*role_;
    int maxLines_;
    int lineSpacing_ = 0;
    mutable int advance_ = -1;
    mutable std::array<std::pair<int, int>, 4> cache_{{{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}};
    mutable std::size_t next_ = 0;
};

enum class Glyph { open, done, more };

// The card's round buttons, painted: an empty or filled check circle, or three dots.
class GlyphButton : public QPushButton {
public:
    GlyphButton(Glyph glyph, QWidget* parent) : QPushButton(parent), glyph_(glyph) {
        setFlat(true);
        setFocusPolicy(Qt::TabFocus);
    }
    void setGlyph(Glyph glyph) {
        if (glyph == glyph_) return;
        glyph_ = glyph;
        update();
    }
    QSize sizeHint() const override { return {kButtonSize, kButtonSize}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeTokens& t = ThemeTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c = QRectF(rect()).center();
        if (hasFocus()) {
            p.setPen(QPen(t.accentLine, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(c, 16, 16);
        }
        if (glyph_ == Glyph::more) {
            p.setPen(Qt::NoPen);
            p.setBrush(t.meta);
            for (int i = -1; i <= 1; ++i) p.drawEllipse(c + QPointF(0, 5 * i), 1.8, 1.8);
            return;
        }
        if (glyph_ == Glyph::open) {
            p.setPen(QPen(t.lineStrong, 1.6));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(c, 10, 10);
            return;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(t.accentInk);
        p.drawEllipse(c, 11, 11);
        QPen tick(t.card, 2);
        tick.setCapStyle(Qt::RoundCap);
        tick.setJoinStyle(Qt::RoundJoin);
        p.setPen(tick);
        p.setBrush(Qt::NoBrush);
        const QPointF points[] = {c + QPointF(-5, 0.5), c + QPointF(-1.5, 4), c + QPointF(5, -3.5)};
        p.drawPolyline(points, 3);
    }

private:
    Glyph glyph_;
};

} // namespace

// Places its cards one under the other by hand: a box layout over thousands of cards walked every
// card again for each card added.
class MobileTodoCardColumn : public QWidget {
public:
    explicit MobileTodoCardColumn(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("mobile-todo-cards"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    const std::vector<MobileTodoCard*>& cards() const { return cards_; }
    // resized: a card kept in place changed its height.
    void setCards(std::vector<MobileTodoCard*> cards, bool resized) {
        // Cards ahead of the first difference keep their places: a slice added at the end
        // places only itself.
        std::size_t same = 0;
        while (same < cards.size() && same < cards_.size() && cards[same] == cards_[same]) ++same;
        cards_ = std::move(cards);
        heights_.fill({-1, 0});
        updateGeometry();
        place(resized ? 0 : same);
        for (auto* card : cards_)
            if (card->isHidden()) card->show();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        for (const auto& [w, h] : heights_)
            if (w == width) return h;
        int h = 0;
        for (auto* card : cards_) h += card->heightForWidth(width) + kCardSpacing;
        h = cards_.empty() ? 0 : h - kCardSpacing;
        heights_[next_++ % heights_.size()] = {width, h};
        return h;
    }
    QSize sizeHint() const override { return {358, heightForWidth(width() > 0 ? width() : 358)}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // The column grows with every slice; only a new width moves the cards.
        if (event->size().width() != event->oldSize().width()) place(0);
    }

private:
    void place(std::size_t from) {
        const int w = width();
        tops_.resize(cards_.size() + 1);
        if (from == 0) tops_[0] = 0;
        from = std::min(from, cards_.size());
        for (std::size_t i = from; i < cards_.size(); ++i) {
            const int h = cards_[i]->heightForWidth(w);
            cards_[i]->setGeometry(0, tops_[i], w, h);
            tops_[i + 1] = tops_[i] + h + kCardSpacing;
        }
    }

    std::vector<MobileTodoCard*> cards_;
    std::vector<int> tops_{0};
    mutable std::array<std::pair<int, int>, 4> heights_{{{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}};
    mutable std::size_t next_ = 0;
};

MobileTodoCard::MobileTodoCard(const Todo& todo, QWidget* parent) : QWidget(parent) {
    const QString id = idOf(todo);
    setObjectName(QStringLiteral("mobile-todo-card-") + id);
    check_ = new GlyphButton(Glyph::open, this);
    check_->setObjectName(QStringLiteral("mobile-todo-check-") + id);
    check_->setGeometry(kLeft, kTop, kButtonSize, kButtonSize);
    connect(check_, &QPushButton::clicked, this, &MobileTodoCard::toggleRequested);
    more_ = new GlyphButton(Glyph::more, this);
    more_->setObjectName(QStringLiteral("mobile-todo-more-") + id);
    connect(more_, &QPushButton::clicked, this, &MobileTodoCard::moreRequested);
    title_ = new ClampedLabel(titleFont(), &ThemeTokens::ink, 2, this);
    title_->setObjectName(QStringLiteral("mobile-todo-title-") + id);
    meta_ = new ClampedLabel(metaFont(), &ThemeTokens::meta, 2, this);
    meta_->setObjectName(QStringLiteral("mobile-todo-meta-") + id);
    longPress_ = new mobile_ui::LongPress(this, [this] { Q_EMIT longPressed(); });
    present(todo, true);
}

bool MobileTodoCard::present(const Todo& todo, bool force) {
    if (!force && todo == todo_) return false;
    todo_ = todo;
    const AppLocalizations& l = L10nScope::of(this);
    const bool done = todo.status == TodoStatus::done;
    static_cast<GlyphButton*>(check_)->setGlyph(done ? Glyph::done : Glyph::open);
    check_->setToolTip(done ? l.mobileTodoActionUndone() : l.mobileEntryMarkDone());
    check_->setAccessibleName(check_->toolTip());
    more_->setToolTip(l.mobileTimelineActionDetail());
    more_->setAccessibleName(more_->toolTip());
    QStringList parts{l.mobileTodoStatusLabel(QString::fromLatin1(code(todo.status).data()))};
    if (todo.quadrant) parts << l.mobileQuadrantLabel(QString::fromLatin1(code(*todo.quadrant).data()));
    if (todo.dueDate) parts << QString::fromStdString(*todo.dueDate);
    if (todo.estMinutes) parts << l.mobileTodoMinutes(static_cast<int>(*todo.estMinutes));
    static_cast<ClampedLabel*>(title_)->setClampedText(QString::fromStdString(todo.title));
    static_cast<ClampedLabel*>(meta_)->setClampedText(parts.join(QStringLiteral(" · ")));
    setAccessibleName(title_->text());
    heightWidth_ = -1;
    // Before the column gives it a width there is nothing to measure against.
    if (testAttribute(Qt::WA_Resized)) place();
    return true;
}

int MobileTodoCard::heightForWidth(int width) const {
    if (width == heightWidth_) return height_;
    const int textWidth = std::max(1, width - kLeft - kButtonSize - 2 * kTextGap - kButtonSize - kRight);
    const int text = title_->heightForWidth(textWidth) + kLineGap + meta_->heightForWidth(textWidth);
    heightWidth_ = width;
    height_ = kTop + std::max(kButtonSize, text) + kBottom;
    return height_;
}

QSize MobileTodoCard::sizeHint() const { return {358, heightForWidth(358)}; }

void MobileTodoCard::place() {
    const int w = width();
    more_->setGeometry(w - kRight - kButtonSize, kTop, kButtonSize, kButtonSize);
    const int x = kLeft + kButtonSize + kTextGap;
    const int textWidth = std::max(1, w - x - kTextGap - kButtonSize - kRight);
    const int titleHeight = title_->heightForWidth(textWidth);
    const int metaHeight = meta_->heightForWidth(textWidth);
    const int top = kTop + std::max(0, (kButtonSize - titleHeight - kLineGap - metaHeight) / 2);
    title_->setGeometry(x, top, textWidth, titleHeight);
    meta_->setGeometry(x, top + titleHeight + kLineGap, textWidth, metaHeight);
}

void MobileTodoCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void MobileTodoCard::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(t.line, 1));
    p.setBrush(t.card);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void MobileTodoCard::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) event->accept();
    else QWidget::mousePressEvent(event);
}

void MobileTodoCard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    event->accept();
    if (longPress_->takeTap() && rect().contains(event->position().toPoint())) Q_EMIT tapped();
}

MobileTodoTab::MobileTodoTab(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("mobile-todo-tab"));
    QScrollArea* scroll = nullptr;
    auto* column = mobile_ui::tabColumn(this, QStringLiteral("mobile-todo-list"), 8, &scroll);
    QWidget* content = column->parentWidget();
    const ThemeTokens& t = ThemeTokens::of(parent);
    header_ = new QWidget(content);
    auto* head = new QVBoxLayout(header_);
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(8);
    title_ = mobile_ui::label({}, 22, t.ink, header_);
    title_->setFont(fontOf(sansFamilies(), 22, QFont::DemiBold));
    head->addWidget(title_);
    subtitle_ = mobile_ui::label({}, 12, t.meta, header_);
    head->addWidget(subtitle_);
    auto* row = new QHBoxLayout;
    add_ = new QPushButton(header_);
    add_->setObjectName(QStringLiteral("mobile-todo-new"));
    add_->setMinimumHeight(40);
    connect(add_, &QPushButton::clicked, this, [this] { showMobileTodoCreateSheet(container_, this); });
    row->addWidget(add_);
    showDone_ = new QPushButton(header_);
    showDone_->setObjectName(QStringLiteral("mobile-todo-show-done"));
    showDone_->setCheckable(true);
    connect(showDone_, &QPushButton::clicked, this,
            [this](bool on) { container_.set(mobileTodoShowDoneProvider, on); });
    row->addWidget(showDone_);
    row->addStretch();
    head->addLayout(row);
    summary_ = mobile_ui::label({}, 13, t.ink2, header_, QStringLiteral("mobile-todo-summary"));
    head->addWidget(summary_);
    column->addWidget(header_);
    empty_ = mobile_ui::label({}, 12, t.meta, content, QStringLiteral("mobile-todo-empty"));
    error_ = mobile_ui::label({}, 12, t.accentInk, content, QStringLiteral("mobile-todo-error"));
    loading_ = mobile_ui::label({}, 12, t.meta, content, QStringLiteral("mobile-todo-loading"));
    column->addWidget(empty_);
    column->addWidget(error_);
    column->addWidget(loading_);
    column_ = new MobileTodoCardColumn(content);
    column->addWidget(column_);
    column->addStretch();
    mobile_ui::pullToRefresh(scroll, [this] { refresh(); });
    mobile_ui::refreshShortcut(this, [this] { refresh(); });
    container_.listen(mobileTodosProvider, this, [this] { rebuild(); });
    container_.listen(mobileTodoShowDoneProvider, this, [this] { rebuild(); });
    relabel();
    rebuild();
}

void MobileTodoTab::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        relabel();
        // Every kept card shows its texts again, also those of a list that comes later.
        staleTexts_ = true;
        rebuild();
    }
    QWidget::changeEvent(event);
}

void MobileTodoTab::relabel() {
    const AppLocalizations& l = L10nScope::of(this);
    title_->setText(l.mobileTodoTitle());
    subtitle_->setText(l.mobileTodoSubtitle());
    add_->setText(l.mobileTodoNew());
    showDone_->setText(l.mobileTodoShowDone());
    empty_->setText(l.mobileTodoEmpty());
    loading_->setText(l.mobileLoading());
}

void MobileTodoTab::refresh() {
    container_.invalidate(mobileTodosProvider);
    container_.read(mobileTodosProvider);
}

std::size_t MobileTodoTab::shownCards() const { return column_->cards().size(); }

void MobileTodoTab::showState(QLabel* only) {
    // Loading and failure show their line alone; the cards stay, hidden, for the next list.
    listShown_ = !only;
    for (QLabel* l : {error_, loading_}) l->setVisible(l == only);
    header_->setVisible(!only);
    column_->setVisible(!only);
    if (only) empty_->hide();
}

void MobileTodoTab::rebuild() {
    const AppLocalizations& l = L10nScope::of(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    mobile_ui::setTextColor(title_, t.ink);
    mobile_ui::setTextColor(subtitle_, t.meta);
    mobile_ui::setTextColor(summary_, t.ink2);
    mobile_ui::setTextColor(empty_, t.meta);
    mobile_ui::setTextColor(error_, t.accentInk);
    mobile_ui::setTextColor(loading_, t.meta);
    const auto value = container_.read(mobileTodosProvider);
    if (value.hasError()) {
        error_->setText(l.mobileLoadFailed(value.errorText()));
        showState(error_);
        return;
    }
    if (!value.valueOrPrevious()) {
        showState(loading_);
        return;
    }
    listed_ = *value.valueOrPrevious();
    showState(nullptr);
    showDone_->setChecked(container_.read(mobileTodoShowDoneProvider));
    int done = 0;
    for (const auto& todo : listed_)
        if (todo.status == TodoStatus::done) ++done;
    summary_->setText(l.mobileTodoSummary(static_cast<int>(listed_.size()) - done, done));
    empty_->setVisible(listed_.empty());
    reconcile(cards_.empty() ? firstCards : laterCards);
}

MobileTodoCard* MobileTodoTab::makeCard(const Todo& todo) {
    auto* card = new MobileTodoCard(todo, column_);
    // The card's own copy is read at the press: a card outlives the list it was made from.
    connect(card, &MobileTodoCard::toggleRequested, this, [this, card] {
        const Todo todo = card->todo();
        GuardedAction(QStringLiteral("mobile-todo-toggle"),
                      [](const AppLocalizations& al, const QString& e) { return al.mobileTodoToggleFailed(e); })
            .run(this, [&] { mobileToggleTodoDone(container_, todo); });
    });
    connect(card, &MobileTodoCard::moreRequested, this,
            [this, card] { showMobileTodoActions(container_, this, card->todo()); });
    connect(card, &MobileTodoCard::longPressed, this,
            [this, card] { showMobileTodoActions(container_, this, card->todo()); });
    connect(card, &MobileTodoCard::tapped, this,
            [this, card] { showMobileTodoDetailSheet(container_, this, card->todo()); });
    return card;
}

void MobileTodoTab::reconcile(std::size_t budget) {
    // Cards of listed to-dos are kept and shown again only where their to-do changed; new ones are
    // made up to the budget, in list order, and the list is shown up to the first one not made yet.
    std::unordered_map<std::string, MobileTodoCard*> old;
    old.swap(cards_);
    std::vector<MobileTodoCard*> shown;
    shown.reserve(listed_.size());
    bool prefix = true;
    bool resized = false;
    const int width = column_->width();
    const bool force = std::exchange(staleTexts_, false);
    for (const auto& todo : listed_) {
        MobileTodoCard* card = nullptr;
        if (auto it = old.find(todo.id); it != old.end()) {
            card = it->second;
            old.erase(it);
            const int before = card->heightForWidth(width);
            if (card->present(todo, force) && card->heightForWidth(width) != before) resized = true;
        } else if (prefix && budget > 0) {
            card = makeCard(todo);
            --budget;
        }
        if (!card) {
            prefix = false;
            continue;
        }
        cards_[todo.id] = card;
        if (prefix) shown.push_back(card);
        else card->hide();
    }
    for (auto& [id, card] : old) {
        // Later: the card's own button may be what asked for this list.
        card->hide();
        card->deleteLater();
    }
    if (resized || shown != column_->cards()) column_->setCards(std::move(shown), resized);
    if (prefix || slicePending_) return;
    slicePending_ = true;
    QPointer<MobileTodoTab> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self) return;
            self->slicePending_ = false;
            if (self->listShown_) self->reconcile(laterCards);
        },
        Qt::QueuedConnection);
}

} // namespace zp
