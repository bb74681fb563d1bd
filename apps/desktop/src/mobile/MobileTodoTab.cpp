/*
 * Shows the phone's to-dos as cards painted by a single widget, and turns taps, long presses and
 * keys into changes or sheets. The tab listens to the to-do provider; each change runs rebuild,
 * which shows an error, a loading line or the list, and gives the to-dos to setTodos, where rows
 * are reused by id. The list widget writes nothing: it emits signals, the tab answers them with
 * the free functions, and a write there invalidates the providers, which brings the new list back.
 * Painting, hit tests and key scrolling share the card tops that place() works out.
 */
#include "apps/desktop/src/mobile/MobileTodoTab.h"

#include "apps/desktop/src/l10n/L10nScope.h"
#include "apps/desktop/src/mobile/MobileUi.h"
#include "apps/desktop/src/mobile/state/MobileProviders.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/theme/AppTheme.h"
#include "apps/desktop/src/theme/ThemeTokens.h"
#include "apps/desktop/src/widgets/common/Dialogs.h"
#include "core_domain/EnumTraits.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QToolTip>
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
#include <optional>
#include <unordered_map>
#include <utility>

namespace zp {

namespace {

// Has to run after the write, so that the next read of either provider sees the stored change. If
// the write throws, it is not reached.
void invalidateTodoViews(ProviderContainer& container) {
    container.invalidate(mobileTodosProvider);
    container.invalidate(mobileTodayEntriesProvider);
}

} // namespace

// The direction comes from the status in the copy passed in, not from a fresh read: a copy that
// says done is marked undone.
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

// Asks nothing itself; mobileConfirmTodoDelete is the separate question.
void mobileDeleteTodo(ProviderContainer& container, const Todo& todo) {
    container.read(repositoriesProvider)->todo.softDelete(todo.id);
    invalidateTodoViews(container);
}

// Only puts the question and hands back the answer: deleting on true is up to the caller.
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

// Counted below every card in the tops, the last one included; heightForWidth takes that last gap
// off again.
constexpr int kCardSpacing = 8;
constexpr int kButtonSize = 36;
// Card insets: left, top, right, bottom; the text column sits between the two buttons.
constexpr int kLeft = 10, kTop = 8, kRight = 6, kBottom = 8, kTextGap = 6, kLineGap = 2;

// One object for the whole run. Its address is the key of the width and line-spacing tables below,
// so texts must be given this reference and not a copy of the font.
const QFont& titleFont() {
    static const QFont f = fontOf(sansFamilies(), 14);
    return f;
}

const QFont& metaFont() {
    static const QFont f = fontOf(sansFamilies(), 11);
    return f;
}

// A card 390 wide leaves 390 - 10 - 36 - 12 - 36 - 6 = 290 for text. The floor of 1 keeps a very
// narrow card from asking for a zero or negative line width.
int textWidthOf(int cardWidth) { return std::max(1, cardWidth - kLeft - kButtonSize - 2 * kTextGap - kButtonSize - kRight); }

// The advance of text as the sum of its characters' advances, each measured once per font;
// none for text whose shaping joins or reorders characters, or that holds a line break.
std::optional<double> summedAdvance(const QString& text, const QFont& font) {
    // Shared by all texts and kept until exit. As the key is the font's address, a font passed
    // here must stay alive and unchanged, or another one at that address would find its widths.
    static std::unordered_map<const QFont*, std::unordered_map<char16_t, double>> tables;
    auto& table = tables[&font];
    const QFontMetricsF metrics(font);
    double sum = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Latin, Greek, Cyrillic and the CJK blocks: one glyph per character, left to right.
        const bool simple = (u >= 0x20 && u < 0x0300) || (u >= 0x0370 && u < 0x0530) || (u >= 0x2000 && u < 0x2070) ||
                            (u >= 0x3000 && u < 0xA000) || (u >= 0xFF00 && u < 0xFFF0);
        // One such character gives up the whole sum. Control characters, combining marks and
        // surrogate halves all fall outside the ranges, so a title with an emoji is measured by
        // shaping instead.
        if (!simple) return std::nullopt;
        auto it = table.find(u);
        if (it == table.end()) it = table.emplace(u, metrics.horizontalAdvance(c)).first;
        sum += it->second;
    }
    return sum;
}

