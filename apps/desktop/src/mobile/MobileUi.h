#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace zp {

class ProviderContainer;

// Small shared pieces of the phone screens.
namespace mobile_ui {

void setTextColor(QWidget* widget, const QColor& color);
// A word-wrapped label in the sans family; key may be empty.
QLabel* label(const QString& text, double pixelSize, const QColor& color, QWidget* parent, const QString& key = {});
// A snack bar at the bottom of the context's window.
void snack(QWidget* context, const QString& key, const QString& text);
// The local minute of the day of the program clock.
int nowMinute();

} // namespace mobile_ui

} // namespace zp
