#include "apps/desktop/src/mobile/MobileUi.h"

#include "apps/desktop/src/l10n/L10nScope.h"
#include "apps/desktop/src/theme/AppTheme.h"
#include "apps/desktop/src/widgets/common/OverlayHost.h"
#include "apps/desktop/src/widgets/common/UiTimer.h"
#include "core_domain/Clock.h"

#include <QDateTime>
#include <QDialog>
#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>

#include <optional>

namespace zp::mobile_ui {

namespace {

class Relabel : public QObject {
public:
    Relabel(QWidget* widget, std::function<QString(const AppLocalizations&)> text)
        : QObject(widget), widget_(widget), text_(std::move(text)) {
        widget->installEventFilter(this);
        apply();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::LanguageChange) apply();
        return false;
    }

private:
    void apply() { widget_->setProperty("text", text_(L10nScope::of(widget_))); }
    QWidget* widget_;
    std::function<QString(const AppLocalizations&)> text_;
};

class PullWatch : public QObject {
public:
    PullWatch(QScrollArea* area, std::function<void()> refresh)
        : QObject(area), area_(area), refresh_(std::move(refresh)) {
        area->viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            pressY_ = static_cast<QMouseEvent*>(event)->position().toPoint().y();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            pressY_.reset();
        } else if (event->type() == QEvent::MouseMove && pressY_ && area_->verticalScrollBar()->value() == 0) {
            if (static_cast<QMouseEvent*>(event)->position().toPoint().y() - *pressY_ >= 60) {
                pressY_.reset();
                refresh_();
            }
        }
        return false;
    }

private:
    QScrollArea* area_;
    std::function<void()> refresh_;
    std::optional<int> pressY_;
};

} // namespace

void pullToRefresh(QScrollArea* area, std::function<void()> refresh) { new PullWatch(area, std::move(refresh)); }

void followLanguage(QWidget* widget, std::function<QString(const AppLocalizations&)> text) {
    new Relabel(widget, std::move(text));
}

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    p.setColor(QPalette::ButtonText, color);
    widget->setPalette(p);
}

QLabel* label(const QString& text, double pixelSize, const QColor& color, QWidget* parent, const QString& key) {
    auto* l = new QLabel(text, parent);
    if (!key.isEmpty()) l->setObjectName(key);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    l->setFont(fontOf(sansFamilies(), pixelSize));
    setTextColor(l, color);
    return l;
}

QPushButton* button(const QString& text, const QString& key, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(key);
    b->setMinimumHeight(40);
    return b;
}

std::pair<QPushButton*, QPushButton*> saveCancelRow(QVBoxLayout* into, QWidget* parent, const QString& saveText,
                                                   const QString& saveKey, const QString& cancelText,
                                                   const QString& cancelKey) {
    auto* row = new QHBoxLayout;
    auto* save = button(saveText, saveKey, parent);
    save->setDefault(true);
    auto* cancel = button(cancelText, cancelKey, parent);
    row->addWidget(cancel);
    row->addWidget(save, 1);
    into->addLayout(row);
    return {save, cancel};
}

QWidget* replaceBody(QPointer<QWidget>& current, QVBoxLayout* into, QWidget* owner) {
    if (current) {
        current->hide();
        current->deleteLater();
    }
    auto* body = new QWidget(owner);
    current = body;
    into->addWidget(body);
    return body;
}

void snack(QWidget* context, const QString& key, const QString& text) {
    // Sheets come and go: the message belongs to the screen under them.
    QWidget* host = context->window();
    while (qobject_cast<QDialog*>(host) && host->parentWidget()) host = host->parentWidget()->window();
    OverlayHost::of(host).showMessage(key, text);
}

void refreshShortcut(QWidget* widget, std::function<void()> refresh) {
    auto* f5 = new QShortcut(QKeySequence::Refresh, widget);
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(f5, &QShortcut::activated, widget, std::move(refresh));
}

int nowMinute() {
    const QTime t = QDateTime::fromMSecsSinceEpoch(nowMillis()).time();
    return t.hour() * 60 + t.minute();
}

LongPress::LongPress(QWidget* target, std::function<void()> onLongPress)
    : QObject(target), target_(target), onLongPress_(std::move(onLongPress)) {
    target->installEventFilter(this);
}

bool LongPress::takeTap() {
    const bool tap = !fired_;
    fired_ = false;
    return tap;
}

void LongPress::trigger() {
    held_ = false;
    fired_ = true;
    onLongPress_();
}

bool LongPress::eventFilter(QObject* watched, QEvent* event) {
    if (watched != target_) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) break;
        held_ = true;
        fired_ = false;
        // Made on the first press: a list holds many targets and few are ever pressed.
        if (!timer_) {
            timer_ = makeUiTimer(this);
            connect(timer_, &UiTimer::timeout, this, [this] {
                if (held_) trigger();
            });
        }
        timer_->start(after);
        break;
    case QEvent::MouseMove:
        // Dragged off the target: no longer a press on it.
        if (held_ && !target_->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            held_ = false;
            timer_->stop();
        }
        break;
    case QEvent::MouseButtonRelease:
        held_ = false;
        if (timer_) timer_->stop();
        break;
    case QEvent::ContextMenu:
        held_ = false;
        fired_ = false;
        if (timer_) timer_->stop();
        event->accept();
        onLongPress_();
        return true;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Menu) break;
        event->accept();
        onLongPress_();
        return true;
    default:
        break;
    }
    return false;
}

} // namespace zp::mobile_ui