// Plain text in at most maxLines lines, the last cut with an ellipsis. Measured once per text:
// a text clearly shorter or longer than the line is known from its characters' advances, and
// only one near the line's end is shaped; the few wrapped texts keep their last widths.
class ClampedText {
public:
    // Keeps the font's address, so the font must outlive the text.
    ClampedText(const QFont& font, int maxLines) : font_(&font), maxLines_(maxLines) {}

    const QString& text() const { return text_; }
    // True when the text changed.
    bool set(const QString& text) {
        // An unchanged text keeps its measurements, which is what makes reusing a row cheap.
        if (text == text_ && measured()) return false;
        text_ = text;
        // -1 means not known yet. All three stores describe the old text, so they are cleared
        // together.
        summed_ = -1;
        advance_ = -1;
        cache_.fill({-1, 0});
        return true;
    }
    bool measured() const { return summed_ >= 0 || advance_ >= 0; }
    int height(int width) const {
        // The line spacing of the two card fonts is looked up once; any other font is measured at
        // each call.
        static const std::unordered_map<const QFont*, int> spacing = {
            {&titleFont(), QFontMetrics(titleFont()).lineSpacing()}, {&metaFont(), QFontMetrics(metaFont()).lineSpacing()}};
        const auto it = spacing.find(font_);
        return lineCount(width) * (it != spacing.end() ? it->second : QFontMetrics(*font_).lineSpacing());
    }
    void paint(QPainter& p, QPoint at, int width) const { layOut(width, &p, at); }

private:
    int lineCount(int width) const {
        if (!measured()) {
            const auto sum = summedAdvance(text_, *font_);
            // A text that cannot be summed gets 0 here, which only marks it as measured: its exact
            // advance is set on the next line and decides from then on.
            summed_ = sum ? *sum : 0;
            if (!sum) advance_ = exactAdvance();
        }
        // At a width of 290, a sum under about 274 is surely one line and a sum over 306.5 surely
        // wraps. Only a text between the two is shaped, and its exact advance is then kept.
        if (advance_ < 0) {
            // Kerning moves a line by a few percent at most.
            if (summed_ * 1.05 + 2 < width) return 1;
            // Knowing that a text wraps gives the count only when two is the limit; with a higher
            // limit it would still have to be laid out.
            if (summed_ > width * 1.05 + 2 && maxLines_ == 2) return 2;
            advance_ = exactAdvance();
        }
        if (advance_ <= width) return 1;
        for (const auto& [w, lines] : cache_)
            if (w == width) return lines;
        const int lines = layOut(width, nullptr, {});
        // The four slots are filled in turn, so a fifth width replaces the oldest. The starting -1
        // matches no real width, as textWidthOf never goes below 1.
        cache_[next_++ % cache_.size()] = {width, lines};
        return lines;
    }
    // A line break makes the text count as wider than any line, which sends it to the layout
    // instead of the single-line path.
    int exactAdvance() const {
        return text_.contains(QLatin1Char('\n')) ? std::numeric_limits<int>::max()
                                                  : QFontMetrics(*font_).horizontalAdvance(text_);
    }
    // Lays the text out in the width; paints it when a painter is given. Answers the line count.
    int layOut(int width, QPainter* p, QPoint at) const {
        const QFontMetrics fm(*font_);
        // An empty text still takes one line, so the height of a card does not collapse.
        if (text_.isEmpty()) return 1;
        // The test for a painter must come first: lineCount itself calls layOut without one, and
        // would otherwise be called back from here without end.
        if (p && lineCount(width) == 1) {
            // drawText wants the baseline, hence the added ascent, and uses the painter's own
            // font, which the caller must have set to the same font.
            p->drawText(QPointF(at.x(), at.y() + fm.ascent()), text_);
            return 1;
        }
        QTextLayout layout(text_, *font_);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int count = 0;
        qreal y = 0;
        while (count < maxLines_) {
            QTextLine line = layout.createLine();
            // An invalid line means the text is used up before the limit is reached.
            if (!line.isValid()) break;
            line.setLineWidth(width);
            ++count;
            // True only if text remains beyond the last line allowed. With two lines and 50
            // characters, a second line starting at 20 and holding 18 ends at 38, so it is cut.
            const bool last = count == maxLines_ && line.textStart() + line.textLength() < text_.size();
            if (p) {
                if (last) {
                    // Takes all the rest of the text, not just this line's part, so the ellipsis
                    // follows as much as fits. simplified() turns a line break in it into a space.
                    const QString rest = text_.mid(line.textStart()).simplified();
                    p->drawText(QPointF(at.x(), at.y() + y + fm.ascent()), fm.elidedText(rest, Qt::ElideRight, width));
                } else {
                    line.draw(p, QPointF(at.x(), at.y() + y));
                }
            }
            // The same step that height() multiplies by, so the painted lines fill exactly the
            // height reserved for them.
            y += fm.lineSpacing();
        }
        layout.endLayout();
        return std::max(count, 1);
    }

