#pragma once

class QWidget;

namespace zp {

class SectionCard;

// The one card frame of the sync page, for its own cards and the WebDAV ones alike: a section
// card with a 12-pixel top margin over the body.
SectionCard* syncCard(QWidget* body, QWidget* parent);

} // namespace zp
