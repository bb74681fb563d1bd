#pragma once

class QLineEdit;
class QString;
class QWidget;

namespace zp {

class SectionCard;

// The one card frame of the sync page, for its own cards and the WebDAV ones alike: a section
// card with a 12-pixel top margin over the body.
SectionCard* syncCard(QWidget* body, QWidget* parent);

// The look of the sync page's text fields in the current theme, with the hint shown while
// empty; again after a theme switch, whose palette the fields' style sheets do not follow.
void decorateSyncField(QLineEdit* edit, const QString& hint);

} // namespace zp