    const QFont* font_;
    int maxLines_;
    QString text_;
    // Filled on first need by const methods, because the list asks for heights while it is being
    // measured or placed.
    mutable double summed_ = -1;
    mutable int advance_ = -1;
    mutable std::array<std::pair<int, int>, 4> cache_{{{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}};
    mutable std::size_t next_ = 0;
};

enum class Glyph { open, done, more };

// The card's round buttons: an empty or filled check circle, or three dots, centred in box.
void paintGlyph(QPainter& p, Glyph glyph, const QRectF& box, const ThemeTokens& t) {
    const QPointF c = box.center();
    if (glyph == Glyph::more) {
        p.setPen(Qt::NoPen);
        p.setBrush(t.meta);
        // In a box 36 high the dots are centred at y 13, 18 and 23.
        for (int i = -1; i <= 1; ++i) p.drawEllipse(c + QPointF(0, 5 * i), 1.8, 1.8);
        return;
    }
    if (glyph == Glyph::open) {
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
    // Offsets from the centre with y growing downwards: the stroke drops to its lowest point 4
    // below the centre, then rises to the right.
    const QPointF points[] = {c + QPointF(-5, 0.5), c + QPointF(-1.5, 4), c + QPointF(5, -3.5)};
    p.drawPolyline(points, 3);
}

} // namespace

// What one card needs to be painted without asking again: its to-do, the finished texts and the
// height at the last width. Rows live on from one list to the next, and their measurements with
// them.
struct MobileTodoList::Row {
    Todo todo;
    ClampedText title{titleFont(), 2};
    ClampedText meta{metaFont(), 2};
    QString checkTip;
    QString moreTip;
    int heightWidth = -1;
    int height = 0;

