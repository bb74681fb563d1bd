#pragma once

#include <QWidget>

#include <functional>

class QProgressBar;
class QScrollArea;
class QVBoxLayout;

namespace zp {

class AppLocalizations;

// A page pushed over the phone's tabs: an app bar with the back action and the title, above the
// page's own body. Whoever pushed the page pops it on backRequested.
class MobileFullPage : public QWidget {
    Q_OBJECT
public:
    MobileFullPage(const QString& key, std::function<QString(const AppLocalizations&)> title, QWidget* parent);

    QVBoxLayout* body() const { return body_; }

protected:
    // A vertical list named key that scrolls, holding content, added to the body.
    QScrollArea* addScrollList(const QString& key, QWidget* content, int stretch = 0);
    // A small centred bar that runs while something loads.
    static QProgressBar* busyIndicator(QWidget* parent);

Q_SIGNALS:
    void backRequested();

private:
    QVBoxLayout* body_;
};

} // namespace zp
