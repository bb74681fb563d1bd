#include "apps/desktop/src/foundation/theme/LiveRestyle.h"

#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace zp {

namespace {

class Follower;

// A theme switch blends its token colours under the final palette; the steps between are
// painted by the widgets that draw themselves, and a style sheet or a rebuilt list waits for
// the last step rather than being made again every frame.
bool midBlend(const QWidget* widget) {
    const AppTheme* theme = AppTheme::of(widget);
    return theme && theme->palette.color(QPalette::Active, QPalette::Window) != theme->tokens.paper;
}

std::vector<Follower*>& followers() {
    static std::vector<Follower*> all;
    return all;
}

// Lives as a child of the widget it restyles.
class Follower : public QObject {
public:
    Follower(QWidget* widget, std::function<void()> restyle)
        : QObject(widget), widget_(widget), restyle_(std::move(restyle)), seen_(ThemeTokens::of(widget)) {
        widget->installEventFilter(this);
        followers().push_back(this);
    }
    ~Follower() override { std::erase(followers(), this); }

    // After an install above the widget: only a change of colours needs a restyle here.
    void installed(const QWidget* root) {
        if (root != widget_ && !root->isAncestorOf(widget_)) return;
        if (ThemeTokens::of(widget_) == seen_ || midBlend(widget_)) return;
        run();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != widget_) return false;
        const QEvent::Type type = event->type();
        if (type == QEvent::LanguageChange || type == QEvent::FontChange) run();
        // A palette or parent change that leaves the theme's tokens as they were (a child's own
        // palette, a move inside the same root) asks for nothing.
        else if ((type == QEvent::PaletteChange || type == QEvent::ParentChange) &&
                 !(ThemeTokens::of(widget_) == seen_) && !midBlend(widget_))
            run();
        return false;
    }

private:
    void run() {
        if (running_) return;
        running_ = true;
        seen_ = ThemeTokens::of(widget_);
        restyle_();
        running_ = false;
    }

    QWidget* widget_;
    std::function<void()> restyle_;
    ThemeTokens seen_;
    bool running_ = false;
};

} // namespace

bool isThemeOrLanguageChange(const QEvent* event) {
    const QEvent::Type type = event->type();
    return type == QEvent::PaletteChange || type == QEvent::LanguageChange || type == QEvent::FontChange;
}

void onThemeOrLanguageChange(QWidget* widget, std::function<void()> restyle) {
    new Follower(widget, std::move(restyle));
}

void notifyThemeInstalled(QWidget* root) {
    // A restyle may build widgets that follow too; those see the new theme already.
    std::vector<QPointer<Follower>> now;
    now.reserve(followers().size());
    for (Follower* f : followers()) now.emplace_back(f);
    for (const QPointer<Follower>& f : now)
        if (f) f->installed(root);
}

} // namespace zp