    // Shows todo; false when nothing it shows changed.
    bool present(const Todo& next, const AppLocalizations& l, bool force) {
        // force is for the cases where an equal to-do still needs new texts: a change of language,
        // or a row just made that has none.
        if (!force && next == todo) return false;
        todo = next;
        const bool done = todo.status == TodoStatus::done;
        checkTip = done ? l.mobileTodoActionUndone() : l.mobileEntryMarkDone();
        moreTip = l.mobileTimelineActionDetail();
        // The status is there for every to-do; the others join only when set. With a due date and
        // nothing else, the line has two parts and one separator.
        QStringList parts{l.mobileTodoStatusLabel(QString::fromLatin1(code(todo.status).data()))};
        if (todo.quadrant) parts << l.mobileQuadrantLabel(QString::fromLatin1(code(*todo.quadrant).data()));
        if (todo.dueDate) parts << QString::fromStdString(*todo.dueDate);
        if (todo.estMinutes) parts << l.mobileTodoMinutes(static_cast<int>(*todo.estMinutes));
        title.set(QString::fromStdString(todo.title));
        meta.set(parts.join(QStringLiteral(" · ")));
        // New texts may wrap differently, so the height is worked out again even at the same
        // width.
        heightWidth = -1;
        return true;
    }
    int heightAt(int width, std::size_t* measured) {
        if (width == heightWidth) return height;
        const int textWidth = textWidthOf(width);
        // Has to be counted before the heights are asked for, since asking is what measures the
        // texts.
        if (!title.measured() || !meta.measured()) ++*measured;
        // With line spacings of 17 and 13, one line each gives 17 + 2 + 13 = 32, less than the
        // button's 36, so the card is 8 + 36 + 8 = 52 high. A title of two lines gives 49, and a
        // card of 65.
        height = kTop + std::max(kButtonSize, title.height(textWidth) + kLineGap + meta.height(textWidth)) + kBottom;
        heightWidth = width;
        return height;
    }
};

MobileTodoList::MobileTodoList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mobile-todo-cards"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The height is fixed by the width, so layouts have to ask heightForWidth and not sizeHint
    // alone.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Only the Tab key gives focus: a tap moves the current card but does not bring up the focus
    // ring.
    setFocusPolicy(Qt::TabFocus);
    longPress_ = new mobile_ui::LongPress(this, [this] {
        // The card held, or for the menu key the keyboard's card.
        const int row = pressRow_ >= 0 ? pressRow_ : current_;
        // The row stays negative when neither a press nor the keyboard has chosen a card, and then
        // nothing is emitted.
        if (row >= 0 && static_cast<std::size_t>(row) < rows_.size()) Q_EMIT longPressed(rows_[row]->todo);
    });
    // Filters run last installed first: the row under a context-menu event is known before the
    // long press answers it.
    installEventFilter(this);
}

// Defined here because destroying the rows needs the complete Row, which only this file has.
MobileTodoList::~MobileTodoList() = default;

// Replaces the list but moves rows with a known id across, so only new or changed to-dos are
// measured again. Rows whose id is gone are destroyed at the end, and pointers to them or to their
// to-dos with them.
void MobileTodoList::setTodos(const std::vector<Todo>& todos, bool force) {
    const AppLocalizations& l = L10nScope::of(this);
    // Copied before the rows are moved out below, after which this slot holds a null pointer.
    const std::string currentId = current_ >= 0 && static_cast<std::size_t>(current_) < rows_.size()
                                      ? rows_[current_]->todo.id
                                      : std::string();
    std::unordered_map<std::string, std::unique_ptr<Row>> old;
    for (auto& row : rows_) old.emplace(row->todo.id, std::move(row));
    rows_.clear();
    index_.clear();
    rows_.reserve(todos.size());
    for (const auto& todo : todos) {
        std::unique_ptr<Row> row;
        if (auto it = old.find(todo.id); it != old.end()) row = std::move(it->second);
        // Also true for an id listed twice: its old row was moved out the first time, so the
        // second finds a null pointer and gets a row of its own.
        const bool made = !row;
        if (made) row = std::make_unique<Row>();
        row->present(todo, l, force || made);
        index_[todo.id] = rows_.size();
        rows_.push_back(std::move(row));
    }
    // The row numbers may mean other cards now. A press still held when the list changes therefore
    // matches no card at its release and does nothing.
    pressRow_ = -1;
    if (current_ >= 0) {
        // The same to-do where it is still listed, else the card now in its place.
        const auto it = index_.find(currentId);
        // With card 4 of 0 to 4 current and its to-do gone, min(4, 3) makes the new last card
        // current. An empty list gives -1, which means none.
        current_ = it != index_.end() ? static_cast<int>(it->second)
                                      : std::min(current_, static_cast<int>(rows_.size()) - 1);
    }
    // The tops and the totals both belong to the old rows.
    placedWidth_ = -1;
    totals_.fill({-1, 0});
    // updateGeometry makes the layout ask for the height again; update is needed too, as the cards
    // can change while the size stays the same.
    updateGeometry();
    update();
}

