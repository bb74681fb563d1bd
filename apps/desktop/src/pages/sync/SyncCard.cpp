/*
 * Wraps the given body widget in a SectionCard, leaving its first two arguments empty.
 */
#include "apps/desktop/src/pages/sync/SyncCard.h"

#include "apps/desktop/src/widgets/common/SectionCard.h"

namespace zp {

SectionCard* syncCard(QWidget* body, QWidget* parent) {
    auto* card = new SectionCard({}, {}, body, parent);
    card->setContentsMargins(0, 12, 0, 0);
    return card;
}

} // namespace zp
