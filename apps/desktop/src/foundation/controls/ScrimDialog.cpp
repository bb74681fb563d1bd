#include "apps/desktop/src/foundation/controls/ScrimDialog.h"

#include "apps/desktop/src/foundation/controls/FramedBox.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/LiveRestyle.h"

#include <QApplication>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <vector>

namespace zp {

namespace {

class DialogCard : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeTokens& t = ThemeTokens::of(this);
        QPainter p(this);
        drawFramedBox(p, rect(), t.ink, t.card, 4);
    }
};

// Open scrims, innermost last.
std::vector<QPointer<ScrimDialog>>& openScrims() {
    static std::vector<QPointer<ScrimDialog>> all;
    return all;
}

void forget(ScrimDialog* dialog) {
    auto& all = openScrims();
    all.erase(std::remove_if(all.begin(), all.end(), [dialog](const auto& d) { return !d || d == dialog; }),
              all.end());
}

// Whether w is the dialog or lies below it, popups opened from inside it included.
bool within(const QWidget* w, const QWidget* dialog) {
    for (; w; w = w->parentWidget())
        if (w == dialog) return true;
    return false;
}

const QWidget* ownerWidget(const QObject* o) {
    for (; o; o = o->parent())
        if (o->isWidgetType()) return static_cast<const QWidget*>(o);
    return nullptr;
}

// Keeps the input of the window behind the innermost scrim from the widgets it covers: keys,
// presses, wheels and shortcuts. Other windows (popups opened from the dialog among them) are
// left alone.
class ScrimInputGuard : public QObject {
public:
    static void follow() {
        static ScrimInputGuard* guard = nullptr;
        const bool any = ScrimDialog::active() != nullptr;
        if (any && !guard) {
            guard = new ScrimInputGuard;
            qApp->installEventFilter(guard);
        } else if (!any && guard) {
            qApp->removeEventFilter(guard);
            delete guard;
            guard = nullptr;
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::FocusIn:
            break;
        default:
            return false;
        }
        ScrimDialog* top = ScrimDialog::active();
        if (!top || top->isWindow()) return false;
        const QWidget* owner = ownerWidget(watched);
        if (!owner || within(owner, top) || owner->window() != top->window()) return false;
        // The focus went behind the dialog (a press given to a covered widget, a page taking it
        // by itself): it comes straight back.
        if (event->type() == QEvent::FocusIn) top->takeFocusBack();
        return true;
    }
};

// The colour of the new theme for a colour of the old one, when the old one is a token colour
// (the first token of that colour, in declaration order, so text colours win over look-alikes).
// A colour of the new theme already stays as it is.
class TokenMap {
public:
    TokenMap(const ThemeTokens& from, const ThemeTokens& to) {
#define ZP_TOKEN_PAIR(name) pairs_.push_back({from.name, to.name});
        ZP_THEME_TOKENS(ZP_TOKEN_PAIR)
#undef ZP_TOKEN_PAIR
        for (const auto& [before, after] : pairs_) current_.insert(after.rgba());
    }

    std::optional<QColor> map(const QColor& c) const {
        if (current_.contains(c.rgba())) return std::nullopt;
        for (const auto& [before, after] : pairs_)
            if (before.rgba() == c.rgba()) return after;
        return std::nullopt;
    }

    QString mapStyleSheet(const QString& sheet) const {
        static const QRegularExpression hex(QStringLiteral("#([0-9a-fA-F]{8}|[0-9a-fA-F]{6})\\b"));
        QString out;
        qsizetype at = 0;
        for (auto m = hex.globalMatch(sheet); m.hasNext();) {
            const QRegularExpressionMatch match = m.next();
            out += sheet.mid(at, match.capturedStart() - at);
            const QString name = match.captured();
            const std::optional<QColor> mapped = map(QColor::fromString(name));
            out += mapped ? mapped->name(name.size() == 9 ? QColor::HexArgb : QColor::HexRgb) : name;
            at = match.capturedEnd();
        }
        return out + sheet.mid(at);
    }

private:
    std::vector<std::pair<QColor, QColor>> pairs_;
    QSet<QRgb> current_;
};

void mapOwnColours(QWidget* w, const TokenMap& tokens) {
    if (w->testAttribute(Qt::WA_SetPalette)) {
        // Colours it takes from the dialog are of the new theme by now and stay.
        QPalette p = w->palette();
        bool changed = false;
        for (int g = 0; g < QPalette::NColorGroups; ++g)
            for (int r = 0; r < QPalette::NColorRoles; ++r) {
                const auto group = QPalette::ColorGroup(g);
                const auto role = QPalette::ColorRole(r);
                if (const std::optional<QColor> to = tokens.map(p.color(group, role))) {
                    p.setColor(group, role, *to);
                    changed = true;
                }
            }
        if (changed) w->setPalette(p);
    }
    if (const QString sheet = w->styleSheet(); !sheet.isEmpty())
        if (const QString mapped = tokens.mapStyleSheet(sheet); mapped != sheet) w->setStyleSheet(mapped);
}

} // namespace

