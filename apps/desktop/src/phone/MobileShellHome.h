#pragma once

#include <QAbstractButton>
#include <QFuture>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QStackedLayout;
class QStackedWidget;

namespace zp {

class MobileBottomBar;
class ProviderContainer;

// "b58.mobile.ready=OK screens=<n> tabs=today,habits,learning,todo,sync,more db=ok|err": OK is
// fixed, only the db field reports the check.
QString mobileReadyLine(bool databaseOk, int screens);
// Runs check: the line with db=ok once its future completes, db=err when it throws at once or
// its future fails.
QFuture<QString> probeMobileReadyLine(const std::function<QFuture<void>()>& check, int screens);

// The phone's home screen: the brand bar, the six tabs (all made at once and kept, so each keeps
// its scroll and typed text), the bottom bar, the habits tab's add button while Habits is
// current, and a stack for the pages the More tab opens. Once after it is first shown it checks
// the database and appends the ready line to the data folder's start-up log.
class MobileShellHome : public QWidget {
    Q_OBJECT
public:
    MobileShellHome(ProviderContainer& container, QString dataDirPath, QWidget* parent = nullptr);

    int currentIndex() const { return current_; }
    // What a tap on the bottom bar does; the current index again changes nothing.
    void select(int index);
    QStackedWidget* tabs() const { return tabs_; }
    MobileBottomBar* bottomBar() const { return bar_; }
    // The add button, present only on the Habits tab.
    QAbstractButton* fab() const { return fab_; }

    // Opens the More tab's page over the tabs; an unknown id opens nothing.
    void pushPage(const QString& pageId);
    void popPage(QWidget* page);
    // Pages open over the tabs.
    int pageDepth() const;
    bool probeRan() const { return probed_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateFab();
    void placeFab();
    void emitProbe();

    ProviderContainer& container_;
    QString dataDirPath_;
    int current_ = 0;
    bool probed_ = false;
    bool probeQueued_ = false;
    QStackedLayout* pages_;
    QWidget* main_;
    QStackedWidget* tabs_;
    MobileBottomBar* bar_;
    QPointer<QAbstractButton> fab_;
};

// Shown by the phone root when it has no state container: the brand, a notice that no data is
// connected, the six tabs as plain rows and the data folder's path.
class MobileShellOffline : public QWidget {
    Q_OBJECT
public:
    explicit MobileShellOffline(QString dataDirPath, QWidget* parent = nullptr);
};

} // namespace zp