const MobileTodoList::Row* MobileTodoList::rowOf(const QString& id) const {
    const auto it = index_.find(id.toStdString());
    return it == index_.end() ? nullptr : rows_[it->second].get();
}

const Todo* MobileTodoList::todoOf(const QString& id) const {
    const Row* row = rowOf(id);
    return row ? &row->todo : nullptr;
}

// Fills tops_ with one entry more than there are rows, the last being the end of the list with its
// spacing. Cards 52 and 65 high give 0, 60 and 133, so a card's height is the difference of two
// tops less 8.
void MobileTodoList::place() const {
    const int w = width();
    if (w == placedWidth_ && tops_.size() == rows_.size() + 1) return;
    tops_.resize(rows_.size() + 1);
    tops_[0] = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) tops_[i + 1] = tops_[i] + rows_[i]->heightAt(w, &measured_) + kCardSpacing;
    placedWidth_ = w;
}

// Works for any width asked about and leaves tops_ alone, as that belongs to the real width. Cards
// of 52 and 65 give 52 + 8 + 65 = 125.
int MobileTodoList::heightForWidth(int width) const {
    if (rows_.empty()) return 0;
    // Layouts ask at a few widths (with and without the scroll bar) again and again.
    for (const auto& [w, h] : totals_)
        if (w == width) return h;
    int h = 0;
    for (const auto& row : rows_) h += row->heightAt(width, &measured_) + kCardSpacing;
    h -= kCardSpacing;
    // Filled in turn like the text cache: a new width pushes out the oldest.
    totals_[nextTotal_++ % totals_.size()] = {width, h};
    return h;
}

QSize MobileTodoList::sizeHint() const { return {358, heightForWidth(width() > 0 ? width() : 358)}; }

int MobileTodoList::rowAt(int y) const {
    place();
    if (rows_.empty() || y < 0) return -1;
    // Finds the first top below the point, and the card is the one before it. With tops 0, 60 and
    // 133, y 40 is card 0, y 55 falls in the gap after 52, and y 60 is card 1; from 133 on there
    // is no card.
    const auto it = std::upper_bound(tops_.begin(), tops_.end(), y);
    const int row = static_cast<int>(it - tops_.begin()) - 1;
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return -1;
    // The spacing under a card belongs to none.
    return y < tops_[row + 1] - kCardSpacing ? row : -1;
}

// The row is written in every case, and can be valid even when the answer is none, for a point
// beside the card. Callers that act on a button go by the part.
MobileTodoList::Part MobileTodoList::partAt(const QPoint& at, int* row) const {
    *row = rowAt(at.y());
    if (*row < 0 || at.x() < 0 || at.x() >= width()) return Part::none;
    const int top = tops_[*row];
    if (QRect(kLeft, top + kTop, kButtonSize, kButtonSize).contains(at)) return Part::check;
    if (QRect(width() - kRight - kButtonSize, top + kTop, kButtonSize, kButtonSize).contains(at)) return Part::more;
    return Part::card;
}

// An id that is not listed gives a null rectangle, which checkRect and moreRect pass on. place()
// comes first so that the tops fit the present width.
QRect MobileTodoList::cardRect(const QString& id) const {
    const auto it = index_.find(id.toStdString());
    if (it == index_.end()) return {};
    place();
    return {0, tops_[it->second], width(), tops_[it->second + 1] - tops_[it->second] - kCardSpacing};
}

QRect MobileTodoList::checkRect(const QString& id) const {
    const QRect card = cardRect(id);
    return card.isNull() ? QRect() : QRect(kLeft, card.top() + kTop, kButtonSize, kButtonSize);
}