ScrimDialog::ScrimDialog(QWidget* context)
    : QDialog(context, Qt::Dialog | Qt::FramelessWindowHint), context_(context), card_(new DialogCard(this)),
      cardLayout_(new QVBoxLayout(card_)) {
    setModal(true);
    // Until it is shown it is a window of its own over its context, so the string table and
    // theme above the context are found through it either way.
    if (const AppTheme* theme = AppTheme::of(context)) {
        setPalette(theme->palette);
        setFont(theme->text.bodyMedium.font);
    }
    card_->setObjectName(QStringLiteral("dialog-card"));
    cardLayout_->setContentsMargins(20, 18, 20, 14);
    cardLayout_->setSpacing(10);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch();
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(card_);
    row->addStretch();
    outer->addLayout(row);
    outer->addStretch();
    if (context) resize(context->window()->size());
    styledWith_ = ThemeTokens::of(context);
    onThemeOrLanguageChange(this, [this] { followTheme(); });
}

void ScrimDialog::followTheme() {
    const ThemeTokens& now = ThemeTokens::of(this);
    if (now == styledWith_) return;
    const TokenMap tokens(styledWith_, now);
    styledWith_ = now;
    if (const AppTheme* theme = AppTheme::of(this)) setPalette(theme->palette);
    // Bodies set their colours once, when they are built; their restyles that run on this
    // switch set colours of the new theme, which stay.
    for (QWidget* w : findChildren<QWidget*>()) mapOwnColours(w, tokens);
    update();
}

ScrimDialog::~ScrimDialog() {
    forget(this);
    ScrimInputGuard::follow();
}

ScrimDialog* ScrimDialog::active() {
    auto& all = openScrims();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (*it) return it->data();
    return nullptr;
}

void ScrimDialog::enterWindow() {
    if (cover_ || !context_) return;
    QWidget* window = context_->window();
    // Over a hidden window a child would never be seen; the dialog stays a window then.
    if (!window || !window->isVisible()) return;
    // The interface root when there is one: it fills the window and holds the string table.
    QWidget* cover = L10nScope::find(context_);
    if (!cover || cover->window() != window) cover = window;
    // A sub-window: the focus chain (Tab) goes round inside it.
    setParent(cover, Qt::SubWindow);
    cover_ = cover;
    cover->installEventFilter(this);
    // It still goes with its context, as the context's child would.
    connect(context_, &QObject::destroyed, this, [this] { delete this; });
}

void ScrimDialog::setVisible(bool visible) {
    if (visible != isHidden()) {
        QDialog::setVisible(visible);
        return;
    }
    if (visible) {
        QWidget* before = QApplication::focusWidget();
        if (before && !within(before, this)) focusBefore_ = before;
        // What the content asked to start with, kept across the move into the window.
        const QPointer<QWidget> intended = focusWidget();
        enterWindow();
        if (cover_) {
            setGeometry(cover_->rect());
            raise();
        }
        forget(this);
        openScrims().push_back(this);
        ScrimInputGuard::follow();
        QDialog::setVisible(true);
        if (cover_) focusInside(intended);
        return;
    }
    const bool hadFocus = within(QApplication::focusWidget(), this);
    forget(this);
    ScrimInputGuard::follow();
    QDialog::setVisible(false);
    if (!cover_) return;
    // The focus goes back where it was, or to the next dialog down.
    if (ScrimDialog* below = active(); below && below->cover_) {
        below->focusInside(nullptr);
    } else if (hadFocus && focusBefore_ && focusBefore_->isVisible()) {
        focusBefore_->setFocus(Qt::OtherFocusReason);
    }
}

void ScrimDialog::takeFocusBack() { focusInside(nullptr); }

void ScrimDialog::focusInside(QWidget* intended) {
    auto usable = [this](QWidget* w) { return w && w != this && within(w, this) && w->isVisible() && w->isEnabled(); };
    QWidget* target = usable(intended) ? intended : focusWidget();
    if (!usable(target)) {
        target = nullptr;
        for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
            if (usable(w) && (w->focusPolicy() & Qt::TabFocus)) {
                target = w;
                break;
            }
        }
    }
    if (target) target->setFocus(Qt::PopupFocusReason);
    else setFocus(Qt::PopupFocusReason);
}

bool ScrimDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cover_ && event->type() == QEvent::Resize) setGeometry(cover_->rect());
    return QDialog::eventFilter(watched, event);
}

void ScrimDialog::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    // Inside the window the page shows through the dim layer; as a window of its own there is
    // nothing under it to show.
    if (isWindow()) p.fillRect(rect(), t.paper);
    QColor scrim = t.shadow;
    scrim.setAlphaF(0.32);
    p.fillRect(rect(), scrim);
}

void ScrimDialog::mousePressEvent(QMouseEvent* event) {
    if (!card_->geometry().contains(event->position().toPoint())) {
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

} // namespace zp
