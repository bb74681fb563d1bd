#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QLabel;
class QWidget;

namespace zp {

class AppLocalizations;
class ProviderContainer;

// Small shared pieces of the phone screens.
namespace mobile_ui {

void setTextColor(QWidget* widget, const QColor& color);
// A word-wrapped label in the sans family; key may be empty.
QLabel* label(const QString& text, double pixelSize, const QColor& color, QWidget* parent, const QString& key = {});
// A snack bar at the bottom of the context's window.
void snack(QWidget* context, const QString& key, const QString& text);
// Sets the widget's "text" now and again at each language change of its scope.
void followLanguage(QWidget* widget, std::function<QString(const AppLocalizations&)> text);
// F5 on the widget or its children runs refresh (the keyboard's pull to refresh).
void refreshShortcut(QWidget* widget, std::function<void()> refresh);
// The local minute of the day of the program clock.
int nowMinute();

} // namespace mobile_ui

} // namespace zp