QRect MobileTodoList::moreRect(const QString& id) const {
    const QRect card = cardRect(id);
    // QRect::right() is the last pixel inside, hence the + 1. At 390 wide this gives 389 + 1 - 6 -
    // 36 = 348, the same left edge partAt tests.
    return card.isNull() ? QRect() : QRect(card.right() + 1 - kRight - kButtonSize, card.top() + kTop, kButtonSize, kButtonSize);
}

QString MobileTodoList::titleText(const QString& id) const {
    const Row* row = rowOf(id);
    return row ? row->title.text() : QString();
}

QString MobileTodoList::metaText(const QString& id) const {
    const Row* row = rowOf(id);
    return row ? row->meta.text() : QString();
}

QString MobileTodoList::checkToolTip(const QString& id) const {
    const Row* row = rowOf(id);
    return row ? row->checkTip : QString();
}

QString MobileTodoList::moreToolTip(const QString& id) const {
    const Row* row = rowOf(id);
    return row ? row->moreTip : QString();
}

void MobileTodoList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placedWidth_ = -1;
}

void MobileTodoList::paintEvent(QPaintEvent* event) {
    place();
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect area = event->rect();
    const int w = width();
    const int textX = kLeft + kButtonSize + kTextGap;
    const int textWidth = textWidthOf(w);
    painted_ = 0;
    // The card before the first top below the area is the one that reaches into it. Painting
    // starts there and stops past the bottom, so a long list paints just the cards in the area.
    auto first = std::upper_bound(tops_.begin(), tops_.end(), area.top());
    for (std::size_t i = first == tops_.begin() ? 0 : static_cast<std::size_t>(first - tops_.begin()) - 1;
         i < rows_.size() && tops_[i] <= area.bottom(); ++i) {
        Row& row = *rows_[i];
        const int top = tops_[i];
        const int h = row.heightAt(w, &measured_);
        ++painted_;
        p.setPen(QPen(t.line, 1));
        p.setBrush(t.card);
        // The half-pixel inset puts the 1-pixel outline on whole pixels and keeps it inside the
        // card.
        p.drawRoundedRect(QRectF(0, top, w, h).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        const QRectF check(kLeft, top + kTop, kButtonSize, kButtonSize);
        // current_ is kept while the focus is elsewhere, so both have to be tested.
        if (hasFocus() && static_cast<int>(i) == current_) {
            p.setPen(QPen(t.accentLine, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(check.center(), 16, 16);
        }
        paintGlyph(p, row.todo.status == TodoStatus::done ? Glyph::done : Glyph::open, check, t);
        paintGlyph(p, Glyph::more, QRectF(w - kRight - kButtonSize, top + kTop, kButtonSize, kButtonSize), t);
        const int titleHeight = row.title.height(textWidth);
        const int metaHeight = row.meta.height(textWidth);
        // Centres texts lower than the buttons: 32 of 36 moves them down by 2. Taller texts give a
        // negative number and start at the top inset.
        const int textTop = top + kTop + std::max(0, (kButtonSize - titleHeight - kLineGap - metaHeight) / 2);
        // The font is set before each paint call because single lines and cut lines are drawn in
        // the painter's font.
        p.setFont(titleFont());
        p.setPen(t.ink);
        row.title.paint(p, {textX, textTop}, textWidth);
        p.setFont(metaFont());
        p.setPen(t.meta);
        row.meta.paint(p, {textX, textTop + titleHeight + kLineGap}, textWidth);
    }
}

bool MobileTodoList::event(QEvent* event) {
    // The buttons are painted and not widgets, so their tips are found from the point.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        int row = -1;
        const Part part = partAt(help->pos(), &row);
        if (part == Part::check) QToolTip::showText(help->globalPos(), rows_[row]->checkTip, this);
        else if (part == Part::more) QToolTip::showText(help->globalPos(), rows_[row]->moreTip, this);
        else QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

bool MobileTodoList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == this && event->type() == QEvent::ContextMenu) {
        auto* menu = static_cast<QContextMenuEvent*>(event);
        int row = -1;
        partAt(menu->pos(), &row);
        // -1 when the event is on no card; the long press then turns to the keyboard's card.
        pressRow_ = row;
    }
    return QWidget::eventFilter(watched, event);
}

void MobileTodoList::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    event->accept();
    // Both the card and the part are remembered, to be compared at the release.
    pressPart_ = partAt(event->position().toPoint(), &pressRow_);
    // The arrow keys go on from the card last pressed.
    if (pressRow_ >= 0) current_ = pressRow_;
}

void MobileTodoList::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    event->accept();
    // Asked before any test of the place, so that it is called at each left release, also one that
    // ends off the cards.
    const bool tap = longPress_->takeTap();
    int row = -1;
    const Part part = partAt(event->position().toPoint(), &row);
    // A press and its release on the same part of the same card, like a button's click.
    if (!tap || part == Part::none || row != pressRow_ || part != pressPart_) return;
    // A copy, because a slot may lead to setTodos, which can overwrite or destroy the row while
    // the signal is still being handled.
    const Todo todo = rows_[row]->todo;
    if (part == Part::check) Q_EMIT toggleRequested(todo);
    else if (part == Part::more) Q_EMIT moreRequested(todo);
    else Q_EMIT tapped(todo);
}

