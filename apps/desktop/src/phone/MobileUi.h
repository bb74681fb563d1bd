#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QPointer>
#include <QSize>
#include <QString>

#include <QObject>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>

class QAbstractButton;
class QLabel;
class QLayout;
class QPainter;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace zp {

class AppLocalizations;
class MobileStrings;
class ProviderContainer;
struct ThemeTokens;
class UiTimer;

// Small shared pieces of the phone screens.
namespace mobile_ui {

void setTextColor(QWidget* widget, const QColor& color);
// A face at a design size scaled by the context's text scale, so the app's text scale reaches
// every text of the phone.
QFont font(const QWidget* context, const QStringList& families, double pixelSize, int weight = QFont::Normal);
// Runs apply with the widget's theme tokens now and again whenever they have changed by the time
// the widget paints: style sheets and palettes set from tokens follow a live theme switch.
void followTheme(QWidget* widget, std::function<void(QWidget*, const ThemeTokens&)> apply);
// The text field colours of a phone sheet: the sunken fill, the ink text and the meta hint.
void followFieldColours(QWidget* field);
// A word-wrapped label in the sans family; key may be empty.
QLabel* label(const QString& text, double pixelSize, const QColor& color, QWidget* parent, const QString& key = {});
// The text a button shows as written: a button takes "&" for a mnemonic marker.
QString buttonText(const QString& text);
void setButtonText(QAbstractButton* button, const QString& text);
// A 40 px high button named key.
QPushButton* button(const QString& text, const QString& key, QWidget* parent);
// Cancel, then a default Save taking the rest of the row, added to into.
std::pair<QPushButton*, QPushButton*> saveCancelRow(QVBoxLayout* into, QWidget* parent, const QString& saveText,
                                                   const QString& saveKey, const QString& cancelText,
                                                   const QString& cancelKey);
// A frameless list named key that scrolls vertically only, holding content when there is one.
QScrollArea* scrollList(const QString& key, QWidget* parent, QWidget* content = nullptr);
// A tab's body: a scrolling list named listKey over the whole tab, holding a column with the
// tabs' margins and the spacing given, which the caller fills; list receives the list.
QVBoxLayout* tabColumn(QWidget* tab, const QString& listKey, int spacing, QScrollArea** list = nullptr);
// An empty body in place of current, added to into; the old one goes later, since one of its
// buttons may be what asked for the rebuild.
QWidget* replaceBody(QPointer<QWidget>& current, QVBoxLayout* into, QWidget* owner);
// The widget under any open sheets (inside the language scope): what further sheets and full
// pages hang on, so that closing one sheet does not take them along.
QWidget* screenOf(QWidget* context);
// A snack bar at the bottom of the context's window.
void snack(QWidget* context, const QString& key, const QString& text);
// Sets the widget's "text" now and again at each language change of its scope.
void followLanguage(QWidget* widget, std::function<QString(const AppLocalizations&)> text);
// Dragging the list 60 px down past its top runs refresh.
void pullToRefresh(QScrollArea* area, std::function<void()> refresh);
// F5 on the widget or its children runs refresh (the keyboard's pull to refresh).
void refreshShortcut(QWidget* widget, std::function<void()> refresh);
// A small mark of the given size that draw paints, with an antialiased painter and the theme's
// colours at the time of the paint.
QWidget* drawnMark(QSize size, std::function<void(QPainter&, const ThemeTokens&)> draw, QWidget* parent);

// A rounded box with a border, inset by half its pen, drawn once per size, pen and fill into a
// kept picture and painted from it at `at`: antialiasing a screen of cards or tiles again each
// frame cost more than the rest of the frame.
void paintKeptBox(QPainter& p, QPoint at, QSize size, qreal radius, const QPen& pen, const QColor& fill);
enum class MobileIcon { trophy, checklistAdd, warning, lightbulb, thumbUp, trendingUp };
// A painted icon of size px in the colour token, read at paint time (no emoji font assumed). Its
// accessible name is empty: it only decorates the text beside it.
QWidget* icon(MobileIcon kind, int px, QColor ThemeTokens::*colour, QWidget* parent);
// An 18 px mark: a filled check circle when done, else an empty circle.
QWidget* statusMark(bool done, QWidget* parent);
// A 15 px section heading that follows the language.
QLabel* heading(QString (MobileStrings::*text)() const, QWidget* parent);
// A value over its caption in a rounded box named key, added to into; the value label is
// named key + "-value" and is what the caller fills.
QLabel* statChip(QLayout* into, const QString& key, QString (MobileStrings::*caption)() const, QWidget* parent);
// One step of a user's action through the guarded-action helper: a failure is printed with
// the tag and shown as message; the error's own text comes back for the sheet's error line.
std::optional<QString> guardedStep(QWidget* context, const QString& tag, const std::function<void()>& step,
                                   std::function<QString(const AppLocalizations&, const QString&)> message);
// The local minute of the day of the program clock.
int nowMinute();
// The trimmed text as a whole number, or 0 when it is not one.
int wholeNumber(const QString& text);
// A day picked from today − daysBefore to today + daysAfter, opening at current (at today when
// current is not a date), as "YYYY-MM-DD"; none when cancelled or outside the span, since the
// shared calendar has no bounds of its own. The caller checks it still exists afterwards.
std::optional<std::string> pickDay(ProviderContainer& container, QWidget* context, const std::string& current,
                                   int daysBefore, int daysAfter, const QString& title);

// The phone's long press on target: the left button held 500 ms (on the timer seam), the
// context-menu key or a context-menu event runs onLongPress. The release ending a held press
// is no tap: the target's tap handler asks takeTap() first.
class LongPress : public QObject {
public:
    static constexpr std::chrono::milliseconds after{500};
    LongPress(QWidget* target, std::function<void()> onLongPress);
    // False once after a held press fired; true for an ordinary tap.
    bool takeTap();
    // What the timer's end does while the button is still held.
    void trigger();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* target_;
    std::function<void()> onLongPress_;
    UiTimer* timer_ = nullptr;
    bool held_ = false;
    bool fired_ = false;
};

} // namespace mobile_ui

} // namespace zp