void MobileTodoList::focusInEvent(QFocusEvent* event) {
    if (current_ < 0 && !rows_.empty()) current_ = 0;
    // The long press looks at pressRow_ before current_, so an earlier press must not stand in the
    // way of the keyboard's card.
    pressRow_ = current_;
    update();
    QWidget::focusInEvent(event);
}

void MobileTodoList::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
}

void MobileTodoList::keyPressEvent(QKeyEvent* event) {
    const int count = static_cast<int>(rows_.size());
    // Without a card to act on, the keys go on to the base class.
    if (count == 0 || current_ < 0) return QWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // Stops at both ends: Down on the last of three cards gives clamp(3, 0, 2) = 2.
        current_ = std::clamp(current_ + (event->key() == Qt::Key_Up ? -1 : 1), 0, count - 1);
        pressRow_ = current_;
        // The tops may be out of date since the last setTodos, and the scrolling below reads them.
        place();
        // The card comes into view inside the enclosing list.
        for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(w)) {
                const QPoint at = mapTo(area->widget(), QPoint(0, tops_[current_]));
                // Given as a centre and a margin around it. For a card with tops 60 and 133 in a
                // list at y 0, the centre is 96 and the margin 44, so 52 to 140 comes into view:
                // the card and some spacing on both sides.
                area->ensureVisible(0, at.y() + (tops_[current_ + 1] - tops_[current_]) / 2, 0,
                                    (tops_[current_ + 1] - tops_[current_]) / 2 + kCardSpacing);
                break;
            }
        }
        update();
        return;
    }
    case Qt::Key_Space:
        // A key held down toggles once, not back and forth.
        if (event->isAutoRepeat()) return;
        Q_EMIT toggleRequested(rows_[current_]->todo);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (event->isAutoRepeat()) return;
        Q_EMIT tapped(rows_[current_]->todo);
        return;
    default: QWidget::keyPressEvent(event);
    }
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
    title_->setFont(mobile_ui::font(title_, sansFamilies(), 22, QFont::DemiBold));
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
    // clicked and not toggled: rebuild sets the check mark from the provider, and setChecked emits
    // no clicked, so that does not write the provider again.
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
    list_ = new MobileTodoList(content);
    column->addWidget(list_);
    column->addStretch();
    // The row's own copy is what a press acts on: the list may be read again before it.
    connect(list_, &MobileTodoList::toggleRequested, this, [this](const Todo& todo) {
        // The one signal here that writes directly, so it runs guarded, with its own failure text;
        // the others open sheets.
        GuardedAction(QStringLiteral("mobile-todo-toggle"),
                      [](const AppLocalizations& al, const QString& e) { return al.mobileTodoToggleFailed(e); })
            .run(this, [&] { mobileToggleTodoDone(container_, todo); });
    });
    connect(list_, &MobileTodoList::moreRequested, this,
            [this](const Todo& todo) { showMobileTodoActions(container_, this, todo); });
    connect(list_, &MobileTodoList::longPressed, this,
            [this](const Todo& todo) { showMobileTodoActions(container_, this, todo); });
    connect(list_, &MobileTodoList::tapped, this,
            [this](const Todo& todo) { showMobileTodoDetailSheet(container_, this, todo); });
    mobile_ui::pullToRefresh(scroll, [this] { refresh(); });
    mobile_ui::refreshShortcut(this, [this] { refresh(); });
    container_.listen(mobileTodosProvider, this, [this] { rebuild(); });
    // The choice is kept in the provider and not in the button, so the button too is brought up to
    // date by rebuild.
    container_.listen(mobileTodoShowDoneProvider, this, [this] { rebuild(); });
    relabel();
    // The first fill; later ones come from the two listeners and from a change of language.
    rebuild();
}

void MobileTodoTab::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        relabel();
        // Every row shows its texts again, also those of a list that comes later.
        staleTexts_ = true;
        rebuild();
    }
    QWidget::changeEvent(event);
}

// Only the texts that hold no data. The summary and the error line carry counts or an error, so
// rebuild sets those.
void MobileTodoTab::relabel() {
    const AppLocalizations& l = L10nScope::of(this);
    title_->setText(l.mobileTodoTitle());
    subtitle_->setText(l.mobileTodoSubtitle());
    add_->setText(l.mobileTodoNew());
    showDone_->setText(l.mobileTodoShowDone());
    empty_->setText(l.mobileTodoEmpty());
    loading_->setText(l.mobileLoading());
}

// The value read is not used here: the new list arrives through the listener.
void MobileTodoTab::refresh() {
    container_.invalidate(mobileTodosProvider);
    container_.read(mobileTodosProvider);
}

// Null means that the list is shown. The line for an empty list is then left to the caller, which
// knows whether there are rows.
void MobileTodoTab::showState(QLabel* only) {
    // Loading and failure show their line alone; the rows stay, hidden, for the next list.
    for (QLabel* l : {error_, loading_}) l->setVisible(l == only);
    header_->setVisible(!only);
    list_->setVisible(!only);
    if (only) empty_->hide();
}

void MobileTodoTab::rebuild() {
    const AppLocalizations& l = L10nScope::of(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    // The labels got their colours when they were made, so these are set again from the present
    // tokens at each run.
    mobile_ui::setTextColor(title_, t.ink);
    mobile_ui::setTextColor(subtitle_, t.meta);
    mobile_ui::setTextColor(summary_, t.ink2);
    mobile_ui::setTextColor(empty_, t.meta);
    mobile_ui::setTextColor(error_, t.accentInk);
    mobile_ui::setTextColor(loading_, t.meta);
    const auto value = container_.read(mobileTodosProvider);
    // Tested before the earlier list is looked for, so a failed reload shows the error line even
    // when a list had been loaded.
    if (value.hasError()) {
        error_->setText(l.mobileLoadFailed(value.errorText()));
        showState(error_);
        return;
    }
    // The loading line is only for the time before any list: during a reload the previous one
    // stays on screen.
    if (!value.valueOrPrevious()) {
        showState(loading_);
        return;
    }
    const std::vector<Todo>& listed = *value.valueOrPrevious();
    showState(nullptr);
    showDone_->setChecked(container_.read(mobileTodoShowDoneProvider));
    int done = 0;
    for (const auto& todo : listed)
        if (todo.status == TodoStatus::done) ++done;
    // Whatever is not done counts as open: five listed with two done show 3 and 2.
    summary_->setText(l.mobileTodoSummary(static_cast<int>(listed.size()) - done, done));
    empty_->setVisible(listed.empty());
    // Hands the flag over and clears it in one step. The returns above leave it set, so a change
    // of language during loading or after a failure still reaches the next list.
    list_->setTodos(listed, std::exchange(staleTexts_, false));
}

} // namespace zp
